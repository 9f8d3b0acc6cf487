/*
 * Hosts the manual instruments' view as a widget of its own. THandViewPanel builds a scroll box
 * holding the picture image, with a fixed-height protocol image below it. Each is a THDImage that
 * paints a TBitmap owned by the panel. The global engine HDefView is pointed at the two bitmaps'
 * canvases and draws on them outside paint events; each command that draws then calls Changed on
 * the images so they repaint. ShowRdefDat must run first: Redraw and resize handling do nothing
 * until it sets shown_. Resizes are gathered through a zero-delay timer and run from the event
 * loop, or at once through FlushResize.
 */
#include "viewer/forms/handviewpanel.h"

#include <QPainter>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/qt/printer.h"
#include "viewer/core/handsetup.h"
#include "viewer/core/palettes.h"

THDImage::THDImage(TBitmap* bitmap, bool autoSize, QWidget* parent)
    : QWidget(parent), bitmap_(bitmap), autoSize_(autoSize)
{
    // With the attribute off, the widget is not expected to cover every pixel, so where a smaller
    // or empty bitmap leaves room, the background behind it shows.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void THDImage::Changed()
{
    // An auto-sizing image follows the bitmap only once the bitmap has a real size: a 0×0 bitmap,
    // as before the first show, leaves the widget as it is. An unchanged size skips setFixedSize.
    if (autoSize_ && bitmap_->Width() > 0 && bitmap_->Height() > 0 &&
        size() != QSize(bitmap_->Width(), bitmap_->Height()))
        setFixedSize(bitmap_->Width(), bitmap_->Height());
    // Repaints even when the size is unchanged, because the bitmap's pixels may be new.
    update();
}

void THDImage::paintEvent(QPaintEvent*)
{
    // Only copies the finished bitmap: nothing is drawn or asked here.
    const QImage& image = bitmap_->Image();
    // A bitmap that has never been sized has a null image, and nothing is painted.
    if (image.isNull())
        return;
    QPainter p(this);
    p.drawImage(0, 0, image);
}

namespace {

// Sets the font the engine writes protocol text with; it is applied each time a newly sized
// protocol canvas is handed to the engine.
void SetProtocolFont(TCanvas* canvas)
{
    canvas->Font.SetSize(12);
    canvas->Font.Color = HDPalette[5];
    canvas->Font.Name = "Courier New";
}

}   // namespace

// HDImage gets no parent here; setWidget takes it into the scroll box. With widgetResizable off,
// its size comes only from Changed. HDLImage starts at the protocol height for flags 0 and
// stretches only horizontally.
THandViewPanel::THandViewPanel(QWidget* parent) : QWidget(parent)
{
    setObjectName("HDefPanel");
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    HDMainPanel = new QWidget(this);
    HDMainPanel->setObjectName("HDMainPanel");
    outer->addWidget(HDMainPanel);
    auto* inner = new QVBoxLayout(HDMainPanel);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->setSpacing(0);
    HDScrollBox = new QScrollArea(HDMainPanel);
    HDScrollBox->setObjectName("HDScrollBox");
    HDScrollBox->setWidgetResizable(false);
    HDImage = new THDImage(&picture_, true);
    HDImage->setObjectName("HDImage");
    HDScrollBox->setWidget(HDImage);
    inner->addWidget(HDScrollBox, 1);
    HDLImage = new THDImage(&protocol_, false, HDMainPanel);
    HDLImage->setObjectName("HDLImage");
    HDLImage->setFixedHeight(HandProtocolHeight(0));
    HDLImage->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    inner->addWidget(HDLImage);
}

// Only pointers that still aim at this panel's canvases are cleared, so a canvas set by another
// owner is left alone.
THandViewPanel::~THandViewPanel()
{
    // The engine is global and outlives these bitmaps.
    if (HDefView.Canvas == picture_.Canvas())
        HDefView.Canvas = nullptr;
    if (HDefView.ProtocolCanvas == protocol_.Canvas())
        HDefView.ProtocolCanvas = nullptr;
}

void THandViewPanel::SizePicture(int zoom)
{
    // Room for the whole picture at this zoom, and at least the visible area,
    // which the background colour fills.
    QSize view = HDScrollBox->maximumViewportSize();
    // Example: a viewport of 800×600 and a surface of 1200×400 at this zoom give a 1200×600
    // bitmap.
    int w = std::max(view.width(), HDefView.SurfaceWidth(zoom));
    int h = std::max(view.height(), HDefView.SurfaceHeight(zoom));
    // The bitmap is resized only when a dimension differs; an equal size keeps the bitmap as it
    // is.
    if (picture_.Width() != w || picture_.Height() != h)
        picture_.SetSize(w, h);
}

// The order of steps matters. The file is attached before the protocol height is read from its
// flags. The protocol bitmap is sized, filled and given to the engine before the picture canvas is
// set. Glyphs load after SetCanvas, and DrawAll paints both bitmaps before the images repaint.
void THandViewPanel::ShowRdefDat(const THandHeader* header, const uint8_t* data, size_t size)
{
    AttachHandFile(HDefView, header, data, size);
    // A null header uses flags 0, which is the same height as at construction.
    HDLImage->setFixedHeight(HandProtocolHeight(header ? header->Flags : 0));
    // Takes the wider of the image and the whole panel, since the image may not have its laid-out
    // width yet, and uses at least 1 pixel.
    int protocolWidth = std::max(HDLImage->width(), width());
    protocol_.SetSize(std::max(protocolWidth, 1), HDLImage->height());
    protocol_.Canvas()->BrushColor = clAppWorkSpace;
    protocol_.Canvas()->FillClip();
    HDefView.ProtocolCanvas = protocol_.Canvas();
    SetProtocolFont(HDefView.ProtocolCanvas);
    SizePicture(HDefView.ZoomX);
    HDefView.SetCanvas(picture_.Canvas());
    LoadHandGlyphs(HDefView);
    // Set before drawing, so any resize queued from now on redraws.
    shown_ = true;
    HDefView.DrawAll();
    HDImage->Changed();
    HDLImage->Changed();
}

void THandViewPanel::ReleaseData() { HDefView.Detach(); }

void THandViewPanel::Redraw()
{
    if (!shown_)
        return;
    // The surface is resized first, so a viewport change since the last draw is covered.
    SizePicture(HDefView.ZoomX);
    HDefView.Redraw();
    HDImage->Changed();
    HDLImage->Changed();
}

bool THandViewPanel::ZoomIn()
{
    // The bitmap is grown to the next zoom's size before the engine zooms. The zoom is clamped to
    // MaxZoom, so at the limit the size stays that of the current zoom.
    SizePicture(std::min(HDefView.ZoomX + 1, TViewHDef::MaxZoom));
    bool limit = HDefView.ZoomIn();
    HDImage->Changed();
    return limit;
}

bool THandViewPanel::ZoomOut()
{
    // Same as ZoomIn, clamped at zoom 1.
    SizePicture(std::max(HDefView.ZoomX - 1, 1));
    bool limit = HDefView.ZoomOut();
    HDImage->Changed();
    return limit;
}

void THandViewPanel::Print(const THandReport& report, TPrinter& printer)
{
    // The report and printer are set on the engine only for this call. PrintTarget is cleared
    // afterwards, and both images repaint from what the engine left on the bitmaps.
    HDefView.Report = report;
    HDefView.PrintTarget = &printer;
    HDefView.Print();
    HDefView.PrintTarget = nullptr;
    HDImage->Changed();
    HDLImage->Changed();
}

void THandViewPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    ScheduleResize();
}

void THandViewPanel::ScheduleResize()
{
    // The redraw can show a message box: run it from the event loop, once per burst.
    if (resizePending_)
        return;
    // Set before the timer starts, so further resize events in the same burst return early. The
    // timer's context is this panel, so it does not fire after the panel is destroyed.
    resizePending_ = true;
    QTimer::singleShot(0, this, [this] { FlushResize(); });
}

void THandViewPanel::FlushResize()
{
    // Nothing is pending when the timer fires after an explicit FlushResize, so this does nothing.
    if (!resizePending_)
        return;
    // Cleared before the redraw, so a resize that arrives during it schedules a new one.
    resizePending_ = false;
    HDefPanelResize();
}

void THandViewPanel::HDefPanelResize()
{
    if (!shown_)
        return;
    // The first resize after a show fills the picture with the button-face colour and hands its
    // canvas to the engine again.
    if (firstResize_) {
        SizePicture(HDefView.ZoomX);
        picture_.Canvas()->BrushColor = clBtnFace;
        picture_.Canvas()->FillClip();
        HDefView.SetCanvas(picture_.Canvas());
        firstResize_ = false;
    }
    // The protocol bitmap follows the image's laid-out size, at least 1×1, and is refilled, so its
    // text stays blank until Redraw writes it again.
    protocol_.SetSize(std::max(HDLImage->width(), 1), std::max(HDLImage->height(), 1));
    protocol_.Canvas()->BrushColor = clAppWorkSpace;
    protocol_.Canvas()->FillClip();
    HDefView.ProtocolCanvas = protocol_.Canvas();
    SetProtocolFont(HDefView.ProtocolCanvas);
    SizePicture(HDefView.ZoomX);
    HDefView.Redraw();
    HDImage->Changed();
    HDLImage->Changed();
}
