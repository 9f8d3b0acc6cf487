#include "viewer/forms/legendform.h"

#include <QAction>
#include <QCloseEvent>

#include "viewer/forms/appforms.h"
#include "viewer/forms/formsetup.h"
#include "viewer/forms/mainform.h"

TLegendForm::TLegendForm(QWidget* parent) : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint)
{
    SetUpForm(this, "LegendForm", "Обозначения");
    resize(155, 442);
    move(856, 29);
}

void TLegendForm::closeEvent(QCloseEvent* event)
{
    if (MainForm)
        MainForm->AShowLegend->setChecked(false);
    QWidget::closeEvent(event);
}
