// Painting the flaw map: a scroll step and a full repaint at a fixed scale
// cost the same at the shortest and the longest Length, since only the
// positions on screen are visited. The fitted repaint, which has the whole
// length on screen, is measured beside them.
#include <QApplication>
#include <benchmark/benchmark.h>

#include "qtbenchmain.h"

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

}   // namespace

int main(int argc, char** argv) { return RunQtBenchmarks(argc, argv, [] { SetDefaultPalettes(); }); }
