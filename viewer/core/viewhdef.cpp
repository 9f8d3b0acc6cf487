/*
 * Draws a hand flaw detector's A-scan screen and writes its protocol text, both on screen and on
 * paper. Each drawing step first paints into the low-resolution raster Pixels: grid, trace, status
 * glyphs and gate bars, with later steps overwriting earlier pixels. PaintScreen then copies the
 * raster onto Canvas at the current zoom, and text lines follow below it. TextY is the shared
 * write position: PaintScreen and every text line advance it, so callers reset it before each
 * pass. Print points the same steps at the printer's canvas, and PrintStateGuard restores the
 * screen state on every way out.
 */
#include "viewer/core/viewhdef.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "common/resultfile.h"
#include "platform/base/messages.h"
#include "platform/qt/printer.h"
#include "viewer/core/palettes.h"
#include "viewer/core/striptexts.h"
#include "viewer/core/viewerglobals.h"
#include "viewer/res/dorvres.h"

using namespace Dorvres;

TViewHDef HDefView;

namespace {

// Raster value of a glyph's inked pixel; LoadGlyph stores it and PutGlyph writes it.
constexpr uint8_t Ink = 3;
// Glyph slot of the decimal point, after the small digits in slots 10 to 19.
constexpr int PointSlot = 22;
// Horizontal advance, in raster pixels, from one character to the next.
constexpr int CellWidth = 6;

// Used to right-align figures: 305 gives 3, so the figure starts 18 pixels left of its end.
int DigitCount(unsigned v) { return static_cast<int>(std::to_string(v).size()); }

bool RussianLetters() { return LocaleId == "00000419"; }

// Pads to two digits: 7 gives "07"; 12 and 123 stay as they are.
std::string TwoDigits(unsigned v)
{
    std::string s = std::to_string(v);
    return s.size() == 1 ? "0" + s : s;
}

}   // namespace

// Rounds to the nearest integer, with halves going down: 2.5 gives 2, 2.6 gives 3 and -1.5 gives
// -2. Values beyond ±1e9, and NaN, are clamped first so that the cast stays within int.
int NearestPixel(float x)
{
    double v = x;
    if (!(v > -1e9))   // NaN too
        return -1000000000;
    if (v > 1e9)
        return 1000000000;
    double f = std::floor(v), c = std::ceil(v);
    return static_cast<int>(v - f <= c - v ? f : c);
}

// The value is in tenths: 125 gives "12.5" and 7 gives "0.7".
std::string FormatTenths(unsigned v) { return std::to_string(v / 10) + "." + std::to_string(v % 10); }

// With AScan and Header null, the trace, status and gates draw nothing, and ClearCanvas switches
// to the work-space colour.
void TViewHDef::Detach()
{
    Header = nullptr;
    AScan = nullptr;
    AScanSize = 0;
}

// Clamped to the raster's array bounds so that no Pixels index can leave the array.
int TViewHDef::ScreenWidth() const { return std::clamp(Width, 0, RasterWidth); }

int TViewHDef::ScreenHeight() const { return std::clamp(Height, 0, RasterHeight); }

// In hand-thickness mode the line primitives and gate labels keep out of the bottom 16 rows.
int TViewHDef::UsableHeight() const { return IsHandThick ? std::max(0, ScreenHeight() - 16) : ScreenHeight(); }

// Zoom below 1 counts as 1: with TextX 10, width 240 and zoom 2, the result is 500.
int TViewHDef::SurfaceWidth(int zoom) const { return 2 * TextX + ScreenWidth() * std::max(zoom, 1); }

int TViewHDef::SurfaceHeight(int zoom) const { return 2 * TextTop + ScreenHeight() * std::max(zoom, 1); }

// Zero is the value PaintScreen skips, so a cleared raster shows the canvas background.
void TViewHDef::ClearScreen() { std::memset(Pixels, 0, sizeof Pixels); }

void TViewHDef::SetCanvas(TCanvas* canvas)
{
    Canvas = canvas;
    if (!Canvas)
        return;
    Canvas->Font.SetSize(12);
    Canvas->Font.Color = HDPalette[5];
    Canvas->Font.Name = "Courier New";
}

// The line primitives clamp their ends onto the screen and never write outside it.
void TViewHDef::DrawVLine(int x, int y1, int y2)
{
    // Ends outside the screen are clamped rather than dropped: DrawVLine(5, -10, 3) paints rows 0
    // to 3.
    int w = ScreenWidth(), u = UsableHeight();
    if (w <= 0 || u <= 0)
        return;
    if (y1 > y2)
        std::swap(y1, y2);
    x = std::clamp(x, 0, w - 1);
    y1 = std::clamp(y1, 0, u - 1);
    y2 = std::clamp(y2, 0, u - 1);
    for (int y = y1; y <= y2; ++y)
        Pixels[x][y] = PenColor;
}

void TViewHDef::DrawHLine(int x1, int x2, int y)
{
    int w = ScreenWidth(), u = UsableHeight();
    if (w <= 0 || u <= 0)
        return;
    if (x1 > x2)
        std::swap(x1, x2);
    x1 = std::clamp(x1, 0, w - 1);
    x2 = std::clamp(x2, 0, w - 1);
    y = std::clamp(y, 0, u - 1);
    for (int x = x1; x <= x2; ++x)
        Pixels[x][y] = PenColor;
}

// Draws n = min(|dx|, |dy|) + 1 pixels at 45 degrees. From (w-23, gy+3) to (w-20, gy), dy is -1
// and rows gy+3 down to gy are filled.
void TViewHDef::DrawDiagonal(int xa, int ya, int xb, int yb)
{
    int w = ScreenWidth(), u = UsableHeight();
    if (w <= 0 || u <= 0)
        return;
    xa = std::clamp(xa, 0, w - 1);
    xb = std::clamp(xb, 0, w - 1);
    ya = std::clamp(ya, 0, u - 1);
    yb = std::clamp(yb, 0, u - 1);
    int n = std::min(std::abs(xb - xa), std::abs(yb - ya));
    int dy = ya > yb ? -1 : 1;
    // The segment always runs rightwards from xa; what falls past the right edge is cut.
    for (int k = 0; k <= n && xa + k < w; ++k)
        Pixels[xa + k][ya + dy * k] = PenColor;
}

// Stores a 5×7 bitmap column by column at index i*7+j. Black pixels become Ink and all others
// become 0; an out-of-range slot is ignored.
void TViewHDef::LoadGlyph(int slot, TBitmap& bitmap)
{
    if (slot < 0 || slot >= GlyphSlots)
        return;
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 7; ++j)
            Glyphs[slot][i * 7 + j] = bitmap.Canvas()->Pixel(i, j) == clBlack ? Ink : 0;
}

// Glyph row j lands on raster row y-j, so y is the glyph's top row. Each pixel is clipped on its
// own, and only ink is written, so the grid stays visible between strokes.
void TViewHDef::PutGlyph(int x, int y, int slot)
{
    if (slot < 0 || slot >= GlyphSlots)
        return;
    int w = ScreenWidth(), h = ScreenHeight();
    for (int i = 0; i < 5 && x + i < w; ++i) {
        if (x + i < 0)
            continue;
        for (int j = 0; j < 7 && y - j < h; ++j) {
            if (y - j < 0)
                continue;
            if (Glyphs[slot][i * 7 + j])
                Pixels[x + i][y - j] = Ink;
        }
    }
}

// Digits use slots 0 to 9, and a fixed set of other codes uses slots 20 to 31, two of them sharing
// slot 20. Any other code draws nothing.
void TViewHDef::PutChar(int x, int y, char code)
{
    auto c = static_cast<unsigned char>(code);
    int slot;
    if (c >= '0' && c <= '9')
        slot = c - '0';
    else {
        switch (c) {
        case 0x43:
        case 0xD1:
            slot = 20;
            break;
        case 0xD0:
            slot = 21;
            break;
        case 0xC0:
            slot = 23;
            break;
        case 0xC2:
            slot = 24;
            break;
        case 0xD7:
            slot = 25;
            break;
        case 0xD3:
            slot = 26;
            break;
        case 0x44:
            slot = 27;
            break;
        case 0x47:
            slot = 28;
            break;
        case 0x53:
            slot = 29;
            break;
        case 0x2D:
            slot = 30;
            break;
        case 0xC4:
            slot = 31;
            break;
        default:
            return;
        }
    }
    PutGlyph(x, y, slot);
}

void TViewHDef::PutSmallDigit(int x, int y, char code)
{
    if (code >= '0' && code <= '9')
        PutGlyph(x, y, 10 + (code - '0'));
}

// Drops the tenths digit, pads to two digits, and moves one cell left once more than three digits
// remain. 55 gives "05", 1234 gives "123", and 12345 gives "1234" starting at x-6.
void TViewHDef::PutNumber2(int x, int y, unsigned v)
{
    std::string s = std::to_string(v / 10);
    if (s.size() > 3)
        x -= CellWidth;
    while (s.size() < 2)
        s = "0" + s;
    for (size_t k = 0; k < s.size(); ++k)
        PutChar(x + CellWidth * static_cast<int>(k), y, s[k]);
}

// Whole part in full glyphs, then the tenths digit as a small glyph with no point: 125 gives "12"
// at x and x+6, and a small 5 at x+12.
void TViewHDef::PutTenths(int x, int y, unsigned v)
{
    std::string a = std::to_string(v / 10), b = std::to_string(v % 10);
    for (size_t k = 0; k < a.size(); ++k)
        PutChar(x + CellWidth * static_cast<int>(k), y, a[k]);
    PutSmallDigit(x + CellWidth * static_cast<int>(a.size()), y, b[0]);
}

// 125 gives "12" at x and x+6, the point at x+12 and a full-size 5 at x+15.
void TViewHDef::PutDecimal(int x, int y, unsigned v)
{
    std::string a = std::to_string(v / 10), b = std::to_string(v % 10);
    for (size_t k = 0; k < a.size(); ++k)
        PutChar(x + CellWidth * static_cast<int>(k), y, a[k]);
    int after = x + CellWidth * static_cast<int>(a.size());
    PutGlyph(after, y, PointSlot);
    PutChar(after + 3, y, b[0]);
}

// Each raster column is run-length coded, so a run of equal values becomes one rectangle ZoomX
// wide, and zero runs are skipped. Raster row 0 lands at the bottom of the picture. The origin is
// taken from TextY, so the picture sits wherever text writing has reached.
void TViewHDef::PaintScreen()
{
    if (!Canvas)
        return;
    OriginY = OffsetY * ZoomY + TextY;
    OriginX = OffsetX * ZoomX + TextX;
    int w = ScreenWidth(), h = ScreenHeight();
    Canvas->PenMode = pmCopy;
    Canvas->PenWidth = 1;
    Canvas->BrushStyle = bsSolid;
    for (int x = 0; x < w; ++x) {
        int left = (x - OffsetX) * ZoomX + OriginX;
        int c = 0;
        while (c < h) {
            uint8_t v = Pixels[x][c];
            int i = c + 1;
            while (i < h && Pixels[x][i] == v)
                ++i;
            if (v != 0) {
                // Values beyond the palette are painted black.
                TColor color = v < HDPaletteSize ? HDPalette[v] : clBlack;
                Canvas->PenColor = color;
                Canvas->BrushColor = color;
                Canvas->Rectangle(left, (h - i - OffsetY) * ZoomY + OriginY, left + ZoomX,
                                  (h - c - OffsetY) * ZoomY + OriginY);
            }
            c = i;
        }
    }
    // Moves text that follows below the picture, leaving two font lines of gap.
    TextY = TextY + 2 * Canvas->FontPixelHeight() + h * ZoomY;
}

void TViewHDef::ClearCanvas()
{
    if (!Canvas)
        return;
    Canvas->BrushStyle = bsSolid;
    // The work-space colour marks a view with no trace loaded.
    Canvas->BrushColor = AScan ? HDPalette[0] : clAppWorkSpace;
    Canvas->FillClip();
}

void TViewHDef::Redraw()
{
    if (!Canvas)
        return;
    // PaintScreen and the text lines advance TextY, so it is reset before every full pass.
    TextY = TextTop;
    ClearCanvas();
    DrawAll();
}

// Only repaints the existing raster; it is not rebuilt. Returns true once either axis reaches
// MaxZoom.
bool TViewHDef::ZoomIn()
{
    TextY = TextTop;
    if (ZoomX < MaxZoom)
        ++ZoomX;
    if (ZoomY < MaxZoom)
        ++ZoomY;
    ClearCanvas();
    PaintScreen();
    return ZoomX == MaxZoom || ZoomY == MaxZoom;
}

bool TViewHDef::ZoomOut()
{
    TextY = TextTop;
    if (ZoomX > 1)
        --ZoomX;
    if (ZoomY > 1)
        --ZoomY;
    ClearCanvas();
    PaintScreen();
    return ZoomX == 1 || ZoomY == 1;
}

void TViewHDef::DrawAll()
{
    OffsetX = 80;
    OffsetY = 40;
    // PaintScreen recomputes both origins from TextY and the offsets set here.
    OriginX = 80 * ZoomX + TextX;
    OriginY = 40 * ZoomY + TextY;
    // One line height per text line on screen; Print uses 1.6.
    LineFactor = 1.0f;
    ClearCanvas();
    ClearScreen();
    if (IsHandThick)
        DrawThicknessGrid();
    else
        DrawGrid();
    DrawAScan();
    DrawStatus();
    DrawGates();
    TextY = TextTop;
    PaintScreen();
    // TextLine writes through Canvas, so Canvas is pointed at the protocol canvas while its body
    // is written, starting near that canvas's top.
    TextY = 5;
    TCanvas* picture = Canvas;
    Canvas = ProtocolCanvas;
    WriteProtocolBody();
    Canvas = picture;
}

void TViewHDef::DrawGrid()
{
    int w = ScreenWidth(), h = ScreenHeight();
    PenColor = 1;
    // A 240-pixel-wide screen gets rows 21 apart with dots every 3 pixels; other widths get 20 and
    // 4.
    int rowStep = w == 240 ? 21 : 20;
    int dotStep = w == 240 ? 3 : 4;
    for (int y = 0; y < h; y += rowStep)
        for (int x = 4; x <= w - 20; x += 4)
            DrawHLine(x, x, y);
    for (int x = 0; x <= w - 20; x += 24)
        for (int y = 3; y < h; y += dotStep)
            DrawVLine(x, y, y);
}

void TViewHDef::DrawThicknessGrid()
{
    int w = ScreenWidth(), h = ScreenHeight();
    PenColor = 1;
    // The extended format has 25-pixel cells with dots every 5 pixels; the other format has 16-row
    // and 24-column spacing. Both keep clear of a bottom band for the thickness read-out.
    if (IsExtendedFormat) {
        for (int y = 24; y < h - 20; y += 25)
            for (int x = 5; x <= w - 20; x += 5)
                DrawHLine(x, x, y);
        for (int x = 0; x <= w - 20; x += 25)
            for (int y = 4; y < h - 20; y += 5)
                DrawVLine(x, y, y);
    } else {
        for (int y = 15; y < h - 15; y += 16)
            for (int x = 4; x <= w - 20; x += 4)
                DrawHLine(x, x, y);
        for (int x = 0; x <= w - 20; x += 24)
            for (int y = 3; y < h - 15; y += 4)
                DrawVLine(x, y, y);
    }
}

void TViewHDef::DrawAScan()
{
    if (!AScan || !Header)
        return;
    float s;
    // The divisor depends on format, mode and point count: with s = 3.2, a sample of 160 reaches
    // row 50.
    if (!IsExtendedFormat)
        s = IsHandThick ? 4.0f : 3.2f;
    else if (Header->TracePoints == 220)
        s = IsHandThick ? 2.4f : 2.0f;
    else
        s = IsHandThick ? 2.6f : 2.1f;
    PenColor = 2;
    // Limited by both the header's count and the buffer's size, so AScan is never read past
    // AScanSize.
    size_t n = std::min<size_t>(Header->TracePoints, AScanSize);
    if (n == 0)
        return;
    int previous = NearestPixel(AScan[0] / s);
    // Each column is a vertical line from the previous sample's row to this one's, so the trace
    // stays continuous. The first column rises from row 0.
    DrawVLine(0, 0, previous);
    for (size_t i = 1; i < n; ++i) {
        int y = NearestPixel(AScan[i] / s);
        DrawVLine(static_cast<int>(i), previous, y);
        previous = y;
    }
}

void TViewHDef::DrawStatus()
{
    if (!AScan || !Header)
        return;
    const THandHeader& hd = *Header;
    bool russian = RussianLetters();
    int w = ScreenWidth(), h = ScreenHeight();
    // Row pitch of the figures stacked up from the bottom: rows h-p, h-2p and so on up to h-7p.
    int p = IsExtendedFormat ? 15 : 10;
    // Row of the three-glyph marker, raised above the bottom band in thickness mode.
    int t = IsHandThick ? (IsExtendedFormat ? h - 20 : h - 16) : h;
    // Flag 0x40 selects the time fields of gate and sweep over their mm fields.
    bool times = hd.Flags & 0x40;

    PutChar(w - 18, h - 1, (hd.Flags & 0x20) ? '\xD1' : (russian ? '\xD0' : 'S'));
    if (hd.Flags & 0x04)
        PutTenths(111, h - 2, hd.EchoTime);
    if ((hd.Flags & 3) == 1) {
        const char* marker = russian ? "\xC2\xD0\xD7" : "D\xC0\xD1";
        for (int k = 0; k < 3; ++k)
            PutChar(79 + CellWidth * k, t - 2, marker[k]);
    }
    std::string gain = TwoDigits(hd.Gain);
    // Only the first two characters are shown, so a gain above 99 is cut.
    PutChar(w - 12, h - 1, gain[0]);
    PutChar(w - 6, h - 1, gain[1]);
    // A start of w - 6*digits puts the final small digit at w-6: FlawY 125 gives "12" at w-18 and
    // w-12, and the 5 at w-6.
    PutTenths(w - CellWidth * DigitCount(hd.FlawY), h - p, hd.FlawY);
    PutTenths(w - CellWidth * DigitCount(hd.FlawX), h - 2 * p, hd.FlawX);
    if (IsHandThick)
        PutDecimal(79, h - 1, hd.FlawY);
    unsigned gateStart = times ? hd.GateStart : hd.GateStartMm;
    unsigned gateLength = times ? hd.GateLength : hd.GateLengthMm;
    PutTenths(w - CellWidth * DigitCount(gateStart), h - 3 * p, gateStart);
    PutTenths(w - CellWidth * DigitCount(gateLength), h - 4 * p, gateLength);
    PutNumber2(w - 18, h - 6 * p, times ? hd.SweepStart : hd.SweepStartMm);
    PutNumber2(w - 18, h - 7 * p, times ? hd.SweepEnd : hd.SweepEndMm);
    // Multiplied by 10 because PutNumber2 drops a tenths digit: a level of 45 is shown as "45".
    PutNumber2(w - 18, h - 5 * p, hd.GateLevel * 10u);
}

void TViewHDef::PutLabel(const char* codes)
{
    // Gate labels go on the last usable row, starting at x = 30.
    int row = UsableHeight() - 1;
    for (int k = 0; codes[k]; ++k)
        PutChar(30 + CellWidth * k, row, codes[k]);
}

void TViewHDef::DrawGate(int level, int start, int length, double xs, bool doubleBar)
{
    const THandHeader& hd = *Header;
    int w = ScreenWidth(), u = UsableHeight();
    // The level is a percentage of the usable height: level 50 with u 200 gives row 100. The
    // product is formed in int.
    long double lu = static_cast<long double>(level * u);
    int gy = NearestPixel(static_cast<float>(lu * 0.01));
    // Pixel column of the gate start, measured from the sweep start and scaled by xs.
    int x1 = NearestPixel(static_cast<float>(static_cast<long double>(start - hd.SweepStart) * xs)) - 1;
    int x2 = x1 + NearestPixel(static_cast<float>(static_cast<long double>(length) * xs)) - 1;
    // A gate running past the sweep end is cut at w-20, and two short diagonals mark its right
    // end.
    if (start + length > hd.SweepEnd) {
        x2 = w - 20;
        DrawDiagonal(w - 23, gy + 3, w - 20, gy);
        DrawDiagonal(w - 23, gy - 4, w - 20, gy - 1);
    }
    PenColor = 4;
    DrawHLine(x1, x2, gy);
    if (doubleBar)
        DrawHLine(x1, x2, gy - 1);
}

void TViewHDef::DrawGates()
{
    if (!AScan || !Header)
        return;
    const THandHeader& hd = *Header;
    // An empty sweep has no scale: say so and draw no gate (tested before dividing).
    if (hd.SweepEnd == hd.SweepStart) {
        MessageBox(_errorform, "Error", MessageButtons::Ok);
        return;
    }
    // Pixels per sweep unit: width 240 with sweep 0 to 220 gives 220/220 = 1.0.
    double xs = static_cast<double>(ScreenWidth() - 20) / (static_cast<int>(hd.SweepEnd) - hd.SweepStart);
    bool russian = RussianLetters();
    DrawGate(hd.GateLevel, hd.GateStart, hd.GateLength, xs, true);
    if (hd.AgcGateOn != 0) {
        // A mode of 3 selects the longer label.
        if (hd.AgcGateOn == 3)
            PutLabel(russian ? "\xC0\xD0\xD3-\xD3" : "\xC0G\xD1-S");
        else
            PutLabel(russian ? "\xC0\xD0\xD3" : "\xC0G\xD1");
        DrawGate(hd.AgcGateLevel, hd.AgcGateStart, hd.AgcGateLength, xs, false);
    }
    if (hd.AddGateOn != 0) {
        if (hd.AddGateOn == 3)
            PutLabel(russian ? "\xC4\xD1-\xD3" : "DS-S");
        else
            PutLabel(russian ? "\xC4\xD1" : "DS");
        DrawGate(hd.AddGateLevel, hd.AddGateStart, hd.AddGateLength, xs, false);
    }
}

std::vector<std::string> TViewHDef::ProtocolLines() const
{
    std::vector<std::string> lines;
    if (!Header)
        return lines;
    const THandHeader& hd = *Header;
    auto ft = [](unsigned v) { return FormatTenths(v); };
    auto num = [](unsigned v) { return std::to_string(v); };
    // Time units are also used when the header's Month is below 7 and its Year below 3.
    bool times = (hd.Flags & 0x40) || (hd.Month < 7 && hd.Year < 3);

    lines.push_back(std::string(_gain) + num(hd.Gain) + _db + "   " + _sheme + ((hd.Flags & 0x20) ? _comb : _sep));
    lines.push_back(std::string(_flawcord) + " Y=" + ft(hd.FlawY) + " " + _mm + "  X=" + ft(hd.FlawX) + " " + _mm);
    if (times)
        lines.push_back(std::string(_gainparm) + _beg + ft(hd.GateStart) + _mks + _dlit + ft(hd.GateLength) + _mks +
                        _porog + num(hd.GateLevel) + " %");
    else
        lines.push_back(std::string(_gainparm) + _beg + ft(hd.GateStartMm) + _mm + _dlit + ft(hd.GateLengthMm) + " " +
                        _mm + _porog + num(hd.GateLevel) + " %");
    if (IsExtendedFormat && (hd.AgcGateOn != 0 || hd.AddGateOn != 0)) {
        // When both extra gates are on, only the AGC gate gets the one extra line.
        bool agc = hd.AgcGateOn != 0;
        unsigned start, length, level = agc ? hd.AgcGateLevel : hd.AddGateLevel;
        if (times) {
            start = agc ? hd.AgcGateStart : hd.AddGateStart;
            length = agc ? hd.AgcGateLength : hd.AddGateLength;
        } else {
            start = agc ? hd.AgcGateStartMm : hd.AddGateStartMm;
            length = agc ? hd.AgcGateLengthMm : hd.AddGateLengthMm;
        }
        const char* unit = times ? _mks : _mm;
        lines.push_back(std::string(agc ? _ARU : _DC) + _beg + ft(start) + unit + _dlit + ft(length) + unit + _porog +
                        num(level) + " %");
    }
    if (times)
        lines.push_back(std::string(_setkaparam) + " " + _beg + ft(hd.SweepStart) + _mks + _dlit + ft(hd.SweepEnd) +
                        _mks);
    else
        lines.push_back(std::string(_setkaparam) + " " + _beg + ft(hd.SweepStartMm) + " " + _mm + _dlit +
                        ft(hd.SweepEndMm) + " " + _mm);
    // Angle is stored in fifths of a tenth: 130 gives "65.0". PrismDelay 1234 gives "12.3".
    lines.push_back(std::string(_ugol) + ft(hd.ProbeAngle * 5u) + _grd + "  C=" + num(hd.Velocity) + _ms + _zader +
                    ft(hd.PrismDelay / 10u) + _mks);
    // Frequency 25000 gives "25.0".
    lines.push_back(std::string(_freq) + ft(hd.Frequency / 100u) + _mgc);
    if ((hd.Flags & 3) == 1) {
        lines.push_back(std::string(_vrch) + num(hd.TcgPoints));
        lines.push_back(_timgain);
        // The count comes from the file; the header holds 8 points at most.
        std::string points;
        size_t n = std::min<size_t>(hd.TcgPoints, HandLayout::MaxTcgPoints);
        for (size_t i = 0; i < n; ++i)
            points += ft((hd.TcgTimes[i] + 3u) * 10u) + "/" + num(hd.TcgGains[i]) + " ";
        lines.push_back(points);
    }
    lines.push_back(" ");
    // The conclusion and inspector appear only on paper. An empty memo leaves the caption with
    // nothing after it.
    if (Printing == 1) {
        const std::vector<std::string>& memo = Report.Conclusion;
        lines.push_back(std::string(_zakl) + (memo.empty() ? std::string() : memo[0]));
        for (size_t i = 1; i < memo.size(); ++i)
            lines.push_back(memo[i]);
        lines.push_back(std::string(_defectoscoper) + Report.Inspector);
    }
    return lines;
}

void TViewHDef::SetLineFont()
{
    // Paper gets upright Courier New 12; the screen gets italic Arial 10.
    if (Printing == 1) {
        Canvas->Font.Name = "Courier New";
        Canvas->Font.SetSize(12);
        Canvas->Font.Style = 0;
    } else {
        Canvas->Font.Name = "Arial";
        Canvas->Font.SetSize(10);
        Canvas->Font.Style = fsItalic;
    }
    Canvas->Font.Color = HDPalette[5];
    // The lines have no background of their own: on paper the brush still
    // holds the last colour of the picture.
    Canvas->BrushStyle = bsClear;
}

void TViewHDef::TextLine(const std::string& s)
{
    if (!Canvas)
        return;
    SetLineFont();
    Canvas->TextOut(TextX, TextY, s);
    int h = Canvas->TextHeight(s);
    // The step is the text's height times LineFactor, cut to an integer.
    TextY = TextY + static_cast<int>(h * LineFactor);
    // Restores the solid brush, which PaintScreen's rectangles rely on.
    Canvas->BrushStyle = bsSolid;
}

void TViewHDef::TitleLine(int dx, const std::string& s)
{
    if (!Canvas)
        return;
    SetLineFont();
    Canvas->TextOut(TextX + dx, TextY, s);
    int h = Canvas->TextHeight(s);
    // Titles get one and a half times the normal line step.
    TextY = TextY + static_cast<int>(h * LineFactor * 1.5f);
    Canvas->BrushStyle = bsSolid;
}

void TViewHDef::WriteProtocolBody()
{
    // Fills ProtocolCanvas but writes the lines through Canvas, so callers point Canvas at the
    // target first.
    if (!ProtocolCanvas)
        return;
    ProtocolCanvas->BrushStyle = bsSolid;
    if (!Header) {
        ProtocolCanvas->BrushColor = clAppWorkSpace;
        ProtocolCanvas->FillClip();
        return;
    }
    ProtocolCanvas->BrushColor = clBtnFace;
    ProtocolCanvas->FillClip();
    for (const std::string& line : ProtocolLines())
        TextLine(line);
}

void TViewHDef::PrintProtocolHeader()
{
    if (!HeaderCanvas || !Header || !Canvas)
        return;
    const THandHeader& hd = *Header;
    // Report fields are copied here; the main window sets them before printing.
    ProtocolText = Report.Protocol;
    ObjectText = Report.Object;
    HeaderCanvas->BrushStyle = bsSolid;
    HeaderCanvas->BrushColor = clWhite;
    HeaderCanvas->FillClip();

    std::string year = "20" + TwoDigits(hd.Year);
    std::string title = std::string(_prot) + ProtocolText;
    std::string second = std::string(_zvk) + std::to_string(hd.DeviceNumber) + "     " + _date + TwoDigits(hd.Day) +
                         "-" + TwoDigits(hd.Month) + "-" + year + "   " + _beg + TwoDigits(hd.Hour) + ":" +
                         TwoDigits(hd.Minute) + ":" + TwoDigits(hd.Second);
    // Centred in the font both lines are written in.
    SetLineFont();
    int dx = (std::abs(Canvas->TextWidth(second)) - std::abs(Canvas->TextWidth(title))) / 2;
    TitleLine(dx, title);
    TextLine(second);
    TextLine(std::string(_obect) + ObjectText);

    const std::string temperature = SignedTemperature(DecodeTemperature(hd.Temperature));
    TextLine(std::string(_pep) + std::to_string(hd.ProbeNumber) + "    " + _temper + temperature);
    // Extra gap of 1.3 lines below the header.
    TextY = TextY + static_cast<int>(1.3 * Canvas->TextHeight(temperature));
}

namespace {

// Puts the screen's canvases, zooms and margins back however printing ends.
class PrintStateGuard {
public:
    // Snapshots the canvases, zooms and text margins before Print changes them.
    PrintStateGuard(TViewHDef& view, TPrinter& printer)
        : view_(view), printer_(printer), canvas_(view.Canvas), headerCanvas_(view.HeaderCanvas),
          protocolCanvas_(view.ProtocolCanvas), zoomX_(view.ZoomX), zoomY_(view.ZoomY), textX_(view.TextX),
          textTop_(view.TextTop)
    {
    }
    ~PrintStateGuard()
    {
        // Ends the document only if a return left it open; on the normal path Print ends it first.
        if (printer_.Printing())
            printer_.EndDoc();
        view_.Printing = 0;
        view_.Canvas = canvas_;
        view_.HeaderCanvas = headerCanvas_;
        view_.ProtocolCanvas = protocolCanvas_;
        view_.TextX = textX_;
        view_.TextTop = textTop_;
        view_.ZoomX = zoomX_;
        view_.ZoomY = zoomY_;
        view_.TextY = view_.TextTop + 20;
        // Rebuilds the screen picture and protocol from the restored state.
        view_.Redraw();
    }
    PrintStateGuard(const PrintStateGuard&) = delete;
    PrintStateGuard& operator=(const PrintStateGuard&) = delete;

private:
    TViewHDef& view_;
    TPrinter& printer_;
    TCanvas* canvas_;
    TCanvas* headerCanvas_;
    TCanvas* protocolCanvas_;
    int zoomX_, zoomY_, textX_, textTop_;
};

}   // namespace

void TViewHDef::Print()
{
    TPrinter& printer = PrintTarget ? *PrintTarget : ::Printer();
    // A print already running on this printer is left alone.
    if (printer.Printing())
        return;
    // Built before any state changes, so a BeginDoc failure or an exception still restores the
    // screen.
    PrintStateGuard guard(*this, printer);
    LineFactor = 1.6f;
    Printing = 1;
    if (!printer.BeginDoc())
        return;
    int pageWidth = printer.PageWidth(), pageHeight = printer.PageHeight();
    // The page's smaller side divided by 270 gives the zoom: 4960 by 7016 gives 18.
    int z = std::min(pageWidth, pageHeight) / 270;
    ZoomX = ZoomY = z;
    Canvas = printer.Canvas();
    HeaderCanvas = printer.Canvas();
    // The left margin is a sixth of the page width left after 160 zoomed columns.
    TextX = (pageWidth - 160 * z) / 6;
    TextTop = 200;
    TextY = 220;
    OffsetX = 80;
    OffsetY = 40;
    OriginX = 80 * z + TextX;
    OriginY = 40 * z + TextY;

    ClearCanvas();
    ClearScreen();
    if (IsHandThick)
        DrawThicknessGrid();
    else
        DrawGrid();
    DrawAScan();
    DrawStatus();
    DrawGates();

    // Paper order: the header at TextTop+20, then the picture at the TextY the header reached,
    // then the body below the picture.
    TextY = TextTop + 20;
    PrintProtocolHeader();
    PaintScreen();
    WriteProtocolBody();
    printer.EndDoc();
}
