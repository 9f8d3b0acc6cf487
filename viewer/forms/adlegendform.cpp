#include "viewer/forms/adlegendform.h"

#include <QAction>
#include <QCloseEvent>

#include "viewer/forms/appforms.h"
#include "viewer/forms/formsetup.h"
#include "viewer/forms/mainform.h"

TADLegendForm::TADLegendForm(QWidget* parent) : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint)
{
    SetUpForm(this, "ADLegendForm", "Условные обозначения дефектов");
    resize(281, 154);
    move(553, 359);
}

void TADLegendForm::closeEvent(QCloseEvent* event)
{
    if (MainForm)
        MainForm->AShowLegend->setChecked(false);
    QWidget::closeEvent(event);
}
