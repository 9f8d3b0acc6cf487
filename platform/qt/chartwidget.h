// The widget of a TChart: keeps the drawn chart in a bitmap, paints it, and
// tells the mouse. Lines drawn on Canvas() (the cross-hair) stay until the
// next redraw of the chart.
#pragma once

#include <QWidget>

#include "platform/qt/chart.h"

class TChartWidget : public QWidget {
    Q_OBJECT
public:
    explicit TChartWidget(QWidget* parent = nullptr);

    TChart Chart;

    // Redraws the chart at once; Invalidate redraws it at the next paint.
    void Repaint();
    void Invalidate();
    // The canvas of the drawn chart, for drawing over it; call Flush(rect) after.
    TCanvas* Canvas();
    void Flush(const TRect& r);
    // The drawn picture (redrawn first when needed).
    const QImage& Picture();

signals:
    void Clicked();
    void MouseMoved(Qt::KeyboardModifiers shift, int x, int y);
    void ClickedSeries(TAreaSeries* series, long valueIndex, Qt::MouseButton button, Qt::KeyboardModifiers shift, int x,
                       int y);
    void AfterDraw();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void Redraw();
    TBitmap bitmap_;
    bool dirty_ = true;
    bool pressed_ = false;
};
