/*
 * Converts colour values to Qt colours and back. ColorToRGB first turns a system colour into a
 * fixed RGB value, so the Qt colour never follows the desktop theme.
 */
#include "platform/qt/syscolors.h"

TColor ColorToRGB(TColor color)
{
    if (color < clSystemColor)
        return color & 0xFFFFFF;
    switch (color) {
    case clBtnFace:
    case clMenu:
        return 0xF0F0F0;
    case clAppWorkSpace:
        return 0xABABAB;
    case clInfoBk:
        return 0xE1FFFF;
    case clInactiveCaptionText:   // the classic light grey: black text stays readable on it
        return 0xC0C0C0;
    // Any system colour not listed here draws black.
    default:
        return 0x000000;
    }
}

QColor ToQColor(TColor color)
{
    const TColor c = ColorToRGB(color);
    return QColor(RedOf(c), GreenOf(c), BlueOf(c));
}

TColor FromQColor(const QColor& color)
{
    return MakeColor(uint8_t(color.red()), uint8_t(color.green()), uint8_t(color.blue()));
}
