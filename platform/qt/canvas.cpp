#include "platform/qt/canvas.h"

#include <QFontMetrics>
#include <QPaintDevice>
#include <QPainter>
#include <QPoint>
#include <QVector>
#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Screen bitmaps count as the usual 96 pixels per inch, whatever the display says.
constexpr int ScreenDpi = 96;

int MulDiv(int a, int b, int c)
{
    if (c == 0)
        return 0;
    long long p = static_cast<long long>(a) * b;
    long long q = (p >= 0 ? p + c / 2 : p - c / 2) / c;
    return static_cast<int>(q);
}

}   // namespace

TCanvas::TCanvas() = default;

TCanvas::TCanvas(QImage* image) { AttachImage(image); }

TCanvas::~TCanvas() { EndPainting(); }

void TCanvas::AttachImage(QImage* image)
{
    EndPainting();
    metrics_.reset();
    image_ = image;
    device_ = nullptr;
    external_ = nullptr;
}

void TCanvas::AttachPrinter(QPaintDevice* device, int width, int height)
{
    EndPainting();
    metrics_.reset();
    image_ = nullptr;
    device_ = device;
    deviceWidth_ = width;
    deviceHeight_ = height;
}

void TCanvas::SetPainter(QPainter* painter)
{
    external_ = painter;
    metrics_.reset();
}

void TCanvas::EndPainting()
{
    if (own_) {
        own_->end();
        own_.reset();
        ownBits_ = nullptr;
    }
}

bool TCanvas::CanDraw() const { return (image_ && !image_->isNull()) || external_; }

QPaintDevice* TCanvas::Device() const
{
    if (image_)
        return image_;
    return device_;
}

QPainter* TCanvas::Painter()
{
    if (external_)
        return external_;
    if (!image_ || image_->isNull())
        return nullptr;
    if (!own_) {
        own_ = std::make_unique<QPainter>(image_);
        own_->setRenderHint(QPainter::Antialiasing, false);
        ownBits_ = image_->constBits();
    }
    return own_.get();
}

TRect TCanvas::ClipRect() const
{
    if (image_)
        return TRect{0, 0, image_->width(), image_->height()};
    return TRect{0, 0, deviceWidth_, deviceHeight_};
}

int TCanvas::FontPixelHeight() const
{
    if (Font.Height < 0)
        return -Font.Height;
    if (Font.Height > 0) {
        // A cell height: scale a trial size so that ascent + descent fits it.
        QFont f(QString::fromStdString(Font.Name));
        f.setPixelSize(100);
        QFontMetrics m(f);
        int cell = m.height();
        return cell > 0 ? std::max(1, MulDiv(Font.Height, 100, cell)) : Font.Height;
    }
    int dpi = image_ || !device_ ? ScreenDpi : device_->logicalDpiY();
    return std::max(1, MulDiv(Font.Size, dpi, 72));
}

QFont TCanvas::QtFont() const
{
    QFont f(QString::fromStdString(Font.Name));
    f.setPixelSize(FontPixelHeight());
    f.setBold(Font.Style & fsBold);
    f.setItalic(Font.Style & fsItalic);
    f.setUnderline(Font.Style & fsUnderline);
    f.setStrikeOut(Font.Style & fsStrikeOut);
    return f;
}

const QFontMetrics& TCanvas::Metrics() const
{
    QPaintDevice* d = Device();
    const int pixels = FontPixelHeight();
    if (!metrics_ || fontDevice_ != d || fontPixels_ != pixels || fontStyle_ != Font.Style || fontName_ != Font.Name) {
        fontDevice_ = d;
        fontPixels_ = pixels;
        fontStyle_ = Font.Style;
        fontName_ = Font.Name;
        font_ = QtFont();
        metrics_.emplace(d ? QFontMetrics(font_, d) : QFontMetrics(font_));
        advanceText_.clear();
        advance_ = 0;
    }
    return *metrics_;
}

int TCanvas::Advance(const QString& text) const
{
    // A text is often measured and then written: the last width is kept.
    const QFontMetrics& m = Metrics();
    if (text != advanceText_) {
        advance_ = m.horizontalAdvance(text);
        advanceText_ = text;
    }
    return advance_;
}

void TCanvas::ApplyPen(QPainter* p, bool rasterOps)
{
    QPainter::CompositionMode mode = QPainter::CompositionMode_SourceOver;
    // Only bitmaps know bitwise raster operations; the printer draws in copy mode.
    if (rasterOps && image_) {
        if (PenMode == pmXor)
            mode = QPainter::RasterOp_SourceXorDestination;
        else if (PenMode == pmNotXor)
            mode = QPainter::RasterOp_NotSourceXorDestination;
    }
    p->setCompositionMode(mode);
    QPen pen(ToQColor(PenColor));
    pen.setWidth(std::max(1, PenWidth));
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    p->setPen(pen);
}

void TCanvas::FillRect(const TRect& r)
{
    QPainter* p = Painter();
    if (!p || r.Right <= r.Left || r.Bottom <= r.Top)
        return;
    p->setCompositionMode(QPainter::CompositionMode_SourceOver);
    p->fillRect(QRect(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top), ToQColor(BrushColor));
}

uint32_t* TCanvas::DirectPixels()
{
    // Qt's raster painter writes at once into the pixels of the image it
    // began on: pixels written beside it are seen by what it draws next, as
    // long as the image still holds those pixels, unshared.
    if (external_ || !image_ || !own_ || !image_->isDetached() || image_->constBits() != ownBits_)
        return nullptr;
    const QImage::Format f = image_->format();
    if (f != QImage::Format_RGB32 && f != QImage::Format_ARGB32 && f != QImage::Format_ARGB32_Premultiplied)
        return nullptr;
    return reinterpret_cast<uint32_t*>(image_->bits());
}

void TCanvas::FillRects(const TFill* fills, size_t count)
{
    if (count == 0 || !Painter())
        return;
    uint32_t* const pixels = DirectPixels();
    if (!pixels) {
        const TColor brush = BrushColor;
        for (size_t k = 0; k < count; ++k) {
            BrushColor = fills[k].Color;
            FillRect(fills[k].Rect);
        }
        BrushColor = brush;
        return;
    }
    // An opaque colour in copy mode: the pixel Qt stores, clipped to the image.
    const int width = image_->width(), height = image_->height();
    const size_t stride = size_t(image_->bytesPerLine()) / sizeof(uint32_t);
    TColor lastColor = 0;
    uint32_t value = 0;
    bool known = false;
    for (size_t k = 0; k < count; ++k) {
        const TRect& r = fills[k].Rect;
        const int left = std::max(r.Left, 0), right = std::min(r.Right, width);
        const int top = std::max(r.Top, 0), bottom = std::min(r.Bottom, height);
        if (right <= left || bottom <= top)
            continue;
        if (!known || fills[k].Color != lastColor) {
            lastColor = fills[k].Color;
            value = ToQColor(lastColor).rgba();
            known = true;
        }
        uint32_t* row = pixels + size_t(top) * stride + size_t(left);
        const size_t n = size_t(right - left);
        for (int y = top; y < bottom; ++y, row += stride)
            std::fill_n(row, n, value);
    }
}

void TCanvas::Rectangle(int x1, int y1, int x2, int y2)
{
    if (x2 < x1)
        std::swap(x1, x2);
    if (y2 < y1)
        std::swap(y1, y2);
    QPainter* p = Painter();
    if (!p || x2 <= x1 || y2 <= y1)
        return;
    ApplyPen(p, true);
    if (PenStyle == psClear) {
        if (BrushStyle == bsSolid)
            p->fillRect(QRect(x1, y1, x2 - x1, y2 - y1), ToQColor(BrushColor));
        return;
    }
    if (PenWidth <= 1) {
        // A one-pixel outline on the edge pixels, the brush inside it: each
        // pixel once, so that the pen mode applies to it once.
        if (x2 - x1 <= 2 || y2 - y1 <= 2) {
            p->fillRect(QRect(x1, y1, x2 - x1, y2 - y1), ToQColor(PenColor));
            return;
        }
        if (BrushStyle == bsSolid)
            p->fillRect(QRect(x1 + 1, y1 + 1, x2 - x1 - 2, y2 - y1 - 2), ToQColor(BrushColor));
        p->drawRect(QRect(x1, y1, x2 - x1 - 1, y2 - y1 - 1));
    } else {
        if (BrushStyle == bsSolid)
            p->fillRect(QRect(x1, y1, x2 - x1, y2 - y1), ToQColor(BrushColor));
        QPen pen = p->pen();
        pen.setJoinStyle(Qt::MiterJoin);
        p->setPen(pen);
        p->setBrush(Qt::NoBrush);
        double w = PenWidth / 2.0;
        p->drawRect(QRectF(x1 + w - 0.5, y1 + w - 0.5, x2 - x1 - PenWidth, y2 - y1 - PenWidth));
    }
}

void TCanvas::MoveTo(int x, int y)
{
    penX_ = x;
    penY_ = y;
}

void TCanvas::FillLine(QPainter* p, const QRect& r)
{
    // Qt hands a raster-op fill of many rows to worker threads, which costs a
    // thin line more than it saves: bands of fewer rows stay on this one.
    constexpr int Band = 64;
    const QColor color = ToQColor(PenColor);
    if (PenMode == pmCopy || r.height() <= Band) {
        p->fillRect(r, color);
        return;
    }
    for (int top = r.top(); top <= r.bottom(); top += Band)
        p->fillRect(QRect(r.left(), top, r.width(), std::min(Band, r.bottom() + 1 - top)), color);
}

void TCanvas::LineTo(int x, int y)
{
    int x0 = penX_, y0 = penY_;
    penX_ = x;
    penY_ = y;
    QPainter* p = Painter();
    if (!p || (x0 == x && y0 == y) || PenStyle == psClear)
        return;
    ApplyPen(p, true);
    if (PenWidth > 1) {
        if (image_ && (x0 == x || y0 == y)) {
            // Qt's stroke of a straight wide line on a bitmap: the pixels after
            // the lower end up to the upper one, the width centred with the
            // odd pixel below or to the right. The same pixels as a rectangle.
            const int across = -((PenWidth - 1) / 2);
            const QRect r = x0 == x ? QRect(x + across, std::min(y0, y) + 1, PenWidth, std::abs(y - y0))
                                    : QRect(std::min(x0, x) + 1, y + across, std::abs(x - x0), PenWidth);
            FillLine(p, r);
            return;
        }
        p->drawLine(QPointF(x0 + 0.5, y0 + 0.5), QPointF(x + 0.5, y + 0.5));
        return;
    }
    if (!image_) {
        // The printer has no pixels to count: one line over the same pixel
        // squares, from the start pixel's near edge to the end pixel's near
        // edge, so the end pixel stays out here too.
        const double dx = x - x0, dy = y - y0;
        const double half = 0.5 / std::max(std::abs(dx), std::abs(dy));
        const double sx = x0 + 0.5 - dx * half, sy = y0 + 0.5 - dy * half;
        p->drawLine(QPointF(sx, sy), QPointF(sx + dx, sy + dy));
        return;
    }
    if (x0 == x || y0 == y) {
        // Straight across or down: the same pixels as one rectangle, in the pen mode.
        const QRect r = x0 == x ? QRect(x, std::min(y0, y + 1), 1, std::abs(y - y0))
                                : QRect(std::min(x0, x + 1), y, std::abs(x - x0), 1);
        FillLine(p, r);
        return;
    }
    // Bresenham from the start up to, not including, the end point: each pixel
    // once, so that an XOR line drawn twice leaves nothing.
    QVector<QPoint> points;
    int dx = std::abs(x - x0), sx = x0 < x ? 1 : -1;
    int dy = -std::abs(y - y0), sy = y0 < y ? 1 : -1;
    int err = dx + dy;
    points.reserve(std::max(dx, -dy));
    while (!(x0 == x && y0 == y)) {
        points.push_back(QPoint(x0, y0));
        int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
    p->drawPoints(points.constData(), points.size());
}

void TCanvas::SetFixedMetrics(int charWidth, int height)
{
    fixedCharWidth_ = std::max(0, charWidth);
    fixedHeight_ = std::max(0, height);
}

void TCanvas::TextOut(int x, int y, const QString& text)
{
    if (TextLog && !text.isEmpty())
        TextLog->push_back({x, y, text});
    QPainter* p = Painter();
    if (!p || text.isEmpty())
        return;
    const QFontMetrics& m = Metrics();
    p->setFont(font_);
    const int width = Advance(text);
    p->setCompositionMode(QPainter::CompositionMode_SourceOver);
    if (BrushStyle == bsSolid)
        p->fillRect(QRect(x, y, width, m.height()), ToQColor(BrushColor));
    p->setPen(ToQColor(Font.Color));
    p->drawText(QPoint(x, y + m.ascent()), text);
    penX_ = x + width;
    penY_ = y;
}

int TCanvas::TextWidth(const QString& text) const
{
    if (fixedCharWidth_ > 0)
        return fixedCharWidth_ * static_cast<int>(text.size());
    return Advance(text);
}

int TCanvas::TextHeight(const QString& text) const
{
    (void)text;
    if (fixedHeight_ > 0)
        return fixedHeight_;
    return Metrics().height();
}

TColor TCanvas::Pixel(int x, int y)
{
    if (!image_ || x < 0 || y < 0 || x >= image_->width() || y >= image_->height())
        return clNone;
    EndPainting();
    QRgb c = image_->pixel(x, y);
    return MakeColor(qRed(c), qGreen(c), qBlue(c));
}

TBitmap::TBitmap() : canvas_(&image_) {}

TBitmap::TBitmap(int width, int height) : canvas_(&image_) { SetSize(width, height); }

void TBitmap::SetSize(int width, int height)
{
    canvas_.EndPainting();
    if (width <= 0 || height <= 0) {
        image_ = QImage();
        return;
    }
    image_ = QImage(width, height, QImage::Format_RGB32);
    image_.fill(Qt::white);
}

void TBitmap::Assign(TBitmap& source)
{
    canvas_.EndPainting();
    image_ = source.Image().copy();
}

const QImage& TBitmap::Image()
{
    canvas_.EndPainting();
    return image_;
}
