// Zoom commands: enlarge and reduce the view on show within its limits; at a
// limit the command is disabled and its button greyed.
#include <QAction>
#include <QIcon>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <algorithm>
#include <cmath>

#include "platform/qt/actionpictures.h"
#include "platform/qt/chartwidget.h"
#include "platform/qt/printer.h"
#include "viewer/core/viewadef.h"
#include "viewer/forms/handview.h"
#include "viewer/forms/mainform.h"
#include "viewer/reader/resultreader.h"

bool ChartZoomedOut = false;

namespace {
// Pictures of the zoom buttons.
constexpr int IncreasePicture = 26, IncreaseGreyed = 27, DecreasePicture = 24, DecreaseGreyed = 25;
// The chart's size constraints, and how far beyond the window's width it may grow.
constexpr int ChartMinWidth = 552, ChartMinHeight = 300, ChartGrowth = 200;
// The axis zoom of a reduce at the chart's minimum width, per cent.
constexpr double ChartZoomOutPercent = 75;

int Scaled(int length, int m, int d) { return int(std::lround(length * double(m) / d)); }
}   // namespace

void TMainForm::SetZoomCommand(QAction* action, QToolButton* button, bool enabled, int picture)
{
    // The button follows its action: the action's picture first, so that the
    // button does not take back the old one.
    action->setIcon(QIcon(ActionPicture(picture)));
    action->setEnabled(enabled);
    button->setEnabled(enabled);
    SetToolPicture(button, picture);
}

void TMainForm::ScaleChart(int m, int d)
{
    // Once scaled, the chart keeps its own size inside the scroll box.
    const QSize size = AutoChrt->size();
    ScrollBox1->setWidgetResizable(false);
    AutoChrt->resize(std::max(ChartMinWidth, Scaled(size.width(), m, d)),
                     std::max(ChartMinHeight, Scaled(size.height(), m, d)));
}

void TMainForm::ChartToBoxOrigin()
{
    ScrollBox1->horizontalScrollBar()->setValue(0);
    ScrollBox1->verticalScrollBar()->setValue(0);
}

void TMainForm::UndoChartZoom()
{
    AutoChrt->Chart.UndoZoom();
    if (!ChartZoomedOut)
        return;
    ChartZoomedOut = false;
    if (!ADecrease->isEnabled())
        SetZoomCommand(ADecrease, ToolDecBttn, true, DecreasePicture);
}

void TMainForm::AIncreaseExecute()
{
    if (!AIncrease->isEnabled())
        return;
    if (IsAutoThick) {
        if (!AutoChrt->isVisibleTo(this))
            return;
        // An axis zoom undone elsewhere is no longer to be undone here.
        if (ChartZoomedOut && !AutoChrt->Chart.Zoomed())
            UndoChartZoom();
        if (AutoChrt->width() < width() + ChartGrowth) {
            if (ChartZoomedOut)
                UndoChartZoom();
            else
                ScaleChart(125, 100);
            ChartToBoxOrigin();
            AutoChrt->Invalidate();
        } else {
            SetZoomCommand(AIncrease, ToolIncBttn, false, IncreaseGreyed);
        }
    } else if (IsHandFlaw || IsHandThick) {
        if (HandView->ZoomIn())
            SetZoomCommand(AIncrease, ToolIncBttn, false, IncreaseGreyed);
        else if (!ADecrease->isEnabled())
            SetZoomCommand(ADecrease, ToolDecBttn, true, DecreasePicture);
    } else if (IsAutoFlaw) {
        // The print uses the same engine.
        if (Printer().Printing())
            return;
        if (ADefView.ZoomInH())
            SetZoomCommand(AIncrease, ToolIncBttn, false, IncreaseGreyed);
        if (!ADecrease->isEnabled())
            SetZoomCommand(ADecrease, ToolDecBttn, true, DecreasePicture);
        PublishFlawMap();
    }
}

void TMainForm::ADecreaseExecute()
{
    if (!ADecrease->isEnabled())
        return;
    if (IsHandFlaw || IsHandThick) {
        if (HandView->ZoomOut())
            SetZoomCommand(ADecrease, ToolDecBttn, false, DecreaseGreyed);
        else if (!AIncrease->isEnabled())
            SetZoomCommand(AIncrease, ToolIncBttn, true, IncreasePicture);
    } else if (IsAutoThick) {
        if (!AutoChrt->isVisibleTo(this))
            return;
        if (AutoChrt->width() > ChartMinWidth) {
            ScaleChart(100, 125);
            ChartToBoxOrigin();
            AutoChrt->Invalidate();
            if (!AIncrease->isEnabled())
                SetZoomCommand(AIncrease, ToolIncBttn, true, IncreasePicture);
        } else {
            // At the minimum width the axes are zoomed out instead, once.
            AutoChrt->Chart.ZoomPercent(ChartZoomOutPercent);
            ChartZoomedOut = true;
            SetZoomCommand(ADecrease, ToolDecBttn, false, DecreaseGreyed);
            AutoChrt->Invalidate();
        }
    } else if (IsAutoFlaw) {
        if (Printer().Printing())
            return;
        if (ADefView.ZoomOutH())
            SetZoomCommand(ADecrease, ToolDecBttn, false, DecreaseGreyed);
        if (!AIncrease->isEnabled())
            SetZoomCommand(AIncrease, ToolIncBttn, true, IncreasePicture);
        PublishFlawMap();
    }
}
