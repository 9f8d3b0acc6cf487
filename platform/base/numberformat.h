// Numbers by picture patterns: "0" a digit always shown, "#" a digit shown
// only when significant, "." the decimal separator, "," thousands grouping
// (anywhere in the integer part). The value is rounded half away from zero at
// the pattern's last digit place, after taking it to 15 significant digits.
// Only the first "." counts; later ones are ignored. Other characters are
// copied; text in single or double quotes is copied as it stands. Up to three
// sections split by ";" give the patterns of positive, negative and zero values.
#pragma once

#include <string>

struct NumberLocale {
    std::string decimalSeparator = ".";
    std::string thousandSeparator = ",";
};

// The user's separators: those handed over at start-up, else the C library's
// locale (taken once).
const NumberLocale& UserNumberLocale();
void SetUserNumberLocale(const NumberLocale& locale);
// Back to the C library's locale.
void ResetUserNumberLocale();

std::string FormatFloat(const std::string& pattern, double value, const NumberLocale& locale);
std::string FormatFloat(const std::string& pattern, double value);
