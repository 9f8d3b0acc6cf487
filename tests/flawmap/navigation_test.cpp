// Ruler, selection window, table, cursor read-out, scroll and zoom of the map.
#include <gtest/gtest.h>

#include <cmath>

#include "flawmap/flawutil.h"

namespace {

// Compares the raw pixel with clBlack.
bool Black(FlawMap& m, int x, int y) { return m.Pixel(x, y) == clBlack; }

// ---------------------------------------------------------------- ruler

struct TickCase {
    const char* name;
    float scale;
    int firstPos;
    std::vector<int> majors, middles, minors, none;   // x of ticks that must (not) be there
};

class RulerTest : public ::testing::TestWithParam<TickCase> {};

TEST_P(RulerTest, Ticks)
{
    const TickCase& t = GetParam();
    // A 2000-position map on a 1190-pixel canvas leaves 1100 pixels of ruler right of the margin.
    FlawMap m(2000, 1, 1190);
    m.Paint(t.scale, t.firstPos);
    // Major ticks from y 60, the middle one from 70, the others from 81, to the base line at 90.
    for (int x : t.majors)
        EXPECT_TRUE(Black(m, x, 60) && Black(m, x, 89)) << "major " << x;
    for (int x : t.middles)
        EXPECT_TRUE(!Black(m, x, 69) && Black(m, x, 70)) << "middle " << x;
    for (int x : t.minors)
        EXPECT_TRUE(!Black(m, x, 80) && Black(m, x, 81)) << "minor " << x;
    for (int x : t.none)
        EXPECT_FALSE(Black(m, x, 85)) << "none " << x;
}

// At 4/3 the 50 step is 66.7 pixels, so majors fall at 90, 156 and 223, the middle at 123 and
// minors at 96 and 103. From position 130, x 90 is a minor, 200 and 300 land at 160 and 260, and
// 150 and 250 land at 110 and 210.
INSTANTIATE_TEST_SUITE_P(
    Steps, RulerTest,
    ::testing::Values(TickCase{"HundredAtOne", 1.0f, 0, {90, 190, 290, 1090}, {140, 240}, {100, 110, 180}, {95}},
                      // 2000 mm per major step: 100 pixels.
                      TickCase{"TwoThousandAtOneTwentieth", 0.05f, 0, {90, 190}, {140}, {100, 130}, {95, 115}},
                      // 50 and 100 mm lie equally far from 100 pixels: the smaller step wins.
                      TickCase{"FiftyAtFourThirds", 4.0f / 3.0f, 0, {90, 156, 223}, {123}, {96, 103}, {}},
                      // The first tick drawn is the minor one of position 130 at the left margin.
                      TickCase{"FirstPosition130", 1.0f, 130, {160, 260}, {110, 210}, {90, 100, 170}, {88, 87}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- selection

TEST(Selection, HitBounds)
{
    FlawMap m(100, 1, 400);
    m.Show();
    m.view.SelX = 100;
    struct Case {
        float scale;
        int x, hit;
    };
    // The expected hits fit a window of six positions from SelX. At 1.5 that is offsets 0–8, at
    // 0.7 offsets 0–4 and at 3.0 offsets 0–17. Outside it, and left of SelX, the result is -1.
    for (Case t : {Case{1.5f, 100, 0}, Case{1.5f, 108, 8}, Case{1.5f, 109, -1}, Case{1.5f, 99, -1},
                   Case{0.7f, 104, 4}, Case{0.7f, 105, -1}, Case{3.0f, 117, 17}, Case{3.0f, 118, -1}}) {
        m.view.ScaleX = t.scale;
        EXPECT_EQ(m.view.HitSelection(t.x), t.hit) << t.scale << " " << t.x;
    }
}

// Rows of the picture outside the selection's start text.
bool SameOutsideText(const QImage& a, const QImage& b, int textTop, int textBottom)
{
    for (int y = 0; y < a.height(); ++y) {
        if (y >= textTop && y < textBottom)
            continue;
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                return false;
    }
    return true;
}

// The selection is drawn and erased by XOR. Erasing must restore the strips, ruler and bar under
// it. Redrawing must match the first showing except for the start text's rows below Bottom.
TEST(Selection, XorLinesDrawnAndErasedRestoreThePicture)
{
    FlawMap m(200, 3, 490);
    m.Run(0, 200, 2, 9, 1);   // the window crosses a bar in channel 2
    m.Show();
    m.view.MoveSelection(200);
    const int bottom = m.view.Bottom(), th = m.bitmap.Canvas()->TextHeight(std::string("#"));
    const QImage shown = m.Image().copy();
    m.view.EraseSelection();
    const QImage erased = m.Image().copy();
    EXPECT_NE(shown, erased);
    // Under the lines lies the picture itself again.
    EXPECT_EQ(m.Pixel(200, 100), ColorToRGB(clBtnFace));
    EXPECT_EQ(m.Pixel(200, m.Base(1) - 1), ColorToRGB(ADPalette[1]));
    EXPECT_EQ(m.Pixel(201, 87), clWhite);
    m.view.DrawSelection();
    EXPECT_TRUE(SameOutsideText(m.Image(), shown, bottom + 7, bottom + 7 + th));
    m.view.EraseSelection();
    EXPECT_EQ(m.Image(), erased);
}

// At scale 1, SelX is clamped to the margin (90) and to the width less 10 (480). SelFirst is (SelX
// - 90) / ScaleX + FirstPos, so 480 gives 390 and 150 gives 60.
TEST(Selection, MoveClampsAndKeepsTheStrips)
{
    FlawMap m(400, 3, 490);
    m.Show();   // ScaleX 1
    m.view.MoveSelection(0);
    EXPECT_EQ(m.view.SelX, 90);
    EXPECT_EQ(m.view.SelFirst, 0);
    m.view.MoveSelection(10000);
    EXPECT_EQ(m.view.SelX, 480);
    EXPECT_EQ(m.view.SelFirst, 390);
    m.view.MoveSelection(150);
    EXPECT_EQ(m.view.SelFirst, 60);
}

TEST(Selection, TableClearsEverythingItWrote)
{
    // Wide sizes in every column, then a window over empty cells: the table
    // must look as if drawn afresh there.
    FlawMap m(400, 3, 490);
    for (int c = 1; c <= 3; ++c)
        m.Run(100, 106, c, 255, uint8_t(c - 1));
    m.Show();
    m.view.MoveSelection(190);
    m.view.MoveSelection(300);
    const QImage moved = m.Image().copy();

    FlawMap fresh(400, 3, 490);
    for (int c = 1; c <= 3; ++c)
        fresh.Run(100, 106, c, 255, uint8_t(c - 1));
    // SelX is set before Show, so this table is drawn once at x 300. The moved table must match it
    // left of the margin.
    fresh.view.SelX = 300;
    fresh.Show();
    const QImage drawn = fresh.Image();
    for (int y = 0; y < m.view.Bottom(); ++y)
        for (int x = 0; x < 89; ++x)
            ASSERT_EQ(moved.pixel(x, y), drawn.pixel(x, y)) << x << "," << y;
}

// 100 positions in 200 pixels give ScaleX 2, so x 280 gives SelFirst (280 - 90) / 2 = 95.
TEST(Selection, TableStopsAtLength)
{
    // The window reaches past the last position; the block holds no cell
    // there, so a read past it shows under the sanitizers.
    FlawMap m(100, 1, 290);
    m.Run(95, 100, 1, 3, 0);
    m.Show();   // ScaleX 2
    m.view.MoveSelection(280);
    EXPECT_EQ(m.view.SelFirst, 95);
    const int cw = m.bitmap.Canvas()->TextWidth(std::string("#")) + 2;
    bool ink = false;
    for (int x = 6 * cw; x < 7 * cw; ++x)
        for (int y = 92; y < 168; ++y)
            ink = ink || m.Pixel(x, y) != clWhite;
    EXPECT_TRUE(ink);   // the fifth column (position 99)
}

// The cursor read-out area: 70 × 16 pixels starting at x 12, 4 rows below Bottom.
QImage ReadoutOf(FlawMap& m)
{
    const int bottom = m.view.Bottom();
    return m.Image().copy(12, bottom + 4, 70, 16);
}

// The same text drawn in the map's font at x cw, 6 rows below Bottom, on white, then cropped like
// ReadoutOf.
QImage ExpectedReadout(FlawMap& m, const std::string& text)
{
    TBitmap b(m.bitmap.Width(), m.bitmap.Height());
    TCanvas* c = b.Canvas();
    c->Font = m.bitmap.Canvas()->Font;
    c->BrushColor = clWhite;
    c->FillClip();
    const int cw = c->TextWidth(std::string("#")) + 2, bottom = m.view.Bottom();
    c->TextOut(cw, bottom + 6, text);
    return b.Image().copy(12, bottom + 4, 70, 16);
}

// At scale 1 the read-out is the cursor's distance in positions from the selection, so x 197 and
// 212 give -3 and 12.
TEST(CursorReadout, DistanceFromTheSelection)
{
    FlawMap m(400, 2, 490);
    m.Show();   // ScaleX 1
    m.view.MoveSelection(200);
    m.view.ShowCursorPos(200);
    EXPECT_EQ(ReadoutOf(m), ExpectedReadout(m, "0"));
    m.view.ShowCursorPos(197);
    EXPECT_EQ(ReadoutOf(m), ExpectedReadout(m, "-3"));
    m.view.ShowCursorPos(212);
    EXPECT_EQ(ReadoutOf(m), ExpectedReadout(m, "12"));
}

// ---------------------------------------------------------------- scroll and zoom

void ExpectInvariant(FlawMap& m, const char* step)
{
    TViewADef& v = m.view;
    ASSERT_GT(v.ScaleX, 0) << step;
    // SelFirst must always follow from SelX, ScaleX and FirstPos after any step.
    EXPECT_EQ(v.SelFirst, int((v.SelX - v.LeftMargin) / double(v.ScaleX) + v.FirstPos)) << step;
    EXPECT_GE(v.SelX, v.LeftMargin) << step;
    // SelX stays 10 pixels inside the right edge unless the canvas is narrower than the margin.
    EXPECT_LE(v.SelX, std::max(v.LeftMargin, m.bitmap.Width() - 10)) << step;
    EXPECT_GE(m.bar.Position(), m.bar.Min()) << step;
    EXPECT_LE(m.bar.Position(), m.bar.Max()) << step;
}

// 1000 positions in 500 pixels fit at 0.5. A bar step is 20 pixels, or 40 positions, so 3 gives
// 120 and 24 gives 960. The last 40 positions fill x 90–110, with white beyond.
TEST(Scroll, FitSetsTheBar)
{
    FlawMap m(1000, 3, 590);
    m.Show();
    EXPECT_EQ(m.view.ScaleX, 0.5f);
    EXPECT_EQ(m.bar.Min(), 0);
    EXPECT_EQ(m.bar.Max(), 24);
    EXPECT_EQ(m.bar.LargeChange(), 24);
    m.view.ScrollTo(3);
    EXPECT_EQ(m.view.FirstPos, 120);
    ExpectInvariant(m, "scroll");
    m.view.ScrollTo(24);   // the bar's maximum: the last 40 positions, then white
    EXPECT_EQ(m.view.FirstPos, 960);
    EXPECT_EQ(m.Pixel(105, 100), ColorToRGB(clBtnFace));
    EXPECT_EQ(m.Pixel(112, 100), clWhite);
}

// No header and no fit, so ScrollTo leaves FirstPos at 0.
TEST(Scroll, NothingBeforeAFit)
{
    TViewADef view;
    TBitmap b(300, 300);
    view.Canvas = b.Canvas();
    view.ScrollTo(5);
    EXPECT_EQ(view.FirstPos, 0);
    EXPECT_EQ(view.SelFirst, 92);
}

// The fit at 0.7 doubles to 22.4 in five steps, and the fifth reports the limit. Zooming out
// reaches 0.175 in two steps. A map fitted at 20 does not zoom in at all.
TEST(Zoom, HorizontalSteps)
{
    FlawMap m(1000, 3, 790);
    m.Show();
    ASSERT_FLOAT_EQ(m.view.ScaleX, 0.7f);
    std::vector<bool> limits;
    for (int i = 0; i < 5; ++i)
        limits.push_back(m.view.ZoomInH());
    EXPECT_EQ(limits, (std::vector<bool>{false, false, false, false, true}));
    EXPECT_FLOAT_EQ(m.view.ScaleX, 22.4f);
    EXPECT_TRUE(m.view.ZoomInH());
    EXPECT_FLOAT_EQ(m.view.ScaleX, 22.4f);

    m.Show();
    EXPECT_FALSE(m.view.ZoomOutH());
    EXPECT_TRUE(m.view.ZoomOutH());
    EXPECT_FLOAT_EQ(m.view.ScaleX, 0.175f);
    EXPECT_TRUE(m.view.ZoomOutH());
    EXPECT_FLOAT_EQ(m.view.ScaleX, 0.175f);

    FlawMap wide(10, 1, 290);   // fitted at 20 pixels per position
    wide.Show();
    EXPECT_TRUE(wide.view.ZoomInH());
    EXPECT_EQ(wide.view.ScaleX, 20.0f);
}

// The defaults are RowHeight 80 and ScaleY 10. On a 600-row canvas, zooming out stops at 50 rows
// and 7, and zooming in at 130 rows. At 450 rows no step fits, so the first ZoomInV reports the
// limit and changes nothing.
TEST(Zoom, VerticalSteps)
{
    FlawMap m(100, 3, 400, 600);
    m.Show();
    std::vector<bool> out;
    for (int i = 0; i < 4; ++i)
        out.push_back(m.view.ZoomOutV());
    EXPECT_EQ(out, (std::vector<bool>{false, false, true, true}));
    EXPECT_EQ(m.view.RowHeight, 50);
    EXPECT_EQ(m.view.ScaleY, 7.0f);

    m.Show();
    std::vector<bool> in;
    for (int i = 0; i < 6; ++i)
        in.push_back(m.view.ZoomInV());
    EXPECT_EQ(in, (std::vector<bool>{false, false, false, false, true, true}));
    EXPECT_EQ(m.view.RowHeight, 130);

    FlawMap low(100, 3, 400, 450);   // not even the first step fits
    low.Show();
    const QImage before = low.Image().copy();
    EXPECT_TRUE(low.view.ZoomInV());
    EXPECT_EQ(low.view.RowHeight, 80);
    EXPECT_EQ(low.Image(), before);
}

// The fit is 2 pixels per position, so position 10 lands at x 110. After one step, ScaleY 11 makes
// size 4 into 44 rows, less the line's row, giving 43.
TEST(Zoom, BarsFollowTheStripHeight)
{
    FlawMap m(100, 1, 290, 600);
    m.Put({10, 1, 4, 0});
    m.Show();
    m.view.ZoomInV();   // ScaleY 11
    EXPECT_EQ(m.Pixel(90 + 20, m.Base(0) - 43), ColorToRGB(ADPalette[0]));
    EXPECT_NE(m.Pixel(90 + 20, m.Base(0) - 44), ColorToRGB(ADPalette[0]));
}

TEST(Invariant, SelFirstAfterScrollZoomAndResize)
{
    FlawMap m(3000, 3, 890);
    m.Show();
    m.view.MoveSelection(500);
    ExpectInvariant(m, "move");
    m.view.ZoomInH();
    ExpectInvariant(m, "zoom in");
    m.view.ScrollTo(7);
    ExpectInvariant(m, "scroll");
    m.view.ZoomInH();
    ExpectInvariant(m, "zoom in twice");
    // The bar position counts 20-pixel steps of FirstPos × ScaleX.
    EXPECT_EQ(m.bar.Position(), int(m.view.FirstPos * double(m.view.ScaleX) / 20));
    m.view.ZoomOutH();
    ExpectInvariant(m, "zoom out");
    m.view.ZoomInV();
    ExpectInvariant(m, "vertical");

    // A narrower canvas: back to the fit, the bar at 0, the window inside the map.
    TBitmap narrow(300, 500);
    // A new canvas refits: scroll back to 0, default strip height and the window at the width less
    // 10.
    m.view.SetCanvas(narrow.Canvas());
    EXPECT_EQ(m.view.FirstPos, 0);
    EXPECT_EQ(m.view.RowHeight, 80);
    EXPECT_EQ(m.bar.Position(), 0);
    EXPECT_EQ(m.view.SelX, 290);
    EXPECT_EQ(m.view.HitSelection(290), 0);
    EXPECT_EQ(m.view.SelFirst, int((290 - 90) / double(m.view.ScaleX)));
    m.view.SetCanvas(m.bitmap.Canvas());
    // Widening keeps SelX, since it still lies within the new bound.
    EXPECT_EQ(m.view.SelX, 290);   // a wider canvas leaves it where it is
    ExpectInvariant(m, "widened");
}

}   // namespace
