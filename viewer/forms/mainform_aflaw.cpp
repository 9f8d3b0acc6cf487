// Set-up of the flaw detector's view.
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

void TMainForm::ShowAflawDat()
{
    const TAutoFlawHeader& h = AutoFlawHeader;
    DataBuffer = ReadResultData(&DataBufferSize);
    ClearReport();
    ResetView();

    ShowPanel(ADPanel);
    if (LegendForm && LegendForm->isVisible())
        LegendForm->hide();
    if (!ToolButton6->isVisible())
        ToolButton6->setVisible(true);
    if (ADLegendForm)
        ADLegendForm->hide();
    AShowLegend->setVisible(true);
    AShowLegend->setChecked(false);
    SetToolVisible(ADColorBttn, true);
    for (QAction* a : {AView, AIncrease, ADecrease})
        a->setVisible(true);
    SetMn->menuAction()->setVisible(true);
    ADChMn->menuAction()->setVisible(true);
    APrnt->setVisible(true);
    SetToolVisible(ResToolBtn, true);
    ResMn->setVisible(true);

    FillAutoHeaderStrip(h, Dorvres::_shov);
    SetCaption(Layerslb, std::string(Dorvres::_numlayer) + Number(h.Channels));

    Panel1->show();
    ShowHeaderLabels({Datelb, Btimelb, Etimelb, IDDevlb, Bloklb, Templb, Tolshlb, Diamlb, Lenlb, Shovlb, Izdlb, Layerslb});
    ADScrollBar1->setValue(0);
    ADtbVertZoomIn->setEnabled(true);
    ADtbVertZoomOut->setEnabled(true);
}


// Captions the two automatic kinds share; the place is the seam or the section.
void TMainForm::FillAutoHeaderStrip(const TAutoFlawHeader& h, const char* placeCaption)
{
    FormatDate(h.Day, h.Month, h.Year);
    SetCaption(Datelb, std::string(Dorvres::_date) + DateText);
    FormatTime(h.Hour, h.Minute, h.Second);
    SetCaption(Btimelb, std::string(Dorvres::_beg) + TimeText);
    FormatTime(h.EndHour, h.EndMinute, h.EndSecond);
    SetCaption(Etimelb, std::string(Dorvres::_kon) + TimeText);
    SetCaption(IDDevlb, std::string(Dorvres::_numzvk) + Number(h.DeviceNumber));
    SetCaption(Bloklb, std::string(Dorvres::_blok) + Number(h.Block));
    SetCaption(Templb, TemperatureText(Temperature));
    SetCaption(Tolshlb, std::string(Dorvres::_tol) + "(" + Dorvres::_mm + "):" + FormatFloat("##0.0", h.Thickness / 10.0));
    SetCaption(Diamlb, std::string(Dorvres::_diam) + "(" + Dorvres::_mm + "):" + Number(h.Diameter));
    SetCaption(Lenlb, std::string(Dorvres::_len) + "(" + Dorvres::_mm + "):" + Number(h.Length));
    SetCaption(Shovlb, placeCaption + HeaderText(h.Place));
    SetCaption(Izdlb, std::string(Dorvres::_isd) + HeaderText(h.Product));
}
