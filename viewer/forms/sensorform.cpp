#include "viewer/forms/sensorform.h"

#include "viewer/forms/formsetup.h"

TForm1::TForm1(QWidget* parent) : QDialog(parent)
{
    SetUpForm(this, "Form1", "Выбор датчиков");
    resize(122, 143);
}
