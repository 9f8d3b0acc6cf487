/*
 * Builds the flaw-kind legend window: six 17-pixel squares stacked in a column, each with a
 * caption to its right, stored into the form's Shape and Label members. The squares are recoloured
 * from ADPalette entries 0 to 5 each time the window is shown, and closing it unchecks the main
 * window's legend action.
 */
#include "viewer/forms/adlegendform.h"

#include <QAction>
#include <QCloseEvent>
#include <QFrame>
#include <QLabel>

#include "platform/qt/canvas.h"
#include "platform/qt/labelsizing.h"
#include "viewer/core/palettes.h"
#include "viewer/forms/appforms.h"
#include "viewer/forms/formsetup.h"
#include "viewer/forms/mainform.h"

TADLegendForm::TADLegendForm(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint)
{
    SetUpForm(this, "ADLegendForm", "Условные обозначения дефектов");
    setFixedSize(281, 154);
    move(553, 359);
    QFrame** shapes[] = {&Shape1, &Shape2, &Shape3, &Shape4, &Shape5, &Shape6};
    QLabel** labels[] = {&Label2, &Label3, &Label4, &Label5, &Label6, &Label7};
    const char* const captions[] = {"Объемный ",         "Объемно-плоскостной ", "Плоскостной поперек",
                                    "Плоскостной вдоль", "Превышение скорости",  "Нарушение контакта"};
    for (int i = 0; i < 6; ++i) {
        // Rows start at 8 and step 24, so the sixth square sits at y 128 and ends at 145, inside
        // the fixed height of 154.
        const int y = 8 + 24 * i;
        auto* shape = new QFrame(this);
        shape->setObjectName(QString("Shape%1").arg(i + 1));
        shape->setGeometry(9, y, 17, 17);
        *shapes[i] = shape;
        auto* label = new QLabel(QString::fromUtf8(captions[i]), this);
        // Label names count from 2, so Label2 goes beside Shape1 and Label7 beside Shape6.
        label->setObjectName(QString("Label%1").arg(i + 2));
        label->move(40, y + 3);
        *labels[i] = label;
    }
    SizeLabelsWhenShown(this);
}

void TADLegendForm::FormShow()
{
    QFrame* shapes[] = {Shape1, Shape2, Shape3, Shape4, Shape5, Shape6};
    // The colours are read on every show rather than once at construction, so a palette changed
    // since is shown.
    for (int i = 0; i < 6; ++i)
        shapes[i]->setStyleSheet(
            QString("QFrame { background: %1; border: 1px solid black; }").arg(ToQColor(ADPalette[i]).name()));
}

void TADLegendForm::FormClose()
{
    // MainForm is a global that DestroyForms sets to null; the check keeps the call off a null
    // pointer.
    if (MainForm)
        MainForm->AShowLegend->setChecked(false);
}

void TADLegendForm::showEvent(QShowEvent* event)
{
    FormShow();
    QWidget::showEvent(event);
}

void TADLegendForm::closeEvent(QCloseEvent* event)
{
    FormClose();
    QWidget::closeEvent(event);
}
