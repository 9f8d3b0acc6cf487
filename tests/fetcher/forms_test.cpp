// The main window and the folder dialog, driven offscreen against the simulator.
#include <QApplication>
#include <QDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>
#include <unistd.h>

#include "fetcher/core/dorvfile.h"
#include "fetcher/core/resultwriters.h"
#include "fetcher/forms/dirdialog.h"
#include "fetcher/forms/mainform.h"
#include "platform/base/messages.h"
#include "support/instrumentsim.h"
#include "support/tempdir.h"
#include "writertestbodies.h"

namespace {
// Picks `folder` in the dialog the way a user does: the parent folder's
// entry, a double click on the folder, then "Выбрать".
void ChooseInDialog(const QString& parent, const QString& folder, bool* seen)
{
    // The lambda runs once the dialog's modal loop is spinning, since the click that opens the
    // dialog does not return until the dialog closes.
    QTimer::singleShot(0, [=] {
        auto* dialog = qobject_cast<TShowDirForm*>(QApplication::activeModalWidget());
        // With no modal dialog up, nothing is clicked and *seen stays false.
        if (!dialog)
            return;
        *seen = true;
        dialog->DirectoryListBox1->SetDirectory(parent);
        TDirectoryListBox* list = dialog->DirectoryListBox1;
        // A short wait lets queued events run before the list is searched.
        QTest::qWait(20);
        for (int i = 0; i < list->count(); ++i) {
            if (TDirectoryListBox::PathOf(list->item(i)) == folder) {
                const QPoint at = list->visualItemRect(list->item(i)).center();
                // A click selects the entry and a double click enters the folder.
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
                QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
                break;
            }
        }
        QTest::qWait(20);
        QTest::mouseClick(dialog->ShowDirBtn, Qt::LeftButton);
    });
}
}   // namespace

TEST(FetcherWindow, ConnectTickDownload)
{
    RecordingMessages messages;
    InstrumentSim silent1, instrument;
    SimFaults quiet;
    quiet.silent = true;
    silent1.SetFaults(quiet);
    instrument.SetDeviceNumber(1234);
    // Four kind-1 and three kind-8 files plus one kind-2 file: 8 in all, 7 of them in the two
    // kinds ticked below.
    for (int i = 0; i < 4; ++i)
        instrument.AddFile(1, HandBody().Make(316), [&](SimFile& f) { f.day = uint8_t(i + 1); });
    for (int i = 0; i < 3; ++i)
        instrument.AddFile(8, AutoBody().Make(8, 138), [&](SimFile& f) { f.day = uint8_t(i + 10); });
    instrument.AddFile(2, AutoBody().Make(2, 280));
    // COM1 is a missing path, COM2 the silent simulator and COM3 the instrument, so the memo names
    // COM3.
    SimPorts ports({"/dev/nosuchtty", silent1.Path(), instrument.Path()});
    Device.Link.Timeout = 150;
    Connected = 0;
    SaveDir.clear();
    TempDir dir;
    char oldCwd[4096];
    ASSERT_NE(getcwd(oldCwd, sizeof oldCwd), nullptr);

    {
        // Form1 and ShowDirForm point at these stack objects for the block's lifetime and are
        // cleared before it ends.
        TForm1 form;
        TShowDirForm dialog(&form);
        Form1 = &form;
        ShowDirForm = &dialog;
        form.show();
        EXPECT_EQ(form.windowTitle(), "Формирование файлов");
        EXPECT_EQ(form.size(), QSize(479, 377));
        EXPECT_EQ(dialog.windowTitle(), "Выбор директории");
        EXPECT_TRUE(form.Memo1->toPlainText().isEmpty());

        QTest::mouseClick(form.ViewDirBtn, Qt::LeftButton);
        const QStringList memo = form.Memo1->toPlainText().split('\n');
        ASSERT_EQ(memo.size(), 6);
        EXPECT_EQ(memo[0], QString::fromStdString("ЗВК Вертан № 1234 подключен к порту: COM3 (" + instrument.Path() + ")"));
        EXPECT_EQ(memo[1], "Общее число файлов: 8");
        EXPECT_EQ(memo[2], "Ручной дефектоскоп:  4");
        EXPECT_EQ(memo[5], "Автоматический толщиномер: 3");
        EXPECT_TRUE(form.StatusBar1->currentMessage().isEmpty());

        QTest::mouseClick(form.HdChBx, Qt::LeftButton);
        QTest::mouseClick(form.ATChBx, Qt::LeftButton);
        std::vector<int> progress;
        // Connected only after the connect click, so only the run's progress and statuses are
        // recorded.
        QObject::connect(form.ProgressBar1, &QProgressBar::valueChanged, [&](int v) { progress.push_back(v); });
        std::vector<QString> statuses;
        QObject::connect(form.StatusBar1, &QStatusBar::messageChanged,
                         [&](const QString& s) { statuses.push_back(s); });

        bool dialogSeen = false;
        // A folder with a Cyrillic name, created under the temporary directory for the dialog to
        // pick.
        const QString folder = QString::fromStdString(dir.Path()) + "/Данные";
        ASSERT_TRUE(QDir().mkdir(folder));
        ChooseInDialog(QString::fromStdString(dir.Path()), folder, &dialogSeen);
        QTest::mouseClick(form.GetFilesBtn, Qt::LeftButton);

        EXPECT_TRUE(dialogSeen);
        EXPECT_EQ(SaveDir, folder.toStdString());
        EXPECT_EQ(messages.Texts(), std::vector<std::string> {"Сохранено 7 файлов"});
        EXPECT_EQ(TempDir::List(SaveDir).size(), 7u);
        // Manual flaw detector: 0, 25, 50, 75; thickness gauge from 0: 33, 66, 100; then 0.
        EXPECT_EQ(progress, (std::vector<int> {25, 50, 75, 0, 33, 66, 100, 0}));
        ASSERT_GE(statuses.size(), 2u);
        EXPECT_EQ(statuses[0], "Сохранение файлов: ручной дефектоскоп...");
        EXPECT_EQ(statuses[1], "Сохранение файлов: автоматический толщиномер...");
        EXPECT_TRUE(form.StatusBar1->currentMessage().isEmpty());
        EXPECT_EQ(form.ProgressBar1->value(), 0);

        // A second run keeps the folder the dialog showed last.
        EXPECT_EQ(dialog.DirectoryListBox1->Directory(), folder);

        // With FETCHER_SCREENSHOT set, the window is grabbed to that file and kept up for
        // FETCHER_SCREENSHOT_WAIT_MS if that is given.
        if (const char* shot = std::getenv("FETCHER_SCREENSHOT")) {
            form.activateWindow();
            QTest::qWait(300);
            form.grab().save(shot);
            if (const char* wait = std::getenv("FETCHER_SCREENSHOT_WAIT_MS"))
                QTest::qWait(std::atoi(wait));
        }

        // The close button hides the window and leaves the process in the chosen folder.
        QTest::mouseClick(form.Button1, Qt::LeftButton);
        EXPECT_FALSE(form.isVisible());
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        EXPECT_EQ(std::string(cwd), folder.toStdString());
        Form1 = nullptr;
        ShowDirForm = nullptr;
    }
    // Restores the working directory the close moved.
    ASSERT_EQ(chdir(oldCwd), 0);
    Device.Link.ClosePort();
    Device.Link.Timeout = 4000;
    Connected = 0;
    SaveDir.clear();
}

TEST(FetcherWindow, DialogClosedWithoutChoosing)
{
    RecordingMessages messages;
    InstrumentSim instrument;
    instrument.AddFile(4, HandBody().Make(193));
    SimPorts ports({instrument.Path()});
    Device.Link.Timeout = 150;
    Connected = 0;
    SaveDir.clear();
    {
        TForm1 form;
        TShowDirForm dialog(&form);
        ShowDirForm = &dialog;
        form.show();
        // Handlers are called directly rather than through clicks.
        form.ViewDirBtnClick();
        form.HTChBx->setChecked(true);
        // Queued before the blocking call so it runs inside the dialog's modal loop and shuts it
        // with no folder chosen.
        QTimer::singleShot(0, [] {
            if (QWidget* w = QApplication::activeModalWidget())
                w->close();   // the close box
        });
        form.GetFilesBtnClick();
        EXPECT_EQ(messages.Texts(), std::vector<std::string> {"Выберите директорию для сохранения файлов"});
        EXPECT_TRUE(SaveDir.empty());
        ShowDirForm = nullptr;
    }
    Device.Link.ClosePort();
    Device.Link.Timeout = 4000;
    Connected = 0;
}

TEST(FetcherWindow, DrivesAreFoldersAUserPicksFrom)
{
    const QStringList drives = TShowDirForm::Drives();
    ASSERT_FALSE(drives.isEmpty());
    EXPECT_EQ(drives[0], "/");
    EXPECT_TRUE(drives.contains(QDir::homePath()));
    for (const QString& d : drives)
        EXPECT_TRUE(QFileInfo(d).isDir()) << d.toStdString();
    TShowDirForm dialog;
    dialog.DriveComboBox1->setCurrentIndex(0);
    dialog.DriveComboBox1Change();
    EXPECT_EQ(dialog.DirectoryListBox1->Directory(), "/");
    // The combo follows the list: the home folder selects the home entry, while /tmp, not under
    // home, selects root.
    dialog.DirectoryListBox1->SetDirectory(QDir::homePath());
    EXPECT_EQ(dialog.DriveComboBox1->currentData().toString(), QDir::homePath());
    dialog.DirectoryListBox1->SetDirectory("/tmp");
    EXPECT_EQ(dialog.DriveComboBox1->currentData().toString(), "/");
}

namespace {
// Records whether the main window was still up when each box came.
struct VisibilityMessages : RecordingMessages {
    QWidget* window = nullptr;
    std::vector<bool> visible;
    // Records before passing the request on, so visible lines up with the texts.
    int Show(const MessageRequest& request) override
    {
        visible.push_back(window && window->isVisible());
        return RecordingMessages::Show(request);
    }
};
}   // namespace

TEST(FetcherWindow, SkipLimitClosesAfterTheRun)
{
    VisibilityMessages messages;
    InstrumentSim instrument;
    for (int i = 0; i < 7; ++i)
        instrument.AddFile(4, HandBody().Make(193), [&](SimFile& f) { f.shortBy = i < 5 ? 2 : 0; });
    SimPorts ports({instrument.Path()});
    Device.Link.Timeout = 150;
    Connected = 0;
    TempDir dir;
    char oldCwd[4096];
    ASSERT_NE(getcwd(oldCwd, sizeof oldCwd), nullptr);
    {
        TForm1 form;
        messages.window = &form;
        TShowDirForm dialog(&form);
        ShowDirForm = &dialog;
        form.show();
        form.ViewDirBtnClick();
        form.HTChBx->setChecked(true);
        // The folder is set beforehand so the queued ShowDirBtnClick chooses it as soon as the
        // dialog opens.
        dialog.DirectoryListBox1->SetDirectory(QString::fromStdString(dir.Path()));
        QTimer::singleShot(0, [&] { dialog.ShowDirBtnClick(); });
        messages.Clear();
        messages.visible.clear();
        form.GetFilesBtnClick();
        const std::vector<std::string> t = messages.Texts();
        ASSERT_EQ(t.size(), 7u);
        EXPECT_EQ(t[5], "Ошибка при перекачке файлов");
        EXPECT_EQ(t[6], "Сохранено 2 файлов");
        // All seven boxes came while the window was up; it is hidden only after the run.
        EXPECT_EQ(messages.visible, std::vector<bool>(7, true));
        EXPECT_FALSE(form.isVisible());
        ShowDirForm = nullptr;
    }
    ASSERT_EQ(chdir(oldCwd), 0);
    Device.Link.ClosePort();
    Device.Link.Timeout = 4000;
    Connected = 0;
    SaveDir.clear();
}

TEST(FetcherWindow, EnterInTheFolderList)
{
    TempDir dir;
    const QString base = QString::fromStdString(dir.Path());
    const QString sub = base + "/sub";
    ASSERT_TRUE(QDir().mkdir(sub));
    struct Row {
        const char* name;
        QString item;       // the entry Enter is pressed on
        int result;         // of the dialog; -1: still open
        QString directory;  // the open folder afterwards
        std::string saveDir;
    } rows[] = {
        {"another folder opens it", sub, -1, sub, ""},
        {"the open folder chooses it", base, mrYes, base, base.toStdString()},
    };
    // Enter on another folder opens it and leaves the dialog up; on the open folder it chooses it,
    // returns mrYes and sets SaveDir.
    for (const Row& r : rows) {
        // Cleared per row so only this row's choice is seen.
        SaveDir.clear();
        TShowDirForm dialog;
        dialog.DirectoryListBox1->SetDirectory(base);
        int result = -1;
        // Queued so it runs inside exec below: selects the row, presses Enter, and ends a dialog
        // still open with -1 so exec returns.
        QTimer::singleShot(0, [&] {
            TDirectoryListBox* list = dialog.DirectoryListBox1;
            for (int i = 0; i < list->count(); ++i)
                if (TDirectoryListBox::PathOf(list->item(i)) == r.item)
                    list->setCurrentRow(i);
            list->setFocus();
            QTest::keyClick(list, Qt::Key_Return);
            QTest::qWait(50);
            if (dialog.isVisible())
                dialog.done(-1);
        });
        result = dialog.exec();
        EXPECT_EQ(result, r.result) << r.name;
        EXPECT_EQ(dialog.DirectoryListBox1->Directory(), r.directory) << r.name;
        EXPECT_EQ(SaveDir, r.saveDir) << r.name;
    }
    SaveDir.clear();
}
