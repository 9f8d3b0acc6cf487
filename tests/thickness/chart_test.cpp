/*
 * Tests how thickness readings become chart series and how the chart maps values to pixels,
 * hit-tests, zooms, prints and draws. Each data test builds a ThickBlock of four-sensor rows with
 * a header Length and passes its Data() to FillSensorSeries or to InitThicknessChart then
 * SetUpThicknessChart, in that order. It then checks points, colours, axes and titles. The drawing
 * tests render into a QImage through a TCanvas, call EndPainting and read pixels back. Every test
 * runs under a dot decimal separator that the fixture sets and then restores.
 */
#include <gtest/gtest.h>

#include "platform/base/numberformat.h"
#include "platform/qt/chart.h"
#include "thickdata.h"
#include "viewer/core/palettes.h"
#include "viewer/core/thicknesschart.h"

namespace {

class ChartTest : public ::testing::Test {
protected:
    // Title texts such as "Максимальная толщина 12.3" use the locale's separator, so a fixed dot
    // makes the expected strings hold on any machine; TearDown resets it so later suites see the
    // user's setting.
    void SetUp() override { SetUserNumberLocale(NumberLocale{".", ","}); }
    void TearDown() override { ResetUserNumberLocale(); }
};

// One plotted point flattened to plain values, so a whole series can be compared with an expected
// vector element by element.
struct P {
    double x, y;
    TColor color;
};

// Copies every point in index order; an empty series gives an empty vector, which the size
// assertions then catch.
std::vector<P> Points(const TAreaSeries& s)
{
    std::vector<P> v;
    for (size_t i = 0; i < s.Count(); ++i)
        v.push_back({s.Point(i).X, s.Point(i).Y, s.Point(i).Color});
    return v;
}

// With Length 6 the series has 7 points at x 0 to 6. Row i fills x 2i and 2i+1, and x 6 repeats
// the third row. The fourth row, which would start at x = Length, is never read. A reading of 8000
// is expected at height 8 with DeviationColor(80, 100), against the block's nominal of 100. A code
// row keeps the height before it, or 0 when it is the first.
TEST_F(ChartTest, SensorSeriesPoints)
{
    ThickBlock b(100);
    b.Row({65535, 9500, 1, 1})      // contact lost at the start: height 0, black
        .Row({8000, 12000, 1, 1})   // sensor 2: over the nominal keeps the height before, grey
        .Row({65534, 9000, 1, 1})   // speed exceeded: olive at the height before
        .Row({5000, 5000, 1, 1});   // not plotted: the row at 2n
    b.header.Length = 6;
    TAreaSeries s1, s2;
    FillSensorSeries(s1, b.Data(), 1);
    FillSensorSeries(s2, b.Data(), 2);
    const TColor c80 = DeviationColor(80, 100), c95 = DeviationColor(95, 100), c90 = DeviationColor(90, 100);
    const std::vector<P> want1 = {{0, 0, ContactLossColor}, {1, 0, ContactLossColor}, {2, 8, c80}, {3, 8, c80},
                                  {4, 8, SpeedExceededColor}, {5, 8, SpeedExceededColor}, {6, 8, SpeedExceededColor}};
    const std::vector<P> want2 = {{0, 9.5, c95}, {1, 9.5, c95}, {2, 9.5, OverNominalColor}, {3, 9.5, OverNominalColor},
                                  {4, 9, c90}, {5, 9, c90}, {6, 9, c90}};
    // ASSERT_EQ inside the loop ends the whole test on a size mismatch, so the indexed checks
    // below never read past either vector.
    for (auto [got, want] : {std::pair{Points(s1), want1}, std::pair{Points(s2), want2}}) {
        ASSERT_EQ(got.size(), want.size());
        for (size_t i = 0; i < want.size(); ++i) {
            EXPECT_EQ(got[i].x, want[i].x) << i;
            EXPECT_NEAR(got[i].y, want[i].y, 1e-5) << i;
            EXPECT_EQ(got[i].color, want[i].color) << i;
        }
    }
}

// The point count is 2·floor(Length/2)+1, capped at 2·rows+1. Length 100 and Length 101 both give
// 101 points. With 10 rows, Length 65535 is capped at 21. A Length below 2, or a block with no
// rows, gives an empty series.
TEST_F(ChartTest, SeriesLengthAndBounds)
{
    struct Case {
        const char* what;
        size_t rows;
        uint16_t length;
        size_t points;
    } cases[] = {
        {"whole file of Length 100", 51, 100, 101},
        {"odd Length", 51, 101, 101},
        {"Length beyond the data", 10, 65535, 21},
        {"Length below 2", 1, 1, 0},
        {"no data", 0, 100, 0},
    };
    for (const Case& c : cases) {
        ThickBlock b(120);
        // Every sensor of every row reads 12000, so any point's colour can be checked against the
        // block's nominal of 120.
        b.Same(c.rows, 12000);
        b.header.Length = c.length;
        TAreaSeries s;
        FillSensorSeries(s, b.Data(), 3);
        EXPECT_EQ(s.Count(), c.points) << c.what;
        // The colour is checked only when there is a point to read.
        if (s.Count()) {   // 12 mm on a nominal of 12 mm: no loss
            EXPECT_EQ(s.Point(0).Color, DeviationColors[0][0]) << c.what;
        }
    }
}

// The cases show these rules. The bottom maximum is Length+10 and the top maximum is Length+5.
// Both increments are (Length+10)/10 truncated, so 65545 gives 6554. The left maximum is
// range[0]+2. In the titles a value below 1 loses its leading zero (.5, .0), and 12.25 rounds to
// 12.3.
TEST_F(ChartTest, AxesAndTitle)
{
    struct Case {
        uint16_t length;
        float range[2];
        double bottomMax, bottomInc, topMax, topInc, leftMax;
        const char* title0;
        const char* title1;
    } cases[] = {
        {100, {0.5f, 0.25f}, 110, 11, 105, 11, 2.5, "Максимальная толщина .5", "Минимальная толщина .3"},
        {100, {0, 0}, 110, 11, 105, 11, 2, "Максимальная толщина .0", "Минимальная толщина .0"},
        {65535, {12.25f, 3}, 65545, 6554, 65540, 6554, 14.25, "Максимальная толщина 12.3", "Минимальная толщина 3.0"},
        {0, {1, 1}, 10, 1, 5, 1, 3, "Максимальная толщина 1.0", "Минимальная толщина 1.0"},
    };
    for (const Case& c : cases) {
        TChart chart;
        // One series per sensor. The checks below show entries 0 to 3 of the palette colour these
        // series, entry 4 the axis labels and entry 5 the title.
        TAreaSeries* series[4] = {chart.AddSeries(), chart.AddSeries(), chart.AddSeries(), chart.AddSeries()};
        InitThicknessChart(chart, series);
        ThickBlock b;
        b.header.Length = c.length;
        SetUpThicknessChart(chart, series, c.range, b.Data(), ATPaletteDefaults);
        EXPECT_EQ(chart.BottomAxis.Maximum, c.bottomMax);
        EXPECT_EQ(chart.BottomAxis.Increment, c.bottomInc);
        EXPECT_EQ(chart.TopAxis.Maximum, c.topMax);
        EXPECT_EQ(chart.TopAxis.Increment, c.topInc);
        EXPECT_NEAR(chart.LeftAxis.Maximum, c.leftMax, 1e-6);
        EXPECT_EQ(chart.LeftAxis.Minimum, 0);
        EXPECT_FALSE(chart.LeftAxis.Automatic || chart.BottomAxis.Automatic || chart.TopAxis.Automatic);
        ASSERT_EQ(chart.Title.Text.size(), 2u);
        EXPECT_EQ(chart.Title.Text[0], c.title0);
        EXPECT_EQ(chart.Title.Text[1], c.title1);
        EXPECT_TRUE(chart.Title.Visible);
        for (int i = 0; i < 4; ++i) {
            EXPECT_TRUE(series[i]->Active);
            EXPECT_EQ(series[i]->SeriesColor, ATPaletteDefaults[i]);
        }
        EXPECT_EQ(chart.BottomAxis.LabelsFont.Color, ATPaletteDefaults[4]);
        EXPECT_EQ(chart.Title.Font.Color, ATPaletteDefaults[5]);
    }
}

// A flat chart of two series at known heights.
struct FlatChart {
    // Both series run over x 0 to 100, at heights 4 and 8. The front series is added first, yet
    // the hit test and the pixels show it on top of the back one.
    TChart chart;
    TAreaSeries *front, *back;
    QImage image{600, 400, QImage::Format_RGB32};
    TCanvas canvas{&image};
    FlatChart()
    {
        chart.View3D = false;
        front = chart.AddSeries();
        back = chart.AddSeries();
        for (double x = 0; x <= 100; ++x) {
            front->AddXY(x, 4, 0x0000FF);
            back->AddXY(x, 8, 0x00FF00);
        }
        // Fixed axis maxima of 10 and 100 with automatic scaling off make every value-to-pixel
        // position below predictable.
        for (TChartAxis* a : {&chart.LeftAxis, &chart.BottomAxis}) {
            a->Automatic = false;
            a->Maximum = a == &chart.LeftAxis ? 10 : 100;
        }
        // Draw computes ChartRect and the axis geometry the tests read afterwards. EndPainting
        // finishes the painting before any pixel is read.
        chart.Draw(canvas, TRect{0, 0, 600, 400});
        canvas.EndPainting();
    }
};

// The end values map to the edge pixels: 0 to Left and 100 to Right-1, and the left axis is
// inverted, so 10 maps to Top. CalcPosPoint turns a pixel back into a value within half a unit.
TEST_F(ChartTest, ValuePixelAndHitTest)
{
    FlatChart f;
    const TRect r = f.chart.ChartRect;
    ASSERT_GT(r.Width(), 300);
    EXPECT_EQ(f.chart.BottomAxis.CalcPosValue(0), r.Left);
    EXPECT_EQ(f.chart.BottomAxis.CalcPosValue(100), r.Right - 1);
    EXPECT_EQ(f.chart.LeftAxis.CalcPosValue(0), r.Bottom - 1);
    EXPECT_EQ(f.chart.LeftAxis.CalcPosValue(10), r.Top);
    EXPECT_NEAR(f.chart.BottomAxis.CalcPosPoint(f.chart.BottomAxis.CalcPosValue(37)), 37, 0.5);
    const int x = f.chart.BottomAxis.CalcPosValue(50);
    const int y2 = f.chart.LeftAxis.CalcPosValue(2), y6 = f.chart.LeftAxis.CalcPosValue(6),
              y9 = f.chart.LeftAxis.CalcPosValue(9);
    // Starts at -1 so the check below shows that SeriesAt wrote the point index, 50 for x at value
    // 50.
    long index = -1;
    // At height 2 both areas cover the point and the front one wins. At 6 only the back area
    // reaches. At 9 neither does, so there is no series.
    EXPECT_EQ(f.chart.SeriesAt(x, y2, &index), f.front);
    EXPECT_EQ(index, 50);
    EXPECT_EQ(f.chart.SeriesAt(x, y6), f.back);
    EXPECT_EQ(f.chart.SeriesAt(x, y9), nullptr);
    // The picture agrees: the front series over the back one.
    EXPECT_EQ(f.image.pixel(x, y2) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(f.image.pixel(x, y6) & 0xFFFFFF, 0x00FF00u);
    EXPECT_EQ(f.image.pixel(x, y9) & 0xFFFFFF, 0xFFFFFFu);
    // Moving the front series one place back puts the other in front.
    f.chart.MoveSeriesLater(0);
    f.chart.Draw(f.canvas, TRect{0, 0, 600, 400});
    EXPECT_EQ(f.chart.SeriesAt(x, y2), f.back);
    // Index 1 is the last series, so there is nothing to move past and the order stays.
    f.chart.MoveSeriesLater(1);   // the last: nothing
    EXPECT_EQ(f.chart.Series(1), f.front);
}

// A zoom to 75% widens the shown span to 100/0.75 ≈ 133.3 and keeps the left axis centred on 5, so
// its minimum becomes 5 − 6.67 ≈ −1.67. The zoom and its undo take effect on Draw, which is why
// each is followed by one.
TEST_F(ChartTest, ZoomAndUndo)
{
    FlatChart f;
    f.chart.ZoomPercent(75);
    f.chart.Draw(f.canvas, TRect{0, 0, 600, 400});
    EXPECT_TRUE(f.chart.Zoomed());
    EXPECT_NEAR(f.chart.BottomAxis.ShownMaximum() - f.chart.BottomAxis.ShownMinimum(), 100 / 0.75, 1e-9);
    EXPECT_NEAR(f.chart.LeftAxis.ShownMinimum(), 5 - 5 / 0.75, 1e-9);
    f.chart.UndoZoom();
    f.chart.Draw(f.canvas, TRect{0, 0, 600, 400});
    EXPECT_EQ(f.chart.BottomAxis.ShownMinimum(), 0);
    EXPECT_EQ(f.chart.BottomAxis.ShownMaximum(), 100);
}

// PrintPartial onto a larger page must leave ChartRect, the value-to-pixel mapping and the hit
// test as they were on screen. Pixel (1200, 1400), near the bottom of the 100–2300 by 100–1500
// target, falls in the front area (heights 0 to 4). Pixel (50, 50), outside the target, stays
// white.
TEST_F(ChartTest, PrintingElsewhereKeepsTheScreenGeometry)
{
    FlatChart f;
    const TRect r = f.chart.ChartRect;
    const int p = f.chart.BottomAxis.CalcPosValue(50);
    QImage page(2400, 1600, QImage::Format_RGB32);
    page.fill(Qt::white);
    TCanvas pc(&page);
    f.chart.PrintPartial(pc, TRect{100, 100, 2300, 1500});
    pc.EndPainting();
    EXPECT_EQ(f.chart.ChartRect.Left, r.Left);
    EXPECT_EQ(f.chart.ChartRect.Bottom, r.Bottom);
    EXPECT_EQ(f.chart.BottomAxis.CalcPosValue(50), p);
    EXPECT_EQ(f.chart.SeriesAt(p, f.chart.LeftAxis.CalcPosValue(2)), f.front);
    // The page shows the chart at its size: the front series' colour in the middle.
    EXPECT_EQ(page.pixel(1200, 1400) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(page.pixel(50, 50) & 0xFFFFFF, 0xFFFFFFu);
}

// There are 32768 rows with readings between 5000 and 8840, and sensor 3 carries a code every
// 500th row. With Length 65535 that makes 65535 points. In three views (3D, 3D seen from elevation
// 270, and flat 2D), every column inside ChartRect at height 2.5, below all readings, must be
// painted.
TEST_F(ChartTest, LongRunDrawsEveryColumnInEveryView)
{
    ThickBlock b(100);
    for (int r = 0; r < 32768; ++r) {
        const uint16_t v = uint16_t(5000 + (r % 97) * 40);
        b.Row({v, v, uint16_t(r % 500 == 0 ? 65535 : v), v});
    }
    b.header.Length = 65535;
    TChart chart;
    TAreaSeries* series[4] = {chart.AddSeries(), chart.AddSeries(), chart.AddSeries(), chart.AddSeries()};
    InitThicknessChart(chart, series);
    const float range[2] = {8.84f, 5.0f};
    SetUpThicknessChart(chart, series, range, b.Data(), ATPaletteDefaults);
    EXPECT_EQ(series[0]->Count(), 65535u);
    QImage image(1200, 700, QImage::Format_RGB32);
    TCanvas canvas(&image);
    for (int view = 0; view < 3; ++view) {
        chart.View3D = view != 2;
        chart.Elevation = view == 1 ? 270 : 299;
        chart.Draw(canvas, TRect{0, 0, 1200, 700});
        canvas.EndPainting();
        const TRect& r = chart.ChartRect;
        // In the view from elevation 270 the bands lie near the bottom edge, so that view is
        // sampled two pixels above Bottom instead of at a value height.
        const int y = view == 1 ? r.Bottom - 2 : chart.LeftAxis.CalcPosValue(2.5);
        for (int x = r.Left + 1; x < r.Right - 1; ++x)
            ASSERT_NE(image.pixel(x, y) & 0xFFFFFF, 0xFFFFFFu) << "view " << view << " x " << x;
    }
}

// Length 60 plots rows 0 to 29 over x 0 to 60. Positions 10, 30 and 50 fall in rows 5, 15 and 25:
// one in each stretch of sensor 1.
TEST_F(ChartTest, ViewFromAboveShowsTheColoursOfReadingsAtHeightZero)
{
    // Sensor 1: a contact loss at the start, then 0 um (the last colour), then
    // a speed code at height 0; every stretch must show its colour seen from above.
    ThickBlock b(100);
    for (int r = 0; r < 30; ++r) {
        const uint16_t v = r < 10 ? 65535 : r < 20 ? 0 : 65534;
        b.Row({v, 9000, 9000, 9000});
    }
    b.Row({9000, 9000, 9000, 9000});
    b.header.Length = 60;
    TChart chart;
    TAreaSeries* series[4] = {chart.AddSeries(), chart.AddSeries(), chart.AddSeries(), chart.AddSeries()};
    InitThicknessChart(chart, series);
    const float range[2] = {9.0f, 9.0f};
    SetUpThicknessChart(chart, series, range, b.Data(), ATPaletteDefaults);
    chart.View3D = true;
    // Rotation 360 with elevation 270 looks straight down, so only each reading's colour decides
    // the pixel, even at height 0.
    chart.Rotation = 360;
    chart.Elevation = 270;
    QImage image(800, 500, QImage::Format_RGB32);
    TCanvas canvas(&image);
    chart.Draw(canvas, TRect{0, 0, 800, 500});
    canvas.EndPainting();
    const TRect& r = chart.ChartRect;
    const int y = r.Bottom - 3;   // the band of the first series
    struct Case {
        double position;
        TColor color;
    };
    const Case cases[] = {{10, ContactLossColor}, {30, DeviationColors[4][9]}, {50, SpeedExceededColor}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        const int x = chart.BottomAxis.CalcPosValue(c.position);
        EXPECT_EQ(image.pixel(x, y) & 0xFFFFFF, ToQColor(c.color).rgb() & 0xFFFFFF);
    }
}

}   // namespace
