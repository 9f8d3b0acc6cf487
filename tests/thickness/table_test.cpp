/*
 * Tests how thickness readings become table texts, deviation colours, threshold searches and
 * threshold entries. Most tests build a ThickBlock of four-sensor rows with a nominal and a header
 * Length, then pass its Data(), or a TThickData from ThickDataOf, to FillThicknessTable,
 * FillThresholdTable or FindRowsBelowThreshold. FillThicknessTable returns a range array read as
 * maximum then minimum. The fixture sets a dot decimal separator for every test and restores the
 * user's locale afterwards.
 */
#include <gtest/gtest.h>

#include "platform/base/numberformat.h"
#include "thickdata.h"
#include "viewer/core/thicknesstable.h"

namespace {

class TableTest : public ::testing::Test {
protected:
    void SetUp() override { SetUserNumberLocale(NumberLocale{".", ","}); }
    void TearDown() override { ResetUserNumberLocale(); }
};

// Code 65535 reads "--" and 65534 reads "XX". A reading above ten times the nominal (over 100000
// for nominal 100) also reads "--". kept starts at 1, a value no case expects, so every case shows
// that the call stored something; the cases pin both the text and the stored value.
TEST_F(TableTest, CellTexts)
{
    struct Case {
        uint32_t v;
        uint16_t nominal;
        const char* text;
        uint32_t kept;
    } cases[] = {
        {65535, 100, "--", 0},       {65534, 100, "XX", 0},        {100000, 100, "100.0", 100000},
        {100001, 100, "--", 0},      {12375, 200, "12.3", 12300},  {12345, 200, "12.3", 12345},
        {980, 100, "0.9", 900},      {0, 100, "0.0", 0},           {12350, 200, "12.4", 12350},
        {12351, 200, "12.3", 12300},
    };
    for (const Case& c : cases) {
        uint32_t kept = 1;
        EXPECT_EQ(ThicknessCellText(c.v, c.nominal, &kept), c.text) << c.v;
        EXPECT_EQ(kept, c.kept) << c.v;
    }
}

// The last four cases cover nominals of 1 and 0, which have no scale; the colour still comes from
// the table.
TEST_F(TableTest, DeviationColorTable)
{
    struct Case {
        float v;
        uint16_t nominal;
        TColor color;
    } cases[] = {
        {100, 100, 0xDFFFDF}, {95, 100, 0xA9FFA9}, {50, 100, 0x77FFFF}, {1, 100, 0x800080}, {0, 100, 0x800080},
        {80, 100, 0xFFFFE8},  {81, 100, 0x00FF00}, {12, 12, 0xDFFFDF},  {20, 21, 0xA9FFA9},
        // No scale for a nominal of 0.1 mm (or 0): never outside the table.
        {1, 1, 0xDFFFDF},     {0, 1, 0x800080},    {0.5f, 1, 0x800080}, {0, 0, 0x800080},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DeviationColor(c.v, c.nominal), c.color) << c.v << " of " << c.nominal;
}

// Every whole value from 0 to each nominal from 0 to 300 must map to an entry of DeviationColors;
// the ASSERT stops at the first miss.
TEST_F(TableTest, EveryValueOfEveryNominalIsInTheTable)
{
    for (int t = 0; t <= 300; ++t)
        for (int v = 0; v <= t; ++v) {
            const TColor c = DeviationColor(float(v), uint16_t(t));
            bool found = false;
            for (const auto& band : DeviationColors)
                for (TColor e : band)
                    found = found || e == c;
            ASSERT_TRUE(found) << v << " of " << t;
        }
}

// The grid holds one header row plus one row per shown position. Length 2 shows one data row and
// Length 3 adds the last row. ItemsRead 8 caps the rows at two. An empty block or a short one
// bounds the count whatever Length says, as does a block cut at 20 bytes.
TEST_F(TableTest, RowCounts)
{
    struct Case {
        const char* what;
        size_t rows;          // rows in the block
        uint16_t length;
        long itemsRead;       // -1: as the block
        size_t blockBytes;    // 0: as the block
        int gridRows;
    } cases[] = {
        {"even length, one data row", 2, 2, -1, 0, 2},
        {"odd length shows the last row", 2, 3, -1, 0, 3},
        {"ItemsRead 8, even length", 2, 100, 8, 0, 2},
        {"empty data, even length", 0, 100, -1, 0, 1},
        {"empty data, odd length", 0, 101, -1, 0, 1},
        {"short data, long Length", 3, 65535, -1, 0, 4},
        {"ItemsRead beyond the block", 3, 4, 4000, 0, 3},
        {"block cut inside a row", 3, 5, -1, 20, 3},
    };
    for (const Case& c : cases) {
        ThickBlock b;
        b.Same(c.rows, 5000);
        b.header.Length = c.length;
        if (c.itemsRead >= 0)
            b.header.ItemsRead = uint32_t(c.itemsRead);
        // An empty block is passed as nullptr, as a missing file would be.
        TThickData d = ThickDataOf(b.bytes.empty() ? nullptr : b.bytes.data(),
                                   c.blockBytes ? c.blockBytes : b.bytes.size(), b.header);
        TThicknessGrid g;
        FillThicknessTable(g, d);
        EXPECT_EQ(g.RowCount(), c.gridRows) << c.what;
        EXPECT_EQ(g.Cell(0, 0), "Позиция мм") << c.what;
        // The search never goes past the data block, whatever it is asked.
        for (uint16_t v : FindRowsBelowThreshold(65535, 65535, d))
            EXPECT_LT(v, d.rows) << c.what;
    }
}

// The header claims data that the null block does not have, so only the header row, a zero range
// and no threshold rows result.
TEST_F(TableTest, NullBlockGivesHeaderOnly)
{
    TAutoThickHeader h{};
    h.Length = 1001;
    h.ItemsRead = 2004;
    TThickData d = ThickDataOf(nullptr, 0, h);
    TThicknessGrid g;
    float* range = FillThicknessTable(g, d);
    EXPECT_EQ(g.RowCount(), 1);
    EXPECT_EQ(range[0], 0.f);
    EXPECT_EQ(range[1], 0.f);
    EXPECT_TRUE(FindRowsBelowThreshold(65535, 65535, d).empty());
}

TEST_F(TableTest, FullTableCellsAndRange)
{
    ThickBlock b(60);   // above ten times the nominal: over 60 mm
    b.Row({9000, 65535, 65534, 8400})
        .Row({65535, 65535, 65534, 65534})
        .Row({980, 60001, 9951, 0})
        .Row({7000, 7000, 7000, 7000});
    // Length 6 shows rows 0 to 2. Row 0's minimum and maximum skip the codes (8.4, 9.0). Row 1 has
    // no reading, so both read "--". Row 2's 60001 exceeds ten times the nominal of 60 and reads
    // "--". Its minimum prints ".9", without a leading zero. The range is 9.9 (from 9951) and 0.9.
    b.header.Length = 6;   // rows 0 to 2 shown
    TThicknessGrid g;
    float* range = FillThicknessTable(g, b.Data());
    ASSERT_EQ(g.RowCount(), 4);
    EXPECT_EQ(g.FixedColor, clInfoBk);
    using Row = std::array<std::string, TableColumns>;
    EXPECT_EQ(g.RowTexts(1), (Row{"00000", "9.0", "--", "XX", "8.4", "8.4", "9.0"}));
    EXPECT_EQ(g.RowTexts(2), (Row{"00002", "--", "--", "XX", "XX", "--", "--"}));
    EXPECT_EQ(g.RowTexts(3), (Row{"00004", "0.9", "--", "9.9", "0.0", ".9", "9.9"}));
    EXPECT_FLOAT_EQ(range[0], 9.9f);
    EXPECT_FLOAT_EQ(range[1], 0.9f);
}

// A reading of 0 um is no extreme: the row still shows the thinnest wall
// measured in it, in the full table and in the threshold table alike.
TEST_F(TableTest, ZeroReadingNeverHidesTheRowMinimum)
{
    ThickBlock b(100);
    // In the full table row 2's minimum prints ".1", while the threshold table prints "0.1". A row
    // of only zeros shows "--" for its extremes in both tables.
    b.Row({5000, 0, 9000, 7000}).Row({9500, 5000, 100, 0}).Row({0, 0, 0, 0});
    b.header.Length = 5;
    struct Case {
        int row;   // grid row
        TTableTextRow full, threshold;
    } cases[] = {
        {1, {"00000", "5.0", "0.0", "9.0", "7.0", "5.0", "9.0"}, {"00000", "5.0", "0.0", "9.0", "7.0", "5.0", "9.0"}},
        {2, {"00002", "9.5", "5.0", "0.1", "0.0", ".1", "9.5"}, {"00002", "9.5", "5.0", "0.1", "0.0", "0.1", "9.5"}},
        {3, {"00004", "0.0", "0.0", "0.0", "0.0", "--", "--"}, {"00004", "0.0", "0.0", "0.0", "0.0", "--", "--"}},
    };
    TThicknessGrid full, threshold;
    float* range = FillThicknessTable(full, b.Data());
    ASSERT_EQ(full.RowCount(), 4);
    FillThresholdTable(threshold, {0, 1, 2}, b.Data());
    ASSERT_EQ(threshold.RowCount(), 4);
    for (const Case& c : cases) {
        EXPECT_EQ(full.RowTexts(c.row), c.full) << c.row;
        EXPECT_EQ(threshold.RowTexts(c.row), c.threshold) << c.row;
    }
    EXPECT_FLOAT_EQ(range[0], 9.5f);
    EXPECT_FLOAT_EQ(range[1], 0.1f);
}

// ItemsRead counts words beyond 16 bits: the whole longest run is in the table.
TEST_F(TableTest, LongestRunShowsEveryRow)
{
    ThickBlock b(100);
    // 32768 rows of four words exceed 65535, so ItemsRead, checked below, goes past 16 bits. All
    // 32769 grid rows appear, the last at position 65534, and every row qualifies at threshold 50
    // for readings of 5000.
    b.Same(65535 / 2 + 1, 5000);
    b.header.Length = 65535;
    ASSERT_GT(b.header.ItemsRead, 65535u);
    TThicknessGrid g;
    FillThicknessTable(g, b.Data());
    ASSERT_EQ(g.RowCount(), 32768 + 1);
    EXPECT_EQ(g.RowTexts(32768), (TTableTextRow{"65534", "5.0", "5.0", "5.0", "5.0", "5.0", "5.0"}));
    EXPECT_EQ(FindRowsBelowThreshold(uint16_t(g.RowCount() - 1), 50, b.Data()).size(), 32768u);
}

// The table's own millimetre texts are those of FormatFloat's patterns.
TEST_F(TableTest, MillimetreTextsAsThePatterns)
{
    // Every value up to 120000 is checked in both locales, plus values around 999.95 mm and the
    // top of uint32_t. true must match the pattern "##0.0" and false must match "###.0".
    for (const NumberLocale& locale : {NumberLocale{".", ","}, NumberLocale{",", " "}}) {
        std::vector<uint32_t> values;
        for (uint32_t v = 0; v <= 120000; ++v)
            values.push_back(v);
        for (uint32_t v : {999949u, 999950u, 1000000u, 4294967295u, 4294967249u, 4294967250u})
            values.push_back(v);
        for (uint32_t v : values) {
            ASSERT_EQ(MillimetreText(v, true, locale), FormatFloat("##0.0", v * 0.001, locale)) << v;
            ASSERT_EQ(MillimetreText(v, false, locale), FormatFloat("###.0", v * 0.001, locale)) << v;
        }
    }
}

TEST_F(TableTest, ThresholdSearch)
{
    ThickBlock b(100);
    // The first argument bounds the rows searched: 5 covers rows 0 to 4, while 3 covers rows 0 to
    // 2 and so finds only row 1. A reading qualifies when its value divided by 100 and truncated
    // is at most the threshold. Codes never qualify.
    b.Row({9000, 9000, 9000, 9000})       // 0: none at or below 5.0
        .Row({9000, 9000, 5099, 9000})    // 1: one sensor is enough (50.99 -> 50)
        .Row({65535, 65534, 65535, 65534})   // 2: codes never qualify
        .Row({5000, 9000, 9000, 9000})    // 3: equal qualifies
        .Row({5100, 5100, 5100, 5100});   // 4: 51 > 50
    EXPECT_EQ(FindRowsBelowThreshold(5, 50, b.Data()), (std::vector<uint16_t>{1, 3}));
    EXPECT_EQ(FindRowsBelowThreshold(3, 50, b.Data()), (std::vector<uint16_t>{1}));
    EXPECT_TRUE(FindRowsBelowThreshold(5, 1, b.Data()).empty());
}

TEST_F(TableTest, ThresholdTable)
{
    ThickBlock b(100);
    b.Row({9000, 9000, 9000, 9000}).Row({980, 9000, 65535, 9000});
    TThicknessGrid g;
    // Row index 1 is shown at position 00002, with code 65535 as "--" and a minimum that keeps its
    // leading zero (0.9).
    FillThresholdTable(g, {1}, b.Data());
    ASSERT_EQ(g.RowCount(), 2);
    using Row = std::array<std::string, TableColumns>;
    EXPECT_EQ(g.Cell(0, 6), "Max.толщина");
    EXPECT_EQ(g.RowTexts(1), (Row{"00002", "0.9", "9.0", "--", "9.0", "0.9", "9.0"}));

    // An empty row list gives five rows. The header is blank, the message is spread over the
    // middle columns of row 4, and the fixed colour changes.
    FillThresholdTable(g, {}, b.Data());
    ASSERT_EQ(g.RowCount(), 5);
    EXPECT_EQ(g.FixedColor, clInactiveCaptionText);
    EXPECT_EQ(g.RowTexts(0), Row{});
    EXPECT_EQ(g.RowTexts(4), (Row{"", "ТОЛЩИНЫ", " НИЖЕ  ", " ПОРОГА", "  НЕТ  ", "", ""}));
}

TEST_F(TableTest, ThresholdEntryPerLocale)
{
    struct Case {
        const char* text;
        const char* separator;
        uint16_t nominal;
        ThresholdEntry result;
        uint16_t stored;   // 7 when nothing is stored
    } cases[] = {
        {"4,1", ",", 100, ThresholdEntry::Accepted, 40},
        {"4,1", ".", 100, ThresholdEntry::Accepted, 40},
        {"4.1", ".", 100, ThresholdEntry::Accepted, 40},
        {"4.1", ",", 100, ThresholdEntry::NotANumber, 7},
        {"8", ",", 100, ThresholdEntry::Accepted, 80},
        {",5", ",", 100, ThresholdEntry::Accepted, 5},
        {"12,5", ",", 125, ThresholdEntry::NotBelowNominal, 7},
        {"99999", ",", 125, ThresholdEntry::NotBelowNominal, 7},
        {"", ",", 100, ThresholdEntry::NotANumber, 7},
        {",", ",", 100, ThresholdEntry::NotANumber, 7},
        {"1,,2", ",", 100, ThresholdEntry::NotANumber, 7},
        {"1,2,", ",", 100, ThresholdEntry::NotANumber, 7},
        {"-1", ",", 100, ThresholdEntry::NotANumber, 7},
        {"5a", ",", 100, ThresholdEntry::NotANumber, 7},
    };
    // t starts at 7, so cases that store nothing must leave it at 7. Valid text is stored in the
    // nominal's units, so "8" against 100 stores 80. A value not below the nominal is refused,
    // which includes "12,5" against 125.
    for (const Case& c : cases) {
        uint16_t t = 7;
        EXPECT_EQ(EnterThreshold(c.text, c.nominal, &t, NumberLocale{c.separator, " "}), c.result) << c.text;
        EXPECT_EQ(t, c.stored) << c.text << " " << c.separator;
    }
    const NumberLocale dot{".", ","};
    // Under a dot locale both '.' and ',' are accepted along with digits, backspace and code 3. A
    // comma locale refuses '.'.
    for (char32_t c : {U'0', U'9', U',', U'.', U'\b', char32_t(3)})
        EXPECT_TRUE(ThresholdCharAllowed(c, dot)) << int(c);
    for (char32_t c : {U'a', U' ', U'-', U'ж', char32_t(0xE9)})
        EXPECT_FALSE(ThresholdCharAllowed(c, dot)) << int(c);
    EXPECT_FALSE(ThresholdCharAllowed(U'.', NumberLocale{",", " "}));
}

TEST_F(TableTest, PaletteLabelsOnTheColourScale)
{
    const NumberLocale comma{",", " "};
    EXPECT_EQ(PaletteLabelText(0, 100, comma), "-0,2мм.");
    const char* bands[] = {"-2,0мм.", "-4,0мм.", "-5,9мм.", "-7,9мм.", "-9,9мм."};
    for (int i = 1; i <= 5; ++i)
        EXPECT_EQ(PaletteLabelText(i, 100, comma), bands[i - 1]) << i;
    // A band ends where DeviationColor turns to the next band.
    for (uint16_t t : {uint16_t(100), uint16_t(109), uint16_t(57)}) {
        // With step (t−1)·0.2, band i ends at t − i·step: for t 100, band 1 ends at 80.2. Just
        // above that boundary the colour is the last of band i−1, and just below it the first of
        // band i.
        const float step = float((t - 1) * 0.2);
        for (int i = 1; i < 5; ++i) {
            const float v = t - step * i;
            EXPECT_EQ(DeviationColor(v + 0.05f, t), DeviationColors[i - 1][9]) << t << " " << i;
            EXPECT_EQ(DeviationColor(v - 0.05f, t), DeviationColors[i][0]) << t << " " << i;
        }
    }
    // A nominal of 0 still gives a label rather than failing.
    EXPECT_EQ(PaletteLabelText(5, 0, comma), "--0,1мм.");
}

}   // namespace
