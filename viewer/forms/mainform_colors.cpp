// Colour commands: the colour dialog, the palette entry of each command and
// the redraw of its view.
#include <QAction>
#include <QColorDialog>

#include "platform/qt/syscolors.h"
#include "viewer/core/palettes.h"
#include "viewer/core/thicknesstable.h"
#include "viewer/core/viewadef.h"
#include "viewer/forms/adlegendform.h"
#include "viewer/forms/appforms.h"
#include "viewer/forms/handview.h"
#include "viewer/forms/mainform.h"
#include "viewer/reader/resultreader.h"

QColorDialog* TMainForm::HDColorDialog1()
{
    if (colorDialog_)
        return colorDialog_;
    colorDialog_ = new QColorDialog(this);
    colorDialog_->setObjectName("HDColorDialog1");
    // Qt's own dialog, so that it speaks the program's language.
    colorDialog_->setOption(QColorDialog::DontUseNativeDialog);
    return colorDialog_;
}

void TMainForm::BuildColorDialog()
{
    RunColorDialog = [this](TColor& color) {
        QColorDialog* dialog = HDColorDialog1();
        dialog->setCurrentColor(ToQColor(color));
        if (dialog->exec() != QDialog::Accepted)
            return false;
        color = FromQColor(dialog->selectedColor());
        return true;
    };
}

bool TMainForm::ChooseColor(TColor& chosen)
{
    TColor color = dialogColor_;
    if (!RunColorDialog || !RunColorDialog(color))
        return false;
    dialogColor_ = chosen = color;
    return true;
}

void TMainForm::SetHandColor(int entry)
{
    TColor color;
    if (!ChooseColor(color))
        return;
    HDPalette[entry] = color;
    HandView->Redraw();
}

void TMainForm::SetThickColor(int entry)
{
    TColor color;
    if (!ChooseColor(color))
        return;
    ATPalette[entry] = color;
    DrawThicknessChart(ThicknessRange, DataBuffer);
}

void TMainForm::SetFlawColor(int entry)
{
    TColor color;
    if (!ChooseColor(color))
        return;
    ADPalette[entry] = color;
    ADefView.Redraw();
    PublishFlawMap();
    // Shown again, the legend takes the new colours.
    if (ADLegendForm && ADLegendForm->isVisible()) {
        ADLegendForm->hide();
        ADLegendForm->show();
    }
}

// "Фон", "График" and "Строб" are offered for the manual kinds only.
void TMainForm::HDN1Click()
{
    if (IsHandFlaw || IsHandThick)
        SetHandColor(0);
}

void TMainForm::HDN2Click() { SetHandColor(2); }

void TMainForm::HDN3Click() { SetHandColor(4); }

// "Цифры", "Сетка" and "Текст": the chart's colours while a thickness file is
// shown, the manual screen's while a manual one is.
void TMainForm::HDN4Click()
{
    if (IsAutoThick)
        SetThickColor(4);
    else if (IsHandFlaw || IsHandThick)
        SetHandColor(3);
}

void TMainForm::HDN5Click()
{
    if (IsAutoThick)
        SetThickColor(6);
    else if (IsHandFlaw || IsHandThick)
        SetHandColor(1);
}

void TMainForm::HDN6Click()
{
    if (IsAutoThick)
        SetThickColor(5);
    else if (IsHandFlaw || IsHandThick)
        SetHandColor(5);
}

void TMainForm::ADN1Click() { SetFlawColor(0); }
void TMainForm::ADN5Click() { SetFlawColor(1); }
void TMainForm::ADN6Click() { SetFlawColor(2); }
void TMainForm::ADN7Click() { SetFlawColor(3); }
void TMainForm::ADN12Click() { SetFlawColor(4); }
void TMainForm::ADN13Click() { SetFlawColor(5); }
