/*
 * Holds the live colour palettes next to their defaults; both start with the same values, and
 * SetDefaultPalettes copies the defaults back over the live arrays, whatever has changed them
 * since.
 */
#include "viewer/core/palettes.h"

#include <algorithm>

const TColor HDPaletteDefaults[HDPaletteSize] = {0xFFFFFF, 0xFF0000, 0x000000, 0x008000, 0x000000, 0x000000};
const TColor ATPaletteDefaults[ATPaletteSize] = {0xC5B4B1, 0xC0BCBD, 0xC5ABB9, 0xB6A7B5, 0x000000, 0x000000, 0xFF0000};
const TColor ADPaletteDefaults[ADPaletteSize] = {0x00FF00, 0x00FFFF, 0x000080, 0x0000FF, 0x6A6A6A, 0x000000};

// These literals repeat the defaults, so a change to a default has to be made in both lists for a
// fresh start and a reset to agree.
TColor HDPalette[HDPaletteSize] = {0xFFFFFF, 0xFF0000, 0x000000, 0x008000, 0x000000, 0x000000};
TColor ATPalette[ATPaletteSize] = {0xC5B4B1, 0xC0BCBD, 0xC5ABB9, 0xB6A7B5, 0x000000, 0x000000, 0xFF0000};
TColor ADPalette[ADPaletteSize] = {0x00FF00, 0x00FFFF, 0x000080, 0x0000FF, 0x6A6A6A, 0x000000};

void SetDefaultPalettes()
{
    std::copy(HDPaletteDefaults, HDPaletteDefaults + HDPaletteSize, HDPalette);
    std::copy(ATPaletteDefaults, ATPaletteDefaults + ATPaletteSize, ATPalette);
    std::copy(ADPaletteDefaults, ADPaletteDefaults + ADPaletteSize, ADPalette);
}
