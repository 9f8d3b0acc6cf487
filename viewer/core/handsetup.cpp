/*
 * Turns a manual file's header into header-strip texts and an object name, picks the protocol
 * image height, points the view engine at a file and loads its glyph font. MakeHandStrip and
 * AttachHandFile read shared globals (the formatted date and time, the extended-format flag).
 */
#include "viewer/core/handsetup.h"

#include <algorithm>

#include "common/cp1251.h"
#include "platform/qt/canvas.h"
#include "viewer/core/handglyphs.h"
#include "viewer/core/report.h"
#include "viewer/core/striptexts.h"
#include "viewer/core/viewerglobals.h"
#include "viewer/core/viewhdef.h"
#include "viewer/res/dorvres.h"

THandStrip MakeHandStrip(const THandHeader& h, int temperature)
{
    // These fill DateText and TimeText, which the next lines read, so they must run first.
    FormatDate(h.Day, h.Month, h.Year);
    FormatTime(h.Hour, h.Minute, h.Second);
    THandStrip s;
    s.Date = std::string(Dorvres::_date) + DateText;
    s.Begin = std::string(Dorvres::_beg) + TimeText;
    s.Device = std::string(Dorvres::_numzvk) + std::to_string(h.DeviceNumber);
    s.Block = std::string(Dorvres::_blok) + std::to_string(h.ProbeNumber);
    s.Temperature = TemperatureText(temperature);
    return s;
}

std::string HandObjectName(const THandHeader& h)
{
    // A full block has no terminating zero.
    size_t size = std::min<size_t>(h.ObjectBlockSize, sizeof h.ObjectName);
    return Cp1251ToUtf8(h.ObjectName, size);
}

std::string HandObjectField(const THandHeader& h) { return ReportLineText(HandObjectName(h)); }

// Only the low two bits count: 0x05 gives 1 and 230, while 0x03 gives 3 and 160.
int HandProtocolHeight(uint8_t flags) { return (flags & 3) == 1 ? 230 : 160; }

void AttachHandFile(TViewHDef& view, const THandHeader* header, const uint8_t* trace, size_t size)
{
    view.Header = header;
    view.ProtocolText.clear();
    view.ObjectText.clear();
    view.AScan = trace;
    // A null trace forces the size to 0, whatever size is passed.
    view.AScanSize = trace ? size : 0;
    view.TextX = 20;
    view.TextTop = 10;
    view.ZoomY = 3;
    view.ZoomX = 3;
    if (IsExtendedFormat) {
        // Extended files with 220 trace points get 240 × 126; other extended files and a null
        // header get 160 × 120; the older format is always 160 × 80.
        view.Width = header && header->TracePoints == 220 ? 240 : 160;
        view.Height = header && header->TracePoints == 220 ? 126 : 120;
    } else {
        view.Width = 160;
        view.Height = 80;
    }
}

void LoadHandGlyphs(TViewHDef& view)
{
    TBitmap work;
    for (int n = 0; n < HandGlyphCount; ++n) {
        // One bitmap is reused for every glyph: it is redrawn for each n before LoadGlyph reads
        // it.
        DrawHandGlyph(n, work);
        view.LoadGlyph(n, work);
    }
}
