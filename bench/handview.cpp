// Building and painting the manual screen: the largest screen (240 x 126)
// at the largest zoom (10), as a zoom-in or a colour change repaints it.
#include <QApplication>
#include <benchmark/benchmark.h>

#include "qtbenchmain.h"

#include <cstdlib>
#include <vector>

#include "platform/base/messages.h"
#include "platform/qt/canvas.h"
#include "viewer/core/handsetup.h"
#include "viewer/core/viewerglobals.h"
#include "viewer/core/viewhdef.h"

namespace {

struct LargestScreen {
    THandHeader header;
    std::vector<uint8_t> trace;
    TViewHDef view;
    TBitmap picture, protocol;

    // The format globals are set before the file is attached, and the 220 trace points match the
    // 220-byte trace built below.
    LargestScreen()
    {
        IsExtendedFormat = true;
        IsHandFlaw = true;
        IsHandThick = false;
        header.TracePoints = 220;
        header.ObjectBlockSize = 34;
        header.Flags = 0x45;
        header.Gain = 42;
        header.FlawX = 1234;
        header.FlawY = 567;
        header.SweepStart = 0;
        header.SweepEnd = 2000;
        header.GateStart = 300;
        header.GateLength = 1900;
        header.GateLevel = 40;
        header.AgcGateOn = 3;
        header.AgcGateLevel = 70;
        header.AgcGateStart = 100;
        header.AgcGateLength = 400;
        header.TcgPoints = 8;
        for (int i = 0; i < 220; ++i)
            trace.push_back(uint8_t((i * 37) % 256));   // a saw: long vertical runs in every column
        AttachHandFile(view, &header, trace.data(), trace.size());
        LoadHandGlyphs(view);
        // The zoom is set before the picture is sized, so the bitmap holds the surface at the
        // largest zoom.
        view.ZoomX = view.ZoomY = TViewHDef::MaxZoom;
        picture.SetSize(view.SurfaceWidth(TViewHDef::MaxZoom), view.SurfaceHeight(TViewHDef::MaxZoom));
        protocol.SetSize(1000, 230);
        view.SetCanvas(picture.Canvas());
        view.ProtocolCanvas = protocol.Canvas();
    }
};

// A full Redraw into the picture at the largest zoom in every iteration.
void BM_DrawAllLargestZoom(benchmark::State& state)
{
    LargestScreen s;
    for (auto _ : state) {
        s.view.Redraw();
        benchmark::DoNotOptimize(s.picture.Image().constBits());
    }
}
BENCHMARK(BM_DrawAllLargestZoom)->Unit(benchmark::kMillisecond);

// Builds the raster through its separate steps without Redraw; reading one pixel keeps the result
// in use.
void BM_BuildRasterOnly(benchmark::State& state)
{
    LargestScreen s;
    for (auto _ : state) {
        s.view.ClearScreen();
        s.view.DrawGrid();
        s.view.DrawAScan();
        s.view.DrawStatus();
        s.view.DrawGates();
        benchmark::DoNotOptimize(s.view.Pixels[0][0]);
    }
}
BENCHMARK(BM_BuildRasterOnly)->Unit(benchmark::kMicrosecond);

void BM_ZoomRepaint(benchmark::State& state)
{
    LargestScreen s;
    s.view.Redraw();
    // Each iteration zooms out and then back in, and the time covers both steps.
    for (auto _ : state) {
        s.view.ZoomOut();
        s.view.ZoomIn();
        benchmark::DoNotOptimize(s.picture.Image().constBits());
    }
}
BENCHMARK(BM_ZoomRepaint)->Unit(benchmark::kMillisecond);

}   // namespace

// Runs the benchmarks with no setup callback and no ratio report.
int main(int argc, char** argv) { return RunQtBenchmarks(argc, argv); }
