#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QKeyEvent>
#include <QTest>
#include <QWindow>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

#include "common/cp1251.h"
#include "mainwinfixture.h"
#include "support/tempdir.h"
#include "support/writeconditions.h"

namespace {
std::string Raw(const std::string& path)
{
    const Bytes b = ReadFileBytes(path);
    return std::string(b.begin(), b.end());
}

bool Exists(const std::string& path) { return QFile::exists(QString::fromStdString(path)); }

// Typed as key presses carrying the text, Cyrillic included.
void Type(QWidget* w, const char* text)
{
    for (const QChar c : QString::fromUtf8(text)) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
    }
}
}   // namespace

TEST_F(MainWindowTest, ReportTabSavesAndLoadsBesideTheFile)
{
    TMainForm* f = Create();
    const std::string dtm = Thick("0312.dtm");
    Open(dtm);
    f->ResToolBtn->click();
    EXPECT_TRUE(Shown(f->ResTbCtl));
    EXPECT_TRUE(f->ResToolBtn->isChecked());
    EXPECT_TRUE(messages.shown.empty());
    Type(f->ProtEdt, "12");
    Type(f->ObjEdt, "Труба");
    Type(f->DefEdt, "Смена 2");
    Type(f->ZaklMem, "Годен");
    QTest::keyClick(f->ZaklMem, Qt::Key_Return);
    Type(f->ZaklMem, "Без замечаний");
    EXPECT_TRUE(f->ReportModified());

    f->ResToolBtn->click();   // closes the tab: asks, Yes saves
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, Dorvres::_savezakl);
    EXPECT_EQ(messages.shown[0].caption, Dorvres::_saving);
    EXPECT_EQ(messages.shown[0].buttons, MessageButtons::YesNo);
    EXPECT_EQ(messages.shown[0].icon, MessageIcon::None);
    EXPECT_FALSE(Shown(f->ResTbCtl));
    EXPECT_FALSE(f->ResToolBtn->isChecked());
    const std::string expected =
        Utf8ToCp1251("Протокол №:12\r\nОбъект:Труба\r\nДефектоскопист:Смена 2\r\nЗаключение:Годен\r\nБез замечаний\r\n");
    EXPECT_EQ(Raw(dataDir + "/0312.ztm"), expected);
    EXPECT_EQ(Raw(dtm), [] {
        AutoFileSpec s;
        s.kind = AutoThick;
        s.channels = 4;
        const Bytes b = BuildAutoFile(s);
        return std::string(b.begin(), b.end());
    }());

    // Opening the tab again loads the saved report over the fields.
    f->ClearReport();
    f->ProtEdt->setText("other");
    f->ResToolBtn->click();
    EXPECT_EQ(f->ProtEdt->text(), QString("12"));
    EXPECT_EQ(f->ObjEdt->text(), QString("Труба"));
    EXPECT_EQ(f->ZaklMem->toPlainText(), QString("Годен\nБез замечаний"));
    // Loaded and saved again, the file keeps its bytes.
    messages.Clear();
    f->ResToolBtn->click();
    EXPECT_EQ(Raw(dataDir + "/0312.ztm"), expected);

    // The report lines of the thickness print-out.
    SetUserNumberLocale({".", ","});
    f->BuildReportHeader();
    EXPECT_EQ(f->ReportLines[0], "Протокол №: 12");
    EXPECT_EQ(f->ReportLines[1], std::string(Dorvres::_zvk) + "00077");
    EXPECT_EQ(f->ReportLines[2], "Дата:05-03-2004");
    EXPECT_EQ(f->ReportLines[5], "Объект:Труба");
    EXPECT_EQ(f->ReportLines[6], "Участок:Seam 7   Изделие:Pipe 1020");
    EXPECT_EQ(f->ReportLines[7], "Диаметр:1020 мм");
    EXPECT_EQ(f->ReportLines[8], "Толщина обзора:10.0 мм");
    EXPECT_EQ(f->ReportLines[11], "");
    ResetUserNumberLocale();
}

TEST_F(MainWindowTest, NoToTheQuestionKeepsTheEditsOffDisk)
{
    TMainForm* f = Create();
    Open(Auto("a.dau"));
    f->ResToolBtn->click();
    Type(f->ProtEdt, "7");
    messages.answers.push_back(mrNo);
    f->ResToolBtn->click();
    EXPECT_FALSE(Exists(dataDir + "/a.zau"));
    EXPECT_EQ(f->ProtEdt->text(), QString("7"));
}

TEST_F(MainWindowTest, ManualFilePutsItsObjectNameIntoTheReport)
{
    TMainForm* f = Create();
    HandFileSpec desc;
    desc.objectBlock = true;
    desc.objectName = Utf8ToCp1251("Котел 3");
    const std::string dhn = Hand("a.dhn", desc);
    Open(dhn);
    EXPECT_EQ(f->ObjEdt->text(), QString("Котел 3"));
    // No report file and an empty object field: the name is put in.
    f->ObjEdt->clear();
    f->ResToolBtn->click();
    EXPECT_EQ(f->ObjEdt->text(), QString("Котел 3"));
    // A report whose object line is empty: the name is put in as well.
    f->ResToolBtn->click();   // Yes: saved with the object
    WriteFixture(dataDir, "a.zhn", [] {
        const std::string t = Utf8ToCp1251("Протокол №:5\r\nОбъект:\r\nДефектоскопист:\r\nЗаключение:");
        return Bytes(t.begin(), t.end());
    }());
    f->ResToolBtn->click();
    EXPECT_EQ(f->ProtEdt->text(), QString("5"));
    EXPECT_EQ(f->ObjEdt->text(), QString("Котел 3"));
}

TEST_F(MainWindowTest, ObjectNameTakesOnlyTheFilesBlock)
{
    TMainForm* f = Create();
    HandFileSpec desc;
    desc.objectBlock = true;
    desc.objectName = std::string(32, 'A');   // fills the normal block, no zero byte
    Open(Hand("a.dhn", desc));
    ASSERT_EQ(HandHeader.ObjectBlockSize, 32);
    // Bytes past the file's block are not the file's.
    HandHeader.ObjectName[32] = 'X';
    HandHeader.ObjectName[33] = 'Y';
    f->ObjEdt->clear();
    f->ResToolBtn->click();
    EXPECT_EQ(f->ObjEdt->text(), QString(32, 'A'));
}

TEST_F(MainWindowTest, ReportGoesToTheFileOnShowAfterTypingInTheBox)
{
    TMainForm* f = Create();
    const std::string dhn = Hand("a.dhn");
    Open(dhn);
    f->ResToolBtn->click();
    Type(f->ProtEdt, "1");
    // The user types in the box: the switch fails, the view stays.
    messages.answers.push_back(mrNo);   // the question about the edited report
    f->FileNameBox->setEditText(QString::fromStdString(dataDir + "/a.dh"));
    QTest::keyClicks(f->FileNameBox->lineEdit(), "x");
    ASSERT_GE(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, Dorvres::_savezakl);
    EXPECT_EQ(BoxText(), dataDir + "/a.dhx");
    ASSERT_TRUE(Shown(f->ResTbCtl));
    Type(f->ProtEdt, "2");
    messages.Clear();
    f->ResToolBtn->click();   // Yes
    EXPECT_EQ(Raw(dataDir + "/a.zhn"), Utf8ToCp1251("Протокол №:12\r\nОбъект:\r\nДефектоскопист:\r\nЗаключение:"));
    EXPECT_FALSE(Exists(dataDir + "/a.zhx"));
    EXPECT_EQ(QDir(QString::fromStdString(dataDir)).entryList(QDir::Files).size(), 2);

    // The open command saves against the file on show too.
    f->ResToolBtn->click();
    f->ProtEdt->setText("3");
    f->FileNameBox->setEditText("typed");   // as the code sets it: no switch
    messages.Clear();
    Open("");   // cancelled after the question
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, Dorvres::_savezakl);
    EXPECT_EQ(Raw(dataDir + "/a.zhn"), Utf8ToCp1251("Протокол №:3\r\nОбъект:\r\nДефектоскопист:\r\nЗаключение:"));
    EXPECT_FALSE(Exists(startDir + "/typed"));
}

TEST_F(MainWindowTest, EditedReportIsOfferedForSavingBeforeASwitchOrClose)
{
    TMainForm* f = Create();
    const std::string a = Hand("a.dhn"), b = Auto("b.dau");
    Open(a);
    Open(b);
    f->ResToolBtn->click();
    Type(f->ProtEdt, "9");
    Pick(0);   // Yes: saved beside b, then a is shown
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, Dorvres::_savezakl);
    EXPECT_EQ(Raw(dataDir + "/b.zau"), Utf8ToCp1251("Протокол №:9\r\nОбъект:\r\nДефектоскопист:\r\nЗаключение:"));
    EXPECT_EQ(CurrentFile, a);
    EXPECT_EQ(f->ProtEdt->text(), QString());
    EXPECT_FALSE(Shown(f->ResTbCtl));

    // Unedited fields: no question.
    messages.Clear();
    f->ResToolBtn->click();
    Pick(1);
    EXPECT_TRUE(messages.shown.empty());

    // Before a close; No leaves the disk alone.
    f->ResToolBtn->click();
    Type(f->DefEdt, "x");
    messages.answers.push_back(mrNo);
    f->ACloseFile->trigger();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, Dorvres::_savezakl);
    EXPECT_EQ(Raw(dataDir + "/b.zau"), Utf8ToCp1251("Протокол №:9\r\nОбъект:\r\nДефектоскопист:\r\nЗаключение:"));
    EXPECT_EQ(CurrentFile, a);
}

TEST_F(MainWindowTest, FailedReportSaveShowsTheMessage)
{
    TMainForm* f = Create();
    Open(Auto("a.dau"));
    f->ResToolBtn->click();
    Type(f->ProtEdt, "1");
    messages.Clear();
    {
        FileSizeLimit diskFull(5);
        f->ResToolBtn->click();
    }
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(messages.shown[1].text, std::string(Dorvres::_fil) + dataDir + "/a.zau" + Dorvres::_notopen);
    EXPECT_EQ(messages.shown[1].caption, "ERROR");
    EXPECT_EQ(messages.shown[1].buttons, MessageButtons::Ok);
    EXPECT_EQ(messages.shown[1].icon, MessageIcon::None);
    EXPECT_FALSE(Exists(dataDir + "/a.zau"));
    EXPECT_EQ(f->ProtEdt->text(), QString("1"));
}

TEST_F(MainWindowTest, LoadedReportKeepsFieldsLongerThanTheTypingLimits)
{
    TMainForm* f = Create();
    Open(Auto("a.dau"));
    const std::string prot(40, '1'), obj(70, 'o'), def(65, 'd'), zakl(1200, 'z');
    WriteFixture(dataDir, "a.zau", [&] {
        const std::string t = Utf8ToCp1251("Протокол №:" + prot + "\r\nОбъект:" + obj + "\r\nДефектоскопист:" + def +
                                           "\r\nЗаключение:" + zakl + "\r\n");
        return Bytes(t.begin(), t.end());
    }());
    const std::string before = Raw(dataDir + "/a.zau");
    f->ResToolBtn->click();
    EXPECT_EQ(f->ProtEdt->text().toStdString(), prot);
    EXPECT_EQ(f->ObjEdt->text().toStdString(), obj);
    EXPECT_EQ(f->DefEdt->text().toStdString(), def);
    EXPECT_EQ(f->ZaklMem->toPlainText().toStdString(), zakl);
    f->ResToolBtn->click();   // Yes: saved again, byte for byte
    EXPECT_EQ(Raw(dataDir + "/a.zau"), before);
}

TEST_F(MainWindowTest, TypingStopsAtEachFieldsLimit)
{
    TMainForm* f = Create();
    Open(Auto("a.dau"));
    f->ResToolBtn->click();
    const struct { QLineEdit* edit; int limit; } rows[] = {{f->ProtEdt, 35}, {f->ObjEdt, 60}, {f->DefEdt, 60}};
    for (const auto& r : rows) {
        QTest::keyClicks(r.edit, QString(r.limit + 5, 'x'));
        EXPECT_EQ(r.edit->text().size(), r.limit) << r.edit->objectName().toStdString();
    }
    // A full memo takes no more, and what it holds stays: typing in the middle
    // drops the typed letter, not the last one.
    f->ZaklMem->setPlainText(QString(999, 'a') + "b");
    QTextCursor c = f->ZaklMem->textCursor();
    c.setPosition(10);
    f->ZaklMem->setTextCursor(c);
    QTest::keyClicks(f->ZaklMem, "x");
    EXPECT_EQ(f->ZaklMem->toPlainText(), QString(999, 'a') + "b");
    // Room for two more letters: of three typed, two are taken.
    f->ZaklMem->setPlainText(QString(998, 'a'));
    f->ZaklMem->moveCursor(QTextCursor::End);
    QTest::keyClicks(f->ZaklMem, "xyz");
    EXPECT_EQ(f->ZaklMem->toPlainText(), QString(998, 'a') + "xy");
}

TEST_F(MainWindowTest, ConclusionLinesAreTheMemosLines)
{
    TMainForm* f = Create();
    const std::string head = "Протокол №:\r\nОбъект:\r\nДефектоскопист:\r\nЗаключение:";
    const struct { const char* memo; const char* tail; } rows[] = {
        {"", ""},
        {"Годен", "Годен\r\n"},
        {"Годен\n", "Годен\r\n"},   // a line break at the end starts no line
        {"Годен\n\n", "Годен\r\n\r\n"},
        {"\n", "\r\n"},
        {"Годен\nБез замечаний", "Годен\r\nБез замечаний\r\n"},
    };
    Open(Auto("a.dau"));
    f->ResToolBtn->click();
    for (const auto& r : rows) {
        f->ZaklMem->setPlainText(QString::fromUtf8(r.memo));
        f->SaveReport(f->ShownFile());
        EXPECT_EQ(Raw(dataDir + "/a.zau"), Utf8ToCp1251(head + r.tail)) << r.memo;
    }
    // Loaded and saved again, each keeps its bytes.
    for (const auto& r : rows) {
        const std::string text = Utf8ToCp1251(head + r.tail);
        WriteFixture(dataDir, "a.zau", Bytes(text.begin(), text.end()));
        f->ClearReport();
        f->LoadReport(f->ShownFile());
        f->SaveReport(f->ShownFile());
        EXPECT_EQ(Raw(dataDir + "/a.zau"), text) << r.tail;
    }
}

// Whatever became of the first question (No, or a Yes whose save failed),
// typing in any field afterwards is noticed by the next switch.
TEST_F(MainWindowTest, EditsAfterAnAnsweredQuestionAreNoticed)
{
    enum Field { Memo, Line };
    enum First { NoAtCancelledOpen, NoAtFailedSwitch, YesSaveFails };
    const struct { First first; Field field; } rows[] = {
        {NoAtCancelledOpen, Memo}, {NoAtFailedSwitch, Memo}, {YesSaveFails, Memo},
        {NoAtCancelledOpen, Line}, {NoAtFailedSwitch, Line}, {YesSaveFails, Line},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << "first " << r.first << " field " << r.field);
        [&] {
            TMainForm* f = Create();
            const std::string a = Hand("a.dhn"), b = Auto("b.dau");
            QDir(QString::fromStdString(dataDir + "/b.zau")).removeRecursively();
            QFile::remove(QString::fromStdString(dataDir + "/b.zau"));
            Open(a);
            Open(b);
            f->ResToolBtn->click();
            QWidget* field = r.field == Memo ? static_cast<QWidget*>(f->ZaklMem) : f->DefEdt;
            Type(field, "x");
            messages.Clear();
            switch (r.first) {
            case NoAtCancelledOpen:
                messages.answers.push_back(mrNo);
                Open("");
                break;
            case NoAtFailedSwitch:
                messages.answers.push_back(mrNo);
                f->FileNameBox->setEditText(QString::fromStdString(dataDir + "/b.da"));
                QTest::keyClicks(f->FileNameBox->lineEdit(), "x");
                break;
            case YesSaveFails:
                // A folder in the report's place: the save is refused.
                ASSERT_TRUE(QDir().mkdir(QString::fromStdString(dataDir + "/b.zau")));
                Open("");
                break;
            }
            ASSERT_GE(messages.shown.size(), 1u);
            EXPECT_EQ(messages.shown[0].text, Dorvres::_savezakl);
            EXPECT_FALSE(QFileInfo(QString::fromStdString(dataDir + "/b.zau")).isFile());
            ASSERT_TRUE(Shown(f->ResTbCtl));
            // What a failed save did not store is still unsaved.
            EXPECT_EQ(f->ReportModified(), r.first == YesSaveFails);

            Type(field, "y");
            messages.Clear();
            messages.answers.push_back(mrNo);
            Pick(0);
            ASSERT_EQ(messages.shown.size(), 1u);
            EXPECT_EQ(messages.shown[0].text, Dorvres::_savezakl);
            EXPECT_EQ(CurrentFile, a);
        }();
        DestroyForms();
    }
}

// A Yes whose save fails stops the command that asked where it stands: the
// tab stays open with every typed character, no dialog, no switch, no close.
// Once the obstacle is gone, the same command saves what was typed.
TEST_F(MainWindowTest, FailedSaveStopsTheAskingCommandAndKeepsTheTypedReport)
{
    enum Place { Folder, ReadOnlyFile };
    enum Command { TabButton, OpenCommand, Switch, Close };
    const struct { Place place; Command command; } rows[] = {
        {Folder, TabButton}, {Folder, OpenCommand}, {Folder, Switch}, {Folder, Close},
        {ReadOnlyFile, TabButton}, {ReadOnlyFile, OpenCommand}, {ReadOnlyFile, Switch}, {ReadOnlyFile, Close},
    };
    const std::string typed = Utf8ToCp1251(
        "Протокол №:12\r\nОбъект:Труба\r\nДефектоскопист:Иванов\r\nЗаключение:Годен\r\nБез замечаний\r\n");
    const std::string old = Utf8ToCp1251("Протокол №:старый\r\nОбъект:\r\nДефектоскопист:\r\nЗаключение:");
    const std::string report = dataDir + "/b.zau";
    const QString reportQ = QString::fromStdString(report);
    ASSERT_EQ(chmod(dataDir.c_str(), 0755), 0);   // for the unprivileged user below
    std::string skipped;
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << "place " << r.place << " command " << r.command);
        [&] {
            TMainForm* f = Create();
            const std::string a = Hand("a.dhn"), b = Auto("b.dau");
            Open(a);
            Open(b);
            f->ResToolBtn->click();
            Type(f->ProtEdt, "12");
            Type(f->ObjEdt, "Труба");
            Type(f->DefEdt, "Иванов");
            Type(f->ZaklMem, "Годен");
            QTest::keyClick(f->ZaklMem, Qt::Key_Return);
            Type(f->ZaklMem, "Без замечаний");
            if (r.place == Folder) {
                ASSERT_TRUE(QDir().mkdir(reportQ));
            } else {
                WriteFixture(dataDir, "b.zau", Bytes(old.begin(), old.end()));
                ASSERT_EQ(chmod(report.c_str(), 0444), 0);
            }
            const auto run = [&] {
                switch (r.command) {
                case TabButton:
                    f->ResToolBtn->click();
                    break;
                case OpenCommand:
                    Open("");
                    break;
                case Switch:
                    Pick(0);
                    break;
                case Close:
                    f->ACloseFile->trigger();
                    break;
                }
            };
            const size_t dialogs = dialogFolders.size();
            messages.Clear();
            {
                // Root writes a read-only file: the command runs as another user.
                std::optional<AsUnprivilegedUser> other;
                if (r.place == ReadOnlyFile) {
                    other.emplace();
                    const int fd = open(report.c_str(), O_WRONLY);
                    if (fd >= 0) {
                        close(fd);
                        skipped = "this user may write a file of mode 0444";
                        return;
                    }
                }
                run();
            }
            ASSERT_EQ(messages.shown.size(), 2u);
            EXPECT_EQ(messages.shown[0].text, Dorvres::_savezakl);
            EXPECT_EQ(messages.shown[1].text, std::string(Dorvres::_fil) + report + Dorvres::_notopen);
            EXPECT_EQ(messages.shown[1].caption, "ERROR");
            EXPECT_TRUE(Shown(f->ResTbCtl));
            EXPECT_TRUE(f->ResToolBtn->isChecked());
            EXPECT_EQ(f->ProtEdt->text(), QString("12"));
            EXPECT_EQ(f->ObjEdt->text(), QString("Труба"));
            EXPECT_EQ(f->DefEdt->text(), QString("Иванов"));
            EXPECT_EQ(f->ZaklMem->toPlainText(), QString("Годен\nБез замечаний"));
            EXPECT_TRUE(f->ReportModified());
            EXPECT_EQ(dialogFolders.size(), dialogs);
            EXPECT_EQ(CurrentFile, b);
            EXPECT_EQ(f->ShownFile(), b);
            EXPECT_EQ(BoxText(), b);
            EXPECT_EQ(f->FileNameBox->currentIndex(), 1);
            EXPECT_EQ(f->History(), (QStringList{QString::fromStdString(a), QString::fromStdString(b)}));
            EXPECT_TRUE(Shown(f->ADPanel));
            EXPECT_TRUE(Shown(f->Panel1));
            if (r.place == Folder)
                EXPECT_TRUE(QFileInfo(reportQ).isDir());
            else
                EXPECT_EQ(Raw(report), old);

            // The obstacle gone, the same command saves the typed report.
            if (r.place == Folder)
                ASSERT_TRUE(QDir().rmdir(reportQ));
            else
                ASSERT_EQ(chmod(report.c_str(), 0644), 0);
            messages.Clear();
            run();
            ASSERT_GE(messages.shown.size(), 1u);
            EXPECT_EQ(messages.shown[0].text, Dorvres::_savezakl);
            EXPECT_EQ(Raw(report), typed);
            EXPECT_FALSE(f->ReportModified());
            switch (r.command) {
            case TabButton:
                EXPECT_FALSE(Shown(f->ResTbCtl));
                break;
            case OpenCommand:
                EXPECT_EQ(dialogFolders.size(), dialogs + 1);
                break;
            case Switch:
            case Close:
                EXPECT_EQ(CurrentFile, a);
                break;
            }
        }();
        DestroyForms();
        QDir().rmdir(reportQ);
        QFile::remove(reportQ);
    }
    if (!skipped.empty())
        GTEST_SKIP() << "read-only file not tried: " << skipped;
}

// The window's close, by the close box or by Выход, with typed report edits:
// asked first; Yes saves and ends, a Yes whose save fails keeps the window
// with the edits (nothing freed, no settings written) until a second close
// saves or is answered No; No ends and leaves the report file alone.
TEST_F(MainWindowTest, WindowCloseAsksForTheTypedReport)
{
    enum Way { CloseBox, Exit };
    enum Answer { Yes, YesFailsThenYes, YesFailsThenNo, No };
    const struct { Way way; Answer answer; } rows[] = {
        {CloseBox, Yes}, {CloseBox, YesFailsThenYes}, {CloseBox, YesFailsThenNo}, {CloseBox, No},
        {Exit, Yes},     {Exit, YesFailsThenYes},     {Exit, YesFailsThenNo},     {Exit, No},
    };
    const std::string typed = Utf8ToCp1251(
        "Протокол №:12\r\nОбъект:Труба\r\nДефектоскопист:Иванов\r\nЗаключение:Годен\r\nБез замечаний\r\n");
    const std::string old = Utf8ToCp1251("Протокол №:старый\r\nОбъект:\r\nДефектоскопист:\r\nЗаключение:");
    const std::string report = dataDir + "/b.zau", ini = startDir + "/dorv.ini";
    ASSERT_EQ(chmod(dataDir.c_str(), 0755), 0);   // for the unprivileged user below
    std::string skipped;
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << "way " << r.way << " answer " << r.answer);
        [&] {
            ASSERT_TRUE(ChangeDirectory(startDir));   // the start folder holds dorv.ini
            TMainForm* f = Create();
            f->show();
            QApplication::processEvents();
            Open(Auto("b.dau"));
            f->ResToolBtn->click();
            Type(f->ProtEdt, "12");
            Type(f->ObjEdt, "Труба");
            Type(f->DefEdt, "Иванов");
            Type(f->ZaklMem, "Годен");
            QTest::keyClick(f->ZaklMem, Qt::Key_Return);
            Type(f->ZaklMem, "Без замечаний");
            WriteFixture(dataDir, "b.zau", Bytes(old.begin(), old.end()));
            QFile::remove(QString::fromStdString(ini));
            const auto closeWindow = [&] {
                if (r.way == CloseBox)
                    f->windowHandle()->close();   // as the window manager's close request
                else
                    f->AExit->trigger();
            };
            messages.Clear();
            if (r.answer == YesFailsThenYes || r.answer == YesFailsThenNo) {
                ASSERT_EQ(chmod(report.c_str(), 0444), 0);
                {
                    // Root writes a read-only file: the close runs as another user.
                    AsUnprivilegedUser other;
                    const int fd = open(report.c_str(), O_WRONLY);
                    if (fd >= 0) {
                        close(fd);
                        skipped = "this user may write a file of mode 0444";
                        return;
                    }
                    closeWindow();
                }
                ASSERT_EQ(messages.shown.size(), 2u);
                EXPECT_EQ(messages.shown[0].text, Dorvres::_savezakl);
                EXPECT_EQ(messages.shown[0].caption, Dorvres::_saving);
                EXPECT_EQ(messages.shown[0].buttons, MessageButtons::YesNo);
                EXPECT_EQ(messages.shown[1].text, std::string(Dorvres::_fil) + report + Dorvres::_notopen);
                EXPECT_EQ(messages.shown[1].caption, "ERROR");
                // Still open as it was: the tab, the edits, the file's data.
                EXPECT_TRUE(f->isVisible());
                EXPECT_TRUE(Shown(f->ResTbCtl));
                EXPECT_EQ(f->ProtEdt->text(), QString("12"));
                EXPECT_EQ(f->ObjEdt->text(), QString("Труба"));
                EXPECT_EQ(f->DefEdt->text(), QString("Иванов"));
                EXPECT_EQ(f->ZaklMem->toPlainText(), QString("Годен\nБез замечаний"));
                EXPECT_TRUE(f->ReportModified());
                EXPECT_TRUE(IsAutoFlaw);
                EXPECT_NE(DataBuffer, nullptr);
                EXPECT_FALSE(QFile::exists(QString::fromStdString(ini)));
                EXPECT_EQ(Raw(report), old);
                // The place freed (or the edits given up), the same close again.
                ASSERT_EQ(chmod(report.c_str(), 0644), 0);
                messages.Clear();
            }
            messages.answers.push_back(r.answer == No || r.answer == YesFailsThenNo ? mrNo : mrYes);
            closeWindow();
            ASSERT_EQ(messages.shown.size(), 1u);
            EXPECT_EQ(messages.shown[0].text, Dorvres::_savezakl);
            EXPECT_EQ(Raw(report), r.answer == Yes || r.answer == YesFailsThenYes ? typed : old);
            EXPECT_FALSE(f->isVisible());
            EXPECT_FALSE(IsAutoFlaw || IsAutoThick || IsHandFlaw || IsHandThick);
            EXPECT_EQ(DataBuffer, nullptr);
            EXPECT_TRUE(QFile::exists(QString::fromStdString(ini)));
        }();
        DestroyForms();
        QFile::remove(QString::fromStdString(report));
    }
    if (!skipped.empty())
        GTEST_SKIP() << "read-only file not tried: " << skipped;
}

// Without edits in the open tab, or with the tab closed, the close asks nothing.
TEST_F(MainWindowTest, WindowCloseWithoutEditsAsksNothing)
{
    enum Tab { Closed, OpenUnedited, ClosedAfterNo };
    for (Tab tab : {Closed, OpenUnedited, ClosedAfterNo}) {
        SCOPED_TRACE(tab);
        TMainForm* f = Create();
        f->show();
        Open(Auto("b.dau"));
        if (tab != Closed)
            f->ResToolBtn->click();
        if (tab == ClosedAfterNo) {
            Type(f->ProtEdt, "1");
            messages.answers.push_back(mrNo);
            f->ResToolBtn->click();
        }
        messages.Clear();
        f->windowHandle()->close();
        EXPECT_TRUE(messages.shown.empty());
        EXPECT_FALSE(f->isVisible());
        EXPECT_FALSE(Exists(dataDir + "/b.zau"));
        DestroyForms();
    }
}

namespace {
enum class Input { Typed, KeyClicks, Pasted };

// Puts `text` into a report field the way the user would.
void PutIn(QWidget* field, Input how, const QString& text)
{
    field->setFocus();
    switch (how) {
    case Input::Typed:
        for (const uint c : text.toUcs4()) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier,
                            QString::fromUcs4(reinterpret_cast<const char32_t*>(&c), 1));
            QApplication::sendEvent(field, &press);
        }
        break;
    case Input::KeyClicks:
        QTest::keyClicks(field, text);
        break;
    case Input::Pasted:
        QApplication::clipboard()->setText(text);
        QTest::keySequence(field, QKeySequence::Paste);
        break;
    }
}
}   // namespace

// What the fields take is what the report file stores: the characters code
// page 1251 lacks are left out as they are typed or pasted, so the file holds
// no "?" for them and the reopened tab shows what was typed.
TEST_F(MainWindowTest, ReportFieldsTakeOnlyWhatTheFileStores)
{
    TMainForm* f = Create();
    Open(Auto("a.dau"));
    f->ResToolBtn->click();
    QWidget* const fields[] = {f->ProtEdt, f->ObjEdt, f->DefEdt, f->ZaklMem};
    const auto text = [&](int i) {
        return i < 3 ? static_cast<QLineEdit*>(fields[i])->text() : f->ZaklMem->toPlainText();
    };
    const struct {
        Input how;
        const char* in;
        const char* kept;        // in a one-line field
        const char* keptInMemo;
    } rows[] = {
        {Input::Typed, "∅530", "530", "530"},
        {Input::Typed, "≤5 мм", "5 мм", "5 мм"},
        {Input::Typed, "№ 12 Ёлка ±0,5 °C", "№ 12 Ёлка ±0,5 °C", "№ 12 Ёлка ±0,5 °C"},
        {Input::Typed, "Труба 😀", "Труба ", "Труба "},
        {Input::KeyClicks, "2×3 Ø20 ½÷", "23 20 ", "23 20 "},
        {Input::KeyClicks, "A-1 ±5 ° µ", "A-1 ±5 ° µ", "A-1 ±5 ° µ"},
        {Input::Pasted, "∅530 × 2×3 ≤5", "530  23 5", "530  23 5"},
        {Input::Pasted, "№ Ё ± ° € — «»", "№ Ё ± ° € — «»", "№ Ё ± ° € — «»"},
        // A line end would split a one-line field's line in the file.
        {Input::Pasted, "Годен\r\nБез замечаний∅", "ГоденБез замечаний", "Годен\nБез замечаний"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.in);
        f->ClearReport();
        const QString in = QString::fromUtf8(r.in);
        for (QWidget* w : fields)
            PutIn(w, r.how, in);
        const QString kept = QString::fromUtf8(r.kept), memo = QString::fromUtf8(r.keptInMemo);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(text(i), i < 3 ? kept : memo) << fields[i]->objectName().toStdString();
        ASSERT_TRUE(f->SaveReport(f->ShownFile()));
        const std::string k = kept.toStdString();
        std::string zakl = memo.toStdString();
        for (size_t at = 0; (at = zakl.find('\n', at)) != std::string::npos; at += 2)
            zakl.replace(at, 1, "\r\n");
        EXPECT_EQ(Raw(dataDir + "/a.zau"), Utf8ToCp1251("Протокол №:" + k + "\r\nОбъект:" + k + "\r\nДефектоскопист:" +
                                                        k + "\r\nЗаключение:" + zakl + "\r\n"));
        // Reopened, the tab shows the same.
        f->ClearReport();
        f->LoadReport(f->ShownFile());
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(text(i), i < 3 ? kept : memo) << fields[i]->objectName().toStdString();
    }
}

// A refused character is no edit: it leaves the text, the cursor, the undo
// history and the "modified" mark as they were; the limits count what is kept.
TEST_F(MainWindowTest, RefusedCharacterIsNoEdit)
{
    TMainForm* f = Create();
    Open(Auto("a.dau"));
    f->ResToolBtn->click();
    for (QLineEdit* e : {f->ProtEdt, f->ObjEdt, f->DefEdt}) {
        SCOPED_TRACE(e->objectName().toStdString());
        f->ClearReport();
        e->setText("ab");
        e->setCursorPosition(1);
        for (Input how : {Input::Typed, Input::Pasted}) {
            PutIn(e, how, "∅");
            EXPECT_EQ(e->text(), "ab");
            EXPECT_EQ(e->cursorPosition(), 1);
            EXPECT_FALSE(f->ReportModified());
        }
        PutIn(e, Input::Pasted, "≤x∅y");
        EXPECT_EQ(e->text(), "axyb");
        EXPECT_EQ(e->cursorPosition(), 3);
        EXPECT_TRUE(f->ReportModified());
        e->undo();
        EXPECT_EQ(e->text(), "ab");
    }
    ReportFields loaded;
    loaded.zakl = {"ab"};
    f->SetReportFields(loaded);
    f->ZaklMem->moveCursor(QTextCursor::End);
    for (Input how : {Input::Typed, Input::Pasted}) {
        PutIn(f->ZaklMem, how, "∅");
        EXPECT_EQ(f->ZaklMem->toPlainText(), "ab");
        EXPECT_FALSE(f->ReportModified());
    }
    PutIn(f->ZaklMem, Input::Pasted, "≤x∅y");
    EXPECT_EQ(f->ZaklMem->toPlainText(), "abxy");
    EXPECT_EQ(f->ZaklMem->textCursor().position(), 4);
    EXPECT_TRUE(f->ReportModified());
    f->ZaklMem->undo();
    EXPECT_EQ(f->ZaklMem->toPlainText(), "ab");

    // Of a paste into a nearly full field, the refused characters take no room.
    const struct { QLineEdit* edit; int limit; } lines[] = {{f->ProtEdt, 35}, {f->ObjEdt, 60}, {f->DefEdt, 60}};
    for (const auto& l : lines) {
        l.edit->setText(QString(l.limit - 2, 'a'));
        l.edit->end(false);
        PutIn(l.edit, Input::Pasted, "∅1∅2∅3");
        EXPECT_EQ(l.edit->text(), QString(l.limit - 2, 'a') + "12") << l.edit->objectName().toStdString();
    }
    f->ZaklMem->setPlainText(QString(998, 'a'));
    f->ZaklMem->moveCursor(QTextCursor::End);
    PutIn(f->ZaklMem, Input::Pasted, "∅x∅y∅z");
    EXPECT_EQ(f->ZaklMem->toPlainText(), QString(998, 'a') + "xy");
}

namespace {
// Conclusion line i of a long report: 30 characters and CR LF.
std::string LongReportLine(size_t i)
{
    char line[40];
    std::snprintf(line, sizeof line, "line %06zu: no remarks found.\r\n", i % 1000000);
    return line;
}
}   // namespace

// A report file far larger than this program writes (a damaged file, or
// another one in its place) shows in the tab what its first part holds: the
// three fields, and the conclusion lines of that part, the last one as far
// as the part goes. The rest is never read, and the file stays as it was.
TEST_F(MainWindowTest, LargeReportFileShowsWhatItsFirstPartHolds)
{
    const std::string head = Utf8ToCp1251("Протокол №:12\r\nОбъект:Труба\r\nДефектоскопист:Иванов\r\nЗаключение:");
    std::string lines;
    for (size_t i = 0; i < 4096; ++i)
        lines += LongReportLine(i);
    const struct {
        const char* name;
        std::string chunk;   // empty: a hole after the head and "Годен"
        uint64_t size;
    } rows[] = {
        {"2 KB", lines, 2048},
        {"50 MB", lines, 50u << 20},
        {"sparse 4 GiB", "", uint64_t(4) << 30},
    };
    TMainForm* f = Create();
    const std::string dau = Auto("a.dau"), report = dataDir + "/a.zau";
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        Open(dau);
        ASSERT_TRUE(WriteLargeFile(report, r.chunk.empty() ? head + Utf8ToCp1251("Годен\r\n") : head, r.chunk, r.size));
        struct stat before {};
        ASSERT_EQ(stat(report.c_str(), &before), 0);
        const uint64_t peak = PeakMemory();
        f->ResToolBtn->click();
        EXPECT_LT(PeakMemory() - peak, uint64_t(32) << 20) << "read no further than its first part";
        ASSERT_TRUE(Shown(f->ResTbCtl));
        EXPECT_EQ(f->ProtEdt->text(), QString("12"));
        EXPECT_EQ(f->ObjEdt->text(), QString("Труба"));
        EXPECT_EQ(f->DefEdt->text(), QString("Иванов"));
        QStringList expected;
        if (r.chunk.empty()) {
            expected << "Годен";
        } else {
            // The whole lines of the part, then what it holds of the next.
            const size_t part = size_t(std::min<uint64_t>(r.size, ReportReadLimit)) - head.size();
            for (size_t i = 0; i < part / 32; ++i)
                expected << QString::fromStdString(LongReportLine(i).substr(0, 30));
            if (part % 32)
                expected << QString::fromStdString(LongReportLine(part / 32).substr(0, std::min<size_t>(part % 32, 30)));
        }
        EXPECT_EQ(f->ZaklMem->toPlainText().split('\n'), expected);
        messages.answers.push_back(mrNo);
        f->ResToolBtn->click();
        EXPECT_FALSE(Shown(f->ResTbCtl));
        struct stat after {};
        ASSERT_EQ(stat(report.c_str(), &after), 0);
        EXPECT_EQ(after.st_size, before.st_size);
        EXPECT_EQ(after.st_blocks, before.st_blocks);
        EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
        EXPECT_EQ(after.st_ino, before.st_ino);
        unlink(report.c_str());
    }
}

// An object name that holds a line end (a damaged file, or an instrument
// that stores one) goes into the object field as a typed one would: without
// it; so does a byte code page 1251 leaves unassigned. From the view's
// set-up and from the report tab alike, the saved report keeps its four
// lines and reads back field for field.
TEST_F(MainWindowTest, ObjectNameFromTheFileKeepsTheReportsLines)
{
    const std::string kotel = Utf8ToCp1251("Котел");
    const struct {
        const char* name;
        std::string stored;   // cp1251 bytes of the file's block
        const char* kept;
    } rows[] = {
        {"line feed", kotel + "\n3", "Котел3"},
        {"carriage return", kotel + "\r3", "Котел3"},
        {"CR LF at the end", kotel + " 3\r\n", "Котел 3"},
        {"line feed first", "\n" + kotel, "Котел"},
        {"unassigned byte", kotel + "\x98 3", "Котел 3"},
        {"line ends only", "\r\n\n", ""},
        {"plain", kotel + " 3", "Котел 3"},
    };
    TMainForm* f = Create();
    const std::string report = dataDir + "/a.zhn";
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        HandFileSpec desc;
        desc.objectBlock = true;
        desc.objectName = r.stored;
        Open(Hand("a.dhn", desc));
        const QString kept = QString::fromUtf8(r.kept);
        EXPECT_EQ(f->ObjEdt->text(), kept);
        // The tab with the object field emptied puts the name in again.
        f->ObjEdt->clear();
        f->ResToolBtn->click();
        EXPECT_EQ(f->ObjEdt->text(), kept);
        Type(f->DefEdt, "Иванов");
        Type(f->ZaklMem, "Годен");
        f->ResToolBtn->click();   // Yes
        EXPECT_EQ(Raw(report), Utf8ToCp1251(std::string("Протокол №:\r\nОбъект:") + r.kept +
                                            "\r\nДефектоскопист:Иванов\r\nЗаключение:Годен\r\n"));
        f->ClearReport();
        f->ResToolBtn->click();
        EXPECT_EQ(f->ProtEdt->text(), QString());
        EXPECT_EQ(f->ObjEdt->text(), kept);
        EXPECT_EQ(f->DefEdt->text(), QString("Иванов"));
        EXPECT_EQ(f->ZaklMem->toPlainText(), QString("Годен"));
        messages.answers.push_back(mrNo);
        f->ResToolBtn->click();
        unlink(report.c_str());
    }
}

// Where the report can only be written in place (a folder the user may not
// write), a save that cannot be whole is refused before the old report
// changes: the ERROR box, every old byte kept, the typed text still in the
// fields. Once the obstacle is gone, the same command saves in place.
class InPlaceSaveTest : public MainWindowTest {
protected:
    enum Obstacle { FullDisk, SizeLimit };
    struct Row {
        const char* name;
        Obstacle obstacle;
        size_t oldProt;   // characters of the old protocol number, replaced by the typed one
        size_t lines;     // conclusion lines of the old report, 32 bytes each
    };
    static constexpr size_t Limit = 4096;   // a page, the file system's block

    void SetUp() override
    {
        MainWindowTest::SetUp();
        ASSERT_EQ(chmod(dataDir.c_str(), 0755), 0);   // for the unprivileged user below
    }

    // One row; where its obstacle cannot be made here, the reason goes to *skipped.
    void Try(const Row& r, std::string* skipped)
    {
        SCOPED_TRACE(r.name);
        std::optional<SmallFileSystem> fs;
        std::string folder = dataDir + "/inplace";
        if (r.obstacle == FullDisk) {
            fs.emplace(64 * 1024);
            if (!fs->Mounted()) {
                *skipped = fs->Why();
                return;
            }
            folder = fs->Path() + "/data";
        }
        ASSERT_EQ(mkdir(folder.c_str(), 0777), 0);
        ASSERT_EQ(chmod(folder.c_str(), 0777), 0);
        const char* typed = "Акт 12/2024-17 цех 3";
        std::string memo;
        for (size_t i = 0; i < r.lines; ++i)
            memo += LongReportLine(i);
        const auto reportText = [&](const std::string& prot) {
            return Utf8ToCp1251("Протокол №:" + prot + "\r\nОбъект:Труба\r\nДефектоскопист:Иванов\r\nЗаключение:") + memo;
        };
        const std::string old = reportText(std::string(r.oldProt, '7')), saved = reportText(typed);
        if (r.oldProt == 0) {
            ASSERT_LE(old.size(), Limit);
        } else {
            ASSERT_LT(saved.size(), old.size());
        }
        ASSERT_GT(saved.size(), Limit);

        TMainForm* f = Create();
        Open(Auto("a.dau", {}, folder));
        const std::string report = folder + "/a.zau";
        WriteFixture(folder, "a.zau", Bytes(old.begin(), old.end()));
        ASSERT_EQ(chmod(report.c_str(), 0666), 0);
        f->ResToolBtn->click();
        f->ProtEdt->selectAll();
        Type(f->ProtEdt, typed);
        ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
        if (fs) {
            ASSERT_TRUE(fs->Fill("filler"));
        }
        struct stat before {};
        ASSERT_EQ(stat(report.c_str(), &before), 0);
        messages.Clear();
        {
            AsUnprivilegedUser user;
            std::optional<FileSizeLimit> sizeLimit;
            if (r.obstacle == SizeLimit)
                sizeLimit.emplace(Limit);
            f->ResToolBtn->click();   // Yes
        }
        ASSERT_EQ(messages.shown.size(), 2u);
        EXPECT_EQ(messages.shown[0].text, Dorvres::_savezakl);
        EXPECT_EQ(messages.shown[1].text, std::string(Dorvres::_fil) + report + Dorvres::_notopen);
        EXPECT_EQ(messages.shown[1].caption, "ERROR");
        EXPECT_EQ(Raw(report), old);
        EXPECT_TRUE(Shown(f->ResTbCtl));
        EXPECT_EQ(f->ProtEdt->text(), QString::fromUtf8(typed));
        EXPECT_TRUE(f->ReportModified());

        // The obstacle lifted, the same command saves in place.
        if (fs) {
            ASSERT_EQ(unlink((fs->Path() + "/filler").c_str()), 0);
        }
        messages.Clear();
        {
            AsUnprivilegedUser user;
            f->ResToolBtn->click();   // Yes
        }
        ASSERT_EQ(messages.Texts(), std::vector<std::string> {Dorvres::_savezakl});
        EXPECT_EQ(Raw(report), saved);
        EXPECT_FALSE(Shown(f->ResTbCtl));
        struct stat after {};
        ASSERT_EQ(stat(report.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(TempDir::List(folder), (std::vector<std::string> {"a.dau", "a.zau"}));
        DestroyForms();
        ASSERT_TRUE(ChangeDirectory(startDir));   // out of the folder before it goes
        chmod(folder.c_str(), 0777);
        QDir(QString::fromStdString(folder)).removeRecursively();
    }

    void TryAll(std::initializer_list<Row> rows)
    {
        std::string skipped;
        for (const Row& r : rows) {
            Try(r, &skipped);
            if (MainForm)
                DestroyForms();
        }
        if (!skipped.empty())
            GTEST_SKIP() << skipped;
    }
};

TEST_F(InPlaceSaveTest, UnderAFileSizeLimitKeepsTheOldReport)
{
    TryAll({
        {"the new report longer than the limit", SizeLimit, 0, 126},
        {"the new report shorter than the old", SizeLimit, 200, 180},
    });
}

TEST_F(InPlaceSaveTest, OnAFullDiskKeepsTheOldReport)
{
    TryAll({
        {"the new report needs a block more", FullDisk, 0, 126},
    });
}
