// The flaw strips: runs merged into bars, bar sizes, colours, frame, cells as text.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/base/numberformat.h"
#include "support/fixtures/resultfixtures.h"
#include "flawmap/flawutil.h"

namespace {

// Short names for the two special kinds used in the cases and in the cell table below.
constexpr uint8_t AK = FlawCode::ContactLoss;
constexpr uint8_t SX = FlawCode::SpeedExceeded;

// Pixels read back from the bitmap are RGB, so expected palette or system colours go through the
// same conversion before comparing.
TColor Rgb(TColor c) { return ColorToRGB(c); }

struct BarCase {
    const char* name;
    float scale;
    int firstPos;
    std::vector<Cell> cells;
    std::vector<Bar> bars;   // channel 1; x relative to LeftMargin (90)
};

class BarTest : public ::testing::TestWithParam<BarCase> {};

// A 400-position, three-channel map on a canvas 390 pixels wide leaves 300 pixels right of the
// 90-pixel margin. Only channel 1's bars are compared.
TEST_P(BarTest, BarsOfChannelOne)
{
    const BarCase& t = GetParam();
    FlawMap m(400, 3, 90 + 300);
    for (const Cell& c : t.cells)
        m.Put(c);
    m.Paint(t.scale, t.firstPos);
    std::vector<Bar> expected;
    for (Bar b : t.bars)
        expected.push_back({b.x0 + 90, b.x1 + 90, b.rows, Rgb(b.color)});
    EXPECT_EQ(BarsOf(m, 0), expected);
}

// Cells of one size and kind on channel 1 for positions from `from` up to, not including, `to`.
std::vector<Cell> RunOf(int from, int to, uint8_t size, uint8_t kind)
{
    std::vector<Cell> cells;
    for (int p = from; p < to; ++p)
        cells.push_back({p, 1, size, kind});
    return cells;
}

// a is taken by value, so the caller's vector is copied and then extended.
std::vector<Cell> Join(std::vector<Cell> a, const std::vector<Cell>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The colours the cases expect for kinds 0 to 3 and for speed exceeded, written as TColor values.
const TColor Green = 0x00FF00, Yellowish = 0x00FFFF, Maroon = 0x000080, Red = 0x0000FF, Grey = 0x6A6A6A;

// Worked cases. At first position 50, the run 40–60 shows only 50–60, at x 0–10. A run to 400
// stops at 289 because BarsOf ends at SelX - 1 = 379. At 0.3, position 100 maps to x 30, one pixel
// wide. At 2.5, position 11 gives 27.5, drawn from 27 to 30. Size 9 would be 89 rows but is capped
// at 79 within the strip.
INSTANTIATE_TEST_SUITE_P(
    Runs, BarTest,
    ::testing::Values(
        // Heights: size x ScaleY(10) rows from the line up, less the line's own row.
        BarCase{"SameKindOtherSize", 1.0f, 0, Join(RunOf(10, 15, 3, 0), RunOf(15, 18, 5, 0)),
                {{10, 15, 29, Green}, {15, 18, 49, Green}}},
        BarCase{"OtherKindSameSize", 1.0f, 0, Join(RunOf(10, 15, 3, 0), RunOf(15, 18, 3, 1)),
                {{10, 15, 29, Green}, {15, 18, 29, Yellowish}}},
        BarCase{"LongRun", 1.0f, 0, RunOf(20, 220, 2, 3), {{20, 220, 19, Red}}},
        BarCase{"GapSplits", 1.0f, 0, Join(RunOf(10, 12, 4, 2), RunOf(13, 15, 4, 2)),
                {{10, 12, 39, Maroon}, {13, 15, 39, Maroon}}},
        BarCase{"TallerThanStrip", 1.0f, 0, RunOf(30, 31, 9, 0), {{30, 31, 79, Green}}},
        BarCase{"CutAtLeftEdge", 1.0f, 50, RunOf(40, 60, 2, 0), {{0, 10, 19, Green}}},
        BarCase{"CutAtRightEdge", 1.0f, 0, RunOf(250, 400, 2, 0), {{250, 289, 19, Green}}},
        BarCase{"OnePositionAtPointThree", 0.3f, 0, RunOf(100, 101, 2, 0), {{30, 31, 19, Green}}},
        BarCase{"OnePositionAtTwoAndAHalf", 2.5f, 0, RunOf(11, 12, 2, 0), {{27, 30, 19, Green}}},
        BarCase{"ContactAndSpeed", 1.0f, 0, Join(RunOf(10, 12, 3, AK), RunOf(20, 22, 3, SX)),
                {{10, 12, 29, clBlack}, {20, 22, 29, Grey}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Only channel 2 has a cell, so the other strips are bare face. The four lines at y 90, 170, 250
// and 330 bound three 80-row strips.
TEST(FlawStrips, EmptyChannelIsFaceWithLines)
{
    FlawMap m(100, 3, 290);
    m.Put({5, 2, 3, 0});
    m.Paint(1.0f);
    EXPECT_TRUE(BarsOf(m, 0).empty());
    EXPECT_EQ(BarsOf(m, 1).size(), 1u);
    EXPECT_TRUE(BarsOf(m, 2).empty());
    // Channel lines from x 0, RowHeight apart, shared by neighbouring strips.
    for (int c = 0; c <= 3; ++c)
        EXPECT_EQ(m.Pixel(0, 90 + 80 * c), clBlack) << c;
    EXPECT_EQ(m.Pixel(150, 90 + 40), Rgb(clBtnFace));
}

// Base(c) is the bottom row of strip c, counted from the top. Channel 3's cell at position 20
// shows at x 110 on the third base, while the top strip at that x stays face.
TEST(FlawStrips, ChannelOneIsTheTopStrip)
{
    FlawMap m(100, 3, 290);
    m.Put({10, 1, 2, 0});
    m.Put({20, 3, 2, 1});
    m.Paint(1.0f);
    EXPECT_EQ(m.Pixel(100, m.Base(0) - 1), Rgb(ADPalette[0]));
    EXPECT_EQ(m.Pixel(110, m.Base(2) - 1), Rgb(ADPalette[1]));
    EXPECT_EQ(m.Pixel(110, m.Base(0) - 1), Rgb(clBtnFace));
}

// Length 100 at scale 1 ends the map at x 190. Two 80-row strips below y 90 put the bottom line at
// 250.
TEST(FlawStrips, AreaBeyondTheLastPositionIsWhite)
{
    FlawMap m(100, 2, 400);
    m.Paint(1.0f);
    const int endX = 190, bottom = 90 + 160;
    EXPECT_EQ(m.Pixel(endX - 1, 100), Rgb(clBtnFace));
    EXPECT_EQ(m.Pixel(endX, 100), clBlack);   // the right border stands at endX
    EXPECT_EQ(m.Pixel(endX + 1, 100), clWhite);
    EXPECT_EQ(m.Pixel(endX + 5, bottom), clWhite);   // one pixel below the bottom line too
    EXPECT_EQ(m.Pixel(endX - 5, bottom), clBlack);
    EXPECT_EQ(m.Pixel(89, 100), clBlack);            // the left border
}

// ADPalette is global and read at draw time, so Redraw alone picks up the changed entry. It is
// reset at the end so later tests see the defaults.
TEST(FlawStrips, PaletteChangeShowsOnRedraw)
{
    FlawMap m(100, 1, 290);
    m.Put({10, 1, 2, 0});
    m.Paint(1.0f);
    ADPalette[0] = 0x123456;
    m.view.Redraw();
    EXPECT_EQ(m.Pixel(100, m.Base(0) - 1), TColor(0x123456));
    SetDefaultPalettes();
}

// Kind 9 still gets a bar of size 3, but PositionHasFlaw does not count it.
TEST(FlawStrips, UnknownKindIsDrawnButIsNoFlaw)
{
    FlawMap m(100, 1, 290);
    m.Put({10, 1, 3, 9});
    m.Paint(1.0f);
    EXPECT_EQ(BarsOf(m, 0).size(), 1u);
    EXPECT_FALSE(m.view.PositionHasFlaw(10));
}

// ---------------------------------------------------------------- cells as text

struct CellCase {
    uint8_t size, kind;
    bool flaw;
    const char *symbol, *sizeText;
};

// Each case uses a fresh map with one cell at position 4, channel 2. Contact loss and speed
// exceeded replace the size text with K and X. Size 0, and kinds 4, 249, 252 and 255, are no flaw
// and give spaces.
TEST(FlawCell, EveryKind)
{
    const CellCase cases[] = {
        {7, 0, true, "O", "7"},    {12, 1, true, "#", "12"},  {255, 2, true, "|", "255"}, {1, 3, true, "-", "1"},
        {5, AK, true, "A", "K"},   {5, SX, true, "X", "X"},   {0, 0, false, " ", " "},    {0, AK, false, " ", " "},
        {3, 4, false, " ", " "},   {3, 249, false, " ", " "}, {3, 252, false, " ", " "},  {3, 255, false, " ", " "},
    };
    for (const CellCase& t : cases) {
        FlawMap m(10, 2, 200);
        m.Put({4, 2, t.size, t.kind});
        m.Show();
        // The "?" start values show whether FlawCell wrote the texts. Non-flaw cells overwrite
        // them with spaces.
        std::string symbol = "?", sizeText = "?";
        EXPECT_EQ(m.view.FlawCell(4, 2, symbol, sizeText), t.flaw) << int(t.kind);
        EXPECT_EQ(symbol, t.symbol) << int(t.kind);
        EXPECT_EQ(sizeText, t.sizeText) << int(t.kind);
        EXPECT_EQ(m.view.PositionHasFlaw(4), t.flaw);
        // Channel 1 at position 4 was never set, so its zero cell is no flaw.
        EXPECT_FALSE(m.view.FlawCell(4, 1, symbol, sizeText));
    }
}

// Positions 10 and -1 lie outside 0 to Length - 1. FlawCell returns false there without touching
// the texts, while position 9 still reads.
TEST(FlawCell, OutsideTheLengthLeavesTheTexts)
{
    FlawMap m(10, 1, 200);
    m.Run(0, 10, 1, 3, 0);
    m.Show();
    std::string symbol = "?", sizeText = "?";
    EXPECT_FALSE(m.view.FlawCell(10, 1, symbol, sizeText));
    EXPECT_FALSE(m.view.FlawCell(-1, 1, symbol, sizeText));
    EXPECT_EQ(symbol, "?");
    EXPECT_EQ(sizeText, "?");
    EXPECT_TRUE(m.view.FlawCell(9, 1, symbol, sizeText));
}

// Values below 1000 print as plain integers, negatives included. From 1000 they print as metres
// with two rounded decimals, so 1005 gives 1,01м and 999999 still gives metres. Kilometres start
// at 1000000. The decimal sign follows the user locale, which is reset at the end because it is
// global.
TEST(FormatLength, Units)
{
    SetUserNumberLocale({",", " "});
    const std::pair<int, const char*> cases[] = {
        {0, "0"},          {-3, "-3"},         {-1500, "-1500"},    {999, "999"},       {1000, "1,00м"},
        {1005, "1,01м"},   {65535, "65,54м"},  {999999, "1000,00м"}, {1000000, "1,00км"}, {1234567, "1,23км"},
    };
    for (auto [v, text] : cases)
        EXPECT_EQ(FormatLength(v), text) << v;
    SetUserNumberLocale({".", ","});
    EXPECT_EQ(FormatLength(1000), "1.00м");
    ResetUserNumberLocale();
}

// ---------------------------------------------------------------- bad blocks

TEST(ShortBlock, MissingCellsAreNoFlaw)
{
    // A block cut in the middle of position 60's cells: nothing past it is read.
    FlawMap m(100, 3, 290);
    // Channel 2 runs over all 100 positions. With three channels a position is 6 bytes, so
    // position 60's channel 2 cell is bytes 362–363. Cutting to 363 bytes keeps only its first
    // byte, so the bar must end at x 150.
    m.Run(0, 100, 2, 3, 0);
    m.data.resize(60 * 6 + 3);
    m.data.shrink_to_fit();
    m.Paint(1.0f);
    std::vector<Bar> bars = BarsOf(m, 1);
    ASSERT_EQ(bars.size(), 1u);
    EXPECT_EQ(bars[0].x1, 90 + 60);
    std::string s, t;
    EXPECT_FALSE(m.view.FlawCell(60, 2, s, t));
    EXPECT_TRUE(m.view.FlawCell(59, 2, s, t));
    // These calls check nothing: they only have to run over the cut block without reading past it.
    for (int p = 0; p < 100; ++p)
        (void)m.view.PositionHasFlaw(p);
    for (int x = 0; x < 290; x += 7) {
        m.view.MoveSelection(x);
        m.view.ShowCursorPos(x);
    }
    for (int step = 0; step < 10; ++step)
        m.view.ScrollTo(step);
}

// Of the fixture's 5000 × 3 × 2 = 30000 bytes only 1001 are kept, ending mid-cell. Zooming,
// scrolling and moving the selection must all stay inside them.
TEST(ShortBlock, FixtureCutShort)
{
    AutoFileSpec desc;
    desc.length = 5000;
    Bytes whole = MakeFlawData(desc.length, 3);
    std::vector<uint8_t> cut(whole.begin(), whole.begin() + 1001);
    FlawMap m(desc.length, 3, 900);
    m.data.swap(cut);   // a block of exactly these bytes
    m.Show();
    for (int i = 0; i < 6; ++i)
        m.view.ZoomInH();
    for (int s = 0; s < 200; s += 13)
        m.view.ScrollTo(s);
    for (int x = 0; x < 900; x += 11)
        m.view.MoveSelection(x);
}

TEST(ShortBlock, GapsRunUpToTheEndOfTheBlock)
{
    // Long gaps are passed over many cells at a time: the block may end at
    // any byte, and a flaw in its last whole cell still shows.
    for (int channels : {1, 2, 3})
        for (int cut = 0; cut <= 40; ++cut) {
            FlawMap m(100, channels, 290);
            m.Put({97, channels, 4, 1});
            const size_t full = m.data.size();
            m.data.resize(full - size_t(cut));
            m.data.shrink_to_fit();
            m.Paint(1.0f);
            // The cell's end offset is 2 × (97 × channels + channels). With three channels the map
            // is 600 bytes and the cell ends at 588, so a bar is expected only for cuts of 12 or
            // less.
            const bool whole = size_t(2 * (97 * channels + channels)) <= m.data.size();
            std::vector<Bar> bars = BarsOf(m, channels - 1);
            ASSERT_EQ(bars.size(), whole ? 1u : 0u) << channels << " channels, cut " << cut;
            if (whole) {
                // Position 97 at scale 1 gives x 187–188. Size 4 at ScaleY 10 gives 39 rows in
                // kind 1's colour.
                EXPECT_EQ(bars[0], (Bar{90 + 97, 90 + 98, 39, ADPalette[1]}));
            }
        }
}

// Attached like Show, but with no data. The map is cleared to the app workspace colour, and the
// selection calls must leave the picture as it was.
TEST(NoBlock, MapIsAppWorkSpaceAndNothingReadsIt)
{
    FlawMap m(100, 3, 290);
    m.view.SetHeader(&m.header);
    m.view.SetData(nullptr, 0);
    m.view.SetScrollBar(&m.bar);
    m.view.SetCanvas(m.bitmap.Canvas());
    m.view.ClearCanvas();
    m.view.ScrollTo(0);
    m.view.Redraw();
    QImage before = m.Image().copy();
    EXPECT_EQ(m.Pixel(150, 150), Rgb(clAppWorkSpace));
    m.view.MoveSelection(150);
    m.view.ShowCursorPos(150);
    m.view.DrawSelectionTable();
    EXPECT_EQ(m.Image(), before);
    std::string s, t;
    EXPECT_FALSE(m.view.PositionHasFlaw(5));
    EXPECT_FALSE(m.view.FlawCell(5, 1, s, t));
}

// A length of 0, or a width at or below the 90-pixel margin, gives ScaleX 0. The bar must keep Max
// ≥ Min and a page of at least 1, and every call must still run.
TEST(Degenerate, LengthZeroChannelsZeroNarrowCanvas)
{
    struct Case {
        int length, channels, width;
    };
    for (Case t : {Case{0, 3, 400}, Case{100, 0, 400}, Case{100, 3, 90}, Case{100, 3, 50}, Case{0, 0, 1}}) {
        FlawMap m(t.length, t.channels, t.width);
        m.Show();
        EXPECT_GE(m.bar.Max(), m.bar.Min());
        EXPECT_GE(m.bar.LargeChange(), 1);
        if (t.length == 0 || t.width <= 90) {
            EXPECT_EQ(m.view.ScaleX, 0.0f);
        }
        m.view.ScrollTo(3);
        m.view.ZoomInH();
        m.view.ZoomOutH();
        m.view.ZoomInV();
        m.view.ZoomOutV();
        m.view.MoveSelection(200);
        m.view.ShowCursorPos(200);
        EXPECT_EQ(m.view.HitSelection(-5), -1);
        m.view.Redraw();
    }
}

}   // namespace

namespace {

// The map's strips as one bar per run would paint them, in order.
QImage OneBarPerRun(FlawMap& m)
{
    // A reference drawing: one FillFlawSegment call per run of equal cells within the visible
    // positions. The view's own drawing, which may skip bars, must match it pixel for pixel.
    TViewADef& v = m.view;
    v.ClearCanvas();
    v.DrawFrame();
    const int ch = m.header.Channels, step = 2 * ch;
    // Visible positions are the strip width divided by ScaleX, rounded up. For example, 1110
    // pixels at 0.5 gives 2220.
    const int visible = int(std::ceil((m.bitmap.Width() - v.LeftMargin) / double(v.ScaleX)));
    for (int c = 0; c < ch; ++c) {
        int p = v.FirstPos;
        const int end = std::min<int>(m.header.Length, v.FirstPos + visible);
        while (p < end) {
            // A cell sits at byte p × 2 × channels + 2 × c and holds size then kind. The run grows
            // while both bytes match.
            const size_t i = size_t(p) * step + 2 * c;
            int q = p + 1;
            while (q < end && m.data[size_t(q) * step + 2 * c] == m.data[i] &&
                   m.data[size_t(q) * step + 2 * c + 1] == m.data[i + 1])
                ++q;
            if (m.data[i] != 0)
                v.FillFlawSegment(c, int(i), int(size_t(q) * step + 2 * c));
            p = q;
        }
    }
    return m.Image().copy();
}

TEST(FlawStrips, SkippedHiddenBarsLeaveThePictureAsItWas)
{
    for (float scale : {0.0169f, 0.13f, 0.5f, 1.0f, 2.5f}) {
        FlawMap m(20000, 3, 1200, 400);
        Bytes data = MakeFlawData(20000, 3);
        m.data.assign(data.begin(), data.end());
        // The map is painted at first position 37. Then only the frame and the three channels are
        // redrawn, so the result compares with the reference without the ruler or selection.
        m.Paint(scale, 37);
        m.view.ClearCanvas();
        m.view.DrawFrame();
        for (int c = 0; c < 3; ++c)
            m.view.DrawChannel(c);
        const QImage drawn = m.Image().copy();
        EXPECT_EQ(drawn, OneBarPerRun(m)) << scale;
    }
}

}   // namespace

namespace {

// The whole fitted repaint drawn the plain way: frame, ruler, one bar per run
// of equal cells (a cell past the block counts as no flaw), the selection
// and its table.
QImage PlainRepaint(FlawMap& m)
{
    TViewADef& v = m.view;
    v.ClearCanvas();
    v.DrawFrame();
    v.DrawRuler();
    const int ch = m.header.Channels, step = 2 * ch, length = m.header.Length;
    // A cell whose second byte lies past the data counts as (0, 0), so a half cell at a cut end
    // draws nothing.
    auto cell = [&](int p, int c) {
        const size_t i = size_t(p) * step + 2 * c;
        return i + 1 < m.data.size() ? std::make_pair(m.data[i], m.data[i + 1]) : std::make_pair<uint8_t, uint8_t>(0, 0);
    };
    for (int c = 0; c < ch; ++c)
        for (int p = 0; p < length;) {
            int q = p + 1;
            while (q < length && cell(q, c) == cell(p, c))
                ++q;
            if (cell(p, c).first != 0)
                v.FillFlawSegment(c, p * step + 2 * c, q * step + 2 * c);
            p = q;
        }
    v.DrawSelection();
    v.DrawSelectionTable();
    return m.Image().copy();
}

TEST(FittedRepaint, LongestMapIsThePlainDrawing)
{
    struct Case {
        const char* name;
        int channels;
        size_t cut;   // bytes missing at the block's end
        int pattern;
    };
    // The full three-channel block is 65535 × 6 = 393210 bytes. A cut of 70001 ends it mid-cell,
    // and so does a cut of 3.
    const Case cases[] = {
        {"fixture, 3 channels", 3, 0, 0}, {"fixture, 1 channel", 1, 0, 0},  {"fixture, 2 channels", 2, 0, 0},
        {"mixed, 3 channels", 3, 0, 1},   {"mixed, 4 channels", 4, 0, 1},   {"mixed, block cut short", 3, 70001, 1},
        {"mixed, odd cut", 3, 3, 1},
    };
    for (const Case& t : cases) {
        // 65535 is the largest length a 16-bit header field holds.
        FlawMap m(65535, t.channels, 1200, 500);
        if (t.pattern == 0) {
            Bytes data = MakeFlawData(65535, uint8_t(t.channels));
            m.data.assign(data.begin(), data.end());
        } else {
            // Runs of every length, sizes from 0 up to past the strip's
            // height, kinds with and without a colour, gaps short and long.
            uint32_t seed = 12345;
            // A fixed-seed linear congruential generator returning bits 16–30 (0 to 32767), so
            // every run builds the same data.
            auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
            for (size_t i = 0; i + 1 < m.data.size();) {
                // Run lengths are whole positions: mostly 1 to 40, but 1 to 3000 when the inner
                // draw is a multiple of 4.
                const size_t n = 2 * size_t(t.channels) * (1 + next() % (next() % 4 == 0 ? 3000 : 40));
                // About two runs in three are gaps of size 0.
                const bool gap = next() % 3 != 0;
                const uint8_t size = gap ? 0 : uint8_t(next() % 12), kind = uint8_t(next() % 9);
                for (size_t k = i; k < std::min(i + n, m.data.size()); k += 2) {
                    // About one byte in five gets a random size and one in seven a random kind,
                    // breaking runs up. The last run stops at the data's end.
                    m.data[k] = next() % 5 == 0 ? uint8_t(next() % 12) : size;
                    m.data[k + 1] = next() % 7 == 0 ? uint8_t(next() % 9) : kind;
                }
                i += n;
            }
        }
        m.data.resize(m.data.size() - t.cut);
        m.data.shrink_to_fit();
        m.Show();
        m.view.ClearCanvas();
        m.view.Redraw();
        const QImage drawn = m.Image().copy();
        EXPECT_EQ(drawn, PlainRepaint(m)) << t.name;
    }
}

}   // namespace
