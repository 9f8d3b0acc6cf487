// A small chart drawn on a TCanvas: area series with a colour per point, axes
// set by hand, a title of several lines, a 3D look by an oblique projection,
// a view from above, zoom of the axes by a percentage. It draws at most a few
// primitives per pixel column, so a series of any length costs the same.
#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/qt/canvas.h"

struct TChartPoint {
    double X, Y;
    TColor Color;
};

class TAreaSeries {
public:
    std::string Title;
    TColor SeriesColor = clRed;
    TColor LinePenColor = clBlack;
    bool Active = true;
    bool AreaLinesVisible = false;   // lines from each point down to the base
    bool OutlineVisible = false;     // the curve's outline

    void Clear() { points_.clear(); }
    // Points are added in ascending x.
    void AddXY(double x, double y, TColor color) { points_.push_back({x, y, color}); }
    size_t Count() const { return points_.size(); }
    const TChartPoint& Point(size_t i) const { return points_[i]; }
    // Index of the last point with X <= x; -1 before the first.
    long IndexAt(double x) const;
    // y on the straight segment through x (the first or last y outside).
    double YAt(double x) const;

private:
    std::vector<TChartPoint> points_;
};

class TChartAxis {
public:
    bool Automatic = true;
    bool Visible = true;
    double Minimum = 0, Maximum = 10;
    double Increment = 0;                    // 0: about ten labels
    std::string AxisValuesFormat = "#,##0.#";
    TFont LabelsFont;

    // Pixel of a value and value of a pixel, on the last screen drawing.
    int CalcPosValue(double value) const;
    double CalcPosPoint(int pixel) const;
    std::string LabelValue(double value) const;

    // The range drawn: Minimum..Maximum, widened or narrowed by the zoom.
    double ShownMinimum() const { return shownMin_; }
    double ShownMaximum() const { return shownMax_; }

private:
    friend class TChart;
    bool horizontal_ = true;
    double shownMin_ = 0, shownMax_ = 10;
    int startPos_ = 0, endPos_ = 1;   // pixels of shownMin_ and shownMax_
};

class TChart {
public:
    TChart();
    TChartAxis LeftAxis, BottomAxis, TopAxis, DepthAxis;
    struct {
        std::vector<std::string> Text;
        TFont Font;
        bool Visible = false;
    } Title;
    TFont LegendFont;   // the chart shows no legend; kept for its colour
    TColor BackColor = clWhite;
    TColor AxisColor = clBlack;

    bool View3D = true;
    int Rotation = 349, Elevation = 299;
    int Chart3DPercent = 20;   // depth, per cent of the plot's smaller side

    // The chart owns its series; the list order sets the depth in 3D and the
    // drawing order in 2D: the first series stands in front.
    TAreaSeries* AddSeries();
    int SeriesCount() const { return int(order_.size()); }
    TAreaSeries* Series(int index) const { return order_[index]; }
    int IndexOf(const TAreaSeries* s) const;
    // Changes places with the next series in the list (nothing for the last).
    void MoveSeriesLater(int index);

    // The view from above: 3D on and elevation 270.
    bool TopView() const { return View3D && Elevation == 270; }
    // Percentage zoom of the four axes about their middles (above 100 in, below out).
    void ZoomPercent(double percent);
    void UndoZoom() { zoom_ = 1; }
    bool Zoomed() const { return zoom_ != 1; }

    // Draws the whole chart into bounds on the canvas; the geometry below
    // (and the axes' pixel scales) are those of this drawing.
    void Draw(TCanvas& canvas, const TRect& bounds);
    // Draws it onto another canvas (a page) and keeps the screen geometry.
    void PrintPartial(TCanvas& canvas, const TRect& bounds);

    // Geometry of the last Draw: the front plot rectangle and the 3D offsets
    // of the back wall (right and up).
    TRect ChartRect;
    int Width3D = 0, Height3D = 0;

    // The series drawn at a pixel of the last Draw (front-most first), or null;
    // *valueIndex the point under it.
    TAreaSeries* SeriesAt(int x, int y, long* valueIndex = nullptr) const;

private:
    struct Geometry;
    struct Column {
        int top;      // first pixel of the area in this column; INT_MAX when none
        int bottom;   // below the last pixel to paint (in 2D the series in front hide the rest)
        TColor color;
    };
    struct Drawn {
        const TAreaSeries* series;
        int dx, dy;       // offset of its front face
        int bandTop, bandBottom;   // the view from above
        std::vector<Column> columns;   // one per plot pixel column
    };
    void Render(TCanvas& canvas, const TRect& bounds);
    void DrawWalls(TCanvas& canvas);
    void DrawAxes(TCanvas& canvas, const TRect& bounds);
    void DrawSeries(TCanvas& canvas, std::vector<Drawn>* drawn);
    void DrawBand(TCanvas& canvas, const Drawn& d);
    void DrawFace(TCanvas& canvas, const Drawn& d);
    void DrawSlice(TCanvas& canvas, const Drawn& d, int sx, int sy);
    void Layout(TCanvas& canvas, const TRect& bounds);
    void Columns(const TAreaSeries& s, std::vector<Column>& columns) const;
    void ScaleAxes();
    double LabelStep(const TChartAxis& a) const;
    double FirstLabel(const TChartAxis& a, double inc) const;
    TFont ScaledFont(TFont f) const;
    // Screen pixels to device pixels.
    int U(int pixels) const { return std::max(1, int(pixels * scale_ + 0.5)); }
    std::vector<TAreaSeries*> ActiveSeries() const;

    std::vector<std::unique_ptr<TAreaSeries>> owned_;
    std::vector<TAreaSeries*> order_;
    std::vector<Drawn> drawn_;
    double zoom_ = 1;    // range factor: 2 shows twice the range
    double scale_ = 1;   // device pixels per screen pixel while drawing
};
