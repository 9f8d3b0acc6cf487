// Pieces the set-ups of the kinds share: header strip captions and legends.
#pragma once

#include <QLabel>
#include <cstdint>
#include <string>

#include "common/resultfile.h"

namespace setup {
void SetCaption(QLabel* label, const std::string& text);
std::string Number(long v);
// _temper, "+" above 0, the value, "C".
std::string TemperatureText(int t);
// DateText and TimeText as the header strip shows them.
void FormatDate(uint8_t day, uint8_t month, uint8_t year);
void FormatTime(uint8_t hour, uint8_t minute, uint8_t second);
void HideLegends();
// A text field of the automatic header: up to the first zero byte, at most 32 bytes.
std::string HeaderText(const char (&field)[AutoLayout::TextSize]);
}   // namespace setup
