// Colour values (0x00BBGGRR, system colours from 0x80000000) on Qt colours.
#pragma once

#include <QColor>

#include "platform/base/color.h"

// The plain 0x00BBGGRR value of a colour: a system colour takes the fixed
// value the views draw it with, whatever the desktop's theme; other values
// pass unchanged.
TColor ColorToRGB(TColor color);
QColor ToQColor(TColor color);
TColor FromQColor(const QColor& color);
