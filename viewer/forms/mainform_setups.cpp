// The set-ups of the three kinds' views: header strip, report, commands and
// panel. The views' own drawing is attached here by their engines.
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
#include "viewer/reader/resultreader.h"
#include "viewer/res/dorvres.h"

namespace {
// Converts a UTF-8 std::string into a QString for the widgets.
QString Q(const std::string& s) { return QString::fromStdString(s); }

// Sets the text, then resizes the label to fit it, so that a longer caption is not cut off.
void SetCaption(QLabel* label, const std::string& text)
{
    label->setText(Q(text));
    label->adjustSize();
}

std::string Number(long v) { return std::to_string(v); }

// A positive value gets an explicit plus, a negative one keeps its own minus, and zero gets no
// sign. So 12 gives +12C, -5 gives -5C and 0 gives 0C, each after the resource prefix.
std::string TemperatureText(int t) { return std::string(Dorvres::_temper) + (t > 0 ? "+" : "") + Number(t) + "C"; }

// Writes into the shared DateText buffer, with the year byte as the last two digits after 20. Day
// 7, month 3 and year 9 give 07-03-2009.
void FormatDate(uint8_t day, uint8_t month, uint8_t year)
{
    std::snprintf(DateText, sizeof DateText, "%02d-%02d-20%02d", day, month, year);
}

// Writes into the shared TimeText buffer, so each time must be used before the next call
// overwrites it.
void FormatTime(uint8_t hour, uint8_t minute, uint8_t second)
{
    std::snprintf(TimeText, sizeof TimeText, "%02d:%02d:%02d", hour, minute, second);
}

// Hides each legend window that exists and is on show; a null pointer is skipped.
void HideLegends()
{
    if (LegendForm && LegendForm->isVisible())
        LegendForm->hide();
    if (ADLegendForm && ADLegendForm->isVisible())
        ADLegendForm->hide();
}

// Texts of the automatic header: up to the first zero byte, at most 32 bytes.
std::string HeaderText(const char (&field)[AutoLayout::TextSize]) { return Cp1251ToUtf8(field, sizeof field); }
}   // namespace

// Reads the result data and decodes the temperature before the captions use it, and clears the
// report and the view. It then shows the manual kind's commands, header strip and panel.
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
    FormatDate(h.Day, h.Month, h.Year);
    SetCaption(Datelb, std::string(Dorvres::_date) + DateText);
    FormatTime(h.Hour, h.Minute, h.Second);
    SetCaption(Btimelb, std::string(Dorvres::_beg) + TimeText);
    SetCaption(IDDevlb, std::string(Dorvres::_numzvk) + Number(h.DeviceNumber));
    SetCaption(Bloklb, std::string(Dorvres::_blok) + Number(h.ProbeNumber));
    SetCaption(Templb, TemperatureText(Temperature));
    ObjEdt->setText(Q(ObjectNameOfHandFile()));

    Panel1->show();
    ShowHeaderLabels({Datelb, Btimelb, IDDevlb, Bloklb, Templb});
    HDMainPanel->show();
    for (QAction* a : {HDN2, HDN3, HDN1})
        a->setVisible(true);
    // The image is 230 high only when the header flags' two low bits equal 1. Flags 5 give 5 & 3 =
    // 1, so 230; flags 3 give 160.
    HDLImage->setFixedHeight((h.Flags & 3) == 1 ? 230 : 160);
    HDefPanel->show();
}

// Set-up of the automatic flaw view. The header's text fields are decoded first; then the data are
// read, the report and view cleared, the flaw commands shown and every header caption filled.
void TMainForm::ShowAflawDat()
{
    const TAutoFlawHeader& h = AutoFlawHeader;
    const std::string place = HeaderText(h.Place), product = HeaderText(h.Product);
    DataBuffer = ReadResultData(&DataBufferSize);
    ClearReport();
    ResetView();

    ShowPanel(ADPanel);
    if (LegendForm && LegendForm->isVisible())
        LegendForm->hide();
    if (!ToolButton6->isVisible())
        ToolButton6->setVisible(true);
    // The flaw legend window, when it exists, is hidden whatever its state, and the legend command
    // below is unchecked to match.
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

    FormatDate(h.Day, h.Month, h.Year);
    SetCaption(Datelb, std::string(Dorvres::_date) + DateText);
    FormatTime(h.Hour, h.Minute, h.Second);
    SetCaption(Btimelb, std::string(Dorvres::_beg) + TimeText);
    // The end time reuses TimeText, so the begin caption must already have taken its copy.
    FormatTime(h.EndHour, h.EndMinute, h.EndSecond);
    SetCaption(Etimelb, std::string(Dorvres::_kon) + TimeText);
    SetCaption(IDDevlb, std::string(Dorvres::_numzvk) + Number(h.DeviceNumber));
    SetCaption(Bloklb, std::string(Dorvres::_blok) + Number(h.Block));
    SetCaption(Templb, TemperatureText(Temperature));
    // The header thickness is divided by ten, so a stored 125 shows as 12.5.
    SetCaption(Tolshlb, std::string(Dorvres::_tol) + "(" + Dorvres::_mm + "):" + FormatFloat("##0.0", h.Thickness / 10.0));
    SetCaption(Diamlb, std::string(Dorvres::_diam) + "(" + Dorvres::_mm + "):" + Number(h.Diameter));
    SetCaption(Lenlb, std::string(Dorvres::_len) + "(" + Dorvres::_mm + "):" + Number(h.Length));
    SetCaption(Shovlb, std::string(Dorvres::_shov) + place);
    SetCaption(Izdlb, std::string(Dorvres::_isd) + product);
    SetCaption(Layerslb, std::string(Dorvres::_numlayer) + Number(h.Channels));

    Panel1->show();
    ShowHeaderLabels({Datelb, Btimelb, Etimelb, IDDevlb, Bloklb, Templb, Tolshlb, Diamlb, Lenlb, Shovlb, Izdlb, Layerslb});
    // The view starts scrolled back to its beginning, with both vertical zoom buttons enabled.
    ADScrollBar1->setValue(0);
    ADtbVertZoomIn->setEnabled(true);
    ADtbVertZoomOut->setEnabled(true);
}

// Set-up of the automatic thickness view. It shows the commands and captions, seeds the threshold
// from the header, and shows the chart with its legend while the table is hidden.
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
    // The channel menu itself stays visible, while its three channel items are hidden for this
    // kind.
    for (QAction* a : {HDChnMn1, HDChnMn5, HDChnMn3})
        a->setVisible(false);
    ResMn->setVisible(true);
    SetToolVisible(ResToolBtn, true);
    // Decoded before the temperature caption below, which is built from Temperature.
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
    // Seeds the threshold with the nominal thickness; the threshold dialog shows this value
    // divided by ten.
    ThresholdThickness = h.Thickness;

    Panel1->show();
    // The coordinate labels are shown only while the front position command is checked.
    const bool front = AFrPos->isChecked();
    ShowHeaderLabels({Datelb, Btimelb, Etimelb, IDDevlb, Bloklb, Templb, Tolshlb, Diamlb, Lenlb, Shovlb, Izdlb});
    KoorLb->setVisible(front);
    KYLb->setVisible(front);
    DViewMn->menuAction()->setEnabled(true);
    // The table is hidden and the chart shown below, so the print mode dialog preselects graphic
    // printing, since it checks whether the chart is on show.
    SGTab->hide();

    // The legend command is checked to match the legend window shown next, when that window
    // exists.
    AShowLegend->setChecked(true);
    if (LegendForm)
        LegendForm->show();
    ScrollBox1->show();
    AutoChrt->show();
}
