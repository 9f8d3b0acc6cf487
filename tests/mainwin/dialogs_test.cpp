// The open and the save dialog: built when first used, with their settings,
// readable columns, and no English word in what Qt shows of its own.
#include <QAbstractButton>
#include <QAction>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLabel>
#include <QTest>
#include <QTranslator>
#include <QTreeView>

#include "mainwinfixture.h"
#include "platform/qt/qttranslation.h"
#include "viewer/forms/viewform.h"

namespace {
bool HasLatinLetter(const QString& s)
{
    for (const QChar c : s)
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))
            return true;
    return false;
}

// Qt's own texts of a shown file dialog in `folder`, which holds a folder
// "sub": labels, buttons, hints, menu items, column heads, and the type of "sub".
QStringList QtTextsOf(QFileDialog* dialog, const QString& folder)
{
    dialog->setDirectory(folder);
    dialog->setViewMode(QFileDialog::Detail);
    dialog->show();
    auto* tree = dialog->findChild<QTreeView*>("treeView");
    auto* model = dialog->findChild<QFileSystemModel*>();
    QStringList texts;
    if (!tree || !model)
        return {"no detail view"};
    QModelIndex sub;
    const bool listed = QTest::qWaitFor([&] {
        sub = model->index(folder + "/sub");
        return sub.isValid() && !model->data(sub.siblingAtColumn(2)).toString().isEmpty();
    });
    if (!listed)
        return {"folder not listed"};
    texts << model->data(sub.siblingAtColumn(2)).toString();
    for (int c = 0; c < model->columnCount(); ++c)
        texts << model->headerData(c, Qt::Horizontal).toString();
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
    texts.removeAll(QString());
    return texts;
}
}   // namespace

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
    QTranslator* qt = InstallQtTranslation(QCoreApplication::instance());
    ASSERT_NE(qt, nullptr);
    Create();
    ASSERT_TRUE(QDir(QString::fromStdString(dataDir)).mkdir("sub"));
    Hand("a.dhn");
    for (QFileDialog* dialog : {MainForm->OpenFile(), ViewForm->SaveDlg()}) {
        SCOPED_TRACE(dialog->objectName().toStdString());
        const QStringList texts = QtTextsOf(dialog, QString::fromStdString(dataDir));
        ASSERT_FALSE(texts.isEmpty());
        EXPECT_EQ(texts.first(), QString("Папка"));
        for (const QString& t : texts)
            EXPECT_FALSE(HasLatinLetter(t)) << t.toStdString();
    }
    QCoreApplication::removeTranslator(qt);
    delete qt;
    QTranslator* own = QCoreApplication::instance()->findChild<QTranslator*>("OwnQtTexts");
    QCoreApplication::removeTranslator(own);
    delete own;
}
