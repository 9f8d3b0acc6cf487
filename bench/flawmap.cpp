// Painting the flaw map: a scroll step and a full repaint at a fixed scale
// cost the same at the shortest and the longest Length, since only the
// positions on screen are visited. The fitted repaint, which has the whole
// length on screen, is measured beside them, and against a plain QPainter
// filling the same bar rectangles into an image of the same size.
#include <QApplication>
#include <QPainter>
#include <benchmark/benchmark.h>

#include "qtbenchmain.h"
#include "ratioreport.h"

#include <cmath>
#include <cstdlib>

#include "platform/qt/canvas.h"
#include "support/fixtures/resultfixtures.h"
#include "viewer/core/palettes.h"
#include "viewer/core/viewadef.h"

namespace {

struct Map {
    TAutoFlawHeader header;
    Bytes data;
    TBitmap bitmap{1200, 500};
    TScrollBar bar;
    TViewADef view;

    explicit Map(int length)
    {
        header.Length = uint16_t(length);
        header.Channels = 3;
        data = MakeFlawData(header.Length, 3);
        view.SetHeader(&header);
        view.SetData(data.data(), data.size());
        view.SetScrollBar(&bar);
        view.SetCanvas(bitmap.Canvas());
    }
    // Two pixels per position, as after a few zoom steps.
    void Zoomed()
    {
        while (view.ScaleX < 2.0f)
            view.ZoomInH();
    }
};

void BM_ScrollStep(benchmark::State& state)
{
    Map m(int(state.range(0)));
    m.Zoomed();
    const int last = std::max(1, m.bar.Max());
    int s = 0;
    for (auto _ : state) {
        s = (s + 1) % last;
        m.view.ScrollTo(s);
        benchmark::DoNotOptimize(m.bitmap.Image().constBits());
    }
}
BENCHMARK(BM_ScrollStep)->Arg(1000)->Arg(65535)->Unit(benchmark::kMicrosecond);

void BM_RepaintZoomed(benchmark::State& state)
{
    Map m(int(state.range(0)));
    m.Zoomed();
    m.view.ScrollTo(m.bar.Max() / 2);
    for (auto _ : state) {
        m.view.Redraw();
        benchmark::DoNotOptimize(m.bitmap.Image().constBits());
    }
}
BENCHMARK(BM_RepaintZoomed)->Arg(1000)->Arg(65535)->Unit(benchmark::kMicrosecond);

void BM_SelectionMove(benchmark::State& state)
{
    Map m(int(state.range(0)));
    m.Zoomed();
    m.view.Redraw();
    int x = 100;
    for (auto _ : state) {
        x = x >= 1100 ? 100 : x + 7;
        m.view.MoveSelection(x);
        benchmark::DoNotOptimize(m.bitmap.Image().constBits());
    }
}
BENCHMARK(BM_SelectionMove)->Arg(1000)->Arg(65535)->Unit(benchmark::kMicrosecond);

void BM_RepaintFitted(benchmark::State& state)
{
    Map m(int(state.range(0)));
    for (auto _ : state) {
        m.view.Redraw();
        benchmark::DoNotOptimize(m.bitmap.Image().constBits());
    }
}
BENCHMARK(BM_RepaintFitted)->Arg(1000)->Arg(65535)->Unit(benchmark::kMicrosecond);

struct Bar {
    QRect Rect;
    QColor Color;
};

// The bars the fitted map paints: a rectangle per run of equal cells, less
// those a later, taller one over the same columns covers whole.
std::vector<Bar> FittedBars(const Map& m)
{
    const TViewADef& v = m.view;
    const int channels = m.header.Channels, length = m.header.Length;
    std::vector<Bar> bars;
    for (int c = 0; c < channels; ++c) {
        std::vector<TRect> stack;
        std::vector<TColor> colors;
        auto flush = [&] {
            for (size_t k = 0; k < stack.size(); ++k) {
                const TRect& r = stack[k];
                bars.push_back({QRect(r.Left, r.Top, r.Width(), r.Height()), ToQColor(colors[k])});
            }
            stack.clear();
            colors.clear();
        };
        auto cell = [&](int p) { return std::make_pair(m.data[2 * (size_t(p) * channels + c)], m.data[2 * (size_t(p) * channels + c) + 1]); };
        auto add = [&](int a, int b) {
            const auto [size, kind] = cell(a);
            int h = std::min(int(size * double(v.ScaleY)), v.RowHeight);
            const int x0 = v.PositionX(a), w = int(std::ceil((b - a) * double(v.ScaleX)));
            const int base = v.TopMargin + (c + 1) * v.RowHeight;
            const TRect r{x0, base - h + 1, x0 + w, base};
            if (!stack.empty() && (stack.back().Left != r.Left || stack.back().Right != r.Right))
                flush();
            while (!stack.empty() && stack.back().Top >= r.Top) {
                stack.pop_back();
                colors.pop_back();
            }
            stack.push_back(r);
            colors.push_back(FlawKindColor(kind));
        };
        int start = 0;
        for (int p = 1; p <= length; ++p)
            if (p == length || cell(p) != cell(start)) {
                if (cell(start).first != 0)
                    add(start, p);
                start = p;
            }
        flush();
    }
    return bars;
}

void BM_RepaintFittedBaseline(benchmark::State& state)
{
    Map m(int(state.range(0)));
    const std::vector<Bar> bars = FittedBars(m);
    QImage image(m.bitmap.Width(), m.bitmap.Height(), QImage::Format_RGB32);
    image.fill(Qt::white);
    for (auto _ : state) {
        QPainter p(&image);
        for (const Bar& b : bars)
            p.fillRect(b.Rect, b.Color);
        p.end();
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["rectangles"] = double(bars.size());
}
BENCHMARK(BM_RepaintFittedBaseline)->Arg(65535)->Unit(benchmark::kMicrosecond);

}   // namespace

int main(int argc, char** argv)
{
    RatioReporter reporter({{"fitted repaint at Length 65535", "BM_RepaintFitted/65535", "BM_RepaintFittedBaseline/65535"}});
    return RunQtBenchmarks(argc, argv, [] { SetDefaultPalettes(); }, &reporter);
}
