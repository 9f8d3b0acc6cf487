#include "viewer/forms/legendform.h"

#include "viewer/forms/formsetup.h"

TLegendForm::TLegendForm(QWidget* parent) : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint)
{
    SetUpForm(this, "LegendForm", "Обозначения");
    resize(155, 442);
    move(856, 29);
}
