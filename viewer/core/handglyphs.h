// The 5 x 7 glyph images of the manual screen's font, in slot order: black ink
// on white, the way the set-up hands them to TViewHDef::LoadGlyph.
#pragma once

class TBitmap;

constexpr int HandGlyphCount = 32;
constexpr int HandGlyphColumns = 5;
constexpr int HandGlyphRows = 7;

// Row strings from the top, '#' ink and '.' empty.
extern const char* const HandGlyphImages[HandGlyphCount][HandGlyphRows];

// Makes the bitmap 5 x 7, white, with glyph n in black.
void DrawHandGlyph(int n, TBitmap& bitmap);
