// A flaw map on a bitmap for the engine's tests: a header, a data block of
// exactly the given cells and a canvas, with helpers that read the picture.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/qt/canvas.h"
#include "viewer/core/palettes.h"
#include "viewer/core/viewadef.h"

struct Cell {
    int pos, channel;   // channel 1-based
    uint8_t size, kind;
};

// The test's scroll bar: counts the reports of changes.
class RecordingBar : public TScrollBar {
public:
    int changes = 0;

protected:
    void Changed() override { ++changes; }
};

struct FlawMap {
    TAutoFlawHeader header;
    std::vector<uint8_t> data;   // exactly Length x Channels x 2 bytes unless cut
    TBitmap bitmap;
    TViewADef view;
    RecordingBar bar;

    FlawMap(int length, int channels, int width, int height = 500)
    {
        header.Length = uint16_t(length);
        header.Channels = uint8_t(channels);
        data.assign(size_t(length) * channels * 2, 0);
        bitmap.SetSize(width, height);
        SetDefaultPalettes();
    }

    void Put(const Cell& c)
    {
        size_t i = 2 * (size_t(c.pos) * header.Channels + c.channel - 1);
        data[i] = c.size;
        data[i + 1] = c.kind;
    }
    void Put(std::initializer_list<Cell> cells)
    {
        for (const Cell& c : cells)
            Put(c);
    }
    // A run of equal cells from `from` up to, not including, `to`.
    void Run(int from, int to, int channel, uint8_t size, uint8_t kind)
    {
        for (int p = from; p < to; ++p)
            Put({p, channel, size, kind});
    }

    // Shows the map as the set-up does: attach, fit, scroll to 0, paint.
    void Show()
    {
        view.SetHeader(&header);
        view.SetData(data.data(), data.size());
        view.SetScrollBar(&bar);
        view.SetCanvas(bitmap.Canvas());
        view.ClearCanvas();
        view.ScrollTo(0);
        view.Redraw();
    }

    // Shows it, then paints again at a scale and first position of the test's
    // choice with the selection window parked at the right edge.
    void Paint(float scale, int firstPos = 0)
    {
        Show();
        view.ScaleX = scale;
        view.FirstPos = firstPos;
        view.SelX = bitmap.Width() - 10;
        view.ClearCanvas();
        view.Redraw();
    }

    QImage Image() { return bitmap.Image(); }
    TColor Pixel(int x, int y) { return bitmap.Canvas()->Pixel(x, y); }
    int Base(int c) const { return view.TopMargin + (c + 1) * view.RowHeight; }
};

// One bar as seen in the picture: columns [x0, x1), rows of colour above the base line.
struct Bar {
    int x0, x1, rows;
    TColor color;
    bool operator==(const Bar& o) const { return x0 == o.x0 && x1 == o.x1 && rows == o.rows && color == o.color; }
};

inline std::ostream& operator<<(std::ostream& os, const Bar& b)
{
    return os << "{" << b.x0 << ".." << b.x1 << " rows " << b.rows << " colour " << std::hex << b.color << std::dec
              << "}";
}

// Bars of channel c (0-based): neighbouring columns of the same colour and
// height make one bar.
inline std::vector<Bar> BarsOf(FlawMap& m, int c, int fromX = -1, int toX = -1)
{
    const TColor face = ColorToRGB(clBtnFace);
    const int base = m.Base(c);
    std::vector<Bar> bars;
    int from = fromX < 0 ? m.view.LeftMargin : fromX;
    int to = toX < 0 ? std::min({m.bitmap.Width(), m.view.SelX - 1, m.view.PositionX(m.header.Length)}) : toX;
    for (int x = from; x < to; ++x) {
        TColor col = m.Pixel(x, base - 1);
        if (col == face || col == clWhite)
            continue;
        int rows = 0;
        while (rows < m.view.RowHeight && m.Pixel(x, base - 1 - rows) == col)
            ++rows;
        if (!bars.empty() && bars.back().x1 == x && bars.back().color == col && bars.back().rows == rows)
            bars.back().x1 = x + 1;
        else
            bars.push_back({x, x + 1, rows, col});
    }
    return bars;
}
