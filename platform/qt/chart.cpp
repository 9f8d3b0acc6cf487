/*
 * Draws area series onto a TCanvas one pixel column at a time. Render fills the background, sets
 * each axis's shown range from the data and zoom, and lays out the plot rectangle from the label
 * sizes. It then draws the 3D walls, the series and the axes, in that order. Columns reduces a
 * series to one Column per pixel; DrawSeries gathers these back to front into drawn_, which the
 * Draw methods paint and SeriesAt later hit-tests. The shared state is the axes'
 * shownMin_/shownMax_ and startPos_/endPos_, through which CalcPosValue and CalcPosPoint map
 * values to pixels and back.
 */
#include "platform/qt/chart.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "platform/base/numberformat.h"

namespace {

// Marks a column with no area; being above any real pixel row, it is also the starting value of
// the roof search in DrawSlice.
constexpr int NoArea = INT_MAX;

TColor Darker(TColor c)
{
    // Each channel is scaled to four fifths, e.g. 200 becomes 160; used for the roofs and sides of
    // 3D slices.
    return MakeColor(uint8_t(RedOf(c) * 4 / 5), uint8_t(GreenOf(c) * 4 / 5), uint8_t(BlueOf(c) * 4 / 5));
}

// Device pixels per screen pixel of the canvas (96 per inch on screen).
double DeviceScale(TCanvas& canvas)
{
    // Divides the pixel height of a size-72 font by 96, its height on the screen, e.g. 300 on a
    // page gives 3.125; the caller's font is put back after.
    const TFont kept = canvas.Font;
    canvas.Font = TFont{};
    canvas.Font.SetSize(72);
    const double scale = canvas.FontPixelHeight() / 96.0;
    canvas.Font = kept;
    return scale;
}

}   // namespace

// ---------------------------------------------------------------- series

long TAreaSeries::IndexAt(double x) const
{
    // upper_bound finds the first point with X > x, so the index before it is the last point with
    // X <= x, or -1. Points must be in ascending X; with X = 0,1,1,2 and x = 1 it returns 2, the
    // last of the equal ones.
    auto it = std::upper_bound(points_.begin(), points_.end(), x,
                               [](double v, const TChartPoint& p) { return v < p.X; });
    return long(it - points_.begin()) - 1;
}

double TAreaSeries::YAt(double x) const
{
    if (points_.empty())
        return 0;
    const long i = IndexAt(x);
    // Outside the points the end Y is held flat.
    if (i < 0)
        return points_.front().Y;
    if (size_t(i) + 1 >= points_.size())
        return points_.back().Y;
    const TChartPoint& a = points_[size_t(i)];
    const TChartPoint& b = points_[size_t(i) + 1];
    if (b.X == a.X)
        return b.Y;
    // E.g. a = (0,10), b = (4,30), x = 1 gives 10 + 20 * 1/4 = 15.
    return a.Y + (b.Y - a.Y) * (x - a.X) / (b.X - a.X);
}

// ---------------------------------------------------------------- axis

int TChartAxis::CalcPosValue(double value) const
{
    const double span = shownMax_ - shownMin_;
    if (span == 0)
        return startPos_;
    // Linear map of the shown range onto startPos_..endPos_; the left axis runs from the bottom
    // pixel up, so larger values get smaller y. The clamp keeps values far outside a zoomed range
    // within int.
    const double p = startPos_ + (value - shownMin_) / span * (endPos_ - startPos_);
    return int(std::lround(std::clamp(p, -1e6, 1e6)));
}

double TChartAxis::CalcPosPoint(int pixel) const
{
    if (endPos_ == startPos_)
        return shownMin_;
    // The inverse of CalcPosValue, unrounded, so a pixel maps to a fractional value.
    return shownMin_ + double(pixel - startPos_) / (endPos_ - startPos_) * (shownMax_ - shownMin_);
}

std::string TChartAxis::LabelValue(double value) const { return FormatFloat(AxisValuesFormat, value); }

// ---------------------------------------------------------------- chart

TChart::TChart()
{
    // ScaledFont multiplies these heights by scale_ when printing.
    for (TChartAxis* a : {&LeftAxis, &BottomAxis, &TopAxis, &DepthAxis})
        a->LabelsFont.Height = -11;
    // Only the left axis is vertical; LabelStep allows its labels every 16 pixels instead of every
    // 40.
    LeftAxis.horizontal_ = false;
    TopAxis.Visible = false;
    DepthAxis.Visible = false;
    Title.Font.Height = -13;
    LegendFont.Height = -11;
}

TAreaSeries* TChart::AddSeries()
{
    // owned_ keeps the series alive in creation order; order_ holds the same pointers in display
    // order, which MoveSeriesLater rearranges without moving any series.
    owned_.push_back(std::make_unique<TAreaSeries>());
    order_.push_back(owned_.back().get());
    return order_.back();
}

int TChart::IndexOf(const TAreaSeries* s) const
{
    auto it = std::find(order_.begin(), order_.end(), s);
    return it == order_.end() ? -1 : int(it - order_.begin());
}

void TChart::MoveSeriesLater(int index)
{
    if (index >= 0 && index + 1 < int(order_.size()))
        std::swap(order_[size_t(index)], order_[size_t(index) + 1]);
}

void TChart::ZoomPercent(double percent)
{
    // zoom_ scales the shown range: 200 halves it, 50 doubles it, and repeated calls compound.
    // Zero and negative percents are ignored.
    if (percent > 0)
        zoom_ *= 100 / percent;
}

std::vector<TAreaSeries*> TChart::ActiveSeries() const
{
    std::vector<TAreaSeries*> v;
    for (TAreaSeries* s : order_)
        if (s->Active)
            v.push_back(s);
    return v;
}

struct TChart::Geometry {
    TRect rect;
    int w3, h3;
    TChartAxis left, bottom, top;
    std::vector<Drawn> drawn;
};

void TChart::ScaleAxes()
{
    double maxX = 0, maxY = 0;
    // Maxima are gathered only when some axis is automatic; they start at 0, so negative data
    // never lowers an automatic axis below 0.
    if (BottomAxis.Automatic || TopAxis.Automatic || LeftAxis.Automatic)
        for (const TAreaSeries* s : ActiveSeries())
            for (size_t i = 0; i < s->Count(); ++i) {
                maxX = std::max(maxX, s->Point(i).X);
                maxY = std::max(maxY, s->Point(i).Y);
            }
    auto scale = [this](TChartAxis& a, double dataMax) {
        double lo = a.Automatic ? 0 : a.Minimum;
        // With no positive data an automatic axis shows 0..1 rather than an empty span.
        double hi = a.Automatic ? (dataMax > 0 ? dataMax : 1) : a.Maximum;
        // Zoom about the middle: 0..10 at zoom 0.5 gives mid 5, half 2.5, shown 2.5..7.5.
        const double mid = (lo + hi) / 2, half = (hi - lo) / 2 * zoom_;
        a.shownMin_ = mid - half;
        a.shownMax_ = mid + half;
    };
    scale(BottomAxis, maxX);
    scale(TopAxis, maxX);
    scale(LeftAxis, maxY);
}

void TChart::Layout(TCanvas& canvas, const TRect& bounds)
{
    auto textHeight = [&canvas, this](const TFont& f) {
        canvas.Font = ScaledFont(f);
        return canvas.TextHeight(QStringLiteral("0"));
    };
    // U converts to device pixels, so gaps and ticks grow with the printer's resolution.
    const int gap = U(6), tick = U(4);
    int top = bounds.Top + gap;
    if (Title.Visible && !Title.Text.empty())
        top += int(Title.Text.size()) * textHeight(Title.Font) + gap;
    const int labelH = textHeight(LeftAxis.LabelsFont);
    if (TopAxis.Visible)
        top += textHeight(TopAxis.LabelsFont) + tick;
    int left = bounds.Left + gap;
    if (LeftAxis.Visible) {
        canvas.Font = ScaledFont(LeftAxis.LabelsFont);
        int w = 0;
        const double inc = LabelStep(LeftAxis);
        // The 1e-9 margin lets a label that lands on shownMax_ after repeated additions still
        // count; the loop stops at once when there is no step.
        for (double v = FirstLabel(LeftAxis, inc); v <= LeftAxis.shownMax_ + inc * 1e-9 && inc > 0; v += inc)
            w = std::max(w, canvas.TextWidth(LeftAxis.LabelValue(v)));
        left += w + tick + gap;
    }
    if (TopView()) {
        canvas.Font = ScaledFont(DepthAxis.LabelsFont);
        int w = 0;
        for (const TAreaSeries* s : ActiveSeries())
            w = std::max(w, canvas.TextWidth(s->Title));
        // Seen from above, the left margin must also hold the series titles drawn beside their
        // bands.
        left = std::max(left, bounds.Left + gap + w + gap);
    }
    int bottom = bounds.Bottom - gap;
    if (BottomAxis.Visible)
        bottom -= textHeight(BottomAxis.LabelsFont) + tick;
    int right = bounds.Right - gap - labelH * 2;
    Width3D = Height3D = 0;
    if (View3D && !TopView()) {
        // E.g. a 400 x 300 plot at 20 per cent gives depth 60, Width3D 42 and Height3D 30; the
        // front face shrinks by these so the back wall stays inside bounds.
        const int depth = std::max(0, std::min(right - left, bottom - top) * Chart3DPercent / 100);
        Width3D = depth * 7 / 10;
        Height3D = depth / 2;
    }
    // At least one pixel wide and tall, so the axes' pixel spans never vanish.
    ChartRect = TRect{left, top + Height3D, std::max(left + 1, right - Width3D), std::max(top + Height3D + 1, bottom)};
    BottomAxis.startPos_ = TopAxis.startPos_ = ChartRect.Left;
    // The right and bottom edges are exclusive, hence the - 1; the left axis is reversed so values
    // rise upward.
    BottomAxis.endPos_ = TopAxis.endPos_ = ChartRect.Right - 1;
    LeftAxis.startPos_ = ChartRect.Bottom - 1;
    LeftAxis.endPos_ = ChartRect.Top;
}

double TChart::LabelStep(const TChartAxis& a) const
{
    const double span = a.shownMax_ - a.shownMin_;
    if (!(span > 0))
        return 0;
    // Without an increment, a tenth of the span.
    double inc = a.Increment > 0 ? a.Increment : span / 10;
    // Never more labels than a few per hundred pixels, whatever the increment.
    const int pixels = std::abs(a.endPos_ - a.startPos_) + 1;
    // E.g. span 100, step 10 on a 200-pixel horizontal axis: at most 5 labels, so the step doubles
    // once to 20.
    const double most = std::max(2, pixels / U(a.horizontal_ ? 40 : 16));
    while (span / inc > most)
        inc *= 2;
    return inc;
}

double TChart::FirstLabel(const TChartAxis& a, double inc) const
{
    // The first multiple of the step at or above shownMin_, e.g. min 2.5 and step 2 give 4; the
    // 1e-9 keeps a minimum just above a multiple from skipping it.
    return inc > 0 ? std::ceil(a.shownMin_ / inc - 1e-9) * inc : a.shownMin_;
}

TFont TChart::ScaledFont(TFont f) const
{
    // A zero height is left for the default font.
    if (f.Height)
        f.Height = int(std::lround(f.Height * scale_));
    return f;
}

void TChart::Columns(const TAreaSeries& s, std::vector<Column>& columns) const
{
    const int n = ChartRect.Width();
    // Every column starts empty; only columns the data reaches are filled below.
    columns.assign(size_t(std::max(n, 0)), Column{NoArea, ChartRect.Bottom, clBlack});
    if (s.Count() == 0)
        return;
    const double first = s.Point(0).X, last = s.Point(s.Count() - 1).X;
    const TChartAxis& x = BottomAxis;
    const TChartAxis& y = LeftAxis;
    // Data units per pixel; column c covers an interval of that width around the value at its
    // centre.
    const double perPixel = (x.shownMax_ - x.shownMin_) / std::max(1, x.endPos_ - x.startPos_);
    const int base = ChartRect.Bottom;
    const long count = long(s.Count());
    long i1 = -1;   // last point at or before the column's right edge; the columns go left to right
    for (int c = 0; c < n; ++c) {
        const double mid = x.CalcPosPoint(ChartRect.Left + c);
        const double a = mid - perPixel / 2, b = mid + perPixel / 2;
        if (b < first || a > last)
            continue;
        // i0 is the last point at or before the column's left edge: usually the one the previous
        // column ended on, otherwise found by binary search, and never before the first point.
        long i0 = i1 >= 0 && s.Point(size_t(i1)).X <= a ? i1 : std::max(0L, s.IndexAt(a));
        if (i1 < i0)
            i1 = i0;
        // i1 only moves forward, so the walk over all columns is linear in the series length.
        while (i1 + 1 < count && s.Point(size_t(i1) + 1).X <= b)
            ++i1;
        // Starts from the height interpolated at the column centre; e.g. with a centre height of 4
        // and points 5 (red) and 3 (blue) inside, the column reaches 5 and is blue.
        double high = s.YAt(std::clamp(mid, first, last)), low = high;
        TColor color = s.Point(size_t(i0)).Color;
        // Points inside the column: the area reaches the highest, the colour
        // is that of the lowest (the thinnest wall shows).
        for (long k = i0 + 1; k <= i1; ++k) {
            const TChartPoint& p = s.Point(size_t(k));
            high = std::max(high, p.Y);
            if (p.Y < low) {
                low = p.Y;
                color = p.Color;
            }
        }
        // Seen from above only the colour counts: an area at height 0 shows too.
        if (high <= y.shownMin_ && !TopView())
            continue;
        // Kept inside the plot and at least one pixel tall above the base.
        const int top = std::clamp(y.CalcPosValue(high), ChartRect.Top, base - 1);
        columns[size_t(c)] = Column{top, base, color};
    }
}

void TChart::DrawSeries(TCanvas& canvas, std::vector<Drawn>* drawn)
{
    const std::vector<TAreaSeries*> active = ActiveSeries();
    const int n = int(active.size());
    drawn->clear();
    if (n == 0)
        return;
    const bool slices = View3D && !TopView();
    // The per-series depth step, e.g. Width3D 42 with 3 series gives 14.
    const int sx = slices ? Width3D / n : 0, sy = slices ? Height3D / n : 0;
    // Back to front: the first series of the list stands in front.
    for (int slot = n - 1; slot >= 0; --slot) {
        Drawn d{active[size_t(slot)], 0, 0, 0, 0, {}};
        if (slices) {
            // Slot 0 sits at the front; later slots are shifted right and up (dy negative), so
            // drawn starts with the back series.
            d.dx = Width3D * slot / n;
            d.dy = -Height3D * slot / n;
        }
        if (TopView()) {
            const int h = ChartRect.Height();
            // Seen from above, the plot is cut into n horizontal bands, slot 0 at the bottom: h
            // 300, n 3 puts slot 0 at 200..300.
            d.bandTop = ChartRect.Bottom - h * (slot + 1) / n;
            d.bandBottom = ChartRect.Bottom - h * slot / n;
        }
        Columns(*d.series, d.columns);
        drawn->push_back(std::move(d));
    }
    // In 2D a column of a series is seen only above the series in front of it.
    if (!View3D) {
        // Walks front to back; each column's bottom becomes the top of what stands in front of it.
        // E.g. a front top of 200 and a back top of 150 leave the back series painted 150..200.
        std::vector<int> front(size_t(std::max(0, ChartRect.Width())), ChartRect.Bottom);
        for (auto it = drawn->rbegin(); it != drawn->rend(); ++it)
            for (size_t c = 0; c < front.size(); ++c)
                if (it->columns[c].top != NoArea) {
                    const int top = it->columns[c].top;
                    it->columns[c].bottom = front[c];
                    front[c] = std::min(front[c], top);
                }
    }
    // Bands seen from above, oblique slices when the depth step is at least a pixel, otherwise
    // flat faces.
    for (const Drawn& d : *drawn) {
        if (TopView())
            DrawBand(canvas, d);
        else if (sx > 0 || sy > 0)
            DrawSlice(canvas, d, sx, sy);
        else
            DrawFace(canvas, d);
    }
}

void TChart::DrawBand(TCanvas& canvas, const Drawn& d)
{
    for (int c = 0; c < int(d.columns.size()); ++c) {
        const Column& col = d.columns[size_t(c)];
        if (col.top == NoArea)
            continue;
        // Only the colour counts here: each column fills the whole band one pixel wide.
        canvas.BrushColor = col.color;
        const int x = ChartRect.Left + c;
        canvas.FillRect(TRect{x, d.bandTop, x + 1, d.bandBottom});
    }
}

void TChart::DrawFace(TCanvas& canvas, const Drawn& d)
{
    const int base = ChartRect.Bottom + d.dy;
    for (int c = 0; c < int(d.columns.size()); ++c) {
        const Column& col = d.columns[size_t(c)];
        if (col.top == NoArea)
            continue;
        const int x = ChartRect.Left + c + d.dx;
        canvas.BrushColor = col.color;
        // The column is painted down to its bottom, but never below the shifted base.
        canvas.FillRect(TRect{x, col.top + d.dy, x + 1, std::min(base, col.bottom + d.dy)});
        // The outline is a one-pixel line on each column's top.
        if (d.series->OutlineVisible) {
            canvas.BrushColor = d.series->LinePenColor;
            canvas.FillRect(TRect{x, col.top + d.dy, x + 1, col.top + d.dy + 1});
        }
    }
}

// The area swept back by (sx, -sy): in each screen column the roof and the
// side above the front face in a darker shade, then the face itself.
void TChart::DrawSlice(TCanvas& canvas, const Drawn& d, int sx, int sy)
{
    const int n = int(d.columns.size());
    const int base = ChartRect.Bottom + d.dy;
    // Screen columns run sx past the face, because the swept-back slice reaches that far right.
    for (int c = 0; c < n + sx; ++c) {
        int roof = NoArea, kmin = -1;
        TColor roofColor = clBlack;
        // Looks back over face columns c - k, each raised by k * sy / sx; the highest gives the
        // roof and its colour. kmin is the nearest present one, 0 meaning the face column itself.
        for (int k = 0; k <= sx; ++k) {
            const int from = c - k;
            if (from < 0)
                break;
            if (from >= n || d.columns[size_t(from)].top == NoArea)
                continue;
            if (kmin < 0)
                kmin = k;
            // E.g. sx 14, sy 10, k 7 raises the column by 5 pixels.
            const int y = d.columns[size_t(from)].top - k * sy / std::max(sx, 1);
            if (y < roof) {
                roof = y;
                roofColor = d.columns[size_t(from)].color;
            }
        }
        if (kmin < 0)
            continue;
        const int x = ChartRect.Left + c + d.dx;
        const bool face = kmin == 0;
        // Without a face column here, the side ends at the base line swept back by kmin.
        const int faceTop = face ? d.columns[size_t(c)].top : base - d.dy - kmin * sy / std::max(sx, 1);
        // The darker roof and side span from the roof down to the face or swept base.
        if (roof < faceTop) {
            canvas.BrushColor = Darker(roofColor);
            canvas.FillRect(TRect{x, roof + d.dy, x + 1, faceTop + d.dy});
        }
        if (face) {
            canvas.BrushColor = d.columns[size_t(c)].color;
            canvas.FillRect(TRect{x, faceTop + d.dy, x + 1, base});
        }
    }
}

void TChart::DrawWalls(TCanvas& canvas)
{
    const TRect& r = ChartRect;
    // Walls only in an oblique 3D view with some depth.
    if (!View3D || TopView() || (!Width3D && !Height3D))
        return;
    canvas.PenColor = AxisColor;
    canvas.PenMode = pmCopy;
    canvas.PenStyle = psSolid;
    canvas.PenWidth = std::max(1, U(1));
    // The back wall's left edge and floor, then the diagonal from the front bottom-left corner to
    // the back one.
    canvas.MoveTo(r.Left + Width3D, r.Top - Height3D);
    canvas.LineTo(r.Left + Width3D, r.Bottom - Height3D);
    canvas.LineTo(r.Right + Width3D, r.Bottom - Height3D);
    canvas.MoveTo(r.Left, r.Bottom);
    canvas.LineTo(r.Left + Width3D, r.Bottom - Height3D);
}

void TChart::DrawAxes(TCanvas& canvas, const TRect& bounds)
{
    const int tick = U(4);
    canvas.PenColor = AxisColor;
    canvas.PenMode = pmCopy;
    canvas.PenStyle = psSolid;
    canvas.PenWidth = std::max(1, U(1));
    // A clear brush so labels are drawn without a background.
    canvas.BrushStyle = bsClear;
    const TRect& r = ChartRect;
    if (LeftAxis.Visible) {
        canvas.MoveTo(r.Left - 1, r.Top);
        canvas.LineTo(r.Left - 1, r.Bottom);
        canvas.Font = ScaledFont(LeftAxis.LabelsFont);
        const int th = canvas.TextHeight(QStringLiteral("0"));
        const double inc = LabelStep(LeftAxis);
        for (double v = FirstLabel(LeftAxis, inc); inc > 0 && v <= LeftAxis.shownMax_ + inc * 1e-9; v += inc) {
            const int y = LeftAxis.CalcPosValue(v);
            canvas.MoveTo(r.Left - 1 - tick, y);
            canvas.LineTo(r.Left - 1, y);
            const std::string t = LeftAxis.LabelValue(v);
            // Labels are right-aligned against the tick and centred on it vertically.
            canvas.TextOut(r.Left - 1 - tick - U(2) - canvas.TextWidth(t), y - th / 2, t);
        }
    }
    auto horizontal = [&](const TChartAxis& a, int y, bool above) {
        canvas.MoveTo(r.Left, y);
        canvas.LineTo(r.Right, y);
        canvas.Font = ScaledFont(a.LabelsFont);
        const int th = canvas.TextHeight(QStringLiteral("0"));
        const double inc = LabelStep(a);
        int lastRight = INT_MIN;
        for (double v = FirstLabel(a, inc); inc > 0 && v <= a.shownMax_ + inc * 1e-9; v += inc) {
            const int x = a.CalcPosValue(v);
            canvas.MoveTo(x, y);
            canvas.LineTo(x, above ? y - tick : y + tick);
            const std::string t = a.LabelValue(v);
            const int w = canvas.TextWidth(t);
            // A label is skipped when it would start at or before the previous label's right edge
            // plus a U(4) gap; its tick is still drawn.
            if (x - w / 2 <= lastRight)
                continue;   // labels never overlap
            canvas.TextOut(x - w / 2, above ? y - tick - th : y + tick, t);
            lastRight = x - w / 2 + w + U(4);
        }
    };
    if (BottomAxis.Visible)
        horizontal(BottomAxis, r.Bottom, false);
    if (TopAxis.Visible)
        horizontal(TopAxis, r.Top - 1, true);
    if (TopView()) {
        // The depth axis: the series' titles beside their bands.
        canvas.Font = ScaledFont(DepthAxis.LabelsFont);
        const int th = canvas.TextHeight(QStringLiteral("0"));
        // drawn_ already holds this drawing's bands, since Render draws the series before the
        // axes.
        for (const Drawn& d : drawn_) {
            if (d.bandBottom - d.bandTop < th)
                continue;
            canvas.TextOut(r.Left - U(4) - canvas.TextWidth(d.series->Title), (d.bandTop + d.bandBottom - th) / 2,
                           d.series->Title);
        }
    }
    if (Title.Visible) {
        canvas.Font = ScaledFont(Title.Font);
        const int th = canvas.TextHeight(QStringLiteral("0"));
        int y = bounds.Top + U(6);
        for (const std::string& line : Title.Text) {
            // Title lines are right-aligned at the top of bounds, not of the plot.
            canvas.TextOut(bounds.Right - U(6) - canvas.TextWidth(line), y, line);
            y += th;
        }
    }
}

void TChart::Draw(TCanvas& canvas, const TRect& bounds)
{
    // Screen drawing: one device pixel per screen pixel.
    scale_ = 1;
    Render(canvas, bounds);
}

void TChart::Render(TCanvas& canvas, const TRect& bounds)
{
    canvas.PenMode = pmCopy;
    canvas.BrushStyle = bsSolid;
    canvas.BrushColor = BackColor;
    canvas.FillRect(bounds);
    // The shown ranges must be set before Layout measures the left axis's labels.
    ScaleAxes();
    Layout(canvas, bounds);
    ScaleAxes();
    DrawWalls(canvas);
    DrawSeries(canvas, &drawn_);
    // Axes and labels come after the series so they lie on top.
    DrawAxes(canvas, bounds);
    // DrawAxes left a clear brush; the canvas goes back to solid.
    canvas.BrushStyle = bsSolid;
}

void TChart::PrintPartial(TCanvas& canvas, const TRect& bounds)
{
    // Saves the screen drawing's geometry, axes and drawn_, so SeriesAt and the axes' pixel maps
    // still describe the screen after the page is drawn.
    Geometry kept{ChartRect, Width3D, Height3D, LeftAxis, BottomAxis, TopAxis, std::move(drawn_)};
    const TFont font = canvas.Font;
    scale_ = DeviceScale(canvas);
    Render(canvas, bounds);
    scale_ = 1;
    ChartRect = kept.rect;
    Width3D = kept.w3;
    Height3D = kept.h3;
    LeftAxis = kept.left;
    BottomAxis = kept.bottom;
    TopAxis = kept.top;
    drawn_ = std::move(kept.drawn);
    canvas.Font = font;
}

TAreaSeries* TChart::SeriesAt(int x, int y, long* valueIndex) const
{
    // Drawn back to front: the last drawn is in front.
    for (auto it = drawn_.rbegin(); it != drawn_.rend(); ++it) {
        const Drawn& d = *it;
        // Column under x once the series' face offset is taken away.
        const int c = x - d.dx - ChartRect.Left;
        if (c < 0 || c >= int(d.columns.size()) || d.columns[size_t(c)].top == NoArea)
            continue;
        const bool inside = TopView() ? (y >= d.bandTop && y < d.bandBottom)
                                      : (y - d.dy >= d.columns[size_t(c)].top && y - d.dy < ChartRect.Bottom);
        if (!inside)
            continue;
        if (valueIndex)
            *valueIndex = std::max(0L, d.series->IndexAt(BottomAxis.CalcPosPoint(x - d.dx)));
        return const_cast<TAreaSeries*>(d.series);
    }
    return nullptr;
}
