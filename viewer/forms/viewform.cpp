#include "viewer/forms/viewform.h"

#include "viewer/forms/formsetup.h"

TViewForm::TViewForm(QWidget* parent) : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint)
{
    SetUpForm(this, "ViewForm", "Предварительный просмотр");
    resize(695, 466);
    move(235, 176);
}
