// Helpers of the manual screen's tests: a prepared engine, text dumps of the
// raster, and a reader of the glyph cells written into it.
#pragma once

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/qt/canvas.h"
#include "viewer/core/handglyphs.h"
#include "viewer/core/palettes.h"
#include "viewer/core/viewerglobals.h"
#include "viewer/core/viewhdef.h"

enum class Screen { Normal, Extended144, Extended220 };

// A header whose numbers are easy to follow; the tests change what they look at.
inline THandHeader PlainHeader(Screen screen = Screen::Normal)
{
    THandHeader h;
    h.Year = 7;
    h.Month = 3;
    h.Day = 5;
    h.Hour = 9;
    h.Minute = 4;
    h.Second = 0;
    h.ProbeNumber = 17;
    h.DeviceNumber = 1234;
    h.Gain = 42;
    h.Flags = 0x40;
    h.SweepStart = 0;
    h.SweepEnd = 1400;
    h.GateStart = 200;
    h.GateLength = 300;
    h.GateLevel = 50;
    h.ProbeAngle = 91;
    h.Velocity = 3260;
    h.PrismDelay = 1234;
    h.Frequency = 2500;
    h.TcgPoints = 0;
    h.HeaderLength = 80;
    h.ObjectBlockSize = screen == Screen::Normal ? 32 : 34;
    h.TracePoints = screen == Screen::Extended220 ? 220 : screen == Screen::Extended144 ? 144 : 140;
    return h;
}

inline void LoadAllGlyphs(TViewHDef& v)
{
    TBitmap b;
    for (int n = 0; n < HandGlyphCount; ++n) {
        DrawHandGlyph(n, b);
        v.LoadGlyph(n, b);
    }
}

// Sets the globals and the engine's screen as the set-up does for a file.
inline void PrepareScreen(TViewHDef& v, const THandHeader* header, const uint8_t* trace, size_t traceSize,
                          Screen screen, bool thickness, const std::string& locale = "")
{
    IsHandThick = thickness;
    IsHandFlaw = !thickness;
    IsExtendedFormat = screen != Screen::Normal;
    LocaleId = locale;
    v = TViewHDef();
    v.Header = header;
    v.AScan = trace;
    v.AScanSize = traceSize;
    v.TextX = 20;
    v.TextTop = 10;
    v.ZoomX = v.ZoomY = 3;
    v.Width = screen == Screen::Extended220 ? 240 : 160;
    v.Height = screen == Screen::Extended220 ? 126 : screen == Screen::Extended144 ? 120 : 80;
    LoadAllGlyphs(v);
}

// Rows from yTop down to yTop - rows + 1, columns x0 .. x0 + cols - 1; '.' for 0.
inline std::vector<std::string> Dump(const TViewHDef& v, int x0, int yTop, int cols, int rows)
{
    std::vector<std::string> out;
    for (int y = yTop; y > yTop - rows; --y) {
        std::string line;
        for (int x = x0; x < x0 + cols; ++x) {
            int p = (x >= 0 && x < 240 && y >= 0 && y < 136) ? v.Pixels[x][y] : 0;
            line += p ? char('0' + p) : '.';
        }
        out.push_back(line);
    }
    return out;
}

using Points = std::set<std::pair<int, int>>;

inline Points PixelsOf(const TViewHDef& v, int index)
{
    Points s;
    for (int x = 0; x < 240; ++x)
        for (int y = 0; y < 136; ++y)
            if (v.Pixels[x][y] == index)
                s.insert({x, y});
    return s;
}

inline Points Column(int x, int y1, int y2)
{
    Points s;
    for (int y = y1; y <= y2; ++y)
        s.insert({x, y});
    return s;
}

inline Points Row(int x1, int x2, int y)
{
    Points s;
    for (int x = x1; x <= x2; ++x)
        s.insert({x, y});
    return s;
}

inline const char* const GlyphNames[HandGlyphCount] = {
    "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "s0", "s1", "s2", "s3", "s4", "s5",
    "s6", "s7", "s8", "s9", "C", "Р", ".", "А", "В", "Ч", "У", "D", "G", "S", "-", "Д"};

// The glyph whose ink exactly fills the 5 x 7 cell with top-left (x, y), or "?"
// ("" for a cell without ink).
inline std::string CellAt(const TViewHDef& v, int x, int y)
{
    bool any = false;
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 7; ++j)
            if (x + i >= 0 && x + i < 240 && y - j >= 0 && y - j < 136 && v.Pixels[x + i][y - j] == 3)
                any = true;
    if (!any)
        return "";
    for (int n = 0; n < HandGlyphCount; ++n) {
        bool same = true;
        for (int i = 0; i < 5 && same; ++i)
            for (int j = 0; j < 7 && same; ++j) {
                bool ink = x + i >= 0 && x + i < 240 && y - j >= 0 && y - j < 136 && v.Pixels[x + i][y - j] == 3;
                same = ink == (HandGlyphImages[n][j][i] == '#');
            }
        if (same)
            return GlyphNames[n];
    }
    return "?";
}

// The cells at x, x + 6, ... joined by blanks; empty cells are left out.
inline std::string ReadCells(const TViewHDef& v, int x, int y, int cells)
{
    std::string out;
    for (int k = 0; k < cells; ++k) {
        std::string c = CellAt(v, x + 6 * k, y);
        if (c.empty())
            continue;
        if (!out.empty())
            out += " ";
        out += c;
    }
    return out;
}
