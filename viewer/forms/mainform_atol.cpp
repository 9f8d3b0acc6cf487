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
    const std::string place = HeaderText(h.Place), product = HeaderText(h.Product);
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

    FormatDate(h.Day, h.Month, h.Year);
    SetCaption(Datelb, std::string(Dorvres::_date) + DateText);
    FormatTime(h.Hour, h.Minute, h.Second);
    SetCaption(Btimelb, std::string(Dorvres::_beg) + TimeText);
    FormatTime(h.EndHour, h.EndMinute, h.EndSecond);
    SetCaption(Etimelb, std::string(Dorvres::_kon) + TimeText);
    SetCaption(IDDevlb, std::string(Dorvres::_numzvk) + Number(h.DeviceNumber));
    SetCaption(Bloklb, std::string(Dorvres::_blok) + Number(h.Block));
    SetCaption(Templb, TemperatureText(Temperature));
    SetCaption(Tolshlb, std::string(Dorvres::_tol) + "(" + Dorvres::_mm + "):" + FormatFloat("##0.0", h.Thickness * 0.1));
    SetCaption(Diamlb, std::string(Dorvres::_diam) + "(" + "мм" + "):" + Number(h.Diameter));
    SetCaption(Lenlb, std::string(Dorvres::_len) + "(" + "мм" + "):" + Number(h.Length));
    SetCaption(Shovlb, std::string(Dorvres::_uchas) + place);
    SetCaption(Izdlb, std::string(Dorvres::_isd) + product);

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
