// The preview window and the preview command of the main window.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QTest>
#include <QTimer>
#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>
#include <cmath>
#include <QToolBar>
#include <QToolButton>

#include "common/cp1251.h"
#include "mainwin/mainwinfixture.h"
#include "support/writeconditions.h"
#include "viewer/core/preview.h"
#include "viewer/core/report.h"
#include "viewer/core/viewadef.h"
#include "viewer/forms/thresholdform.h"
#include "viewer/forms/viewform.h"

namespace {

// Drives the preview window through the main window fixture: it opens result files, triggers the
// AView command, and reads back what ViewForm shows through Lines. PreviewTest installs
// RunSaveDialog on the form. This lambda records every folder the dialog is opened on and hands
// out names from the saveNames queue; once the queue is empty it returns an empty string, which
// the save tests expect to act as a cancel. PreviewReportTest edits the stored report in the
// result tab, to check the question asked before a preview, and PreviewSaveTest opens a preview in
// SetUp, so every save test starts from a visible window and the lines it showed. Message boxes
// take their answers from the fixture's messages.answers queue, and each box shown is recorded in
// messages.shown.
std::string Raw(const std::string& path)
{
    // Reads the whole file as bytes, so tests can compare the exact encoded content, CR LF
    // included.
    const Bytes b = ReadFileBytes(path);
    return std::string(b.begin(), b.end());
}

void WriteRaw(const std::string& path, const std::string& bytes)
{
    // ASSERT_TRUE in a void helper returns only from the helper: a failed open skips the write,
    // but the calling test goes on.
    QFile f(QString::fromStdString(path));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes.data(), qint64(bytes.size()));
}

// The label text as a std::string, so main window labels can be spliced into expected lines.
std::string L(const QLabel* l) { return l->text().toStdString(); }

class PreviewTest : public MainWindowTest {
protected:
    // Installs RunSaveDialog right after Create, so every later click on the save button takes its
    // file name from saveNames.
    TMainForm* Start()
    {
        TMainForm* f = Create();
        ViewForm->RunSaveDialog = [this](const QString& folder) {
            saveFolders.push_back(folder.toStdString());
            if (saveNames.empty())
                return QString();
            const QString name = QString::fromStdString(saveNames.front());
            // Names are used front first, one each time the dialog opens. A test that expects the
            // dialog twice queues two names, or lets the second opening return empty.
            saveNames.erase(saveNames.begin());
            return name;
        };
        return f;
    }
    // One channel, 100 mm, a flaw of size 5 and kind 0 at position 0.
    std::string FlawFile(const std::string& name)
    {
        AutoFileSpec desc;
        desc.channels = 1;
        desc.length = 100;
        // 200 bytes for one channel over 100 mm, two per millimetre per channel. The first byte,
        // 5, is the size that the listing shows as "РАЗМ:  5".
        Bytes data(200, 0);
        data[0] = 5;
        desc.SetData(data);
        return Auto(name, desc);
    }
    // A stored report beside a result file.
    void StoreReport(const std::string& result, const std::string& text)
    {
        // Written as CP1251, the encoding that the saved report is later searched in, at the path
        // ReportFileName derives from the result file.
        WriteRaw(ReportFileName(result), Utf8ToCp1251(text));
    }
    std::vector<std::string> Shown() const { return ViewForm->Lines(); }
    // AView acts as a toggle: each trigger shows the preview when it is hidden and hides it when
    // it is shown.
    void Preview() { MainForm->AView->trigger(); }

    std::vector<std::string> saveNames;
    std::vector<std::string> saveFolders;
};

TEST_F(PreviewTest, FormHasItsControls)
{
    Start();
    TViewForm* v = ViewForm;
    EXPECT_EQ(v->windowTitle(), QString("Предварительный просмотр"));
    EXPECT_TRUE(v->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(v->isVisible());
    EXPECT_EQ(v->size(), QSize(695, 466));
    EXPECT_EQ(v->pos(), QPoint(235, 176));
    EXPECT_EQ(v->maximumHeight(), 473);
    EXPECT_EQ(v->ToolBar1->height(), 25);
    EXPECT_EQ(v->ToolButton1->toolTip(), QString("Сохранить в файл"));
    // Read-only plain text with no wrapping, so long tab-joined lines stay on one row.
    EXPECT_TRUE(v->ViewEdit->isReadOnly());
    EXPECT_FALSE(v->ViewEdit->acceptRichText());
    EXPECT_EQ(v->ViewEdit->lineWrapMode(), QTextEdit::NoWrap);
    EXPECT_EQ(v->ViewEdit->font().family(), QString("Courier New"));
    EXPECT_EQ(v->ViewEdit->font().pointSize(), 10);
    EXPECT_TRUE(v->ViewEdit->font().bold());
    EXPECT_EQ(v->SaveDlg()->defaultSuffix(), QString("txt"));
    EXPECT_EQ(v->SaveDlg()->nameFilters(), QStringList{"Текстовый файл (*.txt)"});
}

TEST_F(PreviewTest, FlawFileLineByLine)
{
    TMainForm* f = Start();
    const std::string dau = FlawFile("0103.dau");
    // One report field per line. The protocol line gains a space after its colon, the object line
    // is copied as it is, and the second conclusion line stays a separate line.
    StoreReport(dau, "Протокол №:15\nОбъект:Труба\nДефектоскопист:Кузнецов\nЗаключение:Годен\nбез замечаний\n");
    Open(dau);
    Preview();
    ASSERT_TRUE(ViewForm->isVisible());
    EXPECT_TRUE(f->AView->isChecked());
    EXPECT_TRUE(f->ViewToolBtn->isChecked());
    // The header mixes stored report fields with main window labels, so the expected text reads
    // the labels instead of copying their formats.
    const std::vector<std::string> expected = {
        "   Файл: " + dau,
        "Протокол №: 15",
        std::string(Dorvres::_zvk) + "00077 \t" + L(f->Datelb) + " \t" + L(f->Btimelb) + " \t" + L(f->Etimelb),
        "Объект:Труба",
        L(f->Shovlb) + "   " + L(f->Izdlb),
        "Диаметр:1020 мм \tТолщина:" + FormatFloat("##.0", 10.0) + " мм\t" + L(f->Bloklb) + "\t" + L(f->Templb),
        "КООР:  00001 ",
        "Н ТИП: O     ",
        "РАЗМ:  5     ",
        " Заключение:Годен",
        "без замечаний",
        "Проконтролировано: 100мм.",
        "  Дефектоскопист: Кузнецов",
    };
    EXPECT_EQ(Shown(), expected);
    EXPECT_EQ(ViewForm->ViewEdit->textCursor().position(), 0);
    EXPECT_FALSE(ViewForm->ViewEdit->document()->isModified());
    // The keys move the caret through the read-only text.
    QTest::keyClick(ViewForm->ViewEdit, Qt::Key_End, Qt::ControlModifier);
    // characterCount includes the document's closing paragraph separator, so the last caret
    // position is one less.
    EXPECT_EQ(ViewForm->ViewEdit->textCursor().position(), ViewForm->ViewEdit->document()->characterCount() - 1);
    // Return must not insert a line into the read-only text.
    QTest::keyClick(ViewForm->ViewEdit, Qt::Key_Return);
    EXPECT_EQ(Shown(), expected);

    // Hidden by the command: the button is released; shown again, refilled.
    Preview();
    EXPECT_FALSE(ViewForm->isVisible());
    EXPECT_FALSE(f->AView->isChecked());
    // The second report has an empty inspector and an empty one-line conclusion. That gives one
    // line fewer than before, and bare captions at the end.
    StoreReport(dau, "Протокол №:16\nОбъект:Труба\nДефектоскопист:\nЗаключение:");
    Preview();
    const std::vector<std::string> again = Shown();
    ASSERT_EQ(again.size(), expected.size() - 1);
    EXPECT_EQ(again[1], "Протокол №: 16");
    EXPECT_EQ(again[again.size() - 3], " Заключение:");
    EXPECT_EQ(again.back(), "  Дефектоскопист: ");
}

// On screen every tab goes on to the next tab stop, at least one character
// further, also after a text that ends on a stop ("Блок:2" is six cells).
TEST_F(PreviewTest, EveryTabAdvancesToTheNextStop)
{
    TMainForm* f = Start();
    Open(Thick("0312.dtm"));
    // Compared as UTF-8 byte lengths: the label has the length of "Блок:2", the case where a text
    // ends exactly on a stop.
    ASSERT_EQ(L(f->Bloklb).size(), std::string("Блок:2").size());
    Preview();
    QTextEdit* e = ViewForm->ViewEdit;
    const qreal stop = e->tabStopDistance();
    // cell is the width of one character in this font, the least distance a tab may advance.
    const qreal cell = QFontMetricsF(e->font()).horizontalAdvance(QLatin1Char('0'));
    ASSERT_GT(stop, 0);
    int tabs = 0;
    for (QTextBlock b = e->document()->begin(); b.isValid() && b.blockNumber() < 12; b = b.next()) {
        // Asking for the bounding rect forces the block to be laid out, so its QTextLayout has a
        // line to measure.
        e->document()->documentLayout()->blockBoundingRect(b);   // laid out
        ASSERT_NE(b.layout(), nullptr);
        const QTextLine line = b.layout()->lineAt(0);
        const QString text = b.text();
        // cursorToX at the tab and at the character after it gives the tab's start and end. The
        // end must be a multiple of the stop; the 0.01 shift before fmod keeps an end just below a
        // stop from wrapping to almost a full stop.
        for (int i = text.indexOf('\t'); i >= 0; i = text.indexOf('\t', i + 1), ++tabs) {
            const qreal from = line.cursorToX(i), to = line.cursorToX(i + 1);
            EXPECT_GE(to - from, cell - 0.01) << b.blockNumber() << ": " << text.toStdString() << " tab at " << i;
            EXPECT_NEAR(std::fmod(to + 0.01, stop), 0.01, 0.02) << b.blockNumber() << " tab at " << i;
        }
    }
    // More than twenty tabs over the first twelve blocks shows that the header and table lines
    // were really measured.
    EXPECT_GT(tabs, 20);
}

TEST_F(PreviewTest, ThicknessFileWithTheNoneTable)
{
    TMainForm* f = Start();
    const std::string dtm = Thick("0312.dtm");
    Open(dtm);
    // The threshold table that found no value.
    TStringGrid* t = f->SGTab;
    const TGridTexts none({{"", "", "", "", "", "", ""}, {}, {}, {},
                           {"", Dorvres::_thick, Dorvres::_under, Dorvres::_lev, Dorvres::_no, "", ""}},
                          7);
    t->ShowCells(&none);
    // 55 is shown as 5.5 mm in the sixth line, as the FormatFloat call below expects.
    ThresholdThickness = 55;
    Preview();
    const std::vector<std::string> lines = Shown();
    // Six header lines, five table lines and three tail lines. With no conclusion text, the
    // conclusion is only its caption line, followed by the length and the inspector.
    ASSERT_EQ(lines.size(), 6u + 5 + 3);
    EXPECT_EQ(lines[5], "Диаметр:1020 мм \tТолщина обзора:" + FormatFloat("##.0", 5.5) + " мм\t" + L(f->Bloklb) + "\t" + L(f->Templb));
    EXPECT_EQ(lines[6], "\t\t\t\t\t");
    for (int i = 7; i < 10; ++i)
        EXPECT_EQ(lines[size_t(i)], std::string(10, '\t'));
    EXPECT_EQ(lines[10], "\t\tТОЛЩИНЫ\t\t НИЖЕ  \t\t ПОРОГА\t\t  НЕТ  \t\t");
    EXPECT_EQ(lines[11], " Заключение:");
    // This file's length line shows 1000 mm.
    EXPECT_EQ(lines[12], "Проконтролировано: 1000мм.");
    EXPECT_EQ(lines[13], "  Дефектоскопист: ");

    // A table of values: the first five columns only.
    Preview();
    const TGridTexts values({{"Позиция мм", "Датчик1", "Датчик2", "Датчик3", "Датчик4", "Min", "Max"},
                             {"00000", "9.98", "10.01", "9.99", "10.00", "9.98", "10.01"}});
    t->ShowCells(&values);
    Preview();
    ASSERT_GE(Shown().size(), 8u);
    EXPECT_EQ(Shown()[6], "Позиция мм\tДатчик1\tДатчик2\tДатчик3\tДатчик4\t");
    EXPECT_EQ(Shown()[7], "00000\t\t9.98\t\t10.01\t\t9.99\t\t10.00\t\t");
}

TEST_F(PreviewTest, ThicknessFileAsTheViewFillsItsTable)
{
    TMainForm* f = Start();
    // Sets a comma decimal separator for this test. The destructor restores the default even when
    // an ASSERT returns early.
    struct CommaLocale {
        CommaLocale() { SetUserNumberLocale(NumberLocale{",", " "}); }
        ~CommaLocale() { ResetUserNumberLocale(); }
    } comma;
    Open(Thick("0312.dtm"));
    Preview();
    std::vector<std::string> lines = Shown();
    const size_t rows = size_t(f->SGTab->rowCount());
    ASSERT_GT(rows, 0u);
    // rowCount counts only the value rows; the title is the one extra line.
    ASSERT_EQ(lines.size(), 6 + 1 + rows + 3);
    EXPECT_EQ(lines[6], "Позиция мм\tДатчик1\tДатчик2\tДатчик3\tДатчик4\t");
    // rfind at position 0 is a prefix check on the first two value rows.
    EXPECT_EQ(lines[7].rfind("00000\t\t", 0), 0u);
    EXPECT_EQ(lines[8].rfind("00002\t\t", 0), 0u);
    for (size_t r = 7; r < 7 + rows; ++r)
        EXPECT_EQ(std::count(lines[r].begin(), lines[r].end(), '\t'), 10) << r;
    // Hides the window before the threshold dialog runs.
    Preview();

    // A threshold below every reading: the table that found none.
    QTimer::singleShot(0, [] {
        auto* d = qobject_cast<TForm2*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        d->PTolshEdt->setText("0,1");
        d->Button1Click();
    });
    f->AShowPorogExecute();
    // No reading is below 0.1, so the grid holds the four-row none-found table.
    ASSERT_EQ(f->SGTab->rowCount(), 4);
    Preview();
    lines = Shown();
    ASSERT_EQ(lines.size(), 6u + 5 + 3);
    // The survey thickness field starts right after the first " \t". With the comma separator, 0.1
    // prints as ",1" under the ##.0 format.
    EXPECT_EQ(lines[5].find("Толщина обзора:,1 мм"), lines[5].find(" \t") + 2);
    EXPECT_EQ(lines[6], "\t\t\t\t\t");
    for (int i = 7; i < 10; ++i)
        EXPECT_EQ(lines[size_t(i)], std::string(10, '\t'));
    EXPECT_EQ(lines[10], "\t\tТОЛЩИНЫ\t\t НИЖЕ  \t\t ПОРОГА\t\t  НЕТ  \t\t");
}

TEST_F(PreviewTest, ReportIsThatOfTheShownFileAfterAFailedOpen)
{
    TMainForm* f = Start();
    const std::string dau = FlawFile("a.dau");
    StoreReport(dau, "Протокол №:A\nОбъект:\nДефектоскопист:\nЗаключение:");
    Open(dau);
    // A refused file leaves a.dau on show; its own report must not be taken.
    AutoFileSpec broken;
    // A nonzero sumDelta spoils the header checksum, so the open is refused.
    broken.sumDelta = 1;
    const std::string bad = Auto("b.dau", broken);
    StoreReport(bad, "Протокол №:B\nОбъект:\nДефектоскопист:\nЗаключение:");
    Open(bad);
    // CurrentFile follows the last attempted open, while ShownFile keeps the last one that
    // succeeded. The preview must take both the file name and the report from the shown file.
    ASSERT_EQ(CurrentFile, bad);
    ASSERT_EQ(f->ShownFile(), dau);
    Preview();
    ASSERT_GE(Shown().size(), 2u);
    EXPECT_EQ(Shown()[0], "   Файл: " + dau);
    EXPECT_EQ(Shown()[1], "Протокол №: A");
}

TEST_F(PreviewTest, MissingDataBlockListsEmptyRows)
{
    TMainForm* f = Start();
    Open(FlawFile("a.dau"));
    // The data block is dropped after the open, so the three listing lines come out empty.
    ADefView.SetData(nullptr, 0);
    Preview();
    const std::vector<std::string> lines = Shown();
    ASSERT_EQ(lines.size(), 6u + 3 + 3);
    for (int i = 6; i < 9; ++i)
        EXPECT_EQ(lines[size_t(i)], "");
    EXPECT_EQ(lines[9], " Заключение:");
    (void)f;
}

TEST_F(PreviewTest, ManualFileShowsNothing)
{
    TMainForm* f = Start();
    Open(Hand("a.dhn"));
    // A hand file has no preview: the command leaves the window hidden and its action unchecked.
    f->AView->trigger();
    EXPECT_FALSE(ViewForm->isVisible());
    EXPECT_FALSE(f->AView->isChecked());
}

TEST_F(PreviewTest, CloseBoxReleasesTheButton)
{
    TMainForm* f = Start();
    Open(FlawFile("a.dau"));
    Preview();
    ASSERT_TRUE(f->ViewToolBtn->isChecked());
    // Closing the window through its own close box must release the tool button as well.
    ViewForm->close();
    EXPECT_FALSE(ViewForm->isVisible());
    EXPECT_FALSE(f->ViewToolBtn->isChecked());
}

// ---------------------------------------------------------------- the report question

class PreviewReportTest : public PreviewTest {
protected:
    // Opens the result tab with the stored report and edits the object field. setText does not
    // emit textEdited, so the signal is sent by hand, as typing would send it.
    TMainForm* EditedReport()
    {
        TMainForm* f = Start();
        dau = FlawFile("a.dau");
        StoreReport(dau, "Протокол №:1\nОбъект:Старый\nДефектоскопист:\nЗаключение:");
        Open(dau);
        f->ResToolBtn->click();   // the tab, with the stored report
        f->ObjEdt->setText("Новый");
        emit f->ObjEdt->textEdited("Новый");
        EXPECT_TRUE(f->ReportModified());
        return f;
    }
    std::string dau;
};

TEST_F(PreviewReportTest, YesSavesTheEditsAndPreviewsThem)
{
    TMainForm* f = EditedReport();
    // Yes to the save question: the edit is written to the report file before the preview reads
    // it.
    messages.answers.push_back(mrYes);
    Preview();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, Dorvres::_savezakl);
    EXPECT_EQ(messages.shown[0].caption, Dorvres::_saving);
    ASSERT_TRUE(ViewForm->isVisible());
    EXPECT_EQ(Shown()[3], "Объект:Новый");
    // The report file is searched for the CP1251 form of the edited line.
    EXPECT_NE(Raw(ReportFileName(dau)).find(Utf8ToCp1251("Объект:Новый")), std::string::npos);
    EXPECT_FALSE(f->ReportModified());
}

TEST_F(PreviewReportTest, NoPreviewsTheStoredReportAndKeepsTheEdits)
{
    TMainForm* f = EditedReport();
    const std::string stored = Raw(ReportFileName(dau));
    // No: the preview reads the stored file, and the edit stays only in the field.
    messages.answers.push_back(mrNo);
    Preview();
    ASSERT_EQ(messages.shown.size(), 1u);
    ASSERT_TRUE(ViewForm->isVisible());
    EXPECT_EQ(Shown()[3], "Объект:Старый");
    EXPECT_EQ(Raw(ReportFileName(dau)), stored);
    // The edits are still in the tab, still unsaved.
    EXPECT_EQ(f->ObjEdt->text(), QString("Новый"));
    EXPECT_TRUE(f->ReportModified());
}

TEST_F(PreviewReportTest, YesWhoseSaveFailsShowsNoPreviewAndKeepsTheEdits)
{
    TMainForm* f = EditedReport();
    const std::string report = ReportFileName(dau);
    ASSERT_TRUE(QFile::remove(QString::fromStdString(report)));
    // With a directory at the report's path the save fails. The second message is the write error
    // that follows the question.
    ASSERT_TRUE(QDir().mkdir(QString::fromStdString(report)));   // no file can be written there
    messages.answers.push_back(mrYes);
    Preview();
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(messages.shown[1].text, CannotOpenText(report));
    EXPECT_FALSE(ViewForm->isVisible());
    EXPECT_FALSE(f->AView->isChecked());
    EXPECT_EQ(f->ObjEdt->text(), QString("Новый"));
    EXPECT_TRUE(f->ReportModified());
}

TEST_F(PreviewReportTest, NoQuestionWithoutEditsOrWithTheTabClosed)
{
    TMainForm* f = EditedReport();
    messages.answers.push_back(mrNo);
    f->ResToolBtn->click();   // closed with No: the edits stay in the fields
    // Clearing drops any message from closing the tab, so only what Preview asks is counted.
    messages.Clear();
    Preview();
    EXPECT_TRUE(messages.shown.empty());
    // With the tab closed, the preview shows the stored report, not the field's text.
    EXPECT_EQ(Shown()[3], "Объект:Старый");
}

// ---------------------------------------------------------------- saving

class PreviewSaveTest : public PreviewTest {
protected:
    void SetUp() override
    {
        // Start runs after the base SetUp and before the trigger, so the save dialog hook is in
        // place. lines keeps the shown text that every save is compared against.
        PreviewTest::SetUp();
        TMainForm* f = Start();
        Open(FlawFile("a.dau"));
        f->AView->trigger();
        ASSERT_TRUE(ViewForm->isVisible());
        lines = Shown();
    }
    std::vector<std::string> lines;
};

TEST_F(PreviewSaveTest, SavesCp1251WithCrLfAndCloses)
{
    const std::string txt = dataDir + "/a.txt";
    saveNames = {txt};
    ViewForm->ToolButton1->click();
    ASSERT_EQ(saveFolders.size(), 1u);
    EXPECT_EQ(saveFolders[0], CurrentDirectory());
    EXPECT_TRUE(messages.shown.empty());
    const std::string bytes = Raw(txt);
    // The file holds exactly what PreviewFileBytes gives for the shown lines.
    EXPECT_EQ(bytes, PreviewFileBytes(lines));
    EXPECT_EQ(bytes.rfind(Utf8ToCp1251("   Файл: "), 0), 0u);
    EXPECT_NE(bytes.find(Utf8ToCp1251("КООР:  00001 \r\nН ТИП: O     \r\n")), std::string::npos);
    // The last line also ends in CR LF.
    EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
    // A successful save closes the preview and releases the command.
    EXPECT_FALSE(ViewForm->isVisible());
    EXPECT_FALSE(MainForm->AView->isChecked());
}

TEST_F(PreviewSaveTest, AsksBeforeReplacingAFile)
{
    const std::string txt = dataDir + "/old.rtf";
    WriteRaw(txt, "old");
    // No: back to the dialog, which is then cancelled; the file stays.
    saveNames = {txt};
    // No to replacing reopens the dialog. It then finds saveNames empty and returns empty, so two
    // folders are recorded and the window ends up closed.
    messages.answers.push_back(mrNo);
    ViewForm->ToolButton1->click();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].buttons, MessageButtons::YesNo);
    EXPECT_NE(messages.shown[0].text.find(txt), std::string::npos);
    EXPECT_EQ(saveFolders.size(), 2u);
    EXPECT_EQ(Raw(txt), "old");
    EXPECT_FALSE(ViewForm->isVisible());

    // Yes: replaced by the same plain text, whatever the extension.
    MainForm->AView->trigger();
    messages.Clear();
    saveNames = {txt};
    messages.answers.push_back(mrYes);
    ViewForm->ToolButton1->click();
    EXPECT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(Raw(txt), PreviewFileBytes(lines));
}

TEST_F(PreviewSaveTest, FailedWriteIsReportedAndKeepsTheWindow)
{
    struct Case {
        const char* what;
        std::string name;
        bool full;
    } cases[] = {
        {"no such folder", dataDir + "/none/a.txt", false},
        {"disk full", dataDir + "/old.txt", true},
    };
    WriteRaw(dataDir + "/old.txt", "old");
    for (const Case& c : cases) {
        messages.Clear();
        saveNames = {c.name};
        {
            // The limit lives only for this click, so it covers only this save.
            std::unique_ptr<FileSizeLimit> limit;
            if (c.full)
                limit = std::make_unique<FileSizeLimit>(10);
            ViewForm->ToolButton1->click();
        }
        ASSERT_FALSE(messages.shown.empty()) << c.what;
        // Both failures give CannotOpenText with the ERROR caption and leave the window open with
        // the same lines.
        EXPECT_EQ(messages.shown.back().text, CannotOpenText(c.name)) << c.what;
        EXPECT_EQ(messages.shown.back().caption, "ERROR");
        EXPECT_TRUE(ViewForm->isVisible()) << c.what;
        EXPECT_EQ(Shown(), lines);
    }
    EXPECT_EQ(Raw(dataDir + "/old.txt"), "old");
    // The save does not create the missing folder.
    EXPECT_FALSE(QFile::exists(QString::fromStdString(dataDir + "/none")));
}

TEST_F(PreviewSaveTest, CancelWritesNothingAndCloses)
{
    // With no queued name the dialog returns empty. That acts as a cancel: no file, no message,
    // and the window closes.
    ViewForm->ToolButton1->click();
    EXPECT_EQ(saveFolders.size(), 1u);
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_FALSE(ViewForm->isVisible());
    EXPECT_FALSE(MainForm->AView->isChecked());
    EXPECT_EQ(QDir(QString::fromStdString(dataDir)).entryList({"*.txt"}).size(), 0);
}

}   // namespace
