// Edits that hold what the user puts in to a rule: a length limit of the
// one-line edit and a rule for the characters of both. The user's text comes
// by typing, pasting (keys, context menu, middle button), dropping or an input
// method; refused characters are left out of it, the rest goes in as usual
// (one undo step, the cursor after it), and what is refused whole changes
// nothing. Text the program sets is kept whole.
#pragma once

#include <QClipboard>
#include <QLineEdit>
#include <QPlainTextEdit>

using TCharRule = bool (*)(char32_t);

// What of a text the rule lets in. Typed key texts keep their control
// characters (Enter, Backspace, Tab), which are keys, not text to insert.
QString KeptChars(const QString& text, TCharRule allowed, bool typed = false);

// A one-line edit whose limit holds for the user's text only: of a longer
// insertion only what fits is taken.
class TLimitedEdit : public QLineEdit {
public:
    TLimitedEdit(int limit, QWidget* parent, TCharRule allowed = nullptr);
    // An event of the user's (key, mouse, input method, drop, context menu
    // command) is being handled.
    bool UserInput() const { return depth_ > 0; }

protected:
    bool event(QEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;

private:
    bool FilterInput(QEvent* e, bool* handled);
    bool Refused(const QString& text) const { return KeptChars(text, allowed_) != text; }
    void PasteKept(QClipboard::Mode mode);

    TCharRule allowed_;
    int depth_ = 0;
};

// A multi-line edit that takes only the characters the rule allows.
class TFilteredMemo : public QPlainTextEdit {
public:
    TFilteredMemo(TCharRule allowed, QWidget* parent);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void inputMethodEvent(QInputMethodEvent* e) override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    TCharRule allowed_;
};
