// Pieces the set-ups of the kinds share: header strip captions and legends.
#pragma once

#include <QLabel>
#include <cstdint>
#include <string>

#include "common/resultfile.h"
#include "viewer/core/striptexts.h"

namespace setup {
void SetCaption(QLabel* label, const std::string& text);
std::string Number(long v);
// Date, time and temperature texts, formatted in one place for every kind.
using ::FormatDate;
using ::FormatTime;
using ::TemperatureText;
void HideLegends();
// A text field of the automatic header: up to the first zero byte, at most 32 bytes.
std::string HeaderText(const char (&field)[AutoLayout::TextSize]);
}   // namespace setup
