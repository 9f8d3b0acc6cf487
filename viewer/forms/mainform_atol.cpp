// Set-up of the thickness gauge's view.
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableWidget>
#include <QToolButton>
#include <cstdio>

#include "common/cp1251.h"
#include "platform/base/numberformat.h"
#include "viewer/core/viewerglobals.h"
#include "viewer/forms/adlegendform.h"
#include "viewer/forms/appforms.h"
#include "viewer/forms/legendform.h"
#include "viewer/forms/mainform.h"
#include "viewer/forms/setuphelpers.h"
#include "viewer/reader/resultreader.h"
#include "viewer/res/dorvres.h"

using namespace setup;

void TMainForm::ShowAtolDat()
{
    const TAutoThickHeader& h = AutoThickHeader;
    ClearReport();
    ResetView();

    ShowPanel(DtmPanel);
    if (ADLegendForm && ADLegendForm->isVisible())
        ADLegendForm->hide();
    if (!ToolButton6->isVisible())
        ToolButton6->setVisible(true);
    if (!ToolButton16->isVisible())
        ToolButton16->setVisible(true);
    for (QAction* a : {AView, AIncrease, ADecrease, ABeginPosition, AFrPos, AUpPos, AShowTable, AShowGraph, AShowLegend,
                       APrnt})
        a->setVisible(true);
    SetMn->menuAction()->setVisible(true);
    HDChnMn->menuAction()->setVisible(true);
    for (QAction* a : {HDChnMn1, HDChnMn5, HDChnMn3})
        a->setVisible(false);
    ResMn->setVisible(true);
    SetToolVisible(ResToolBtn, true);
    Temperature = DecodeTemperature(h.Temperature);
    DataBuffer = ReadResultData(&DataBufferSize);

    FillAutoHeaderStrip(h, Dorvres::_uchas);

    SetToolVisible(HDColorBttn, true);
    for (QAction* a : {HDN2, HDN3, HDN1})
        a->setVisible(false);
    ThresholdThickness = h.Thickness;

    Panel1->show();
    const bool front = AFrPos->isChecked();
    ShowHeaderLabels({Datelb, Btimelb, Etimelb, IDDevlb, Bloklb, Templb, Tolshlb, Diamlb, Lenlb, Shovlb, Izdlb});
    KoorLb->setVisible(front);
    KYLb->setVisible(front);
    DViewMn->menuAction()->setEnabled(true);
    SGTab->hide();

    AShowLegend->setChecked(true);
    if (LegendForm)
        LegendForm->show();
    ScrollBox1->show();
    AutoChrt->show();
}
