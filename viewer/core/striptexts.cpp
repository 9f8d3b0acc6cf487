/*
 * Formats the header strip's date and time into the shared DateText and TimeText buffers, where
 * snprintf cuts them to the buffer size, and returns the temperature texts.
 */
#include "viewer/core/striptexts.h"

#include <cstdio>

#include "viewer/core/viewerglobals.h"
#include "viewer/res/dorvres.h"

void FormatDate(uint8_t day, uint8_t month, uint8_t year)
{
    std::snprintf(DateText, sizeof DateText, "%02d-%02d-20%02d", day, month, year);
}

void FormatTime(uint8_t hour, uint8_t minute, uint8_t second)
{
    std::snprintf(TimeText, sizeof TimeText, "%02d:%02d:%02d", hour, minute, second);
}

// Zero and negative values get no sign of their own: 0 gives "0C", -5 gives "-5C".
std::string SignedTemperature(int t) { return (t > 0 ? "+" : "") + std::to_string(t) + "C"; }

std::string TemperatureText(int t) { return Dorvres::_temper + SignedTemperature(t); }
