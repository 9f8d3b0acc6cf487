/*
 * Tests the thickness report's page layout, then the main window's print command end to end into a
 * PDF. Layout tests print through FakePages, a TPrintPages that records every text and box with
 * its page and position under fixed metrics. They call PrintThicknessTable or
 * PrintThicknessChartPage with a Report() and a Grid(), then check coordinates, pagination, sheet
 * labels, the inspector line and the total-sheets line. Command tests build on MainWindowTest and
 * send the printer's output to a file in a temporary folder. They replace the print dialog with a
 * counter and answer the modal mode dialog from a zero-delay timer.
 */
#include <QApplication>
#include <QFile>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include "handview/testutil.h"
#include "mainwin/mainwinfixture.h"
#include "platform/qt/chartwidget.h"
#include "platform/qt/printer.h"
#include "viewer/core/thicknessprint.h"
#include "viewer/forms/printmodeform.h"

namespace {

// Pages with fixed metrics: 10 pixels per character, lines 100 high.
class FakePages : public TPrintPages {
public:
    // The page number is the one current when TextOut ran, so texts can be grouped per sheet.
    struct Text {
        int page, x, y;
        std::string text;
    };
    // These defaults are the page size that every layout expectation below is computed from.
    int width = 5000, height = 7000;
    int page = 1;
    std::vector<Text> texts;
    std::vector<std::pair<int, TRect>> boxes;

    int PageWidth() const override { return width; }
    int PageHeight() const override { return height; }
    int PageNumber() const override { return page; }
    void NewPage() override { ++page; }
    // Counts characters through QString, so a Cyrillic letter counts as one character and not as
    // its two UTF-8 bytes; "Лист1" is 50 wide.
    int TextWidth(const std::string& t) override { return 10 * int(QString::fromStdString(t).size()); }
    int TextHeight(const std::string&) override { return 100; }
    void TextOut(int x, int y, const std::string& t) override { texts.push_back({page, x, y, t}); }
    void Box(const TRect& r, TColor, bool) override { boxes.push_back({page, r}); }

    // rfind(prefix, 0) == 0 is a prefix test, so "Лист 1" also matches "Лист 10"; the tests keep
    // sheet counts below ten.
    std::vector<Text> Find(const std::string& prefix) const
    {
        std::vector<Text> v;
        for (const Text& t : texts)
            if (t.text.rfind(prefix, 0) == 0)
                v.push_back(t);
        return v;
    }
    size_t Count(const std::string& text) const
    {
        size_t n = 0;
        // The comparison adds 0 or 1, so this counts exact matches only.
        for (const Text& t : texts)
            n += t.text == text;
        return n;
    }
    // Rows of the table: texts in column 0 that are positions.
    std::vector<int> RowsPerPage() const
    {
        // Sized by the final page count, so a sheet with no table rows shows up as 0. A row is
        // recognised by its position text: five characters starting with '0' at x 200.
        std::vector<int> rows(size_t(page), 0);
        for (const Text& t : texts)
            if (t.x == 200 && t.text.size() == 5 && t.text[0] == '0')
                ++rows[size_t(t.page - 1)];
        return rows;
    }
};

// Each header slot holds "slotN", so its position can be found by text. Length 1250 feeds the
// "Проконтролировано" line, and conclusionLines lets tests vary the conclusion's length.
TThicknessReport Report(size_t conclusionLines = 1)
{
    TThicknessReport r;
    for (size_t i = 0; i < r.lines.size(); ++i)
        r.lines[i] = "slot" + std::to_string(i);
    r.inspectorCaption = "Дефектоскопист:";
    r.inspector = "Иванов";
    r.conclusionCaption = "Заключение:";
    for (size_t i = 0; i < conclusionLines; ++i)
        r.conclusion.push_back("line " + std::to_string(i));
    r.length = 1250;
    r.thickness = 100;
    return r;
}

// Row 0 is the seven-column header. Data row r holds the position 2·(r−1) as five digits (00000,
// 00002, …) and fixed readings.
TThicknessGrid Grid(int rows)
{
    TThicknessGrid g;
    g.TextRows.assign(size_t(rows) + 1, {});
    g.TextRows[0] = {"Позиция мм", "Датчик1", "Датчик2", "Датчик3", "Датчик4", "Min.толщина", "Max.толщина"};
    for (int r = 1; r <= rows; ++r) {
        char pos[16];
        std::snprintf(pos, sizeof pos, "%05d", 2 * (r - 1));
        g.TextRows[size_t(r)] = {pos, "9.0", "9.1", "9.2", "9.3", "9.0", "9.3"};
    }
    return g;
}

class PrintLayoutTest : public ::testing::Test {
protected:
    // A comma separator with space grouping, so texts such as " 0,2мм" come out as the legend
    // tests expect.
    void SetUp() override { SetUserNumberLocale(NumberLocale{",", " "}); }
    void TearDown() override { ResetUserNumberLocale(); }
};

// The first sheet holds 34 rows and each later sheet 35, so 69 rows give {34, 35} and 70 give {34,
// 35, 1}. Each "Лист N" is right-aligned at 200 from the page edge: sheet 1 sits at x 5000 − 200 −
// 50 = 4750, y 6800. "Всего листов:" appears once, on the last sheet.
TEST_F(PrintLayoutTest, TablePagination)
{
    EXPECT_EQ(TableRowsPerSheet(6600, 100), 34);
    struct Case {
        int rows;
        std::vector<int> perPage;
    } cases[] = {
        {1, {1}}, {34, {34}}, {35, {34, 1}}, {69, {34, 35}}, {70, {34, 35, 1}},
    };
    for (const Case& c : cases) {
        FakePages p;
        // Report(0) has no conclusion, so the sheets counted are those of the table rows alone.
        PrintThicknessTable(p, Report(0), Grid(c.rows));   // an empty conclusion takes no page
        EXPECT_EQ(p.RowsPerPage(), c.perPage) << c.rows;
        const int sheets = int(c.perPage.size());
        // A sheet followed by another carries the inspector line below its rows.
        EXPECT_EQ(int(p.Count("Дефектоскопист: Иванов")), sheets) << c.rows;   // and the footer's
        for (int s = 1; s <= sheets; ++s) {
            auto labels = p.Find("Лист " + std::to_string(s));
            ASSERT_EQ(labels.size(), 1u) << c.rows << " sheet " << s;
            EXPECT_EQ(labels[0].x, 5000 - 200 - 10 * int(QString("Лист%1").arg(s).size()));
            EXPECT_EQ(labels[0].y, 6800);
        }
        auto total = p.Find("Всего листов:");
        ASSERT_EQ(total.size(), 1u);
        EXPECT_EQ(total[0].text, "Всего листов:" + std::to_string(sheets));
        EXPECT_EQ(total[0].page, sheets);
        // Every row once, in order.
        std::vector<std::string> seen;
        // The positions, collected in recording order, must number exactly the grid's rows and end
        // with its last position.
        for (const auto& t : p.texts)
            if (t.x == 200 && t.text.size() == 5 && t.text[0] == '0')
                seen.push_back(t.text);
        ASSERT_EQ(int(seen.size()), c.rows);
        EXPECT_EQ(seen.back(), Grid(c.rows).Cell(c.rows, 0));
    }
}

// The title is centred at (4600 − 250)/2. The header slots lie in rows 130 apart from y 370. The
// column header starts at y 450 + 700. Column 1 begins after column 0's width (10 characters, 100)
// plus 30. Only five columns print, so "Min.толщина" is absent. Grid row 2 sits 300 below the
// header, and the conclusion 200 below that.
TEST_F(PrintLayoutTest, TableColumnsAndTitle)
{
    FakePages p;
    PrintThicknessTable(p, Report(), Grid(2));
    auto title = p.Find("Результаты  толщинометрии");
    ASSERT_EQ(title.size(), 1u);
    EXPECT_EQ(title[0].x, (4600 - 250) / 2);
    EXPECT_EQ(title[0].y, 200);
    EXPECT_EQ(p.Find("slot0")[0].y, 370);
    EXPECT_EQ(p.Find("slot3")[0].x, 230 + 50);
    EXPECT_EQ(p.Find("slot10")[0].x, 290 + 150);
    EXPECT_EQ(p.Find("slot10")[0].y, 370 + 5 * 130);
    // Header at the title's end; the columns line up on its widths; only five.
    const int y0 = 450 + 700;
    EXPECT_EQ(p.Find("Позиция мм")[0].y, y0);
    EXPECT_EQ(p.Find("Датчик1")[0].x, 200 + 100 + 30);
    EXPECT_TRUE(p.Find("Min.толщина").empty());
    auto row = p.Find("00002");
    ASSERT_EQ(row.size(), 1u);
    EXPECT_EQ(row[0].y, y0 + 300);
    EXPECT_EQ(p.Find("Заключение:")[0].y, y0 + 300 + 200);
}

// An empty row list makes FillThresholdTable produce its "none" grid. That grid prints as one
// message at x 400 on a single page with no sheet label, and the conclusion follows 200 lower.
TEST_F(PrintLayoutTest, NoneTable)
{
    TThicknessGrid g;
    FillThresholdTable(g, {}, TThickData{});
    FakePages p;
    PrintThicknessTable(p, Report(), g);
    auto none = p.Find("ТОЛЩИНЫ НИЖЕ ПОРОГА НЕТ");
    ASSERT_EQ(none.size(), 1u);
    EXPECT_EQ(none[0].x, 400);
    EXPECT_TRUE(p.Find("Лист").empty());
    EXPECT_EQ(p.Find("Заключение:")[0].y, none[0].y + 200);
    EXPECT_EQ(p.page, 1);
}

// Both page kinds are run with 0, 1, 40 and 200 conclusion lines. Each line must print once and
// end at least 4·150 above y 6800, the room kept for the footer. The total-sheets line falls 4·150
// below the last line. Every continuation sheet repeats the title and carries its own label.
TEST_F(PrintLayoutTest, ConclusionLinesAreNeverDropped)
{
    for (int mode = 0; mode < 2; ++mode) {
        for (size_t lines : {size_t(0), size_t(1), size_t(40), size_t(200)}) {
            FakePages p;
            TRect chartRect;
            const TThicknessReport r = Report(lines);
            if (mode == 0)
                PrintThicknessChartPage(p, r, [&](const TRect& rect) { chartRect = rect; });
            else
                PrintThicknessTable(p, r, Grid(3));
            for (size_t i = 0; i < lines; ++i)
                EXPECT_EQ(p.Count("line " + std::to_string(i)), 1u) << mode << " " << i << " of " << lines;
            // Only read when there are lines, because Find would return nothing to index
            // otherwise.
            const int last = lines ? p.Find("line " + std::to_string(lines - 1))[0].y : 0;
            for (const auto& t : p.texts) {
                if (t.text.rfind("line ", 0) == 0) {   // each above the footer's room
                    EXPECT_LE(t.y + 4 * 150, 6800) << t.text;
                }
            }
            auto total = p.Find("Всего листов:");
            ASSERT_EQ(total.size(), 1u);
            EXPECT_EQ(total[0].text, "Всего листов:" + std::to_string(p.page));
            if (lines) {
                EXPECT_EQ(total[0].y, last + 4 * 150);
            }
            for (int s = 2; s <= p.page; ++s) {   // continuation sheets: title and label
                EXPECT_EQ(p.Count("Лист " + std::to_string(s)), 1u);
            }
            EXPECT_EQ(int(p.Find("Результаты  толщинометрии").size()), p.page);
            if (mode == 0) {
                EXPECT_EQ(chartRect.Left, 250);
                EXPECT_EQ(chartRect.Top, 1750);
                EXPECT_EQ(chartRect.Right, 4750);
                EXPECT_EQ(chartRect.Bottom, 3500);
            }
        }
    }
}

TEST_F(PrintLayoutTest, ChartPageFooterAndLegend)
{
    FakePages p;
    // A null drawing callback is accepted; the page is still laid out and finished.
    PrintThicknessChartPage(p, Report(2), nullptr);
    EXPECT_EQ(p.page, 1);
    EXPECT_EQ(p.Find("Всего листов:")[0].text, "Всего листов:1");
    EXPECT_EQ(p.Find("Проконтролировано: ")[0].text, "Проконтролировано: 1250мм.");
    auto label = p.Find("Лист 1");
    ASSERT_EQ(label.size(), 1u);
    // With one sheet the label "Лист 1" is right-aligned at 4600 − 50.
    EXPECT_EQ(label[0].x, 4600 - 50);
    EXPECT_EQ(p.Find("Условные обозначения")[0].y, 3500);
    // The legend's limits are those of the colours: the nominal less 0.1 mm.
    const char* top[5] = {" 0,2мм", " 2,2мм", " 4,2мм", " 6,1мм", " 8,1мм"};
    const char* bottom[5] = {" 2,0мм", " 4,0мм", " 5,9мм", " 7,9мм", " 9,9мм"};
    for (int k = 0; k < 5; ++k) {
        const int x = 200 + k * 920 + 200 + 5;
        std::vector<std::string> at;
        for (const auto& t : p.texts)
            if (t.x == x && t.text.size() > 4 && t.text.compare(t.text.size() - 4, 4, "мм") == 0)
                at.push_back(t.text);
        ASSERT_EQ(at.size(), 2u) << k;
        EXPECT_EQ(at[0], top[k]) << k;
        EXPECT_EQ(at[1], bottom[k]) << k;
        EXPECT_EQ(at[1], " " + PaletteLabelText(k + 1, 100, NumberLocale{",", " "}).substr(1, 3) + "мм");
    }
    EXPECT_EQ(p.boxes.size(), 53u);
}

// On a page 1500 high only one table row fits per sheet. The run must still end, with all 4 rows
// and all 5 conclusion lines printed exactly once.
TEST_F(PrintLayoutTest, ShortPageStillEnds)
{
    FakePages p;
    p.height = 1500;
    EXPECT_EQ(TableRowsPerSheet(1100, 100), 1);
    PrintThicknessTable(p, Report(5), Grid(4));
    EXPECT_EQ(p.RowsPerPage().size(), size_t(p.page) );
    int rows = 0;
    for (int n : p.RowsPerPage())
        rows += n;
    EXPECT_EQ(rows, 4);
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(p.Count("line " + std::to_string(i)), 1u);
}

// ---------------------------------------------------------------- the command

class ThickPrintTest : public MainWindowTest {
protected:
    // The printer writes to a file in the test's temporary folder. TearDown clears that setting so
    // no later test prints there.
    void SetUp() override
    {
        MainWindowTest::SetUp();
        ASSERT_TRUE(out.isValid());
        pdf = out.filePath("thick.pdf");
        Printer().SetOutputFile(pdf);
    }
    void TearDown() override
    {
        Printer().SetOutputFile(QString());
        MainWindowTest::TearDown();
    }
    // Opens an automatic thickness file with 4 channels and Length 200 in a shown window. The
    // print dialog is replaced by a counter that returns confirm, so no real dialog blocks the
    // test.
    TMainForm* Shown(bool confirm = true)
    {
        TMainForm* f = Create();
        f->resize(1000, 700);
        f->show();
        f->RunPrintDialog = [this, confirm] {
            ++dialogs;
            return confirm;
        };
        AutoFileSpec d;
        d.kind = AutoThick;
        d.channels = 4;
        d.length = 200;
        Open(Auto("p.dtm", d));
        return f;
    }
    void Mode(bool graphic)
    {
        // The mode dialog is modal and blocks inside trigger(). A zero-delay timer runs once its
        // event loop starts, picks graphic or text printing and presses OK. A failed ASSERT here
        // only leaves the lambda.
        QTimer::singleShot(0, [graphic] {
            auto* d = qobject_cast<TForm4*>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr);
            (graphic ? d->GrPrnBttn : d->TxtPrnBttn)->setChecked(true);
            d->Button1Click();
        });
    }
    QTemporaryDir out;
    QString pdf;
    int dialogs = 0;
};

TEST_F(ThickPrintTest, ChartPageToPdf)
{
    TMainForm* f = Shown();
    // Lets the shown chart lay out before the zoom, which must not reach the printed page.
    QApplication::processEvents();
    f->AutoChrt->Chart.ZoomPercent(75);
    f->AutoChrt->Repaint();
    Mode(true);
    f->APrnt->trigger();
    EXPECT_EQ(dialogs, 1);
    ASSERT_EQ(PdfPages(pdf), 1);
    const std::string text = PdfText(pdf);
    for (const char* s : {"Результаты", "толщинометрии", "Условные обозначения", "Отклонения от номинала",
                          "Проконтролировано: 200мм.", "Всего листов:1", "Лист 1", "Максимальная толщина"})
        EXPECT_NE(text.find(s), std::string::npos) << s << "\n" << text;
    // After printing, the screen chart's zoom is undone, its ChartRect fits the widget again and
    // the printer is idle.
    EXPECT_FALSE(f->AutoChrt->Chart.Zoomed());
    // The page's geometry never stays with the screen's chart.
    EXPECT_LT(f->AutoChrt->Chart.ChartRect.Right, f->AutoChrt->width());
    EXPECT_LT(f->AutoChrt->Chart.ChartRect.Bottom, f->AutoChrt->height());
    EXPECT_FALSE(Printer().Printing());
    if (const char* keep = std::getenv("KEEP_PDF"))
        QFile::copy(pdf, keep);
}

TEST_F(ThickPrintTest, TablePagesFromTheChosenPrinterAfterTheReportQuestion)
{
    TMainForm* f = Shown();
    // AShowTable switches to the table. ResToolBtn exposes the inspector and conclusion fields
    // filled below. The queued mrYes answers the save-conclusion question that comes before
    // printing.
    f->AShowTable->trigger();   // 101 rows: several sheets at 600 dpi on A4
    f->ResToolBtn->click();
    f->DefEdt->setText("Петров");
    f->ZaklMem->setPlainText("Годен");
    messages.answers.push_back(mrYes);
    Mode(false);
    f->APrnt->trigger();
    ASSERT_FALSE(messages.shown.empty());
    EXPECT_EQ(messages.Texts()[0], Dorvres::_savezakl);
    const int pages = PdfPages(pdf);
    EXPECT_GE(pages, 2);
    const std::string text = PdfText(pdf);
    for (const char* s : {"Позиция мм", "00000", "00198", "Заключение:", "Годен", "Дефектоскопист: Петров"})
        EXPECT_NE(text.find(s), std::string::npos) << s;
    EXPECT_NE(text.find("Всего листов:" + std::to_string(pages)), std::string::npos);
    // Length 200 is even, so positions run 00000 to 00198.
    EXPECT_EQ(text.find("00200"), std::string::npos);   // the row at Length is not shown for an even Length
}

TEST_F(ThickPrintTest, CancelPrintsNothing)
{
    // The print dialog answers cancel, so nothing is written.
    TMainForm* f = Shown(false);
    Mode(true);
    f->APrnt->trigger();
    EXPECT_EQ(dialogs, 1);
    EXPECT_FALSE(QFile::exists(pdf));
    // Closing the mode dialog instead of pressing OK must skip the print dialog, so the count
    // stays at 1.
    QTimer::singleShot(0, [] { QApplication::activeModalWidget()->close(); });
    f->APrnt->trigger();
    EXPECT_EQ(dialogs, 1);   // the mode dialog closed: no print dialog
}

}   // namespace
