/*
 * Checks the pixel raster that TViewHDef draws for a manual A-scan file: the grid, the trace, the
 * status readings, the gate bars and their labels, on each of the three screen sizes in flaw and
 * thickness mode. Each test builds a header with PlainHeader and hands it and a trace block to
 * PrepareScreen. It then calls one or more Draw methods and reads Pixels back. In the expected
 * values index 1 is the grid, 2 the trace and arrows, 3 the status glyphs and 4 the gates. Pixels
 * is indexed [x][y] with row 0 at the bottom, so a larger sample reaches a higher row.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <vector>

#include "handview/viewutil.h"
#include "platform/base/messages.h"
#include "viewer/res/dorvres.h"

namespace {

// Scans all 136 rows of the raster, more than any screen here uses, so a stray pixel above a
// smaller screen's height would also show up in the set.
std::set<int> RowsWithPixelAt(const TViewHDef& v, int index, int x)
{
    std::set<int> rows;
    for (int y = 0; y < 136; ++y)
        if (v.Pixels[x][y] == index)
            rows.insert(y);
    return rows;
}

// Scans all 240 raster columns, wider than the 160-column screens, for the same reason.
std::set<int> ColumnsWithPixelAt(const TViewHDef& v, int index, int y)
{
    std::set<int> cols;
    for (int x = 0; x < 240; ++x)
        if (v.Pixels[x][y] == index)
            cols.insert(x);
    return cols;
}

// Gives from, from + step and so on up to and including last; Steps(3, 4, 79) is 3, 7, ..., 79,
// and the set is empty when from > last.
std::set<int> Steps(int from, int step, int last)
{
    std::set<int> s;
    for (int i = from; i <= last; i += step)
        s.insert(i);
    return s;
}

// Draws only the grid on a cleared raster and compares one column and two rows with the expected
// spacing. For example, the flaw grid on 160x80 has horizontal lines every 20 rows from 0 to 60,
// vertical lines every 24 columns up to 120, and dots every 4 rows up column 0.
TEST(Grid, RowsAndColumnsForEachScreen)
{
    struct Case {
        const char* name;
        Screen screen;
        bool thickness;
        int dotColumn;             // a column with the horizontal lines' dots
        std::set<int> lineRows;    // rows of the horizontal lines
        int dotRow;                // a row with the vertical lines' dots
        // Columns of the vertical lines, read along dotRow.
        std::set<int> lineColumns;
        std::set<int> verticalDots;   // rows of the dots along column 0
    } cases[] = {
        {"flaw 160x80", Screen::Normal, false, 4, {0, 20, 40, 60}, 3, Steps(0, 24, 120), Steps(3, 4, 79)},
        {"flaw 160x120", Screen::Extended144, false, 8, Steps(0, 20, 100), 7, Steps(0, 24, 120), Steps(3, 4, 119)},
        {"flaw 240x126", Screen::Extended220, false, 220, Steps(0, 21, 105), 6, Steps(0, 24, 216), Steps(3, 3, 125)},
        {"thickness 160x80", Screen::Normal, true, 4, {15, 31, 47, 63}, 3, Steps(0, 24, 120), Steps(3, 4, 63)},
        {"thickness 160x120", Screen::Extended144, true, 5, {24, 49, 74, 99}, 4, Steps(0, 25, 125), Steps(4, 5, 99)},
        {"thickness 240x126", Screen::Extended220, true, 220, {24, 49, 74, 99}, 4, Steps(0, 25, 200),
         Steps(4, 5, 104)},
    };
    for (const Case& c : cases) {
        TViewHDef v;
        THandHeader h = PlainHeader(c.screen);
        // Only the grid is drawn here, so no trace block is passed.
        PrepareScreen(v, &h, nullptr, 0, c.screen, c.thickness);
        // Clears the raster so the sets below hold grid pixels only.
        v.ClearScreen();
        if (c.thickness)
            v.DrawThicknessGrid();
        else
            v.DrawGrid();
        std::set<int> rows = RowsWithPixelAt(v, 1, c.dotColumn);
        EXPECT_EQ(rows, c.lineRows) << c.name;
        EXPECT_EQ(ColumnsWithPixelAt(v, 1, c.dotRow), c.lineColumns) << c.name;
        EXPECT_EQ(RowsWithPixelAt(v, 1, 0), c.verticalDots) << c.name;
        // Nothing right of the trace area, nothing in a thickness screen's top rows.
        for (auto [x, y] : PixelsOf(v, 1)) {
            // Width - 20 is the trace area's last column: 140 on 160-wide screens and 220 on
            // 240x126, where the 220 dotColumn cases read.
            EXPECT_LE(x, v.Width - 20) << c.name;
            EXPECT_LT(y, v.UsableHeight()) << c.name;
        }
    }
}

// The first two samples are set to 255 and 100 and all others to 0, then each column is read. The
// expected rows equal the sample divided by the factor in the case name, rounded and capped at the
// top usable row. For example, 100 / 2.4 = 41.7 gives 42 and 255 / 2.4 = 106.25 gives 106. 255 /
// 2.0 = 127.5 is capped at 125 on 126 rows, and 255 / 4.0 = 63.75 at 63, below a thickness
// screen's top 16 rows.
TEST(Trace, DividedByTheFactorOfFormatAndKind)
{
    struct Case {
        const char* name;
        Screen screen;
        bool thickness;
        int top0;   // row reached by a sample of 255 (column 0)
        int y1;     // row of a sample of 100 (column 1 joins it to the first)
    } cases[] = {
        {"normal .dhn 3.2", Screen::Normal, false, 79, 31},
        {"normal .dht 4.0", Screen::Normal, true, 63, 25},
        {"extended 220 .dhn 2.0", Screen::Extended220, false, 125, 50},
        {"extended 220 .dht 2.4", Screen::Extended220, true, 106, 42},
        {"extended 144 .dhn 2.1", Screen::Extended144, false, 119, 48},
        {"extended 144 .dht 2.6", Screen::Extended144, true, 98, 38},
    };
    for (const Case& c : cases) {
        TViewHDef v;
        THandHeader h = PlainHeader(c.screen);
        // One sample per trace point, so every column the header counts has data.
        std::vector<uint8_t> trace(h.TracePoints, 0);
        trace[0] = 255;
        trace[1] = 100;
        PrepareScreen(v, &h, trace.data(), trace.size(), c.screen, c.thickness);
        v.DrawAScan();
        // Column 0 is filled from row 0 up to its sample's row, hence top0 + 1 pixels.
        std::set<int> col0 = RowsWithPixelAt(v, 2, 0);
        ASSERT_FALSE(col0.empty()) << c.name;
        EXPECT_EQ(*col0.begin(), 0) << c.name;
        EXPECT_EQ(*col0.rbegin(), c.top0) << c.name;
        EXPECT_EQ(col0.size(), size_t(c.top0 + 1)) << c.name;
        // Column 1 joins its own row y1 up to column 0's row, so it spans y1 to top0 and does not
        // touch row 0.
        std::set<int> col1 = RowsWithPixelAt(v, 2, 1);
        EXPECT_EQ(*col1.begin(), c.y1) << c.name;
        EXPECT_EQ(*col1.rbegin(), c.top0) << c.name;
        // Column 2 holds a zero sample and joins down from column 1, filling rows 0 to y1; column
        // 3 is back on row 0 alone.
        EXPECT_EQ(RowsWithPixelAt(v, 2, 2), Steps(0, 1, c.y1)) << c.name;
        EXPECT_EQ(RowsWithPixelAt(v, 2, 3), (std::set<int>{0})) << c.name;
        // Every column of the trace but the second touches the bottom row.
        EXPECT_EQ(ColumnsWithPixelAt(v, 2, 0).size(), size_t(h.TracePoints - 1)) << c.name;
    }
}

// With 200 points on the 160-column screen, samples past column 159 are drawn in that column.
// Sample 190 is 160, row 50 at factor 3.2, so column 159 holds rows 0 to 50, which is 51 pixels,
// and nothing lands at x >= 160.
TEST(Trace, SamplesBeyondTheLastColumnStayOnIt)
{
    TViewHDef v;
    THandHeader h = PlainHeader();
    h.TracePoints = 200;
    std::vector<uint8_t> trace(200, 0);
    trace[190] = 160;   // row 50
    PrepareScreen(v, &h, trace.data(), trace.size(), Screen::Normal, false);
    v.DrawAScan();
    EXPECT_EQ(RowsWithPixelAt(v, 2, 159).size(), 51u);
    for (auto [x, y] : PixelsOf(v, 2))
        EXPECT_LT(x, 160);
}

// The header counts 140 points but the block has 10 bytes, each 64, which is row 20 at factor 3.2.
// Only columns 0 to 9 may reach row 20, so the drawing follows the block's length and not the
// header's count.
TEST(Trace, NeverReadsPastTheBlock)
{
    TViewHDef v;
    THandHeader h = PlainHeader();   // 140 points
    // Exactly 10 bytes are allocated, so there is no slack after the block for a read past it to
    // land in.
    auto* block = static_cast<uint8_t*>(std::malloc(10));
    for (int i = 0; i < 10; ++i)
        block[i] = 64;   // row 20
    PrepareScreen(v, &h, block, 10, Screen::Normal, false);
    v.DrawAScan();
    EXPECT_EQ(ColumnsWithPixelAt(v, 2, 20), Steps(0, 1, 9));
    std::free(block);
}

// A run of character cells starting at x, y: cells is how many glyphs ReadCells reads, and text is
// what it should return for them.
struct StatusRow {
    int x, y, cells;
    std::string text;
};

// On a mismatch, also prints a Dump of the area around the cells, 6 pixels per cell plus one
// column, 9 rows from one row above, so the wrong glyphs can be seen in the log.
void ExpectRows(const TViewHDef& v, const std::vector<StatusRow>& rows, const char* name)
{
    for (const StatusRow& r : rows) {
        std::string dump;
        for (const std::string& line : Dump(v, r.x - 1, r.y + 1, 6 * r.cells + 1, 9))
            dump += line + "\n";
        EXPECT_EQ(ReadCells(v, r.x, r.y, r.cells), r.text) << name << " at " << r.x << "," << r.y << "\n" << dump;
    }
}

// Draws only the status column on each screen with a few header fields changed, and reads its
// rows. Readings wider than their cells keep their leading digits. FlawY 1234 shows as 1 2 3 s4 on
// 160x80, while SweepEnd 12345 on 240x126 shows only 1 2 3 4 in four cells.
TEST(Status, NumberColumnOfTheThreeScreens)
{
    // The headers live for the whole test because the cases point at them.
    THandHeader normal = PlainHeader(Screen::Normal);
    normal.FlawY = 1234;
    normal.FlawX = 7;
    THandHeader ext = PlainHeader(Screen::Extended220);
    ext.Gain = 5;
    ext.FlawY = 56;
    ext.FlawX = 1;
    ext.SweepEnd = 12345;
    THandHeader mid = PlainHeader(Screen::Extended144);
    mid.Gain = 123;
    struct Case {
        const char* name;
        Screen screen;
        const THandHeader* header;
        std::vector<StatusRow> rows;
    } cases[] = {
        {"160x80",
         Screen::Normal,
         &normal,
         {{142, 79, 3, "S 4 2"},
          {136, 70, 4, "1 2 3 s4"},
          {154, 60, 1, "0"},
          {142, 50, 3, "2 0 s0"},
          {142, 40, 3, "3 0 s0"},
          {142, 30, 3, "5 0"},
          {142, 20, 3, "0 0"},
          {142, 10, 3, "1 4 0"}}},
        {"240x126",
         Screen::Extended220,
         &ext,
         {{222, 125, 3, "S 0 5"},
          {228, 111, 2, "5 s6"},
          {234, 96, 1, "0"},
          {222, 81, 3, "2 0 s0"},
          {222, 66, 3, "3 0 s0"},
          {222, 51, 3, "5 0"},
          {222, 36, 3, "0 0"},
          {216, 21, 4, "1 2 3 4"}}},
        {"160x120",
         Screen::Extended144,
         &mid,
         {{142, 119, 3, "S 1 2"}, {154, 105, 1, "0"}, {142, 75, 3, "2 0 s0"}, {142, 15, 3, "1 4 0"}}},
    };
    for (const Case& c : cases) {
        TViewHDef v;
        // A zero trace of the header's own length; without a trace block no status is drawn at all
        // (see NothingWithoutTrace).
        std::vector<uint8_t> trace(c.header->TracePoints, 0);
        PrepareScreen(v, c.header, trace.data(), trace.size(), c.screen, false);
        v.DrawStatus();
        ExpectRows(v, c.rows, c.name);
    }
    // The small tenths digit of a one-digit value falls past the right edge.
    TViewHDef v;
    std::vector<uint8_t> trace(140, 0);
    PrepareScreen(v, &normal, trace.data(), trace.size(), Screen::Normal, false);
    v.DrawStatus();
    // The raster is 240 columns wide, so a digit drawn past column 159 would be stored and caught
    // here.
    for (auto [x, y] : PixelsOf(v, 3))
        EXPECT_LT(x, 160);
}

// With Flags 0 the gate and sweep readings come from the Mm fields: GateStartMm 1234 reads 1 2 3
// s4 and GateLengthMm 56 reads 5 s6. With bit 0x40 the same rows go back to the time readings of
// the 160x80 case in NumberColumnOfTheThreeScreens.
TEST(Status, UnitsChosenByTheFlagBit)
{
    THandHeader h = PlainHeader();
    h.Flags = 0;   // depths
    h.GateStartMm = 1234;
    h.GateLengthMm = 56;
    h.SweepStartMm = 100;
    h.SweepEndMm = 1234;
    TViewHDef v;
    std::vector<uint8_t> trace(140, 0);
    PrepareScreen(v, &h, trace.data(), trace.size(), Screen::Normal, false);
    v.DrawStatus();
    ExpectRows(v,
               {{136, 50, 4, "1 2 3 s4"}, {148, 40, 2, "5 s6"}, {142, 20, 3, "1 0"}, {142, 10, 3, "1 2 3"}},
               "depths");
    // The view keeps a pointer to h, so this edit shows on the next DrawStatus without a new
    // PrepareScreen. ClearScreen comes first so the old glyphs do not mix into the read.
    h.SweepEndMm = 12345;
    v.ClearScreen();
    v.DrawStatus();
    ExpectRows(v, {{136, 10, 4, "1 2 3 4"}}, "five-digit sweep end");
    h.Flags = 0x40;   // times: the mm fields no longer count
    v.ClearScreen();
    v.DrawStatus();
    ExpectRows(v, {{142, 50, 3, "2 0 s0"}, {142, 40, 3, "3 0 s0"}, {142, 20, 3, "0 0"}, {142, 10, 3, "1 4 0"}},
               "times");
}

// Compares only letters. Bit 0x20 turns the scheme letter at (142, 79) from S or its locale form
// into C. The three TCG letters at (79, 78) appear when the low two flag bits are 01 but not 11,
// and move to row 62 on a thickness screen. Bit 0x04 shows EchoTime 456 at (111, 78) as 4 5 s6.
TEST(Status, LettersByLocaleAndFlags)
{
    struct Case {
        const char* name;
        std::string locale;
        uint8_t flags;
        bool thickness;
        std::vector<StatusRow> rows;
    } cases[] = {
        {"latin separate", "", 0x40, false, {{142, 79, 1, "S"}}},
        {"russian separate", "00000419", 0x40, false, {{142, 79, 1, "Р"}}},
        {"combined", "00000419", 0x60, false, {{142, 79, 1, "C"}}},
        {"combined latin", "00000409", 0x60, false, {{142, 79, 1, "C"}}},
        {"tcg russian", "00000419", 0x41, false, {{79, 78, 3, "В Р Ч"}}},
        {"tcg latin", "0000041", 0x41, false, {{79, 78, 3, "D А C"}}},
        {"tcg bits 11 are not tcg", "00000419", 0x43, false, {{79, 78, 3, ""}}},
        {"tcg on a thickness screen", "", 0x41, true, {{79, 62, 3, "D А C"}}},
        {"echo time", "", 0x44, false, {{111, 78, 3, "4 5 s6"}}},
    };
    for (const Case& c : cases) {
        THandHeader h = PlainHeader();
        h.Flags = c.flags;
        // EchoTime is set in every case, but only the 0x44 case expects it on screen.
        h.EchoTime = 456;
        TViewHDef v;
        std::vector<uint8_t> trace(140, 0);
        PrepareScreen(v, &h, trace.data(), trace.size(), Screen::Normal, c.thickness, c.locale);
        v.DrawStatus();
        ExpectRows(v, c.rows, c.name);
    }
}

// On a thickness screen FlawY 123 is read out at the top as 12.3. The digits sit at x 79 and 85, a
// single point pixel in status colour at (92, 74), and the tenths digit at x 94.
TEST(Status, ThicknessReadingAtTheTop)
{
    THandHeader h = PlainHeader();
    h.FlawY = 123;
    TViewHDef v;
    std::vector<uint8_t> trace(140, 0);
    PrepareScreen(v, &h, trace.data(), trace.size(), Screen::Normal, true);
    v.DrawStatus();
    EXPECT_EQ(CellAt(v, 79, 79), "1");
    EXPECT_EQ(CellAt(v, 85, 79), "2");
    EXPECT_EQ(v.Pixels[92][74], 3);
    EXPECT_EQ(CellAt(v, 94, 79), "3");
}

// With a null trace neither status glyphs nor gates are drawn, even though a header is set.
TEST(Status, NothingWithoutTrace)
{
    THandHeader h = PlainHeader();
    TViewHDef v;
    PrepareScreen(v, &h, nullptr, 0, Screen::Normal, false);
    v.DrawStatus();
    v.DrawGates();
    EXPECT_TRUE(PixelsOf(v, 3).empty());
    EXPECT_TRUE(PixelsOf(v, 4).empty());
}

// One gate scenario: edit changes PlainHeader's fields before drawing, and gate and arrows are the
// exact pixel sets expected.
struct GateCase {
    const char* name;
    Screen screen;
    bool thickness;
    void (*edit)(THandHeader&);
    Points gate;     // pixels of index 4
    Points arrows;   // pixels of index 2 above the flat trace on row 0
};

// a is taken by value, so it can be grown and returned without changing the caller's set.
Points Union(Points a, const Points& b)
{
    a.insert(b.begin(), b.end());
    return a;
}

// Draws a flat zero trace and then the gates. It compares the gate pixels exactly, and any
// trace-colour pixels above row 0, which can only be arrow heads. The main bar is two rows thick
// at its level (rows 40 and 39 for level 50 on 80 rows), and level 0 gives one row. A bar running
// past the sweep stops at column 140 with an arrow head at columns 137 to 139. The AGC and
// additional gates are one row: level 25 gives row 20 and 75 gives row 60.
TEST(Gates, BarsAndArrows)
{
    // A chevron around the bar's rows 39 and 40; its tip at column 140 is covered by the bar, so
    // six pixels keep the trace colour.
    const Points mainArrow = {{137, 43}, {138, 42}, {139, 41}, {137, 36}, {138, 37}, {139, 38}};
    const GateCase cases[] = {
        {"main gate inside the sweep", Screen::Normal, false, [](THandHeader&) {},
         Union(Row(19, 48, 40), Row(19, 48, 39)), {}},
        {"main gate past the sweep end", Screen::Normal, false,
         [](THandHeader& h) {
             // Start 1200 puts the bar's left end at column 119, and start plus length runs past
             // the sweep's last column.
             h.GateStart = 1200;
             h.GateLength = 500;
         },
         Union(Row(119, 140, 40), Row(119, 140, 39)), mainArrow},
        {"level 0: one row", Screen::Normal, false, [](THandHeader& h) { h.GateLevel = 0; }, Row(19, 48, 0), {}},
        {"start before the sweep", Screen::Normal, false,
         [](THandHeader& h) {
             // A gate starting before the sweep start is clipped at column 0, ending at column 19.
             h.SweepStart = 100;
             h.GateStart = 0;
         },
         Union(Row(0, 19, 40), Row(0, 19, 39)), {}},
        {"agc gate past the end, arrow in gate colour", Screen::Normal, false,
         [](THandHeader& h) {
             // The AGC arrow head is drawn in gate colour, including its tip at (140, 19), unlike
             // the main gate's.
             h.AgcGateOn = 1;
             h.AgcGateLevel = 25;
             h.AgcGateStart = 1000;
             h.AgcGateLength = 1000;
         },
         Union(Union(Row(19, 48, 40), Row(19, 48, 39)),
               Union(Row(99, 140, 20), Points{{137, 23}, {138, 22}, {139, 21}, {137, 16}, {138, 17}, {139, 18},
                                              {140, 19}})),
         {}},
        {"additional gate", Screen::Normal, false,
         [](THandHeader& h) {
             h.AddGateOn = 1;
             h.AddGateLevel = 75;
             h.AddGateStart = 700;
             h.AddGateLength = 100;
         },
         Union(Union(Row(19, 48, 40), Row(19, 48, 39)), Row(69, 78, 60)), {}},
        {"240x126 past the end", Screen::Extended220, false,
         [](THandHeader& h) {
             // On 240x126 level 50 maps to rows 63 and 62, and the bar ends at column 220, the
             // trace area's right edge.
             h.GateStart = 700;
             h.GateLength = 800;
         },
         Union(Row(109, 220, 63), Row(109, 220, 62)),
         {{217, 66}, {218, 65}, {219, 64}, {217, 59}, {218, 60}, {219, 61}}},
        {"thickness: level 100 stays below the reading", Screen::Normal, true,
         [](THandHeader& h) { h.GateLevel = 100; }, Row(19, 48, 63), {}},
    };
    for (const GateCase& c : cases) {
        THandHeader h = PlainHeader(c.screen);
        c.edit(h);
        TViewHDef v;
        std::vector<uint8_t> trace(h.TracePoints, 0);
        PrepareScreen(v, &h, trace.data(), trace.size(), c.screen, c.thickness);
        v.DrawAScan();
        v.DrawGates();
        EXPECT_EQ(PixelsOf(v, 4), c.gate) << c.name;
        Points arrows;
        // Row 0 holds the flat trace itself, so only the pixels above it are counted as arrows.
        for (auto p : PixelsOf(v, 2))
            if (p.second != 0)
                arrows.insert(p);
        EXPECT_EQ(arrows, c.arrows) << c.name;
    }
}

// With TracePoints 0 and a length of 0 no trace pixel is drawn, yet the main gate's arrow head
// past the sweep still uses index 2.
TEST(Gates, MainArrowTakesTheTraceColourWithoutSamples)
{
    // A file with no trace samples: the trace's colour is still the pen's.
    THandHeader h = PlainHeader();
    h.TracePoints = 0;
    h.GateStart = 1200;
    h.GateLength = 500;
    // A non-null pointer with length 0; unlike the null block of NothingWithoutTrace, this still
    // lets the gates be drawn.
    uint8_t none[1] = {200};
    TViewHDef v;
    PrepareScreen(v, &h, none, 0, Screen::Normal, false);
    v.DrawGrid();
    v.DrawAScan();
    v.DrawGates();
    EXPECT_EQ(PixelsOf(v, 2), (Points{{137, 43}, {138, 42}, {139, 41}, {137, 36}, {138, 37}, {139, 38}}));
}

TEST(Gates, ArrowHeadAtTheEndOfTheTraceArea)
{
    THandHeader h = PlainHeader();
    h.GateStart = 1200;
    h.GateLength = 500;
    TViewHDef v;
    std::vector<uint8_t> trace(140, 0);
    PrepareScreen(v, &h, trace.data(), trace.size(), Screen::Normal, false);
    // Grid, trace and gates share one raster, so this order lets the bar overwrite the grid dots
    // it crosses.
    v.DrawGrid();
    v.DrawAScan();
    v.DrawGates();
    // Columns 134..141, rows 44 down to 35: the bar covers the grid row 40.
    EXPECT_EQ(Dump(v, 134, 44, 8, 10), (std::vector<std::string>{
                                           "........",
                                           "...2....",
                                           "....2...",
                                           ".....2..",
                                           "4444444.",
                                           "4444444.",
                                           ".....2..",
                                           "....2...",
                                           "...2....",
                                           "........",
                                       }));
}

// The gate label is read from five cells at (30, 79). AGC values 1 and 2 give a three-letter label
// and 3 adds a dash and a letter. The additional gate does the same with two letters. Both off
// gives no glyphs.
TEST(Gates, LabelsByLocale)
{
    struct Case {
        const char* name;
        std::string locale;
        uint16_t agc;
        uint8_t add;
        std::string label;
    } cases[] = {
        {"agc russian", "00000419", 1, 0, "А Р У"},
        {"agc latin", "", 2, 0, "А G C"},
        {"agc 3 russian", "00000419", 3, 0, "А Р У - У"},
        {"agc 3 latin", "00000409", 3, 0, "А G C - S"},
        {"additional russian", "00000419", 0, 1, "Д C"},
        {"additional latin", "", 0, 1, "D S"},
        {"additional 3 russian", "00000419", 0, 3, "Д C - У"},
        {"additional 3 latin", "", 0, 3, "D S - S"},
        {"none", "", 0, 0, ""},
    };
    for (const Case& c : cases) {
        THandHeader h = PlainHeader();
        h.AgcGateOn = c.agc;
        h.AddGateOn = c.add;
        TViewHDef v;
        std::vector<uint8_t> trace(140, 0);
        PrepareScreen(v, &h, trace.data(), trace.size(), Screen::Normal, false, c.locale);
        v.DrawGates();
        EXPECT_EQ(ReadCells(v, 30, 79, 5), c.label) << c.name;
    }
    // A thickness screen puts them below its top 16 rows.
    THandHeader h = PlainHeader();
    h.AgcGateOn = 1;
    TViewHDef v;
    std::vector<uint8_t> trace(140, 0);
    PrepareScreen(v, &h, trace.data(), trace.size(), Screen::Normal, true);
    v.DrawGates();
    EXPECT_EQ(ReadCells(v, 30, 63, 5), "А G C");
}

// A sweep with its start equal to its end makes DrawAll show one error box with only Ok and skip
// every gate and gate label. The grid, trace and status are still drawn.
TEST(Gates, EmptySweepTellsAndDrawsNoGate)
{
    // Records the message boxes the drawing asks for, so they can be counted and read.
    RecordingMessages messages;
    THandHeader h = PlainHeader();
    h.SweepStart = h.SweepEnd = 500;
    h.AgcGateOn = 3;
    h.AddGateOn = 1;
    TViewHDef v;
    std::vector<uint8_t> trace(140, 30);
    PrepareScreen(v, &h, trace.data(), trace.size(), Screen::Normal, false);
    // DrawAll gets a picture canvas of the zoom-3 surface size and a protocol canvas, as in the
    // window.
    TBitmap picture(v.SurfaceWidth(3), v.SurfaceHeight(3)), protocol(600, 200);
    v.SetCanvas(picture.Canvas());
    v.ProtocolCanvas = protocol.Canvas();
    v.DrawAll();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, Dorvres::_errorform);
    EXPECT_EQ(messages.shown[0].caption, "Error");
    EXPECT_EQ(messages.shown[0].buttons, MessageButtons::Ok);
    EXPECT_TRUE(PixelsOf(v, 4).empty());
    EXPECT_EQ(ReadCells(v, 30, 79, 5), "");
    // The rest of the picture is there.
    EXPECT_FALSE(PixelsOf(v, 1).empty());
    EXPECT_FALSE(PixelsOf(v, 2).empty());
    EXPECT_FALSE(PixelsOf(v, 3).empty());
    // Every build says it again.
    v.Redraw();
    EXPECT_EQ(messages.shown.size(), 2u);
}

// On each screen, the main gate, the AGC gate and a full-scale trace are all at the top level.
// Even so, no grid, trace or gate pixel enters the top 16 rows, and the status glyphs still
// appear.
TEST(DrawAll, ThicknessScreenKeepsItsTopRowsForGlyphs)
{
    for (Screen screen : {Screen::Normal, Screen::Extended144, Screen::Extended220}) {
        THandHeader h = PlainHeader(screen);
        h.GateLevel = 100;
        h.AgcGateOn = 1;
        h.AgcGateLevel = 100;
        h.AgcGateStart = 100;
        h.AgcGateLength = 5000;
        TViewHDef v;
        std::vector<uint8_t> trace(h.TracePoints, 255);
        PrepareScreen(v, &h, trace.data(), trace.size(), screen, true);
        TBitmap picture(v.SurfaceWidth(3), v.SurfaceHeight(3));
        v.SetCanvas(picture.Canvas());
        v.DrawAll();
        for (int index : {1, 2, 4})
            for (auto [x, y] : PixelsOf(v, index))
                EXPECT_LT(y, v.Height - 16) << index;
        EXPECT_FALSE(PixelsOf(v, 3).empty());
    }
}

TEST(DrawAll, DetachedEngineDrawsTheGridOnWorkSpace)
{
    THandHeader h = PlainHeader();
    // 141 zero bytes, of which 140 are passed as the trace.
    auto* block = static_cast<uint8_t*>(std::calloc(141, 1));
    TViewHDef v;
    PrepareScreen(v, &h, block, 140, Screen::Normal, false);
    TBitmap picture(v.SurfaceWidth(3), v.SurfaceHeight(3)), protocol(600, 200);
    v.SetCanvas(picture.Canvas());
    v.ProtocolCanvas = protocol.Canvas();
    v.DrawAll();
    EXPECT_FALSE(PixelsOf(v, 2).empty());
    // The block goes; so must the engine's pointers to it.
    std::free(block);
    // Detach drops the engine's pointers to the freed block. The Redraw after it draws the grid
    // only and leaves the picture and protocol canvases in the work-space colour.
    v.Detach();
    v.Redraw();
    EXPECT_TRUE(PixelsOf(v, 2).empty());
    EXPECT_TRUE(PixelsOf(v, 3).empty());
    EXPECT_FALSE(PixelsOf(v, 1).empty());
    EXPECT_EQ(picture.Canvas()->Pixel(2, 2), ColorToRGB(clAppWorkSpace));
    EXPECT_EQ(protocol.Canvas()->Pixel(2, 2), ColorToRGB(clAppWorkSpace));
}

}   // namespace
