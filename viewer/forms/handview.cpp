/*
 * Ties the global HDefView engine to two bitmaps, the zoomed picture and the protocol text, and
 * publishes them to two labels in a scroll area. Show attaches the file's data, sizes and hands
 * over both canvases, draws, then publishes; Redraw, the zooms and Print do the same on an already
 * shown view. Each engine call is wrapped in BeginBuild and EndBuild, and resizes go through
 * timers: several are merged into one, and one asked for during a build waits until the outermost
 * build ends.
 */
#include "viewer/forms/handview.h"

#include <QLabel>
#include <QPixmap>
#include <QScrollArea>
#include <QTimer>
#include <algorithm>

#include "platform/qt/printer.h"
#include "viewer/core/handsetup.h"
#include "viewer/core/palettes.h"

namespace {

// Set again each time the protocol canvas is resized and handed to the engine.
void SetProtocolFont(TCanvas* canvas)
{
    canvas->Font.SetSize(12);
    canvas->Font.Color = HDPalette[5];
    canvas->Font.Name = "Courier New";
}

}   // namespace

THandView::THandView(QScrollArea* scrollBox, QLabel* image, QLabel* protocolImage, QObject* parent)
    : QObject(parent), scrollBox_(scrollBox), image_(image), protocolImage_(protocolImage)
{
    image_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    protocolImage_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

// Each pointer is cleared only while it still points at this view's bitmap.
THandView::~THandView()
{
    // The engine is global and outlives these bitmaps.
    if (HDefView.Canvas == picture_.Canvas())
        HDefView.Canvas = nullptr;
    if (HDefView.ProtocolCanvas == protocol_.Canvas())
        HDefView.ProtocolCanvas = nullptr;
}

QSize THandView::SurfaceSize(int zoom) const
{
    // Beyond the picture the background colour fills the visible area.
    const QSize view = scrollBox_->maximumViewportSize();
    // Example: a viewport of 800 by 600 and a picture needing 1000 by 500 give a surface of 1000
    // by 600.
    return QSize(std::max(view.width(), HDefView.SurfaceWidth(zoom)),
                 std::max(view.height(), HDefView.SurfaceHeight(zoom)));
}

void THandView::SizePicture(int zoom)
{
    const QSize size = SurfaceSize(zoom);
    if (picture_.Width() != size.width() || picture_.Height() != size.height())
        picture_.SetSize(size.width(), size.height());
}

void THandView::Publish()
{
    const QImage& picture = picture_.Image();
    // The label takes the picture's size; the protocol bitmap is made from its label's size
    // instead, so that label is left as it is.
    image_->setPixmap(QPixmap::fromImage(picture));
    image_->resize(picture.size());
    protocolImage_->setPixmap(QPixmap::fromImage(protocol_.Image()));
}

void THandView::Show(const THandHeader* header, const uint8_t* data, size_t size)
{
    AttachHandFile(HDefView, header, data, size);
    // At least 1 by 1, so a label not yet laid out still gives a bitmap.
    protocol_.SetSize(std::max(protocolImage_->width(), 1), std::max(protocolImage_->height(), 1));
    protocol_.Canvas()->BrushColor = clAppWorkSpace;
    protocol_.Canvas()->FillClip();
    HDefView.ProtocolCanvas = protocol_.Canvas();
    SetProtocolFont(HDefView.ProtocolCanvas);
    // The picture is sized for the current zoom before the engine receives its canvas and draws.
    SizePicture(HDefView.ZoomX);
    HDefView.SetCanvas(picture_.Canvas());
    LoadHandGlyphs(HDefView);
    // Until this is set, Redraw and Resize return at once.
    shown_ = true;
    BeginBuild();
    HDefView.DrawAll();
    EndBuild();
    Publish();
    // The view has just been shown and its layout may not have settled: once it
    // has, a surface of the wrong size is made anew.
    QTimer::singleShot(0, this, [this] {
        const QSize size = SurfaceSize(HDefView.ZoomX);
        if (shown_ && (picture_.Width() != size.width() || picture_.Height() != size.height()))
            PanelResized();
    });
}

void THandView::ReleaseData() { HDefView.Detach(); }

void THandView::Redraw()
{
    if (!shown_)
        return;
    SizePicture(HDefView.ZoomX);
    BeginBuild();
    HDefView.Redraw();
    EndBuild();
    Publish();
}

bool THandView::ZoomIn()
{
    // Sized for the next zoom, capped at MaxZoom, before the engine changes zoom; at ZoomX 10 it
    // stays sized for 10.
    SizePicture(std::min(HDefView.ZoomX + 1, TViewHDef::MaxZoom));
    BeginBuild();
    bool limit = HDefView.ZoomIn();
    EndBuild();
    Publish();
    return limit;
}

bool THandView::ZoomOut()
{
    // Floored at 1: at ZoomX 1 the surface stays sized for zoom 1.
    SizePicture(std::max(HDefView.ZoomX - 1, 1));
    BeginBuild();
    bool limit = HDefView.ZoomOut();
    EndBuild();
    Publish();
    return limit;
}

void THandView::Print(const THandReport& report, TPrinter& printer)
{
    // Report and printer are set only for this call; PrintTarget goes back to null, which means
    // the program's printer.
    HDefView.Report = report;
    HDefView.PrintTarget = &printer;
    BeginBuild();
    HDefView.Print();
    EndBuild();
    HDefView.PrintTarget = nullptr;
    Publish();
}

void THandView::PanelResized()
{
    // The redraw can show a message box: run it from the event loop, once per burst.
    if (resizePending_)
        return;
    resizePending_ = true;
    QTimer::singleShot(0, this, [this] { FlushResize(); });
}

void THandView::FlushResize()
{
    if (!resizePending_)
        return;
    if (building_ > 0) {
        // Asked from inside a build's message box: the resize follows the build.
        resizeAfterBuild_ = true;
        return;
    }
    // Cleared before Resize, so a resize asked for during it queues a new flush.
    resizePending_ = false;
    Resize();
}

void THandView::BeginBuild() { ++building_; }

void THandView::EndBuild()
{
    // Example: with builds nested two deep, the inner EndBuild leaves building_ at 1 and returns;
    // the outer brings it to 0 and, if a resize was postponed, queues FlushResize, which still
    // finds resizePending_ set.
    if (--building_ > 0 || !resizeAfterBuild_)
        return;
    resizeAfterBuild_ = false;
    QTimer::singleShot(0, this, [this] { FlushResize(); });
}

void THandView::Resize()
{
    if (!shown_)
        return;
    // Only on the first resize is the picture filled with clBtnFace and handed to the engine
    // again.
    if (firstResize_) {
        SizePicture(HDefView.ZoomX);
        picture_.Canvas()->BrushColor = clBtnFace;
        picture_.Canvas()->FillClip();
        HDefView.SetCanvas(picture_.Canvas());
        firstResize_ = false;
    }
    // The protocol bitmap follows its label's current size and is refilled with clAppWorkSpace
    // before the engine redraws the text.
    protocol_.SetSize(std::max(protocolImage_->width(), 1), std::max(protocolImage_->height(), 1));
    protocol_.Canvas()->BrushColor = clAppWorkSpace;
    protocol_.Canvas()->FillClip();
    HDefView.ProtocolCanvas = protocol_.Canvas();
    SetProtocolFont(HDefView.ProtocolCanvas);
    SizePicture(HDefView.ZoomX);
    BeginBuild();
    HDefView.Redraw();
    EndBuild();
    Publish();
}
