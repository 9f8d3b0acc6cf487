// The widget side of the manual instruments' view: HDefView draws on two
// bitmaps outside any paint event, and the main window's images HDImage (in
// the scroll box HDScrollBox) and HDLImage show them.
#pragma once

#include <QObject>
#include <QSize>
#include <cstddef>
#include <cstdint>

#include "platform/qt/canvas.h"
#include "viewer/core/viewhdef.h"

class QLabel;
class QScrollArea;
class TPrinter;

class THandView : public QObject {
    Q_OBJECT
public:
    THandView(QScrollArea* scrollBox, QLabel* image, QLabel* protocolImage, QObject* parent = nullptr);
    ~THandView() override;

    // The engine's part of showing a manual file, after the protocol image has
    // its height: header, trace (size bytes; null when unread), canvases,
    // glyphs and the picture.
    void Show(const THandHeader* header, const uint8_t* data, size_t size);
    // The data block goes: the engine must not point at it any more.
    void ReleaseData();
    // A palette colour changed.
    void Redraw();
    // Manual zoom; true when the limit (10, respectively 1) is reached.
    bool ZoomIn();
    bool ZoomOut();
    // One page on the printer with the report fields; the screen comes back.
    void Print(const THandReport& report, TPrinter& printer);
    // The view's panels changed size: new surfaces and a redraw, from the event loop.
    void PanelResized();
    // Runs a pending resize now.
    void FlushResize();

    bool Shown() const { return shown_; }
    TBitmap& PictureBitmap() { return picture_; }
    TBitmap& ProtocolBitmap() { return protocol_; }

private:
    void Resize();
    // Room for the whole picture at this zoom, and at least the visible area.
    QSize SurfaceSize(int zoom) const;
    void SizePicture(int zoom);
    void Publish();
    // Around every build of the picture: its message box must not start another.
    void BeginBuild();
    void EndBuild();

    QScrollArea* scrollBox_;
    QLabel* image_;
    QLabel* protocolImage_;
    TBitmap picture_;
    TBitmap protocol_;
    bool firstResize_ = true;
    bool resizePending_ = false;
    int building_ = 0;
    bool resizeAfterBuild_ = false;
    bool shown_ = false;
};
