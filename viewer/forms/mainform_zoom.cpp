// Zoom commands: enlarge and reduce the view on show within its limits; at a
// limit the command is disabled and its button greyed.
#include <QAction>
#include <QIcon>
#include <QToolButton>

#include "platform/qt/actionpictures.h"
#include "platform/qt/printer.h"
#include "viewer/core/viewadef.h"
#include "viewer/forms/handview.h"
#include "viewer/forms/mainform.h"
#include "viewer/reader/resultreader.h"

bool ChartZoomedOut = false;

namespace {
// Pictures of the zoom buttons.
constexpr int IncreasePicture = 26, IncreaseGreyed = 27, DecreasePicture = 24, DecreaseGreyed = 25;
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

void TMainForm::AIncreaseExecute()
{
    if (!AIncrease->isEnabled())
        return;
    if (IsHandFlaw || IsHandThick) {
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
