// The widget-free steps of showing a manual file: the header strip's texts,
// the screen size, the protocol image's height and the engine's attachment.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "viewer/reader/resultreader.h"

class TViewHDef;

// Captions of the header strip: resource text and value, no blank between.
struct THandStrip {
    std::string Date;          // Дата:05-03-2007
    std::string Begin;         // Начало:09:04:00
    std::string Device;        // Номер прибора:1234
    std::string Block;         // Блок:17
    std::string Temperature;   // Температура:+20C
};

// Also formats DateText and TimeText.
THandStrip MakeHandStrip(const THandHeader& header, int temperature);
// The object block's name in UTF-8: at most its size, up to the first zero.
std::string HandObjectName(const THandHeader& header);
// The name as the report's object field takes it (ReportLineText).
std::string HandObjectField(const THandHeader& header);
// 230 when the time-corrected gain is on (low bits of Flags 01), else 160.
int HandProtocolHeight(uint8_t flags);

// Points the engine at the file on show, as the set-up does: header, trace
// (size bytes), empty heading texts, margins 20 and 10, zoom 3, screen size.
void AttachHandFile(TViewHDef& view, const THandHeader* header, const uint8_t* trace, size_t size);
// The glyph font from its images, the way the set-up loads it.
void LoadHandGlyphs(TViewHDef& view);
