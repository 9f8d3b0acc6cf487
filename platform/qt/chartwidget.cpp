/*
 * Shows a TChart through an offscreen TBitmap: Redraw draws the chart into a bitmap of the
 * widget's size, and paintEvent copies the damaged rectangle out of it. dirty_ defers the redraw
 * to the next paint or Canvas call, and a size mismatch forces one too. Mouse events become
 * signals, with a press hit-tested against the last drawing through SeriesAt.
 */
#include "platform/qt/chartwidget.h"

#include <QMouseEvent>
#include <QPainter>

TChartWidget::TChartWidget(QWidget* parent) : QWidget(parent)
{
    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // paintEvent covers its whole rectangle from the bitmap, so Qt need not erase first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TChartWidget::Redraw()
{
    // At least 1 x 1, so a collapsed widget still has a bitmap.
    const int w = std::max(1, width()), h = std::max(1, height());
    if (bitmap_.Width() != w || bitmap_.Height() != h)
        bitmap_.SetSize(w, h);
    Chart.Draw(*bitmap_.Canvas(), TRect{0, 0, w, h});
    bitmap_.Canvas()->EndPainting();
    dirty_ = false;
    emit AfterDraw();
}

void TChartWidget::Repaint()
{
    Redraw();
    update();
}

void TChartWidget::Invalidate()
{
    dirty_ = true;
    update();
}

TCanvas* TChartWidget::Canvas()
{
    // A redraw here wipes anything drawn over the old picture.
    if (dirty_ || bitmap_.Width() != std::max(1, width()) || bitmap_.Height() != std::max(1, height()))
        Redraw();
    return bitmap_.Canvas();
}

void TChartWidget::Flush(const TRect& r)
{
    bitmap_.Canvas()->EndPainting();
    // normalized accepts reversed rectangles; the one-pixel margin covers a line drawn on the
    // rectangle's edge.
    update(QRect(r.Left, r.Top, r.Width(), r.Height()).normalized().adjusted(-1, -1, 1, 1));
}

const QImage& TChartWidget::Picture()
{
    Canvas();
    return bitmap_.Image();
}

void TChartWidget::paintEvent(QPaintEvent* event)
{
    if (dirty_ || bitmap_.Width() != std::max(1, width()) || bitmap_.Height() != std::max(1, height()))
        Redraw();
    QPainter p(this);
    const QRect r = event->rect();
    p.drawImage(r, bitmap_.Image(), r);
}

void TChartWidget::resizeEvent(QResizeEvent* event)
{
    dirty_ = true;
    QWidget::resizeEvent(event);
}

void TChartWidget::mousePressEvent(QMouseEvent* event)
{
    pressed_ = true;
    const QPoint pos = event->position().toPoint();
    long index = 0;
    if (TAreaSeries* s = Chart.SeriesAt(pos.x(), pos.y(), &index))
        emit ClickedSeries(s, index, event->button(), event->modifiers(), pos.x(), pos.y());
}

void TChartWidget::mouseReleaseEvent(QMouseEvent* event)
{
    // Clicked only when a press here is released inside the widget.
    if (pressed_ && rect().contains(event->position().toPoint()))
        emit Clicked();
    pressed_ = false;
}

void TChartWidget::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    emit MouseMoved(event->modifiers(), pos.x(), pos.y());
}
