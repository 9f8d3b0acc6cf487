// Texts of the header strip that every kind's set-up formats the same way.
#pragma once

#include <cstdint>
#include <string>

// DateText as "05-03-2007" (the year byte counts from 2000).
void FormatDate(uint8_t day, uint8_t month, uint8_t year);
// TimeText as "09:04:00".
void FormatTime(uint8_t hour, uint8_t minute, uint8_t second);
// "+" above 0, the value, "C".
std::string SignedTemperature(int t);
// _temper and SignedTemperature.
std::string TemperatureText(int t);
