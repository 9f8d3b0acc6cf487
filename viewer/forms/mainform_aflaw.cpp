// Set-up of the flaw detector's view and the handlers of its map.
#include <QAction>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <cstdio>

#include "common/cp1251.h"
#include "platform/base/numberformat.h"
#include "platform/qt/actionpictures.h"
#include "platform/qt/printer.h"
#include "viewer/core/viewadef.h"
#include "viewer/core/viewerglobals.h"
#include "viewer/forms/adlegendform.h"
#include "viewer/forms/appforms.h"
#include "viewer/forms/legendform.h"
#include "viewer/forms/printmodeform.h"
#include "viewer/forms/mainform.h"
#include "viewer/forms/setuphelpers.h"
#include "viewer/reader/resultreader.h"
#include "viewer/res/dorvres.h"

using namespace setup;

void TMainForm::ShowAflawDat()
{
    const TAutoFlawHeader& h = AutoFlawHeader;
    // ReadResultData returns the buffer and writes its length through the pointer; both go to
    // ADefView unchanged, and the header goes to it by address.
    DataBuffer = ReadResultData(&DataBufferSize);
    ADefView.SetHeader(&AutoFlawHeader);
    ADefView.SetData(DataBuffer, DataBufferSize);
    ClearReport();
    ResetView();

    ShowPanel(ADPanel);
    if (LegendForm && LegendForm->isVisible())
        LegendForm->hide();
    if (!ToolButton6->isVisible())
        ToolButton6->setVisible(true);
    if (ADLegendForm)
        ADLegendForm->hide();
    AShowLegend->setVisible(true);
    AShowLegend->setChecked(false);
    SetToolVisible(ADColorBttn, true);
    for (QAction* a : {AView, AIncrease, ADecrease})
        a->setVisible(true);
    SetMn->menuAction()->setVisible(true);
    ADChMn->menuAction()->setVisible(true);
    APrnt->setVisible(true);
    SetToolVisible(ResToolBtn, true);
    ResMn->setVisible(true);

    // The place caption is the seam one here; the thickness view passes the section caption into
    // the same strip.
    FillAutoHeaderStrip(h, Dorvres::_shov);
    SetCaption(Layerslb, std::string(Dorvres::_numlayer) + Number(h.Channels));

    Panel1->show();
    ShowHeaderLabels({Datelb, Btimelb, Etimelb, IDDevlb, Bloklb, Templb, Tolshlb, Diamlb, Lenlb, Shovlb, Izdlb, Layerslb});

    // The scroll bar is zeroed and the view scrolled to 0, so a newly opened file starts at its
    // beginning.
    ADScrollBar->SetPosition(0);
    ADefView.SetScrollBar(ADScrollBar.get());
    // std::max keeps the bitmap at least 1×1 while the image has no size yet: a width of 0 gives
    // 1.
    ADBitmap.SetSize(std::max(ADImage->width(), 1), std::max(ADImage->height(), 1));
    // The canvas is handed to the view after SetSize, the same order ADPanelResize keeps after
    // each resize.
    ADefView.SetCanvas(ADBitmap.Canvas());
    ADefView.ClearCanvas();
    ADefView.ScrollTo(0);
    ADefView.Redraw();
    // ADefView draws into the off-screen bitmap; only this copy makes the result visible in
    // ADImage.
    PublishFlawMap();
    // Both vertical zoom buttons start enabled with their enabled pictures, 2 for in and 1 for
    // out.
    SetVertZoomButton(ADtbVertZoomIn, true, 2);
    SetVertZoomButton(ADtbVertZoomOut, true, 1);
}

// Captions the two automatic kinds share; the place is the seam or the section.
void TMainForm::FillAutoHeaderStrip(const TAutoFlawHeader& h, const char* placeCaption)
{
    // FormatDate and FormatTime leave their text in DateText and TimeText, so each caption is set
    // right after its call, before the end-time call overwrites TimeText.
    FormatDate(h.Day, h.Month, h.Year);
    SetCaption(Datelb, std::string(Dorvres::_date) + DateText);
    FormatTime(h.Hour, h.Minute, h.Second);
    SetCaption(Btimelb, std::string(Dorvres::_beg) + TimeText);
    FormatTime(h.EndHour, h.EndMinute, h.EndSecond);
    SetCaption(Etimelb, std::string(Dorvres::_kon) + TimeText);
    SetCaption(IDDevlb, std::string(Dorvres::_numzvk) + Number(h.DeviceNumber));
    SetCaption(Bloklb, std::string(Dorvres::_blok) + Number(h.Block));
    // Temperature is a member rather than a header field; ShowAtolDat decodes it from its own
    // header before calling this strip.
    SetCaption(Templb, TemperatureText(Temperature));
    // The stored thickness is divided by 10 for a one-decimal millimetre value: 125 is shown as
    // 12.5.
    SetCaption(Tolshlb, std::string(Dorvres::_tol) + "(" + Dorvres::_mm + "):" + FormatFloat("##0.0", h.Thickness / 10.0));
    SetCaption(Diamlb, std::string(Dorvres::_diam) + "(" + Dorvres::_mm + "):" + Number(h.Diameter));
    SetCaption(Lenlb, std::string(Dorvres::_len) + "(" + Dorvres::_mm + "):" + Number(h.Length));
    SetCaption(Shovlb, placeCaption + HeaderText(h.Place));
    SetCaption(Izdlb, std::string(Dorvres::_isd) + HeaderText(h.Product));
}

// ---------------------------------------------------------------- the map's controls

void TMainForm::SetUpFlawMap()
{
    // ADImageList1 must be filled before any SetVertZoomButton call, which indexes it with
    // pictures 1 to 4.
    for (int i = 0; i < MapZoomPictureCount; ++i)
        ADImageList1.push_back(MapZoomPicture(i));
    ADToolBar2->setIconSize(QSize(23, 22));
    ADToolBar2->setStyleSheet("QToolBar { border: none; border-right: 1px solid palette(mid); }");
    // Pictures 2 and 1 are the enabled looks of zoom-in and zoom-out; the handlers switch to 4 and
    // 3 when a limit is reached.
    for (auto [button, picture] : {std::pair{ADtbVertZoomIn, 2}, std::pair{ADtbVertZoomOut, 1}}) {
        button->setText(QString());
        button->setAutoRaise(true);
        button->setIcon(QIcon(ADImageList1[size_t(picture)]));
    }
    ADImage->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    ADImage->setMouseTracking(true);
    // The form watches ADImage's events; FlawMapEvent turns its mouse events into the handlers
    // below.
    ADImage->installEventFilter(this);
    ADScrollBar1->setFixedHeight(18);
    // No tab stop; a click gives it the keys.
    ADScrollBar1->setFocusPolicy(Qt::ClickFocus);
    // This wrapper is what ShowAflawDat gives ADefView; its OnScroll sends each new position to
    // ADScrollBar1Scroll, and a page step moves 40 positions.
    ADScrollBar = std::make_unique<TQtScrollBar>(ADScrollBar1);
    ADScrollBar->SetLargeChange(40);
    ADScrollBar->OnScroll = [this](int position) { ADScrollBar1Scroll(position); };
}

// Consumes the mouse events of ADImage by returning true and passes on only the x coordinate; any
// other object or event type returns false and is handled normally.
bool TMainForm::FlawMapEvent(QObject* watched, QEvent* event)
{
    if (watched != ADImage)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:   // the second press of a double click
        ADImageMouseDown(static_cast<QMouseEvent*>(event)->position().toPoint().x());
        return true;
    case QEvent::MouseMove:
        ADImageMouseMove(static_cast<QMouseEvent*>(event)->position().toPoint().x());
        return true;
    case QEvent::MouseButtonRelease:
        ADImageMouseUp();
        return true;
    default:
        return false;
    }
}

// Call after every draw on the engine's canvas, since the label shows a pixmap copy, not the
// bitmap itself.
void TMainForm::PublishFlawMap()
{
    ADImage->setPixmap(QPixmap::fromImage(ADBitmap.Image()));
}

// Only the data pointer is dropped; canvas and scroll bar stay attached to the view.
void TMainForm::ReleaseFlawData() { ADefView.SetData(nullptr, 0); }

void TMainForm::DetachFlawMap()
{
    // The engine is global and outlives the window's bitmap and scroll bar.
    ADefView.SetData(nullptr, 0);
    // Each pointer is cleared only while it still refers to this window's object, so one set
    // elsewhere is left alone.
    if (ADefView.Canvas == ADBitmap.Canvas())
        ADefView.Canvas = nullptr;
    if (ADefView.ScrollBar == ADScrollBar.get())
        ADefView.ScrollBar = nullptr;
}

// State and icon change together: callers pass 2 or 1 for enabled buttons and 4 or 3 for disabled
// ones.
void TMainForm::SetVertZoomButton(QToolButton* button, bool enabled, int picture)
{
    button->setEnabled(enabled);
    button->setIcon(QIcon(ADImageList1[size_t(picture)]));
}

// ---------------------------------------------------------------- handlers

void TMainForm::ADImageMouseDown(int x)
{
    // Each handler below ignores input while the printer is printing.
    if (Printer().Printing())
        return;
    // The hit result is kept as a drag offset: below zero means no selection was hit; otherwise a
    // move to x = 105 with tag 5 places the selection at 100.
    ADImageTag = ADefView.HitSelection(x);
}

void TMainForm::ADImageMouseMove(int x)
{
    if (Printer().Printing() || !IsAutoFlaw)
        return;
    // Without a drag only the cursor position is shown; during one the selection follows the
    // pointer.
    if (ADImageTag < 0)
        ADefView.ShowCursorPos(x);
    else
        ADefView.MoveSelection(x - ADImageTag);
    PublishFlawMap();
}

void TMainForm::ADImageMouseUp()
{
    if (Printer().Printing())
        return;
    // -1 ends the drag, so later moves only track the cursor.
    ADImageTag = -1;
}

void TMainForm::ADPanelResize()
{
    if (Printer().Printing())
        return;
    ADBitmap.SetSize(std::max(ADImage->width(), 1), std::max(ADImage->height(), 1));
    ADefView.SetCanvas(ADBitmap.Canvas());
    ADefView.Redraw();
    PublishFlawMap();
    // The fit is back at the normal strip height: both steps are open again.
    if (IsAutoFlaw) {
        SetVertZoomButton(ADtbVertZoomIn, true, 2);
        SetVertZoomButton(ADtbVertZoomOut, true, 1);
    }
}

void TMainForm::ADScrollBar1Scroll(int scrollPos)
{
    if (Printer().Printing())
        return;
    ADefView.ScrollTo(scrollPos);
    PublishFlawMap();
}

// A true result from ZoomInV disables zoom-in with picture 4; zoom-out is enabled either way, as a
// step in leaves a step out.
void TMainForm::ADtbVertZoomInClick()
{
    if (Printer().Printing())
        return;
    if (ADefView.ZoomInV())
        SetVertZoomButton(ADtbVertZoomIn, false, 4);
    SetVertZoomButton(ADtbVertZoomOut, true, 1);
    PublishFlawMap();
}

void TMainForm::ADtbVertZoomOutClick()
{
    if (Printer().Printing())
        return;
    // A true result from ZoomOutV disables zoom-out with picture 3, while zoom-in is enabled
    // again.
    if (ADefView.ZoomOutV())
        SetVertZoomButton(ADtbVertZoomOut, false, 3);
    SetVertZoomButton(ADtbVertZoomIn, true, 2);
    PublishFlawMap();
}

// ---------------------------------------------------------------- printing

void TMainForm::PrintFlawMap()
{
    // Form4's exec result is the chosen print mode; without the form nothing is printed.
    if (!Form4)
        return;
    const int mode = Form4->exec();
    if (mode != TForm4::GraphicMode && mode != TForm4::TextMode)
        return;   // closed without choosing: nothing is printed
    TPrinter& printer = Printer();
    if (printer.Printing())
        return;
    // RunFlawPrintDialog, when set, replaces the printer's own dialog.
    const bool confirmed = RunFlawPrintDialog ? RunFlawPrintDialog() : printer.ExecuteDialog(this);
    if (!confirmed)
        return;
    // The report takes its captions from the labels and its values from the form fields before
    // printing.
    const ReportFields fields = ReportFieldsOfForm();
    TADReport& report = ADefView.Report;
    report.ProtCaption = ProtLb->text().toStdString();
    report.Protocol = fields.prot;
    report.ObjCaption = ObjLb->text().toStdString();
    report.Object = fields.obj;
    report.Inspector = fields.def;
    report.Conclusion = fields.zakl;
    // The printer is set only for the print call and cleared afterwards, so the view holds no
    // printer between jobs.
    ADefView.PrintTarget = &printer;
    if (mode == TForm4::GraphicMode)
        ADefView.PrintGraphic();
    else
        ADefView.PrintText();
    ADefView.PrintTarget = nullptr;
}
