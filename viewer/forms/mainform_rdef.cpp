// Set-up of the manual instruments' view.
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
#include "viewer/core/handsetup.h"
#include "viewer/core/viewerglobals.h"
#include "viewer/forms/adlegendform.h"
#include "viewer/forms/appforms.h"
#include "viewer/forms/handview.h"
#include "viewer/forms/legendform.h"
#include "viewer/forms/mainform.h"
#include "viewer/forms/setuphelpers.h"
#include "viewer/reader/resultreader.h"
#include "viewer/res/dorvres.h"

using namespace setup;

namespace {
// Converts a UTF-8 std::string into the QString the widgets take.
QString Q(const std::string& s) { return QString::fromStdString(s); }
}   // namespace

// Reads the result data into DataBuffer, decodes the header's temperature, and clears the report
// and the view. It then shows the manual commands and panel, fills the header strip, and finally
// hands the header and the buffer to HandView.
void TMainForm::ShowRdefDat()
{
    DataBuffer = ReadResultData(&DataBufferSize);
    Temperature = DecodeTemperature(HandHeader.Temperature);
    ClearReport();
    ResetView();

    for (QAction* a : {AIncrease, ADecrease, APrnt})
        a->setVisible(true);
    ShowPanel(HDefPanel);
    SetToolVisible(HDColorBttn, true);
    SetMn->menuAction()->setVisible(true);
    HDChnMn->menuAction()->setVisible(true);
    for (QAction* a : {HDChnMn1, HDChnMn3, HDChnMn5, ResMn})
        a->setVisible(true);
    SetToolVisible(ResToolBtn, true);
    HideLegends();

    const THandHeader& h = HandHeader;
    // Built only after Temperature is decoded above, because the strip's temperature text is made
    // from that value.
    const THandStrip strip = MakeHandStrip(h, Temperature);
    SetCaption(Datelb, strip.Date);
    SetCaption(Btimelb, strip.Begin);
    SetCaption(IDDevlb, strip.Device);
    SetCaption(Bloklb, strip.Block);
    SetCaption(Templb, strip.Temperature);
    ObjEdt->setText(Q(HandObjectField(h)));

    Panel1->show();
    ShowHeaderLabels({Datelb, Btimelb, IDDevlb, Bloklb, Templb});
    HDMainPanel->show();
    for (QAction* a : {HDN2, HDN3, HDN1})
        a->setVisible(true);
    // The protocol image's height comes from the header flags and is fixed before the panel is
    // shown.
    HDLImage->setFixedHeight(HandProtocolHeight(h.Flags));
    HDefPanel->show();
    // This is the last step, so the panel is already visible and sized when HandView gets the
    // header's address, the buffer and its size.
    HandView->Show(&HandHeader, DataBuffer, DataBufferSize);
}

