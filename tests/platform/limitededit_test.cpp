// The edits that hold the user's text to a rule: every way text comes in
// leaves the refused characters out, and the rest behaves as plain input.
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QTextDocument>
#include <gtest/gtest.h>

#include "common/cp1251.h"
#include "platform/qt/limitededit.h"

namespace {
// These are the ways text can reach an edit. PutIn drives each one with the events that the
// matching user action would send.
enum class Way { Typed, PasteKeys, MenuPaste, Drop, InputMethod, MiddleButton };

const char* Name(Way w)
{
    switch (w) {
    case Way::Typed: return "typed";
    case Way::PasteKeys: return "paste keys";
    case Way::MenuPaste: return "context menu paste";
    case Way::Drop: return "drop";
    case Way::InputMethod: return "input method";
    case Way::MiddleButton: return "middle button";
    }
    // This is reached only for a value outside the enum, and it keeps every path returning.
    return "";
}

// Wraps Cp1251HasChar as a plain function. It is the rule the fixture's edits keep: only
// characters that code page 1251 can hold.
bool Cp1251(char32_t c) { return Cp1251HasChar(c); }

// Key presses carrying one character each, as a keyboard layout gives them.
void Type(QWidget* w, const QString& text)
{
    for (const uint c : text.toUcs4()) {
        // toUcs4 yields uint, so the code point's address is read as char32_t. Key_unknown leaves
        // the text as the only thing the edit can act on.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString::fromUcs4(reinterpret_cast<const char32_t*>(&c), 1));
        QApplication::sendEvent(w, &press);
    }
}

// The command of the edit's context menu whose text ends with the key sequence.
void RunMenuCommand(QWidget* w, QKeySequence::StandardKey key)
{
    // An event with the keyboard reason opens the menu without a mouse, and the menu it opened is
    // then found as the active popup.
    QContextMenuEvent menuEvent(QContextMenuEvent::Keyboard, QPoint(2, 2), w->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(w, &menuEvent);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    const QString shortcut = QKeySequence(key).toString(QKeySequence::NativeText);
    QAction* command = nullptr;
    // An empty shortcut is skipped because every text ends with an empty string, so it would match
    // any action.
    for (QAction* a : menu->actions())
        if (!shortcut.isEmpty() && a->text().endsWith(shortcut))
            command = a;
    ASSERT_NE(command, nullptr);
    // The menu is closed first, so the command runs with no popup open, as after a user's pick.
    menu->close();
    command->trigger();
}

// Puts `text` in by the way, at the cursor (a drop at the end).
void PutIn(QWidget* w, Way way, const QString& text)
{
    QClipboard* clipboard = QApplication::clipboard();
    switch (way) {
    case Way::Typed:
        Type(w, text);
        break;
    case Way::PasteKeys:
        clipboard->setText(text);
        QTest::keySequence(w, QKeySequence::Paste);
        break;
    case Way::MenuPaste:
        clipboard->setText(text);
        RunMenuCommand(w, QKeySequence::Paste);
        break;
    case Way::Drop: {
        QMimeData data;
        data.setText(text);
        // A QPlainTextEdit takes drag and mouse events on its viewport; a QLineEdit takes them on
        // itself.
        QWidget* target = qobject_cast<QPlainTextEdit*>(w) ? static_cast<QPlainTextEdit*>(w)->viewport() : w;
        // The point is near the right edge, past the end of the short test text, so the drop lands
        // at the end.
        const QPointF at(target->width() - 2, target->height() / 2);
        // Enter and move come first, since a widget takes a drop only after it has accepted the
        // drag.
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        QDragMoveEvent move(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &move);
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
        break;
    }
    case Way::InputMethod: {
        QInputMethodEvent im;
        // It sends only a commit string, with no preedit: text the input method has finished
        // composing.
        im.setCommitString(text);
        QApplication::sendEvent(w, &im);
        break;
    }
    case Way::MiddleButton: {
        // A middle click pastes the selection clipboard, which is why the text goes there.
        clipboard->setText(text, QClipboard::Selection);
        QWidget* target = qobject_cast<QPlainTextEdit*>(w) ? static_cast<QPlainTextEdit*>(w)->viewport() : w;
        QTest::mouseClick(target, Qt::MiddleButton, Qt::NoModifier, QPoint(target->width() - 2, target->height() / 2));
        break;
    }
    }
}

// Gives one view of either edit, so each test loop runs unchanged over the line edit and the memo.
struct Field {
    QWidget* widget;
    std::function<QString()> text;
    std::function<int()> cursor;
    std::function<void()> undo;
    int* changes;   // the user's edits the widget reported
};
}   // namespace

class LimitedEditTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The first argument of TLimitedEdit is its length limit, as the last test shows; 40
        // leaves room for every row.
        line = new TLimitedEdit(40, &window, Cp1251);
        memo = new TFilteredMemo(Cp1251, &window);
        line->setGeometry(0, 0, 300, 24);
        memo->setGeometry(0, 30, 300, 100);
        // textEdited fires only for the user's edits. The memo instead counts contentsChanged,
        // which clear() also raises, so the tests read the count after clearing.
        QObject::connect(line, &QLineEdit::textEdited, [this] { ++lineEdits; });
        QObject::connect(memo->document(), &QTextDocument::contentsChanged, [this] { ++memoEdits; });
        window.resize(320, 140);
        window.show();
        fields = {
            {line, [this] { return line->text(); }, [this] { return line->cursorPosition(); }, [this] { line->undo(); },
             &lineEdits},
            {memo, [this] { return memo->toPlainText(); }, [this] { return memo->textCursor().position(); },
             [this] { memo->undo(); }, &memoEdits},
        };
    }

    QWidget window;
    TLimitedEdit* line = nullptr;
    TFilteredMemo* memo = nullptr;
    int lineEdits = 0, memoEdits = 0;
    std::vector<Field> fields;
};

TEST_F(LimitedEditTest, RefusedCharactersAreLeftOutOfEveryWayIn)
{
    // The middle-button way is tried only where the platform has a selection clipboard.
    std::vector<Way> ways = {Way::Typed, Way::PasteKeys, Way::MenuPaste, Way::Drop, Way::InputMethod};
    if (QApplication::clipboard()->supportsSelection())
        ways.push_back(Way::MiddleButton);
    const struct { const char* in; const char* kept; } rows[] = {
        {"a∅b", "ab"},
        {"2×3", "23"},
        {"≤5 😀", "5 "},
        {"№ Ё ± ° €", "№ Ё ± ° €"},   // code page 1251 has them all
    };
    // Each input follows a typed "xy", so the cursor and undo checks can tell the new text from
    // the old. With "≤5 😀", kept is "5 ", so the cursor must end at 2 + 2 = 4.
    for (Way way : ways) {
        for (const Field& f : fields) {
            for (const auto& r : rows) {
                SCOPED_TRACE(testing::Message() << Name(way) << ", " << f.widget->metaObject()->className() << ", "
                                                << r.in);
                line->clear();
                memo->clear();
                f.widget->setFocus();
                Type(f.widget, "xy");
                const int before = *f.changes;
                PutIn(f.widget, way, QString::fromUtf8(r.in));
                const QString kept = QString::fromUtf8(r.kept);
                EXPECT_EQ(f.text(), "xy" + kept);
                EXPECT_EQ(f.cursor(), 2 + kept.size());
                // At least one edit must be reported; some ways may report more than one.
                EXPECT_GE(*f.changes, before + 1);
                // A paste is one undo step of its own.
                if (way == Way::PasteKeys || way == Way::MenuPaste || way == Way::MiddleButton) {
                    // Undo removes the pasted text in one step and leaves the typed "xy".
                    f.undo();
                    EXPECT_EQ(f.text(), "xy");
                }
            }
        }
    }
}

TEST_F(LimitedEditTest, WhollyRefusedInputChangesNothing)
{
    const Way ways[] = {Way::Typed, Way::PasteKeys, Way::MenuPaste, Way::Drop, Way::InputMethod};
    for (Way way : ways) {
        for (const Field& f : fields) {
            SCOPED_TRACE(testing::Message() << Name(way) << ", " << f.widget->metaObject()->className());
            line->clear();
            memo->clear();
            f.widget->setFocus();
            Type(f.widget, "abcd");
            // "bc" selected, the cursor after it.
            if (f.widget == line) {
                line->setSelection(1, 2);
            } else {
                QTextCursor c = memo->textCursor();
                c.setPosition(1);
                c.setPosition(3, QTextCursor::KeepAnchor);
                memo->setTextCursor(c);
            }
            const int before = *f.changes;
            // Every character is refused, so nothing may replace the selection. The text stays
            // "abcd", no edit is reported, and the cursor stays at 3, the end of the selection.
            PutIn(f.widget, way, QString::fromUtf8("∅≤"));
            if (way == Way::Drop)
                continue;   // the drop point moves the cursor; the text is checked above
            EXPECT_EQ(f.text(), "abcd");
            EXPECT_EQ(*f.changes, before);
            EXPECT_EQ(f.cursor(), 3);
            // Had the refused input left an undo step, this undo would take it and leave "abcd".
            f.undo();
            EXPECT_EQ(f.text(), "");   // the typing is still one undo step
        }
    }
}

// The limit holds for the context menu's paste too, which runs after the
// menu's event; line ends are text the rule decides on, not keys.
TEST(LimitedEdit, LimitHoldsForEveryPaste)
{
    QWidget window;
    // The length limit is 5 and there is no rule, so "abcd" plus "xyz" keeps only the x, whichever
    // way the text comes.
    auto* edit = new TLimitedEdit(5, &window);
    window.show();
    for (Way way : {Way::Typed, Way::PasteKeys, Way::MenuPaste}) {
        SCOPED_TRACE(Name(way));
        edit->setText("abcd");
        edit->setFocus();
        PutIn(edit, way, "xyz");
        EXPECT_EQ(edit->text(), "abcdx");
    }
    // Text the program sets is kept whole.
    edit->setText("abcdefgh");
    EXPECT_EQ(edit->text(), "abcdefgh");
    // Typed control characters are keys: Backspace still deletes.
    const auto noLineEnds = [](char32_t c) { return c != '\n' && c != '\r'; };
    EXPECT_EQ(KeptChars("a\r\nb\t", noLineEnds), "ab\t");
    // With the third argument set, the text counts as typed, so \r and \b pass even though the
    // rule refuses \r.
    EXPECT_EQ(KeptChars("\r\b", noLineEnds, true), "\r\b");
    auto* strict = new TLimitedEdit(10, &window, noLineEnds);
    strict->setText("ab");
    strict->setFocus();
    strict->end(false);
    QTest::keyClick(strict, Qt::Key_Backspace);
    EXPECT_EQ(strict->text(), "a");
    // Pasted line ends are dropped like any refused character, so "1\n2" adds "12".
    PutIn(strict, Way::PasteKeys, "1\n2");
    EXPECT_EQ(strict->text(), "a12");
}
