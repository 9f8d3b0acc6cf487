// Colour values (0x00BBGGRR, system colours from 0x80000000) on Qt colours.
#pragma once

#include <QColor>
#include <QPalette>

#include "platform/base/color.h"

constexpr TColor clScrollBar = 0x80000000;
constexpr TColor clHighlight = 0x8000000D;
constexpr TColor clHighlightText = 0x8000000E;
constexpr TColor clWindow = 0x80000005;
constexpr TColor clWindowText = 0x80000008;
constexpr TColor clBtnText = 0x80000012;
constexpr TColor clGrayText = 0x80000011;
constexpr TColor clInfoText = 0x80000017;
constexpr TColor clMenuText = 0x80000007;

// A system colour takes its value from the palette (the application's when
// none is given); any other value is read as 0x00BBGGRR.
QColor ToQColor(TColor color);
QColor ToQColor(TColor color, const QPalette& palette);
// The plain 0x00BBGGRR value of a colour, system colours resolved.
TColor ColorToRGB(TColor color);
TColor FromQColor(const QColor& color);
