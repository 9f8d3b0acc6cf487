// Colours as the forms and canvases use them: 0x00BBGGRR, red in the low
// byte; values from 0x80000000 up name system colours.
#pragma once

#include <cstdint>

using TColor = uint32_t;

constexpr TColor clBlack = 0x000000;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clGreen = 0x008000;
constexpr TColor clBlue = 0xFF0000;

constexpr TColor clNone = 0x1FFFFFFF;   // no colour: no picture holds it
constexpr TColor clSystemColor = 0x80000000;
constexpr TColor clInactiveCaptionText = 0x80000013;
constexpr TColor clInfoBk = 0x80000018;
constexpr TColor clAppWorkSpace = 0x8000000C;
constexpr TColor clBtnFace = 0x8000000F;
constexpr TColor clMenu = 0x80000004;

constexpr uint8_t RedOf(TColor c) { return uint8_t(c); }
constexpr uint8_t GreenOf(TColor c) { return uint8_t(c >> 8); }
constexpr uint8_t BlueOf(TColor c) { return uint8_t(c >> 16); }
constexpr TColor MakeColor(uint8_t r, uint8_t g, uint8_t b) { return TColor(r) | TColor(g) << 8 | TColor(b) << 16; }
