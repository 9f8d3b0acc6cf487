// Modal message boxes behind one small interface: the programs install a
// window-backed handler, tests install one that records and answers.
#pragma once

#include <deque>
#include <string>
#include <vector>

// Modal results as the forms expect them.
enum ModalResult { mrNone = 0, mrOk = 1, mrCancel = 2, mrYes = 6, mrNo = 7 };

enum class MessageButtons { Ok, OkCancel, YesNo };
enum class MessageIcon { None, Information, Warning, Error, Question };

struct MessageRequest {
    std::string text;      // UTF-8
    std::string caption;   // empty: the application's title
    MessageButtons buttons = MessageButtons::Ok;
    MessageIcon icon = MessageIcon::None;
};

class MessageHandler {
public:
    virtual ~MessageHandler() = default;
    // Shows the box and returns the button pressed (a ModalResult).
    virtual int Show(const MessageRequest& request) = 0;
};

// Installs a handler and returns the previous one; null restores the default,
// which writes the text to stderr and answers OK (or Yes).
MessageHandler* SetMessageHandler(MessageHandler* handler);

// The application title that boxes without a caption carry.
void SetApplicationTitle(const std::string& title);
const std::string& ApplicationTitle();

// One OK button, the application's title.
void ShowMessage(const std::string& text);
// Any buttons; returns the ModalResult.
int MessageBox(const std::string& text, const std::string& caption, MessageButtons buttons,
               MessageIcon icon = MessageIcon::None);

// For tests: records every box and answers from a queue (OK/Yes when empty).
class RecordingMessages : public MessageHandler {
public:
    RecordingMessages();
    ~RecordingMessages() override;
    int Show(const MessageRequest& request) override;

    std::vector<MessageRequest> shown;
    std::deque<int> answers;

    std::vector<std::string> Texts() const;
    void Clear() { shown.clear(); }

private:
    MessageHandler* previous_;
};
