#include "viewer/forms/setuphelpers.h"

#include <cstdio>

#include "common/cp1251.h"
#include "viewer/core/viewerglobals.h"
#include "viewer/forms/adlegendform.h"
#include "viewer/forms/appforms.h"
#include "viewer/forms/legendform.h"
#include "viewer/res/dorvres.h"

namespace setup {
void SetCaption(QLabel* label, const std::string& text)
{
    label->setText(QString::fromStdString(text));
    label->adjustSize();
}

std::string Number(long v) { return std::to_string(v); }

std::string TemperatureText(int t) { return std::string(Dorvres::_temper) + (t > 0 ? "+" : "") + Number(t) + "C"; }

void FormatDate(uint8_t day, uint8_t month, uint8_t year)
{
    std::snprintf(DateText, sizeof DateText, "%02d-%02d-20%02d", day, month, year);
}

void FormatTime(uint8_t hour, uint8_t minute, uint8_t second)
{
    std::snprintf(TimeText, sizeof TimeText, "%02d:%02d:%02d", hour, minute, second);
}

void HideLegends()
{
    if (LegendForm && LegendForm->isVisible())
        LegendForm->hide();
    if (ADLegendForm && ADLegendForm->isVisible())
        ADLegendForm->hide();
}

// Texts of the automatic header: up to the first zero byte, at most 32 bytes.
std::string HeaderText(const char (&field)[AutoLayout::TextSize]) { return Cp1251ToUtf8(field, sizeof field); }
}   // namespace setup

