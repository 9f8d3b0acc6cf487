#include "viewer/forms/thresholdform.h"

#include "viewer/forms/formsetup.h"

TForm2::TForm2(QWidget* parent) : QDialog(parent)
{
    SetUpForm(this, "Form2", "Ввод порога толщины");
    resize(267, 68);
}
