#include "viewer/forms/setuphelpers.h"

#include "common/cp1251.h"
#include "viewer/forms/adlegendform.h"
#include "viewer/forms/appforms.h"
#include "viewer/forms/legendform.h"

namespace setup {
void SetCaption(QLabel* label, const std::string& text)
{
    label->setText(QString::fromStdString(text));
    label->adjustSize();
}

std::string Number(long v) { return std::to_string(v); }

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

