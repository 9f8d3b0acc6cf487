#include "viewer/forms/adlegendform.h"

#include "viewer/forms/formsetup.h"

TADLegendForm::TADLegendForm(QWidget* parent) : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint)
{
    SetUpForm(this, "ADLegendForm", "Условные обозначения дефектов");
    resize(281, 154);
    move(553, 359);
}
