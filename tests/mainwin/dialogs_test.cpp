// The open and the save dialog: built when first used, with their settings,
// readable columns, and no English word in what Qt shows of its own.
#include <QAbstractButton>
#include <QAbstractProxyModel>
#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTranslator>
#include <QTreeView>

#include "mainwinfixture.h"
#include "platform/qt/qttranslation.h"
#include "viewer/forms/viewform.h"

namespace {
// Tests the main window's open dialog and the view form's save dialog. Each dialog is made only on
// the first request and the same object is returned after that, with its size and options set.
// With the Qt translation installed, the texts it shows in its detail view, labels, buttons and
// actions hold no Latin letter. The helpers look into the dialog's own child widgets, the detail
// tree and its file system model, and wait on the model, which lists a folder in the background.
// The last test ends each dialog in four ways and checks that the name completion's pop-up closes
// with it.
bool HasLatinLetter(const QString& s)
{
    // Only the 52 ASCII letters count, so Cyrillic text, digits and signs pass.
    for (const QChar c : s)
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))
            return true;
    return false;
}

// The text the dialog's detail view shows in the size column of a file.
QString SizeShown(QFileDialog* dialog, const QString& path)
{
    // Both children exist only in Qt's own widget-based dialog; without them the returned text has
    // Latin letters, so the caller's check fails loudly.
    auto* tree = dialog->findChild<QTreeView*>("treeView");
    auto* model = dialog->findChild<QFileSystemModel*>();
    if (!tree || !model)
        return "no detail view";
    // Column 1 of the file system model holds the size.
    QModelIndex file = model->index(path, 1);
    // When the tree shows a proxy over the model, the source index must be mapped into it, or
    // data() would be asked with an index of the wrong model.
    if (auto* proxy = qobject_cast<QAbstractProxyModel*>(tree->model()))
        file = proxy->mapFromSource(file);
    return tree->model()->data(file).toString();
}

// Qt's own texts of a shown file dialog in `folder`, which holds a folder
// "sub" and the file "big" + `suffix`: labels, buttons, hints, menu items,
// column heads, the type of "sub" and the size of "big".
QStringList QtTextsOf(QFileDialog* dialog, const QString& folder, const QString& suffix)
{
    // Detail mode makes the tree show the column heads and the type and size columns the checks
    // read.
    dialog->setDirectory(folder);
    dialog->setViewMode(QFileDialog::Detail);
    dialog->show();
    auto* tree = dialog->findChild<QTreeView*>("treeView");
    auto* model = dialog->findChild<QFileSystemModel*>();
    QStringList texts;
    if (!tree || !model)
        return {"no detail view"};
    QModelIndex sub;
    // The model fills its listing in the background, so this waits until "sub" is listed and its
    // type column (2) has text; qWaitFor gives up after its default timeout.
    const bool listed = QTest::qWaitFor([&] {
        sub = model->index(folder + "/sub");
        return sub.isValid() && !model->data(sub.siblingAtColumn(2)).toString().isEmpty();
    });
    if (!listed)
        return {"folder not listed"};
    // The first two texts are the folder's type and the file's size, which the test compares
    // exactly.
    texts << model->data(sub.siblingAtColumn(2)).toString();
    const QString big = folder + "/big" + suffix;
    if (!QTest::qWaitFor([&] { return model->index(big).isValid(); }))
        return {"file not listed"};
    texts << SizeShown(dialog, big);
    // Every column head of the model is taken, whether the tree shows it or not.
    for (int c = 0; c < model->columnCount(); ++c)
        texts << model->headerData(c, Qt::Horizontal).toString();
    // All child widgets, shown or hidden, give their tool tips, and labels and buttons also their
    // texts.
    for (QWidget* w : dialog->findChildren<QWidget*>()) {
        texts << w->toolTip();
        if (auto* l = qobject_cast<QLabel*>(w))
            texts << l->text();
        if (auto* b = qobject_cast<QAbstractButton*>(w))
            texts << b->text();
    }
    for (QAction* a : dialog->findChildren<QAction*>())
        texts << a->text() << a->toolTip();
    dialog->hide();
    // Widgets without a tool tip add empty strings; dropping them leaves only real texts to check.
    texts.removeAll(QString());
    return texts;
}
}   // namespace

// Neither form holds a file dialog until asked, and a second request returns the same object.
TEST_F(MainWindowTest, DialogsAreBuiltWhenFirstUsed)
{
    TMainForm* f = Create();
    EXPECT_TRUE(f->findChildren<QFileDialog*>().isEmpty());
    EXPECT_TRUE(ViewForm->findChildren<QFileDialog*>().isEmpty());
    QFileDialog* open = f->OpenFile();
    EXPECT_EQ(f->OpenFile(), open);
    EXPECT_EQ(open->parent(), f);
    EXPECT_EQ(open->acceptMode(), QFileDialog::AcceptOpen);
    EXPECT_TRUE(open->isSizeGripEnabled());
    EXPECT_EQ(open->size(), QSize(800, 500));
    QFileDialog* save = ViewForm->SaveDlg();
    EXPECT_EQ(ViewForm->SaveDlg(), save);
    EXPECT_EQ(save->acceptMode(), QFileDialog::AcceptSave);
    EXPECT_TRUE(save->testOption(QFileDialog::DontConfirmOverwrite));
    EXPECT_EQ(save->size(), QSize(800, 500));
}

TEST_F(MainWindowTest, FileDialogsShowNoEnglishWord)
{
    // Installed before Create, so the forms and the dialogs built afterwards see the translation.
    QTranslator* qt = InstallQtTranslation(QCoreApplication::instance());
    ASSERT_NE(qt, nullptr);
    Create();
    ASSERT_TRUE(QDir(QString::fromStdString(dataDir)).mkdir("sub"));
    Hand("a.dhn");
    // 53524 bytes is 53524 / 1024 = 52.27 KiB, which the translated size format writes with a
    // decimal comma as "52,27 кБ".
    for (const char* big : {"big.dhn", "big.txt"})
        WriteFixture(dataDir, big, Bytes(53524, 'x'));
    const struct { QFileDialog* dialog; const char* suffix; } dialogs[] = {{MainForm->OpenFile(), ".dhn"},
                                                                            {ViewForm->SaveDlg(), ".txt"}};
    // Each dialog is asked for the size of its own file, big.dhn for the open dialog and big.txt
    // for the save dialog, both of the same size.
    for (const auto& [dialog, suffix] : dialogs) {
        SCOPED_TRACE(dialog->objectName().toStdString());
        const QStringList texts = QtTextsOf(dialog, QString::fromStdString(dataDir), suffix);
        ASSERT_GE(texts.size(), 2);
        EXPECT_EQ(texts[0], QString("Папка"));
        EXPECT_EQ(texts[1], QString("52,27 кБ"));
        for (const QString& t : texts)
            EXPECT_FALSE(HasLatinLetter(t)) << t.toStdString();
    }
    // The installed translator and a second one found under the name "OwnQtTexts" are both removed
    // and deleted, so later tests run without either.
    QCoreApplication::removeTranslator(qt);
    delete qt;
    QTranslator* own = QCoreApplication::instance()->findChild<QTranslator*>("OwnQtTexts");
    QCoreApplication::removeTranslator(own);
    delete own;
}

// However a file dialog ends, the name completion's pop-up goes with it: left
// open, it would cover the window and take its next click.
TEST_F(MainWindowTest, FileDialogsTakeTheirCompletionPopupAlong)
{
    Create();
    Hand("a.dhn");
    WriteFixture(dataDir, "a.txt", Bytes(10, 'x'));
    const QString folder = QString::fromStdString(dataDir);
    enum End { Enter, CancelButton, Escape, CloseBox };
    const End ends[] = {Enter, CancelButton, Escape, CloseBox};
    // Any visible top-level window of the pop-up type counts; the completer's list is one.
    const auto popupShown = [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->windowType() == Qt::Popup)
                return true;
        return false;
    };
    // The save dialog fills in the name of the file it finds: "a" is enough.
    const struct { QFileDialog* dialog; const char* file; const char* typed; } dialogs[] = {
        {MainForm->OpenFile(), "a.dhn", "a.dhn"}, {ViewForm->SaveDlg(), "a.txt", "a"}};
    for (const auto& [dialog, file, typed] : dialogs) {
        for (End end : ends) {
            SCOPED_TRACE(testing::Message() << dialog->objectName().toStdString() << " end " << end);
            dialog->setDirectory(folder);
            dialog->selectFile(QString());   // no name left from the last round
            dialog->open();
            auto* model = dialog->findChild<QFileSystemModel*>();
            auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
            ASSERT_TRUE(model && edit);
            // Completion only offers names the model has listed, so typing waits until the file is
            // known.
            ASSERT_TRUE(QTest::qWaitFor([&] { return model->index(folder + "/" + file).isValid(); }));
            QTest::keyClicks(edit, typed);
            ASSERT_TRUE(popupShown());
            switch (end) {
            case Enter:
                QTest::keyClick(edit, Qt::Key_Return);
                break;
            case CancelButton:
                dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
                break;
            case Escape:
                QTest::keyClick(dialog, Qt::Key_Escape);
                break;
            case CloseBox:
                dialog->close();
                break;
            }
            EXPECT_FALSE(dialog->isVisible());
            // Only Enter accepts; the cancel button, Escape and the close all reject.
            EXPECT_EQ(dialog->result(), end == Enter ? QDialog::Accepted : QDialog::Rejected);
            EXPECT_FALSE(popupShown());
            // A second look after the event loop has run for 50 ms catches a pop-up that a queued
            // event would show again.
            QTest::qWait(50);
            EXPECT_FALSE(popupShown());
        }
    }
}
