// The flaw map's print-outs and listing, laid out on a PDF printer whose
// canvas measures text with fixed metrics: every character 50 pixels wide,
// every text 80 high, so each position can be checked.
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <QPageSize>
#include <QPrinter>

#include "common/cp1251.h"
#include "flawmap/flawutil.h"
#include "handview/testutil.h"
#include "platform/base/numberformat.h"
#include "platform/qt/printer.h"
#include "viewer/res/dorvres.h"

namespace {

// Fixed metrics are set in SetUp, so a text's width is its character count times 50. For example,
// "Лист1" is 5 characters, 250 pixels wide.
constexpr int CW = 50, TH = 80;
// Line pitch of the text print, derived from the fixed text height of 80.
constexpr int LH = 152;   // trunc(1.9 x 80)
// Page size in printer pixels that right-aligned texts and the bottom limit are checked against.
constexpr int PageW = 4958, PageH = 7017;

// One logged text draw, flattened to its start point and its UTF-8 string, so tests can compare
// positions directly.
struct Text {
    int x, y;
    std::string s;
};

class FlawPrintTest : public ::testing::Test {
protected:
    // Sends the PDF into a temporary directory and fixes the canvas metrics. Every text draw is
    // logged into `log`. The number locale is set to a decimal comma with space grouping, which is
    // why a thickness of 5 prints as ",5".
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        pdf = dir.filePath("map.pdf");
        printer.SetOutputFile(pdf);
        printer.Canvas()->SetFixedMetrics(CW, TH);
        printer.Canvas()->TextLog = &log;
        SetUserNumberLocale({",", " "});
    }
    // The number locale is process-wide, so it is put back here or later tests would format with
    // the comma.
    void TearDown() override { ResetUserNumberLocale(); }

    // Replaces any earlier map with a fresh one carrying a fixed header and report. The returned
    // reference is valid only until the next Map call.
    FlawMap& Map(int length, int channels)
    {
        map = std::make_unique<FlawMap>(length, channels, 1200);
        FlawMap& m = *map;
        m.header.Day = 7;
        m.header.Month = 3;
        m.header.Year = 9;
        m.header.Hour = 8;
        m.header.EndHour = 9;
        m.header.EndMinute = 30;
        m.header.DeviceNumber = 77;
        m.header.Diameter = 1020;
        m.header.Thickness = 5;
        m.header.Block = 2;
        // The header's place field holds CP1251 bytes, so the UTF-8 literal is converted before
        // being copied in.
        std::string place = Utf8ToCp1251("Шов 7");
        std::copy(place.begin(), place.end(), m.header.Place);
        // Routes the view's printing to the fixture's PDF printer, whose canvas feeds `log`.
        m.view.PrintTarget = &printer;
        m.view.Report.ProtCaption = "Протокол №:";
        m.view.Report.Protocol = "12";
        m.view.Report.ObjCaption = "Объект:";
        m.view.Report.Object = "Труба";
        m.view.Report.Inspector = "Иванов";
        m.view.Report.Conclusion = {"Годен", "без замечаний"};
        return m;
    }
    // Hands the view the header and the map's cell buffer; tests that print the text form call
    // this before printing.
    void Attach()
    {
        map->view.SetHeader(&map->header);
        map->view.SetData(map->data.data(), map->data.size());
    }

    // Builds the list in draw order, so t[0] is the first text drawn on the first page.
    std::vector<Text> Texts() const
    {
        std::vector<Text> t;
        for (const auto& r : log)
            t.push_back({r.X, r.Y, r.Text.toStdString()});
        return t;
    }
    // The first text written that equals s; x -1 when none.
    Text Find(const std::string& s, size_t from = 0) const
    {
        // Rebuilt on every call; `from` is an index in draw order that skips earlier matches.
        std::vector<Text> t = Texts();
        for (size_t i = from; i < t.size(); ++i)
            if (t[i].s == s)
                return t[i];
        return {-1, -1, ""};
    }
    // Counts exact matches across all pages. Repeated headers and page labels are counted this
    // way.
    int Count(const std::string& s) const
    {
        int n = 0;
        for (const auto& r : log)
            n += r.Text.toStdString() == s;
        return n;
    }

    QTemporaryDir dir;
    QString pdf;
    TPrinter printer;
    // Filled by the canvas through TextLog. It is cleared by hand when one test prints twice.
    std::vector<TCanvas::TextRecord> log;
    // Owned by the fixture, so the header and data the view points at live as long as the test.
    std::unique_ptr<FlawMap> map;
};

// ---------------------------------------------------------------- text print

TEST_F(FlawPrintTest, RunWithoutFlawsIsOnePageOfHeaderAndFooter)
{
    // Three channels, 500 mm, and no cells at all.
    FlawMap& m = Map(500, 3);
    Attach();
    m.view.PrintText();
    ASSERT_EQ(PdfPages(pdf), 1);
    std::vector<Text> t = Texts();
    // Seven header lines, the page label, and at least five footer lines.
    ASSERT_GE(t.size(), 13u);
    const char* header[] = {"Протокол №:12",
                            "ЗВК\"ВЕРТАН\"№ 77",
                            "Дата:07-03-2009   Начало:08:00:00   Окончание: 09:30:00",
                            "Объект:Труба",
                            "Шов:Шов 7  Изделие:",
                            "Диаметр:1020 мм Толщина:,5 мм  Блок:2  Температура:",
                            " "};
    // Header lines sit at x 200, one pitch apart. For example, the seventh (blank) line is at y
    // 100 + 6·152 = 1012.
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(t[size_t(i)].x, 200);
        EXPECT_EQ(t[size_t(i)].y, 100 + i * LH);
        // Only a prefix is compared, since values after the captions may be empty or trail further
        // text.
        EXPECT_EQ(t[size_t(i)].s.substr(0, std::string(header[i]).size()), header[i]) << i;
    }
    EXPECT_EQ(t[7].s, "Лист1");
    // Right-aligned: 4958 − 100 − 250 = 4608.
    EXPECT_EQ(t[7].x, PageW - 100 - 5 * CW);
    EXPECT_EQ(t[7].y, 100);
    // Footer: one block height and a line below the header.
    EXPECT_EQ(t[8].s, " Заключение:");
    // That is 100 + 1064 + 1216 + 152 = 2532.
    EXPECT_EQ(t[8].y, 100 + 7 * LH + 2 * LH * 4 + LH);
    EXPECT_EQ(t[9].s, "Годен");
    // Conclusion lines are indented to x 400, past the caption.
    EXPECT_EQ(t[9].x, 400);
    EXPECT_EQ(t[10].s, "без замечаний");
    EXPECT_EQ(t[11].s, "Дефектоскопист: Иванов");
    EXPECT_EQ(t[12].s, "Проконтролировано: 500 мм");
    // The page total is the last text drawn, once the page count is known; here it is 1, matching
    // the PDF.
    EXPECT_EQ(t.back().s, "Всего листов:1");
    const std::string text = PdfText(pdf);
    EXPECT_NE(text.find("Всего листов:1"), std::string::npos);
    EXPECT_NE(text.find("Лист1"), std::string::npos);
}

TEST_F(FlawPrintTest, BlocksAtTheEndsOfTheRun)
{
    FlawMap& m = Map(100, 1);
    m.Put({0, 1, 7, 0});
    m.Put({99, 1, 12, 250});
    Attach();
    m.view.PrintText();
    // Block rows start just below the seven header lines: 100 + 7·152 = 1164.
    const int row = 100 + 7 * LH;
    // One channel: rows КООР, Н ТИП, РАЗМ.
    EXPECT_EQ(Find("КООР:  ").y, row);
    EXPECT_EQ(Find("Н ТИП: ").y, row + LH);
    EXPECT_EQ(Find("РАЗМ:  ").y, row + 2 * LH);
    EXPECT_EQ(Find("В ТИП: ").x, -1);
    Text first = Find("00001");
    // Coordinates are printed 1-based, position 0 as 00001. The column starts after the
    // 7-character caption: 200 + 350 = 550.
    EXPECT_EQ(first.x, 200 + 7 * CW);
    EXPECT_EQ(Find("O").x, 200 + 7 * CW);
    EXPECT_EQ(Find("7").y, row + 2 * LH);
    // The last position's block: its column and five empty ones.
    Text last = Find("00100");
    // Position 99 is not next to position 0. Its block starts after the first block's six columns
    // and one empty column: 550 + 300 + 50 = 900.
    EXPECT_EQ(last.x, 200 + 7 * CW + 6 * CW + CW);
    EXPECT_EQ(Find("A").x, last.x);
    EXPECT_EQ(Find("K").x, last.x);
    // One channel needs three rows plus one spare: 4·152 = 608.
    EXPECT_EQ(m.view.BlockHeight, 4 * LH);
}

TEST_F(FlawPrintTest, TouchingAndSeparateBlocks)
{
    {
        FlawMap& m = Map(100, 2);
        m.Put({10, 2, 3, 1});
        m.Put({16, 1, 4, 2});
        Attach();
        m.view.PrintText();
        // Positions 10 and 16 are six apart, so the second block starts exactly where the first
        // ends.
        EXPECT_EQ(Find("00011").x, 550);
        EXPECT_EQ(Find("00017").x, 550 + 6 * CW);   // touching
        EXPECT_EQ(Find("В ТИП: ").x, 200);          // two channels: top and bottom
        EXPECT_EQ(Find("Н ТИП: ").y, 100 + 7 * LH + 3 * LH);
        EXPECT_EQ(Find("С ТИП: ").x, -1);
    }
    // Cleared so Find sees only the second print; Map also replaces the first map.
    log.clear();
    {
        FlawMap& m = Map(100, 3);
        m.Put({10, 3, 3, 3});
        m.Put({20, 2, 4, 251});
        Attach();
        m.view.PrintText();
        EXPECT_EQ(Find("00011").x, 550);
        EXPECT_EQ(Find("00021").x, 550 + 6 * CW + CW);   // one empty column between
        // The type-3 symbol lands on the sixth row of the three-channel block: 1164 + 5·152 =
        // 1924.
        EXPECT_EQ(Find("-").y, 100 + 7 * LH + 5 * LH);   // channel 3's symbol row
        // Channel 2's type row in a three-channel block is the С ТИП row, three pitches below the
        // coordinates.
        EXPECT_EQ(Find("X").y, 100 + 7 * LH + 3 * LH);
        EXPECT_EQ(Find("С ТИП: ").y, 100 + 7 * LH + 3 * LH);
    }
}

TEST_F(FlawPrintTest, RowWrapAndPageBreak)
{
    // Flaws everywhere: touching blocks, 14 to a row, four rows to a page.
    FlawMap& m = Map(60 * 6, 3);
    m.Run(0, 360, 1, 5, 0);
    Attach();
    m.view.PrintText();
    const int row = 100 + 7 * LH, block = 2 * LH * 4;
    // Blocks are 300 pixels apart. Block k starts at position 6k + 1, so the 14th (k = 13) is
    // 00079, at 550 + 3900 = 4450.
    EXPECT_EQ(Find("00079").x, 550 + 13 * 300);   // the 14th block of the first row
    EXPECT_EQ(Find("00085").x, 550);              // the 15th starts the second row
    EXPECT_EQ(Find("00085").y, row + block);
    // 360 / 6 = 60 blocks. Page 1 holds 4 rows of 14 = 56 blocks, and the remaining 4 make one row
    // on page 2, so there are five captions.
    EXPECT_EQ(Count("КООР:  "), 5);
    // Block 55 starts at position 331, in the fourth row: 1164 + 3·1216.
    EXPECT_EQ(Find("00331").y, row + 3 * block);  // the 56th block: last of page 1
    Text next = Find("00337");                    // the 57th: a new page, below its header
    EXPECT_EQ(next.y, row);
    EXPECT_EQ(next.x, 550);
    EXPECT_EQ(Find("Лист2").y, 100);
    // Every block page repeats the header, so two pages give two protocol lines.
    EXPECT_EQ(Count("Протокол №:12"), 2);
    EXPECT_EQ(Texts().back().s, "Всего листов:2");
    EXPECT_EQ(PdfPages(pdf), 2);
}

TEST_F(FlawPrintTest, LargestCoordinateAndWideSizes)
{
    // Largest length; the cell at 65534 prints as 65535, still five digits.
    FlawMap& m = Map(65535, 1);
    m.Put({65534, 1, 255, 1});
    Attach();
    m.view.PrintText();
    EXPECT_NE(Find("65535").x, -1);
    EXPECT_EQ(Find("КООР:  ").x, 200);
    // A size of 255 takes three characters and starts the data column at 550.
    EXPECT_EQ(Find("255").x, 550);
}

TEST_F(FlawPrintTest, LongConclusionGoesOnNewPagesAndNothingFallsOff)
{
    // Eighty conclusion lines cannot fit under the blocks, so the footer overflows onto further
    // pages.
    FlawMap& m = Map(200, 3);
    m.Put({5, 1, 2, 0});
    m.view.Report.Conclusion.clear();
    for (int i = 0; i < 80; ++i)
        m.view.Report.Conclusion.push_back("строка " + std::to_string(i));
    Attach();
    m.view.PrintText();
    const int pages = PdfPages(pdf);
    EXPECT_EQ(pages, 3);
    EXPECT_EQ(Texts().back().s, "Всего листов:" + std::to_string(pages));
    // No text may reach into the bottom 40 pixels of the page.
    for (const Text& t : Texts())
        EXPECT_LE(t.y + TH, PageH - 40) << t.s;
    // The conclusion's pages carry no header and no page number.
    EXPECT_EQ(Count("Протокол №:12"), 1);
    EXPECT_EQ(Count("Лист2"), 0);
    // The last conclusion line keeps the same indent on its overflow page.
    EXPECT_EQ(Find("строка 79").x, 400);
}

TEST_F(FlawPrintTest, MissingDataBlockPrintsNothing)
{
    FlawMap& m = Map(200, 3);
    m.view.SetHeader(&m.header);
    // No data at all: every print and the listing must bail out before drawing.
    m.view.SetData(nullptr, 0);
    m.view.PrintText();
    m.view.PrintGraphic();
    EXPECT_TRUE(log.empty());
    // No document is left open on the printer.
    EXPECT_FALSE(printer.Printing());
    std::vector<std::string> lines;
    m.view.ListText(lines);
    // Seven empty strings, the same rows an empty three-channel listing gives.
    EXPECT_EQ(lines, std::vector<std::string>(7, ""));
}

// ---------------------------------------------------------------- graphic print

TEST_F(FlawPrintTest, GraphicPrintSkipsStripsWithoutFlaws)
{
    FlawMap& m = Map(2000, 3);
    m.Show();
    m.view.ZoomInV();
    m.view.ZoomInH();
    m.view.ScrollTo(3);
    // Snapshot of the view's geometry and screen before any flaws exist. The print must restore
    // the first and not repaint the second.
    const TViewADef before = m.view;
    const QImage screen = m.Image().copy();
    m.Put({0, 1, 3, 0});
    // With 141 positions per strip, position 708 falls in strip 5 (705–845).
    m.Put({141 * 5 + 3, 2, 3, 1});   // strip 5 of 141 positions each
    m.view.PrintGraphic();
    EXPECT_EQ(m.view.StripPositions, 141);
    EXPECT_EQ(m.view.StripWidth, 4700);
    // The label "0" is one character wide and centred on the tick at 200: 200 − 25 = 175.
    EXPECT_EQ(Find("0").x, 200 - CW / 2);   // strip 0's first ruler label, centred on its tick
    EXPECT_NE(Find("710").x, -1);       // strip 5's ruler
    EXPECT_EQ(Find("150").x, -1);       // strip 1 is left out
    EXPECT_EQ(Find("1,00м").x, -1);     // and so are strips 6 to 14
    EXPECT_EQ(Texts().back().s, "Всего листов:1");
    EXPECT_EQ(PdfPages(pdf), 1);
    // The screen's engine comes back as it was, and the screen is not painted.
    EXPECT_EQ(m.view.Canvas, before.Canvas);
    EXPECT_EQ(m.view.LeftMargin, before.LeftMargin);
    EXPECT_EQ(m.view.TopMargin, before.TopMargin);
    EXPECT_EQ(m.view.FirstPos, before.FirstPos);
    EXPECT_EQ(m.view.ScaleX, before.ScaleX);
    EXPECT_EQ(m.view.ScaleY, before.ScaleY);
    EXPECT_EQ(m.view.RowHeight, before.RowHeight);
    EXPECT_EQ(m.view.CellWidth, before.CellWidth);
    EXPECT_EQ(m.Image(), screen);
    // The print canvas stays set to the printer's canvas after printing.
    EXPECT_EQ(m.view.PrintCanvas, printer.Canvas());
}

TEST_F(FlawPrintTest, GraphicPrintLegendAndPages)
{
    // 1410 positions make exactly ten strips of 141.
    FlawMap& m = Map(141 * 10, 3);
    m.Run(0, 141 * 10, 3, 2, 2);
    Attach();
    // The view starts on the bitmap canvas, so the print must swap it out and back.
    m.view.Canvas = m.bitmap.Canvas();
    m.view.PrintGraphic();
    const char* labels[] = {" Объемный", " Объемно-плоскостной", " Плоскостной поперек", " Плоскостной вдоль",
                            " Превышение скорости", " Нарушение контакта"};
    // Legend columns are 25 characters apart (1250 pixels); each label starts 2.6 characters right
    // of its column. For example, the first is at 250 + 130 = 380.
    const int pitch = 20 * CW + 5 * CW, left = 250;
    // The legend's first row is at 100 + 700 + 200 + 100 + 100 = 1200; the second is 150 lower, at
    // 1350.
    const int legendTop = 100 + 7 * 100 + 200 + 100 + 100;
    for (int i = 0; i < 6; ++i) {
        Text t = Find(labels[i]);
        EXPECT_EQ(t.x, int(left + (i % 3) * pitch + 2.6 * CW)) << i;
        EXPECT_EQ(t.y, legendTop + (i / 3) * 150) << i;
    }
    Text title = Find("Условные обозначения дефектов :");
    // The 31-character title is centred over the three columns: 250 + 1875 − 775 = 1350.
    EXPECT_EQ(title.x, left + 3 * pitch / 2 - 31 * CW / 2);
    // Six strips of 712 pixels fit below the legend on page 1, the other four on page 2.
    EXPECT_EQ(PdfPages(pdf), 2);
    EXPECT_EQ(Count("Лист2"), 1);
    EXPECT_EQ(Texts().back().s, "Всего листов:2");
    for (const Text& t : Texts())
        EXPECT_LE(t.y + TH, PageH - 40) << t.s;
}

TEST_F(FlawPrintTest, PageTooNarrowForAStripStillEnds)
{
    // A page 10 mm wide leaves no width for even one position per strip.
    printer.QtPrinter()->setPageSize(QPageSize(QSizeF(10, 200), QPageSize::Millimeter));
    printer.SetOutputFile(pdf);
    FlawMap& m = Map(500, 3);
    m.Run(0, 500, 1, 2, 0);
    Attach();
    m.view.PrintGraphic();
    // The strip size comes out zero or negative, yet the print must finish, close the document and
    // still write a page total.
    EXPECT_LE(m.view.StripPositions, 0);
    EXPECT_FALSE(printer.Printing());
    EXPECT_EQ(Texts().back().s, "Всего листов:1");
}

// ---------------------------------------------------------------- listing

TEST_F(FlawPrintTest, ListingRows)
{
    struct Case {
        int channels;
        std::vector<Cell> cells;
        std::vector<std::string> lines;
    };
    // An empty listing has one coordinate row plus two rows per channel. Each block is six
    // characters wide after a 7-character caption. Type codes 0, 1, 2 and 3 print O, #, | and -.
    // Code 250 prints A with size K, and 251 prints X in both rows.
    const Case cases[] = {
        {1, {}, {"", "", ""}},
        {2, {}, {"", "", "", "", ""}},
        {3, {}, {"", "", "", "", "", "", ""}},
        {1, {{0, 1, 7, 0}}, {"КООР:  00001 ", "Н ТИП: O     ", "РАЗМ:  7     "}},
        {2,
         {{10, 1, 12, 1}, {16, 2, 3, 250}},
         {"КООР:  00011 00017 ", "В ТИП: #           ", "РАЗМ:  12           ", "Н ТИП:       A     ",
          "РАЗМ:        K     "}},
        {1, {{10, 1, 3, 2}, {20, 1, 4, 3}}, {"КООР:  00011 00021 ", "Н ТИП: |     -     ", "РАЗМ:  3     4     "}},
        {1, {{99, 1, 5, 251}}, {"КООР:  00100 ", "Н ТИП: X     ", "РАЗМ:  X     "}},
        // Four channels: the listing holds three.
        {4, {{3, 4, 9, 0}, {3, 3, 8, 0}}, {"КООР:  00004 ", "В ТИП:       ", "РАЗМ:        ", "С ТИП:       ",
                                           "РАЗМ:        ", "Н ТИП: O     ", "РАЗМ:  8     "}},
    };
    for (const Case& t : cases) {
        FlawMap& m = Map(100, t.channels);
        for (const Cell& c : t.cells)
            m.Put(c);
        Attach();
        // The first line checks that ListText appends to what the caller's vector already holds.
        std::vector<std::string> lines = {"preview line"};
        m.view.ListText(lines);
        std::vector<std::string> expected = {"preview line"};
        expected.insert(expected.end(), t.lines.begin(), t.lines.end());
        EXPECT_EQ(lines, expected) << t.channels;
    }
}

TEST_F(FlawPrintTest, TwelfthBlockStartsANewListingRow)
{
    // Twelve cells ten positions apart, so no two blocks touch.
    FlawMap& m = Map(1000, 1);
    for (int b = 0; b < 12; ++b)
        m.Put({b * 10, 1, 1, 0});
    Attach();
    std::vector<std::string> lines;
    m.view.ListText(lines);
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0].rfind("КООР:  00001 00011 ", 0), 0u);
    // A full listing row is 7 + 11·6 = 73 CP1251 bytes. The first row takes eleven blocks, so the
    // twelfth, 00111, opens a second row of three lines.
    EXPECT_EQ(Utf8ToCp1251(lines[0]).size(), 73u);
    EXPECT_EQ(lines[3], "КООР:  00111 ");
    EXPECT_EQ(lines[4], "Н ТИП: O     ");
}

}   // namespace
