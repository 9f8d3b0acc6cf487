// Painting the thickness chart of the longest run (65 535 mm: four sensors of
// 65 535 points each) at 1200 x 700, by our chart in each of its views and,
// for comparison, by Qt Charts' QAreaSeries painting the same points at the
// same size (one colour per series: Qt Charts cannot colour per point).
#include <QApplication>
#include <QAreaSeries>
#include <QChart>
#include <QGraphicsScene>
#include <QLineSeries>
#include <QPainter>
#include <QValueAxis>
#include <benchmark/benchmark.h>

#include "qtbenchmain.h"

#include <cstdlib>
#include <vector>

#include "platform/qt/chart.h"
#include "viewer/core/palettes.h"
#include "viewer/core/thicknesschart.h"
#include "viewer/reader/resultreader.h"

namespace {

// Both charts draw into an image of this one size, so their times compare directly.
constexpr int Width = 1200, Height = 700;

// Builds a thickness data block in memory: rows of four 16-bit words, one per sensor, low byte
// first.
struct LongRun {
    TAutoThickHeader header{};
    std::vector<uint8_t> block;
    float range[2] = {0, 0};

    LongRun()
    {
        header.Length = 65535;
        header.Thickness = 100;
        header.Velocity = 40;   // a raw word is the reading in um
        // 65535 / 2 + 1 = 32768 rows of 8 bytes, 262144 bytes in all.
        const size_t rows = header.Length / 2 + 1;
        block.resize(rows * 8);
        for (size_t r = 0; r < rows; ++r)
            for (int s = 0; s < 4; ++s) {
                // Values cycle through 6000..9499; e.g. row 0, sensor 1 gives 6000 + 101 = 6101.
                // Rows 50, 223, 396 and so on hold 65535 in every sensor.
                uint16_t v = uint16_t(6000 + (r * 37 + s * 101) % 3500);
                if (r % 173 == 50)
                    v = 65535;
                block[r * 8 + 2 * s] = uint8_t(v);
                block[r * 8 + 2 * s + 1] = uint8_t(v >> 8);
            }
        // ItemsRead counts words: 262144 / 2 = 131072.
        header.ItemsRead = uint32_t(block.size() / 2);
        range[0] = 9.5f;
        range[1] = 6.0f;
    }
    // Rebuilt from block on each call; each benchmark calls it once during its set-up, outside the
    // timed loop.
    TThickData Data() const { return ThickDataOf(block.data(), block.size(), header); }
};

// Built once on the first call, before any timed loop, and shared so that both benchmarks plot the
// same points.
const LongRun& Run()
{
    static const LongRun run;
    return run;
}

void BM_OwnChart(benchmark::State& state)
{
    TChart chart;
    TAreaSeries* series[SensorCount] = {chart.AddSeries(), chart.AddSeries(), chart.AddSeries(), chart.AddSeries()};
    InitThicknessChart(chart, series);
    SetUpThicknessChart(chart, series, Run().range, Run().Data(), ATPaletteDefaults);
    // View 2 turns 3D off; views 0 and 1 stay 3D and differ only in Elevation, 299 against 270.
    const int view = int(state.range(0));   // 0: 3D, 1: from above, 2: from the front
    chart.View3D = view != 2;
    chart.Elevation = view == 1 ? 270 : 299;
    QImage image(Width, Height, QImage::Format_RGB32);
    TCanvas canvas(&image);
    for (auto _ : state) {
        chart.Draw(canvas, TRect{0, 0, Width, Height});
        canvas.EndPainting();
        benchmark::DoNotOptimize(image.bits());
    }
    state.SetLabel(view == 0 ? "3D" : view == 1 ? "from above" : "from the front");
}
BENCHMARK(BM_OwnChart)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_QtChartsArea(benchmark::State& state)
{
    // Set up exactly as BM_OwnChart's chart, only to take its points and axis maxima for Qt
    // Charts.
    TChart model;   // the same points as our chart holds
    TAreaSeries* series[SensorCount] = {model.AddSeries(), model.AddSeries(), model.AddSeries(), model.AddSeries()};
    InitThicknessChart(model, series);
    SetUpThicknessChart(model, series, Run().range, Run().Data(), ATPaletteDefaults);

    QGraphicsScene scene;
    // Ownership follows Qt's rules: the chart passes to the scene when added, and the axes and
    // area series pass to the chart.
    auto* chart = new QChart;
    chart->legend()->hide();
    auto* x = new QValueAxis;
    auto* y = new QValueAxis;
    x->setRange(0, model.BottomAxis.Maximum);
    y->setRange(0, model.LeftAxis.Maximum);
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    for (TAreaSeries* s : series) {
        auto* upper = new QLineSeries;
        QList<QPointF> points;
        points.reserve(qsizetype(s->Count()));
        for (size_t i = 0; i < s->Count(); ++i)
            points.append(QPointF(s->Point(i).X, s->Point(i).Y));
        upper->replace(points);
        auto* area = new QAreaSeries(upper);
        area->setPen(Qt::NoPen);
        area->setColor(QColor(0x60, 0xFF, 0x60));
        chart->addSeries(area);
        area->attachAxis(x);
        area->attachAxis(y);
    }
    scene.addItem(chart);
    chart->setGeometry(0, 0, Width, Height);
    scene.setSceneRect(0, 0, Width, Height);
    QImage image(Width, Height, QImage::Format_RGB32);
    {   // lay out once before timing
        QPainter p(&image);
        scene.render(&p);
    }
    for (auto _ : state) {
        // Cleared on each pass so that every render starts from a blank image.
        image.fill(Qt::white);
        QPainter p(&image);
        scene.render(&p, QRectF(0, 0, Width, Height), QRectF(0, 0, Width, Height));
        p.end();
        benchmark::DoNotOptimize(image.bits());
    }
}
BENCHMARK(BM_QtChartsArea)->Unit(benchmark::kMillisecond);

}   // namespace

// No set-up step and the default reporter: the benchmarks registered above run as they are.
int main(int argc, char** argv) { return RunQtBenchmarks(argc, argv); }
