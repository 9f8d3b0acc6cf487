/*
 * Routes message boxes through one global handler pointer, falling back to writing the text to
 * stderr, and keeps the application title. RecordingMessages installs itself for its lifetime,
 * records each request and answers from a queue.
 */
#include "platform/base/messages.h"

#include <cstdio>

namespace {
MessageHandler* g_handler = nullptr;
std::string g_title;

int DefaultShow(const MessageRequest& request)
{
    std::fprintf(stderr, "%s\n", request.text.c_str());
    return request.buttons == MessageButtons::YesNo ? mrYes : mrOk;
}
}   // namespace

MessageHandler* SetMessageHandler(MessageHandler* handler)
{
    MessageHandler* old = g_handler;
    g_handler = handler;
    return old;
}

void SetApplicationTitle(const std::string& title) { g_title = title; }

const std::string& ApplicationTitle() { return g_title; }

int MessageBox(const std::string& text, const std::string& caption, MessageButtons buttons, MessageIcon icon)
{
    MessageRequest request{text, caption, buttons, icon};
    return g_handler ? g_handler->Show(request) : DefaultShow(request);
}

void ShowMessage(const std::string& text) { MessageBox(text, std::string(), MessageButtons::Ok); }

// The recorder installs itself on construction and reinstates the previous handler on destruction,
// so nested recorders must end in reverse order.
RecordingMessages::RecordingMessages() : previous_(SetMessageHandler(this)) {}

RecordingMessages::~RecordingMessages() { SetMessageHandler(previous_); }

int RecordingMessages::Show(const MessageRequest& request)
{
    shown.push_back(request);
    // Queued answers are used first, one per box, in order.
    if (!answers.empty()) {
        int a = answers.front();
        answers.pop_front();
        return a;
    }
    return request.buttons == MessageButtons::YesNo ? mrYes : mrOk;
}

std::vector<std::string> RecordingMessages::Texts() const
{
    std::vector<std::string> texts;
    for (const auto& r : shown)
        texts.push_back(r.text);
    return texts;
}
