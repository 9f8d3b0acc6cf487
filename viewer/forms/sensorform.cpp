/*
 * A dialog for choosing among four sensors. Every show checks all four boxes and focuses the
 * first. The OK button copies the boxes into the global SensorMask as 1 or 0, then ends the dialog
 * with result 1.
 */
#include "viewer/forms/sensorform.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

#include "viewer/forms/formsetup.h"

// All zero until the dialog's OK button is first pressed.
int16_t SensorMask[4] = {0, 0, 0, 0};

TForm1::TForm1(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    SetUpForm(this, "Form1", "Выбор датчиков");
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPixelSize(14);
    setFont(f);
    setMinimumSize(122, 143);
    setMaximumSize(130, 170);
    resize(126, 160);
    const char* captions[4] = {"Датчик N1", "Датчик N 2", "Датчик N3", "Датчик N4"};
    QCheckBox** boxes[4] = {&Dat1ChB, &Dat2ChB, &Dat3ChB, &Dat4ChB};
    QLabel** labels[4] = {&Label1, &Label2, &Label3, &Label4};
    // Rows are 26 pixels apart, starting at y 8. The fourth row sits at 86 and ends at 106, above
    // the OK button at 116.
    for (int i = 0; i < 4; ++i) {
        *boxes[i] = new QCheckBox(this);
        (*boxes[i])->setObjectName(QString("Dat%1ChB").arg(i + 1));
        (*boxes[i])->setGeometry(12, 8 + 26 * i, 20, 20);
        *labels[i] = new QLabel(QString::fromUtf8(captions[i]), this);
        (*labels[i])->setObjectName(QString("Label%1").arg(i + 1));
        (*labels[i])->setGeometry(36, 8 + 26 * i, 86, 20);
    }
    OKBttn = new QPushButton(QString::fromUtf8("Показать"), this);
    OKBttn->setObjectName("OKBttn");
    OKBttn->setGeometry(12, 116, 100, 28);
    OKBttn->setDefault(true);
    connect(OKBttn, &QPushButton::clicked, this, &TForm1::OKBttnClick);
}

void TForm1::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Runs after the base show and resets all the boxes on every show, so an earlier choice is not
    // offered again.
    FormShow();
}

void TForm1::FormShow()
{
    for (QCheckBox* b : {Dat1ChB, Dat2ChB, Dat3ChB, Dat4ChB})
        b->setChecked(true);
    Dat1ChB->setFocus();
}

void TForm1::OKBttnClick()
{
    const QCheckBox* boxes[4] = {Dat1ChB, Dat2ChB, Dat3ChB, Dat4ChB};
    for (int i = 0; i < 4; ++i)
        SensorMask[i] = boxes[i]->isChecked() ? 1 : 0;
    done(1);
}
