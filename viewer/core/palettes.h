// The three colour palettes, kept in dorv.ini; colours are 0x00BBGGRR.
#pragma once

#include "platform/base/color.h"

constexpr int HDPaletteSize = 6;   // background, grid, trace, digits, gate, text
constexpr int ATPaletteSize = 7;   // sensors 1-4, axis labels, other text, cross-hair
constexpr int ADPaletteSize = 6;   // volume, volume-planar, planar across, planar along, speed, contact

extern TColor HDPalette[HDPaletteSize];
extern TColor ATPalette[ATPaletteSize];
extern TColor ADPalette[ADPaletteSize];

extern const TColor HDPaletteDefaults[HDPaletteSize];
extern const TColor ATPaletteDefaults[ATPaletteSize];
extern const TColor ADPaletteDefaults[ADPaletteSize];

void SetDefaultPalettes();
