/*
 * Checks the hand-view raster helpers and the TViewHDef drawing code: rounding and tenths
 * formatting, clamping of line primitives to each screen's usable area, glyph loading and
 * character output, the number writers, and painting the raster onto a zoomed canvas. Most tests
 * size a view through PrepareScreen with a plain header, draw in one pen colour and read back the
 * pixels of that colour with PixelsOf, or the cells with Dump and ReadCells. The raster is indexed
 * Pixels[x][y] with y growing upward, so row 79 of a Normal screen is painted at the top of the
 * canvas.
 */
#include <algorithm>
#include <gtest/gtest.h>

#include "handview/viewutil.h"

namespace {

TEST(NearestPixel, HalvesGoDown)
{
    struct Case {
        float x;
        int expected;
    } cases[] = {
        {63.5f, 63}, {63.75f, 64}, {-2.5f, -3}, {63.25f, 63}, {0.0f, 0}, {-0.25f, 0}, {-0.75f, -1}, {80.0f, 80},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NearestPixel(c.x), c.expected) << c.x;
}

// FormatTenths takes a value in tenths and always shows one decimal, with a leading zero below
// ten: 5 gives 0.5, and the 16-bit maximum 65535 gives 6553.5.
TEST(FormatTenths, TenthsAfterThePoint)
{
    EXPECT_EQ(FormatTenths(123), "12.3");
    EXPECT_EQ(FormatTenths(5), "0.5");
    EXPECT_EQ(FormatTenths(0), "0.0");
    EXPECT_EQ(FormatTenths(65535), "6553.5");
}

// One primitive call per case: kind selects DrawVLine(a, b, c), DrawHLine(a, b, c) or
// DrawDiagonal(a, b, c, d), and expected lists the pixels left in pen colour 4.
struct LineCase {
    const char* name;
    Screen screen;
    bool thickness;
    int kind;   // 0 vertical, 1 horizontal, 2 diagonal
    int a, b, c, d;
    Points expected;
};

// With thickness on, the usable height shrinks: Normal keeps rows 0 to 63 of 80, Extended144 rows
// 0 to 103 of 120 and Extended220 rows 0 to 109 of 126, while x is clamped to the full width. Ends
// given in either order are swapped, and a line past an edge is clamped onto the nearest usable
// row or column instead of being dropped.
TEST(Primitives, ClampOntoTheUsableScreen)
{
    // For diagonals x steps right from the first point while y moves one row per step toward the
    // second point's y, so (140,50) to (137,53) runs to (143,53); the run stops at the last column
    // or the top usable row, and clamped ends start at (0,0).
    const LineCase cases[] = {
        {"vline flaw 160x80", Screen::Normal, false, 0, 10, 0, 200, 0, Column(10, 0, 79)},
        {"vline thickness 160x80", Screen::Normal, true, 0, 10, 0, 200, 0, Column(10, 0, 63)},
        {"vline reversed", Screen::Normal, false, 0, 10, 30, 20, 0, Column(10, 20, 30)},
        {"vline one pixel", Screen::Normal, false, 0, 5, 7, 7, 0, {{5, 7}}},
        {"vline left of the screen", Screen::Normal, false, 0, -9, -4, 2, 0, Column(0, 0, 2)},
        {"vline right of the screen", Screen::Extended220, false, 0, 400, 125, 130, 0, Column(239, 125, 125)},
        {"vline thickness 240x126", Screen::Extended220, true, 0, 3, 100, 300, 0, Column(3, 100, 109)},
        {"hline across", Screen::Normal, false, 1, -5, 500, 3, 0, Row(0, 159, 3)},
        {"hline reversed", Screen::Normal, false, 1, 9, 4, 3, 0, Row(4, 9, 3)},
        {"hline above", Screen::Extended144, false, 1, 1, 2, 500, 0, Row(1, 2, 119)},
        {"hline below", Screen::Extended144, true, 1, 1, 2, -500, 0, Row(1, 2, 0)},
        {"hline above thickness", Screen::Extended144, true, 1, 1, 2, 500, 0, Row(1, 2, 103)},
        {"diagonal down", Screen::Normal, false, 2, 137, 53, 140, 50, {{137, 53}, {138, 52}, {139, 51}, {140, 50}}},
        {"diagonal from the right end", Screen::Normal, false, 2, 140, 50, 137, 53,
         {{140, 50}, {141, 51}, {142, 52}, {143, 53}}},
        {"diagonal past the right edge", Screen::Normal, false, 2, 158, 10, 150, 0, {{158, 10}, {159, 9}}},
        {"diagonal at the raster's last column", Screen::Extended220, false, 2, 239, 0, 200, 39, {{239, 0}}},
        {"diagonal clamped ends", Screen::Normal, false, 2, -3, -3, 2, 2, {{0, 0}, {1, 1}, {2, 2}}},
        {"diagonal above thickness", Screen::Normal, true, 2, 10, 60, 20, 70, {{10, 60}, {11, 61}, {12, 62}, {13, 63}}},
    };
    for (const LineCase& c : cases) {
        TViewHDef v;
        THandHeader h = PlainHeader(c.screen);
        // Sizes the raster for the screen type and thickness flag; no trace is attached, since
        // only the primitives are under test.
        PrepareScreen(v, &h, nullptr, 0, c.screen, c.thickness);
        // A colour no other step uses, so PixelsOf(v, 4) holds only what the primitive drew.
        v.PenColor = 4;
        if (c.kind == 0)
            v.DrawVLine(c.a, c.b, c.c);
        else if (c.kind == 1)
            v.DrawHLine(c.a, c.b, c.c);
        else
            v.DrawDiagonal(c.a, c.b, c.c, c.d);
        EXPECT_EQ(PixelsOf(v, 4), c.expected) << c.name;
    }
}

TEST(Primitives, NothingLandsOutsideTheScreen)
{
    // Coordinates straddle the edges of all three screens and their thickness limits, plus
    // ±100000, and the calls also negate them, so clamping is tested far outside the raster in
    // both directions.
    const int far[] = {-100000, -1, 0, 1, 63, 64, 79, 80, 119, 125, 126, 135, 136, 159, 160, 239, 240, 100000};
    for (Screen screen : {Screen::Normal, Screen::Extended144, Screen::Extended220}) {
        for (bool thickness : {false, true}) {
            TViewHDef v;
            THandHeader h = PlainHeader(screen);
            PrepareScreen(v, &h, nullptr, 0, screen, thickness);
            v.PenColor = 1;
            for (int a : far)
                for (int b : far) {
                    v.DrawVLine(a, b, -b);
                    v.DrawHLine(b, -a, a);
                    v.DrawDiagonal(a, b, b, a);
                    v.DrawDiagonal(b, a, -a, b);
                }
            // A pixel at or beyond the width or the usable height would mean a primitive wrote
            // outside the visible raster.
            int u = v.UsableHeight();
            for (auto [x, y] : PixelsOf(v, 1)) {
                EXPECT_LT(x, v.Width);
                EXPECT_LT(y, u);
            }
        }
    }
}

// A default-constructed view has no screen size, and each primitive must then leave the raster
// untouched.
TEST(Primitives, ScreenNotYetSetDrawsNothing)
{
    TViewHDef v;
    v.PenColor = 2;
    v.DrawVLine(0, 0, 10);
    v.DrawHLine(0, 10, 0);
    v.DrawDiagonal(0, 0, 5, 5);
    EXPECT_TRUE(PixelsOf(v, 2).empty());
}

// LoadGlyph stores a 5x7 glyph column by column at index column * 7 + row, marking pure black
// pixels as colour 3 and other colours as no ink; 0x010101 shows that near-black does not count.
TEST(Glyphs, LoadedFromBlackPixels)
{
    TViewHDef v;
    TBitmap b(5, 7);
    b.Canvas()->BrushColor = clBlack;
    b.Canvas()->FillRect({1, 0, 2, 1});    // column 1, row 0
    b.Canvas()->BrushColor = 0x010101;     // not black: no ink
    b.Canvas()->FillRect({4, 6, 5, 7});
    v.LoadGlyph(7, b);
    for (int i = 0; i < 35; ++i)
        EXPECT_EQ(v.Glyphs[7][i], i == 1 * 7 + 0 ? 3 : 0) << i;
}

// A work bitmap smaller than a glyph: what lies outside it is no ink.
TEST(Glyphs, OutsideTheBitmapIsNoInk)
{
    TViewHDef v;
    TBitmap b(2, 3);
    b.Canvas()->BrushColor = clBlack;
    b.Canvas()->FillClip();
    v.LoadGlyph(7, b);
    // Only columns 0-1 and rows 0-2 exist in the black 2x3 bitmap; the rest of the 5x7 cell lies
    // outside it and reads as empty.
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 7; ++j)
            EXPECT_EQ(v.Glyphs[7][i * 7 + j], i < 2 && j < 3 ? 3 : 0) << i << ',' << j;
}

// PutChar draws a byte's glyph in colour 3 with its top row at the given y and the rows going
// down; bytes without a glyph, such as Latin A and x, draw nothing.
TEST(Glyphs, CharactersShowTheirShapes)
{
    struct Case {
        char code;
        std::vector<std::string> rows;
    } cases[] = {
        {'0', {".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###."}},
        {'7', {"#####", "....#", "...#.", "..#..", "..#..", "..#..", "..#.."}},
        {'\xC4', {"..##.", ".#.#.", ".#.#.", ".#.#.", ".#.#.", "#####", "#...#"}},   // Д
        {'\xD7', {"#...#", "#...#", "#...#", ".####", "....#", "....#", "....#"}},   // Ч
        {'-', {".....", ".....", ".....", "#####", ".....", ".....", "....."}},
        {'G', {".####", "#....", "#....", "#.###", "#...#", "#...#", ".###."}},
        {'C', {".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."}},
        {'\xD1', {".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."}},   // С
        {'A', {".....", ".....", ".....", ".....", ".....", ".....", "....."}},     // Latin A has no glyph
        {'\xC0', {"..#..", ".#.#.", "#...#", "#...#", "#####", "#...#", "#...#"}},   // А
        {'x', {".....", ".....", ".....", ".....", ".....", ".....", "....."}},
    };
    for (const Case& c : cases) {
        TViewHDef v;
        THandHeader h = PlainHeader();
        PrepareScreen(v, &h, nullptr, 0, Screen::Normal, false);
        v.PutChar(10, 40, c.code);
        std::vector<std::string> rows = Dump(v, 10, 40, 5, 7);
        for (std::string& r : rows)
            for (char& ch : r)
                ch = ch == '3' ? '#' : ch;
        EXPECT_EQ(rows, c.rows) << int(static_cast<unsigned char>(c.code));
        // Nothing outside the cell.
        size_t ink = 0;
        for (const std::string& r : c.rows)
            ink += std::count(r.begin(), r.end(), '#');
        // Comparing the total of colour-3 pixels with the count of '#' proves that no ink fell
        // outside the 5x7 cell.
        EXPECT_EQ(PixelsOf(v, 3).size(), ink);
    }
}

// PutSmallDigit uses its own smaller digit shapes, starting two rows below the cell top, and a
// non-digit such as 'C' leaves the cell blank.
TEST(Glyphs, SmallDigitsOnlyThroughTheirWriter)
{
    TViewHDef v;
    THandHeader h = PlainHeader();
    PrepareScreen(v, &h, nullptr, 0, Screen::Normal, false);
    v.PutSmallDigit(20, 40, '5');
    EXPECT_EQ(Dump(v, 20, 40, 5, 7),
              (std::vector<std::string>{".....", ".....", "3333.", "3....", "3333.", "....3", "3333."}));
    v.PutSmallDigit(40, 40, 'C');
    EXPECT_EQ(ReadCells(v, 40, 40, 1), "");
}

TEST(Glyphs, CutAtTheRightAndTopEdges)
{
    TViewHDef v;
    THandHeader h = PlainHeader();
    PrepareScreen(v, &h, nullptr, 0, Screen::Normal, true);   // thickness: glyphs still reach the top rows
    // At x 0, y 79 the glyph starts on the top raster row and runs down, so the whole 8 fits and
    // reads back even with thickness on.
    v.PutChar(0, 79, '8');
    EXPECT_EQ(ReadCells(v, 0, 79, 1), "8");
    // A glyph whose top row lies above the raster is not drawn at all, so the area below matches a
    // blank view.
    v.PutChar(20, 80, '8');
    EXPECT_EQ(Dump(v, 20, 79, 5, 7), Dump(TViewHDef(), 0, 0, 5, 7));
    // At x 157 only columns 157 to 159 are on the screen, so the last two glyph columns are cut;
    // the loop below checks that nothing reached x 160.
    v.PutChar(157, 40, '\xC4');   // Д: its first three columns
    EXPECT_EQ(Dump(v, 157, 40, 3, 7), (std::vector<std::string>{"..3", ".3.", ".3.", ".3.", ".3.", "333", "3.."}));
    for (auto [x, y] : PixelsOf(v, 3))
        EXPECT_LT(x, 160);
}

// Values are in tenths. PutNumber2 drops the tenths and writes at least two digits (50 gives 0 5,
// 129 gives 1 2); four digits begin one 6-pixel cell left of x, so 12345 written at 60 is read
// from 54. PutTenths adds the tenths as a small digit.
TEST(NumberWriters, DigitsAndCells)
{
    struct Case {
        const char* name;
        int writer;   // 0 PutNumber2, 1 PutTenths, 2 PutDecimal
        unsigned value;
        int x;
        int readFrom;
        int cells;
        std::string expected;
    } cases[] = {
        {"two digits at least", 0, 50, 60, 60, 3, "0 5"},
        {"tenths dropped", 0, 129, 60, 60, 3, "1 2"},
        {"three digits", 0, 1234, 60, 60, 4, "1 2 3"},
        {"four digits start a cell to the left", 0, 12345, 60, 54, 5, "1 2 3 4"},
        {"tenths below ten", 1, 5, 60, 60, 3, "0 s5"},
        {"tenths", 1, 123, 60, 60, 4, "1 2 s3"},
        {"tenths zero", 1, 0, 60, 60, 3, "0 s0"},
    };
    for (const Case& c : cases) {
        TViewHDef v;
        THandHeader h = PlainHeader();
        PrepareScreen(v, &h, nullptr, 0, Screen::Normal, false);
        if (c.writer == 0)
            v.PutNumber2(c.x, 40, c.value);
        else if (c.writer == 1)
            v.PutTenths(c.x, 40, c.value);
        else
            v.PutDecimal(c.x, 40, c.value);
        EXPECT_EQ(ReadCells(v, c.readFrom, 40, c.cells), c.expected) << c.name;
        // The cell just left of where reading starts must stay blank, so no writer spills a digit
        // leftward.
        EXPECT_EQ(ReadCells(v, c.readFrom - 6, 40, 1), "") << c.name;
    }
}

// PutDecimal writes 123 as 12.3 with a point cell only 3 pixels wide: digits at 30 and 36, the
// point at 42 to 44, and the last digit at 45 instead of 48.
TEST(NumberWriters, DecimalPointTakesThreePixels)
{
    TViewHDef v;
    THandHeader h = PlainHeader();
    PrepareScreen(v, &h, nullptr, 0, Screen::Normal, false);
    v.PutDecimal(30, 40, 123);
    EXPECT_EQ(CellAt(v, 30, 40), "1");
    EXPECT_EQ(CellAt(v, 36, 40), "2");
    // Rows go down from y 40, so row 5 of the cell is y 35.
    EXPECT_EQ(v.Pixels[43][35], 3);   // the point: column 1, row 5 of the cell at 42
    EXPECT_EQ(CellAt(v, 45, 40), "3");
}

// Paints the raster on a bitmap and checks every pixel block.
TEST(Painter, EachPixelBecomesAZoomedBlock)
{
    // One distinct colour per palette index, so each painted block shows which raster value
    // produced it; SetDefaultPalettes at the end restores the global palette for later tests.
    const TColor distinct[HDPaletteSize] = {0xFFFFFF, 0xFF0000, 0x000000, 0x008000, 0x0000FF, 0x00FF00};
    std::copy(distinct, distinct + HDPaletteSize, HDPalette);
    TViewHDef v;
    THandHeader h = PlainHeader();
    uint8_t trace[140] = {};
    // A zeroed 140-byte trace is attached, so the cleared background and margins are HDPalette[0],
    // as the checks below expect.
    PrepareScreen(v, &h, trace, sizeof trace, Screen::Normal, false);
    TBitmap b(v.SurfaceWidth(3), v.SurfaceHeight(3));
    v.SetCanvas(b.Canvas());
    v.ClearCanvas();
    v.Pixels[0][79] = 3;    // top-left corner
    v.Pixels[0][78] = 2;    // below it, another colour in the same column
    v.Pixels[159][0] = 4;   // bottom-right corner
    v.Pixels[5][10] = 1;
    v.Pixels[5][11] = 1;
    // Even with these offsets set, the checks below find raster pixel (0,79) at canvas (20,10),
    // the text margin.
    v.OffsetX = 80;
    v.OffsetY = 40;
    v.TextY = v.TextTop;
    v.PaintScreen();
    // PaintScreen moves TextY down past the picture: 10 + 2 * 16 + 80 rows * zoom 3 = 282.
    EXPECT_EQ(v.TextY, 10 + 2 * 16 + 80 * 3);
    // Raster pixel (x, y) becomes a 3x3 block starting at canvas (20 + 3x, 10 + 3(79 - y)), so
    // (159,0) starts at (497,247).
    auto at = [&](int x, int y) { return b.Canvas()->Pixel(x, y); };
    for (int dx = 0; dx < 3; ++dx)
        for (int dy = 0; dy < 3; ++dy) {
            EXPECT_EQ(at(20 + dx, 10 + dy), HDPalette[3]);
            EXPECT_EQ(at(20 + dx, 13 + dy), HDPalette[2]);
            EXPECT_EQ(at(20 + 159 * 3 + dx, 10 + 79 * 3 + dy), HDPalette[4]);
        }
    // Pixels (5,10) and (5,11) are neighbouring rows, so they form one 6-pixel-high run at canvas
    // y 214 to 219, with background just above and below it.
    for (int dy = 0; dy < 6; ++dy)
        EXPECT_EQ(at(20 + 15, 10 + 68 * 3 + dy), HDPalette[1]);
    EXPECT_EQ(at(20 + 15, 10 + 67 * 3 + 2), HDPalette[0]);
    EXPECT_EQ(at(20 + 15, 10 + 70 * 3), HDPalette[0]);
    // The left margin, the next raster column and the third raster row from the top all stay
    // background.
    EXPECT_EQ(at(19, 10), HDPalette[0]);
    EXPECT_EQ(at(23, 10), HDPalette[0]);
    EXPECT_EQ(at(20, 16), HDPalette[0]);
    SetDefaultPalettes();
}

// Without a trace ClearCanvas fills with the system workspace colour; once AScan points at data it
// fills with HDPalette[0].
TEST(Painter, ClearCanvasByTrace)
{
    TViewHDef v;
    uint8_t trace[1] = {};
    TBitmap b(10, 10);
    v.SetCanvas(b.Canvas());
    v.ClearCanvas();
    EXPECT_EQ(b.Canvas()->Pixel(5, 5), ColorToRGB(clAppWorkSpace));
    v.AScan = trace;
    v.ClearCanvas();
    EXPECT_EQ(b.Canvas()->Pixel(5, 5), HDPalette[0]);
}

// Zoom starts at 3 and ZoomIn adds one per call up to 10; it returns true only when the zoom is 10
// after the call, so six calls return false and the seventh true. ZoomOut returns true on reaching
// 1 and false from 3.
TEST(Painter, ZoomLimits)
{
    TViewHDef v;
    THandHeader h = PlainHeader();
    uint8_t trace[140] = {};
    PrepareScreen(v, &h, trace, sizeof trace, Screen::Normal, false);
    TBitmap b(v.SurfaceWidth(10), v.SurfaceHeight(10));
    v.SetCanvas(b.Canvas());
    v.Pixels[159][79] = 3;
    bool limits[7];
    for (bool& l : limits)
        l = v.ZoomIn();
    EXPECT_EQ(v.ZoomX, 10);
    EXPECT_EQ(v.ZoomY, 10);
    for (int i = 0; i < 6; ++i)
        EXPECT_FALSE(limits[i]) << i;
    EXPECT_TRUE(limits[6]);
    EXPECT_TRUE(v.ZoomIn());
    EXPECT_EQ(v.ZoomX, 10);
    // Painted from the stored raster: the corner pixel at zoom 10.
    EXPECT_EQ(b.Canvas()->Pixel(20 + 1599, 10), HDPalette[3]);
    EXPECT_EQ(b.Canvas()->Pixel(20 + 1590, 19), HDPalette[3]);
    v.ZoomX = v.ZoomY = 2;
    EXPECT_TRUE(v.ZoomOut());
    EXPECT_EQ(v.ZoomX, 1);
    EXPECT_TRUE(v.ZoomOut());
    EXPECT_EQ(v.ZoomX, 1);
    v.ZoomX = v.ZoomY = 3;
    EXPECT_FALSE(v.ZoomOut());
}

// The surface adds a 20-pixel margin left and right and 10 above and below: 240 * 10 + 40 wide and
// 126 * 10 + 20 high for Extended220.
TEST(Painter, SurfaceHoldsTheLargestPicture)
{
    TViewHDef v;
    THandHeader h = PlainHeader(Screen::Extended220);
    PrepareScreen(v, &h, nullptr, 0, Screen::Extended220, false);
    EXPECT_EQ(v.SurfaceWidth(10), 20 + 2400 + 20);
    EXPECT_EQ(v.SurfaceHeight(10), 10 + 1260 + 10);
}

}   // namespace
