#include "platform/qt/limitededit.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QValidator>
#include <algorithm>

QString KeptChars(const QString& text, TCharRule allowed, bool typed)
{
    if (!allowed)
        return text;
    const QList<uint> chars = text.toUcs4();
    QList<uint> kept;
    kept.reserve(chars.size());
    for (const uint c : chars)
        if ((typed && (c < 0x20 || c == 0x7F)) || allowed(char32_t(c)))
            kept.push_back(c);
    return kept.size() == chars.size() ? text : QString::fromUcs4(reinterpret_cast<const char32_t*>(kept.data()), kept.size());
}

namespace {
class TTypingLimit : public QValidator {
public:
    TTypingLimit(TLimitedEdit* edit, int limit) : QValidator(edit), edit_(edit), limit_(limit)
    {
        connect(edit, &QLineEdit::textChanged, this, [this] { length_ = int(edit_->text().size()); });
    }
    State validate(QString& input, int& pos) const override
    {
        const int allowed = std::max(limit_, length_);
        const int excess = int(input.size()) - allowed;
        if (edit_->UserInput() && excess > 0) {
            const int from = std::max(0, pos - excess);
            input.remove(from, pos - from);
            pos = from;
            if (input.size() > allowed)
                input.truncate(allowed);
        }
        return Acceptable;
    }

private:
    TLimitedEdit* edit_;
    int limit_;
    int length_ = 0;   // of the text before the change
};

// Moving the cursor ends the undo step of what was typed before, as the
// edit's own paste does; inserting over a selection ends it by itself.
void EndUndoStep(QLineEdit* edit)
{
    if (edit->text().isEmpty() || edit->hasSelectedText())
        return;
    const int at = edit->cursorPosition();
    edit->setCursorPosition(at > 0 ? at - 1 : at + 1);
    edit->setCursorPosition(at);
}

// A key whose text holds refused characters: accepted, and handed to `pass`
// with the rest of its text, if any is left. False when nothing is refused
// (the key goes its usual way).
template <class Pass>
bool PassKeptKey(QKeyEvent* key, TCharRule allowed, Pass pass)
{
    const QString kept = KeptChars(key->text(), allowed, true);
    if (kept == key->text())
        return false;
    key->accept();
    if (kept.isEmpty())
        return true;
    QKeyEvent copy(key->type(), key->key(), key->modifiers(), kept, key->isAutoRepeat(), key->count());
    pass(&copy);
    key->setAccepted(copy.isAccepted());
    return true;
}

// The same for an input method's commit: what is refused whole, with nothing
// else in the event, is accepted and goes nowhere.
template <class Pass>
bool PassKeptInput(QInputMethodEvent* im, TCharRule allowed, Pass pass)
{
    const QString kept = KeptChars(im->commitString(), allowed);
    if (kept == im->commitString())
        return false;
    if (kept.isEmpty() && im->preeditString().isEmpty() && im->replacementLength() == 0) {
        im->accept();
        return true;
    }
    QInputMethodEvent copy(im->preeditString(), im->attributes());
    copy.setCommitString(kept, im->replacementStart(), im->replacementLength());
    pass(&copy);
    return true;
}
}   // namespace

TLimitedEdit::TLimitedEdit(int limit, QWidget* parent, TCharRule allowed) : QLineEdit(parent), allowed_(allowed)
{
    setValidator(new TTypingLimit(this, limit));
}

bool TLimitedEdit::event(QEvent* e)
{
    ++depth_;
    bool handled = false;
    if (!allowed_ || !FilterInput(e, &handled))
        handled = QLineEdit::event(e);
    --depth_;
    return handled;
}

// The user's text with refused characters: handed on without them. False
// for every other event, which goes its usual way.
bool TLimitedEdit::FilterInput(QEvent* e, bool* handled)
{
    switch (e->type()) {
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(e);
        if (key->matches(QKeySequence::Paste)) {
            if (isReadOnly() || !Refused(QGuiApplication::clipboard()->text()))
                return false;
            PasteKept(QClipboard::Clipboard);
            key->accept();
            *handled = true;
            return true;
        }
        *handled = true;
        return PassKeptKey(key, allowed_, [&](QKeyEvent* kept) { *handled = QLineEdit::event(kept); });
    }
    case QEvent::InputMethod:
        *handled = true;
        return PassKeptInput(static_cast<QInputMethodEvent*>(e), allowed_,
                             [&](QInputMethodEvent* kept) { *handled = QLineEdit::event(kept); });
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(e);
        const QMimeData* data = drop->mimeData();
        if (!data || !data->hasText() || !Refused(data->text()))
            return false;
        const QString kept = KeptChars(data->text(), allowed_);
        *handled = true;
        if (kept.isEmpty()) {
            drop->ignore();
            return true;
        }
        QMimeData keptData;
        keptData.setText(kept);
        QDropEvent copy(drop->position(), drop->possibleActions(), &keptData, drop->buttons(), drop->modifiers(),
                        drop->type());
        copy.setDropAction(drop->dropAction());
        *handled = QLineEdit::event(&copy);
        drop->setDropAction(copy.dropAction());
        drop->setAccepted(copy.isAccepted());
        return true;
    }
    case QEvent::MouseButtonRelease: {
        // The middle button pastes the selection where the system has one.
        auto* mouse = static_cast<QMouseEvent*>(e);
        QClipboard* clipboard = QGuiApplication::clipboard();
        if (mouse->button() != Qt::MiddleButton || isReadOnly() || !clipboard->supportsSelection() ||
            !Refused(clipboard->text(QClipboard::Selection)))
            return false;
        deselect();
        PasteKept(QClipboard::Selection);
        *handled = true;
        return true;
    }
    default:
        return false;
    }
}

void TLimitedEdit::PasteKept(QClipboard::Mode mode)
{
    const QString kept = KeptChars(QGuiApplication::clipboard()->text(mode), allowed_);
    if (kept.isEmpty())
        return;   // refused whole: a selection stays as it was
    EndUndoStep(this);
    insert(kept);
    EndUndoStep(this);
}

// The menu's commands run after this event, once it is closed: its paste
// counts as the user's, so that the limit and the rule hold for it.
void TLimitedEdit::contextMenuEvent(QContextMenuEvent* e)
{
    QMenu* menu = createStandardContextMenu();
    if (!menu)
        return;
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The paste command is the one linked to paste() (by name or by pointer,
    // as the Qt version has it).
    for (QAction* a : menu->actions())
        if (disconnect(a, SIGNAL(triggered()), this, SLOT(paste())) ||
            disconnect(a, &QAction::triggered, this, &QLineEdit::paste))
            connect(a, &QAction::triggered, this, [this] {
                ++depth_;
                if (allowed_ && Refused(QGuiApplication::clipboard()->text()))
                    PasteKept(QClipboard::Clipboard);
                else
                    paste();
                --depth_;
            });
    menu->popup(e->globalPos());
}

TFilteredMemo::TFilteredMemo(TCharRule allowed, QWidget* parent) : QPlainTextEdit(parent), allowed_(allowed) {}

void TFilteredMemo::keyPressEvent(QKeyEvent* e)
{
    if (!PassKeptKey(e, allowed_, [this](QKeyEvent* kept) { QPlainTextEdit::keyPressEvent(kept); }))
        QPlainTextEdit::keyPressEvent(e);
}

void TFilteredMemo::inputMethodEvent(QInputMethodEvent* e)
{
    if (!PassKeptInput(e, allowed_, [this](QInputMethodEvent* kept) { QPlainTextEdit::inputMethodEvent(kept); }))
        QPlainTextEdit::inputMethodEvent(e);
}

// Pastes of every kind and drops come here.
void TFilteredMemo::insertFromMimeData(const QMimeData* source)
{
    if (!source || !source->hasText()) {
        QPlainTextEdit::insertFromMimeData(source);
        return;
    }
    const QString kept = KeptChars(source->text(), allowed_);
    if (kept == source->text()) {
        QPlainTextEdit::insertFromMimeData(source);
        return;
    }
    if (kept.isEmpty())
        return;   // refused whole: a selection stays as it was
    QMimeData keptData;
    keptData.setText(kept);
    QPlainTextEdit::insertFromMimeData(&keptData);
}
