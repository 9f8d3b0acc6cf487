// The manual instruments' view (HDefPanel): the screen picture HDImage in the
// scroll box HDScrollBox, and below it the protocol image HDLImage. The main
// window hands it the file on show; HDefView draws on the two images'
// bitmaps, outside any paint event.
#pragma once

#include <QWidget>
#include <cstddef>
#include <cstdint>

#include "platform/qt/canvas.h"
#include "viewer/core/viewhdef.h"

class QScrollArea;
class TPrinter;

// An image control showing a bitmap from its top-left corner; an auto-sizing
// one takes the bitmap's size.
class THDImage : public QWidget {
    Q_OBJECT
public:
    THDImage(TBitmap* bitmap, bool autoSize, QWidget* parent = nullptr);
    // The bitmap was drawn on (or resized): repaint.
    void Changed();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TBitmap* bitmap_;
    bool autoSize_;
};

class THandViewPanel : public QWidget {
    Q_OBJECT
public:
    explicit THandViewPanel(QWidget* parent = nullptr);
    ~THandViewPanel() override;

    QWidget* HDMainPanel;
    QScrollArea* HDScrollBox;
    THDImage* HDImage;
    THDImage* HDLImage;

    // The engine's part of showing a manual file: header, trace (size bytes,
    // null when unread), screen size, protocol height, canvases, glyphs, picture.
    void ShowRdefDat(const THandHeader* header, const uint8_t* data, size_t size);
    // The data block goes: the engine must not point at it any more.
    void ReleaseData();
    // A palette colour changed.
    void Redraw();
    // Manual zoom; true when the limit (10, respectively 1) is reached.
    bool ZoomIn();
    bool ZoomOut();
    // One page on the printer with the report fields; the screen comes back.
    void Print(const THandReport& report, TPrinter& printer);

    TBitmap& PictureBitmap() { return picture_; }
    TBitmap& ProtocolBitmap() { return protocol_; }
    // Runs a resize's redraw now instead of from the event loop.
    void FlushResize();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void HDefPanelResize();
    void SizePicture(int zoom);
    void ScheduleResize();

    TBitmap picture_;
    TBitmap protocol_;
    bool firstResize_ = true;
    bool resizePending_ = false;
    bool shown_ = false;
};
