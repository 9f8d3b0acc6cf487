#include "viewer/forms/printmodeform.h"

#include "viewer/forms/formsetup.h"

TForm4::TForm4(QWidget* parent) : QDialog(parent)
{
    SetUpForm(this, "Form4", "Form4");
    resize(159, 112);
}
