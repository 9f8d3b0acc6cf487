/*
 * Draws a map of flaws: a ruler, a strip of bars for each channel, and a selection window whose
 * cells are listed as text to the left of the strips. It also prints the map as text blocks or as
 * graphic strips, and builds a text listing. The data block holds two bytes per cell, size then
 * kind, position by position with the channels side by side, and CellLimit bounds every read. The
 * geometry fields ScaleX, FirstPos, LeftMargin, TopMargin and RowHeight are shared by PositionX,
 * BarScale, the ruler and the selection. FitToWindow sets them, scrolling and zoom change them,
 * and PrintGraphic points them at the printer while a PrintGuard restores them.
 */
#include "viewer/core/viewadef.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/cp1251.h"
#include "platform/base/numberformat.h"
#include "platform/qt/printer.h"
#include "viewer/core/palettes.h"
#include "viewer/core/striptexts.h"
#include "viewer/res/dorvres.h"

TViewADef ADefView;

namespace {

constexpr TColor Yellow = MakeColor(255, 255, 0);
// Bars whose kind has no colour of its own.
constexpr TColor UnknownKindColor = 0x808080;

// Truncates toward zero within the int range: 3.9 gives 3, -3.9 gives -3, a huge value gives
// INT_MAX and NaN gives INT_MIN.
int Trunc(double v)
{
    if (!(v > INT_MIN))   // NaN too
        return INT_MIN;
    if (v >= INT_MAX)
        return INT_MAX;
    return static_cast<int>(v);
}

// Whether the 8 bytes from `bytes` are all 0.
bool ZeroWord(const uint8_t* bytes)
{
    // memcpy reads the eight bytes whatever their alignment.
    uint64_t w;
    std::memcpy(&w, bytes, sizeof w);
    return w == 0;
}

// Both bytes of a cell, 0 for an empty one.
unsigned Cell16(const uint8_t* cell)
{
    // The result is only tested against 0, so the byte order of the copy does not matter.
    uint16_t v;
    std::memcpy(&v, cell, sizeof v);
    return v;
}

// The first byte from `from` on that is not 0, or `limit`; nothing at or past
// `limit` is read.
long NextNonZero(const uint8_t* data, long from, long limit)
{
    // Scans 32 bytes at a time, then 8, then one, and each stage stops before it would pass limit.
    // Example: from 0 with limit 50 and the first non-zero byte at 45, the 32-byte stage passes
    // 0..31, the 8-byte stage passes 32..39 and stops at 40..47, and the byte loop returns 45.
    long i = from;
    for (; i + 32 <= limit; i += 32) {
        uint64_t w[4];
        std::memcpy(w, data + i, sizeof w);
        if ((w[0] | w[1] | w[2] | w[3]) != 0)
            break;
    }
    for (; i + 8 <= limit && ZeroWord(data + i); i += 8) {
    }
    while (i < limit && data[i] == 0)
        ++i;
    return i;
}

// trunc(ceil(v)), without a library call.
int Ceil(double v)
{
    // 2.3 gives 3 and 5.0 gives 5. -2.3 gives -2, because truncation already rounds up below zero.
    // INT_MAX is kept as it is.
    const int t = Trunc(v);
    return t < INT_MAX && v > t ? t + 1 : t;
}

// The symbol and size text of a cell; false for an empty cell or a kind of
// no meaning. The table writes a volume flaw as the digit 0, the print-outs as
// the letter O.
bool CellTexts(uint8_t size, uint8_t kind, const char* volumeSymbol, std::string& symbol, std::string& sizeText)
{
    if (size == 0 || !KnownFlawKind(kind))
        return false;
    // Kinds 0 to 3 index this table, so only the volume flaw's symbol differs between callers.
    const char* const symbols[] = {volumeSymbol, "#", "|", "-"};
    if (kind <= 3) {
        symbol = symbols[kind];
        sizeText = std::to_string(size);
    } else if (kind == FlawCode::ContactLoss) {
        symbol = "A";
        sizeText = "K";
    } else {
        symbol = sizeText = "X";
    }
    return true;
}

void CentredText(TCanvas* canvas, int x, int y, const std::string& s)
{
    // x is the text's centre; the half-width is taken as its absolute value.
    canvas->TextOut(x - std::abs(canvas->TextWidth(s) / 2), y, s);
}

}   // namespace

std::string FormatLength(int v)
{
    // Below 1000 the number is shown plain; above that it is shown in metres or kilometres with
    // two decimals. 1500 gives 1.50 with "м" and 2500000 gives 2.50 with "км". Negative values
    // stay plain.
    if (v < 1000)
        return std::to_string(v);
    if (v < 1000000)
        return FormatFloat("0.00", v * 0.001) + "м";
    return FormatFloat("0.00", v * 0.000001) + "км";
}

bool KnownFlawKind(uint8_t kind) { return kind <= 3 || kind == FlawCode::ContactLoss || kind == FlawCode::SpeedExceeded; }

TColor FlawKindColor(uint8_t kind)
{
    // Kinds 0 to 3 take their own palette entries; speed takes entry 4 and contact loss entry 5,
    // the same order that PrintLegend's texts follow.
    if (kind <= 3)
        return ADPalette[kind];
    if (kind == FlawCode::ContactLoss)
        return ADPalette[5];
    if (kind == FlawCode::SpeedExceeded)
        return ADPalette[4];
    return UnknownKindColor;
}

// ---------------------------------------------------------------- cells and geometry

int TViewADef::Channels() const { return Header ? Header->Channels : 0; }

int TViewADef::Length() const { return Header ? Header->Length : 0; }

void TViewADef::SetData(const uint8_t* data, size_t size)
{
    Data = data;
    // A null block has size 0, so CellLimit is 0 and no cell is read.
    DataSize = data ? size : 0;
}

// Example: Length 1000 with 3 channels allows 6000 bytes, and a block of 5000 bytes lowers the
// limit to 5000.
long TViewADef::CellLimit() const
{
    // Both bytes of a cell lie in the block and inside Length x Channels.
    return Data ? std::min<long>(static_cast<long>(DataSize), 2L * Length() * Channels()) : 0;
}

uint8_t TViewADef::CellSize(long index) const
{
    // index + 1 < CellLimit keeps both bytes of the cell inside; anything outside reads as an
    // empty cell.
    return index >= 0 && index + 1 < CellLimit() ? Data[index] : 0;
}

uint8_t TViewADef::CellKind(long index) const
{
    return index >= 0 && index + 1 < CellLimit() ? Data[index + 1] : 0;
}

// Example: with FirstPos 100, ScaleX 0.5 and LeftMargin 200, position 140 is at x 220.
int TViewADef::PositionX(long p) const { return Trunc((p - FirstPos) * double(ScaleX) + LeftMargin); }

int TViewADef::Width() const { return Canvas ? Canvas->ClipRect().Width() : 0; }

int TViewADef::Height() const { return Canvas ? Canvas->ClipRect().Height() : 0; }

void TViewADef::SyncSelFirst()
{
    // The inverse of PositionX: with the same numbers, SelX 220 gives SelFirst 140. A scale of 0
    // leaves SelFirst as it was.
    if (ScaleX > 0)
        SelFirst = Trunc((SelX - LeftMargin) / double(ScaleX) + FirstPos);
}

// ---------------------------------------------------------------- set-up

void TViewADef::SetCanvas(TCanvas* canvas)
{
    Canvas = canvas;
    // The scale depends on the canvas width, so a new canvas refits the map.
    if (Header)
        FitToWindow();
}

void TViewADef::FitToWindow()
{
    const int W = Width();
    const int w = W - LeftMargin;
    // No room beside the table, or no length: scale 0, and nothing divides by it.
    ScaleX = w > 0 && Length() > 0 ? static_cast<float>(double(w) / Length()) : 0.0f;
    FirstPos = 0;
    CellWidth = 20;
    RowHeight = 80;
    ScaleY = 10.0f;
    if (ScrollBar) {
        ScrollBar->SetRange(0, Trunc(Length() * double(ScaleX) / CellWidth - 1));
        ScrollBar->SetLargeChange((W - LeftMargin) / CellWidth - 1);
        ScrollBar->SetPosition(0);   // FirstPos is 0 again
    }
    // A window left beyond a narrowed map could never be grabbed again.
    if (SelX > W - 10)
        SelX = std::max(LeftMargin, W - 10);
    SyncSelFirst();
}

void TViewADef::ClearCanvas()
{
    if (!Canvas)
        return;
    Canvas->BrushColor = clWhite;
    Canvas->FillClip();
}

void TViewADef::Redraw()
{
    if (!Canvas)
        return;
    // Without data the area is filled with the workspace colour; without a header nothing is
    // drawn.
    if (!Data) {
        Canvas->BrushColor = clAppWorkSpace;
        Canvas->FillClip();
        return;
    }
    if (!Header)
        return;
    // The frame fills the background that the strips then draw on; the table last clears and
    // refills the area left of the strips.
    DrawFrame();
    DrawStrips();
    DrawSelectionTable();
}

// ---------------------------------------------------------------- strips

void TViewADef::Frame(int left, int right, bool print)
{
    // Fills the strip area up to the map's end with the button-face colour and everything past the
    // end with white, then rules a line at each channel boundary. On paper it also draws both side
    // edges. On screen it draws the separator beside the table and a white band below the strips
    // for the selection caption.
    const int W = Width();
    const int bottom = Bottom();
    Canvas->PenMode = pmCopy;
    Canvas->PenWidth = 1;
    Canvas->BrushColor = clBtnFace;
    TRect s{left, TopMargin, right, bottom};
    int endX = PositionX(Length());
    // A right edge left of left is pulled back to left, so the rectangle never turns inside out.
    if (s.Right < left)
        s.Right = left;
    if (endX < s.Right) {
        s.Right = endX;
        Canvas->BrushColor = clWhite;
        // On paper, the white beyond the map's end starts three print lines above the strips' top.
        int top = print ? TopMargin - 3 * LineHeight : TopMargin;
        Canvas->FillRect(TRect{endX, top, W, top + bottom - TopMargin + 1});
        Canvas->BrushColor = clBtnFace;
    }
    Canvas->FillRect(s);
    Canvas->PenColor = clBlack;
    // The step is at least 1, and the break ends the loop after one line when RowHeight is not
    // positive, so the loop never runs forever.
    for (int y = TopMargin; y <= bottom; y += std::max(RowHeight, 1)) {
        Canvas->MoveTo(print ? s.Left : 0, y);
        Canvas->LineTo(s.Right, y);
        if (RowHeight <= 0)
            break;
    }
    if (print) {
        Canvas->MoveTo(s.Right, TopMargin);
        Canvas->LineTo(s.Right, bottom);
        Canvas->MoveTo(s.Left, TopMargin);
        Canvas->LineTo(s.Left, bottom);
    } else {
        Canvas->MoveTo(LeftMargin - 1, 0);
        Canvas->LineTo(LeftMargin - 1, bottom);
        Canvas->MoveTo(s.Right, TopMargin);
        Canvas->LineTo(s.Right, bottom);
        Canvas->BrushColor = clWhite;
        Canvas->FillRect(TRect{0, bottom + 1, W, bottom + 31});
    }
}

void TViewADef::DrawFrame()
{
    if (Canvas && Header)
        Frame(LeftMargin, Width(), false);
}

void TViewADef::DrawPrintFrame()
{
    if (Canvas && Header)
        Frame(PrintLeft, Width() - PrintRight, true);
}

void TViewADef::DrawStrips()
{
    if (!Canvas || !Header)
        return;
    DrawRuler();
    for (int c = 0; c < Channels(); ++c)
        DrawChannel(c);
    // The selection comes last: its XOR lines must lie over the finished bars so that drawing them
    // again takes them away.
    DrawSelection();
}

namespace {

// What a bar's rectangle needs, read once per channel.
struct BarScale {
    // Copies the geometry once per channel. Base is the bottom line of channel c: TopMargin + (c +
    // 1) x RowHeight.
    double ScaleX, ScaleY;
    int FirstPos, LeftMargin, RowHeight, Base;

    BarScale(const TViewADef& view, int c)
        : ScaleX(view.ScaleX), ScaleY(view.ScaleY), FirstPos(view.FirstPos), LeftMargin(view.LeftMargin),
          RowHeight(view.RowHeight), Base(view.TopMargin + (c + 1) * view.RowHeight)
    {
    }
    int X(long p) const { return Trunc((p - FirstPos) * ScaleX + LeftMargin); }
    // Capped at RowHeight so a tall bar stays inside its channel: ScaleY 10 and size 12 give 120,
    // cut to 80 with rows of 80.
    int Height(uint8_t size) const { return std::min(Trunc(size * ScaleY), RowHeight); }
    // Rounded up, so at a positive scale any run is at least one pixel wide.
    int Width(long n) const { return Ceil(n * ScaleX); }
    // The bar of n positions from position p with this size.
    TRect Rect(long p, long n, uint8_t size) const
    {
        const int x0 = X(p);
        return TRect{x0, Base - Height(size) + 1, x0 + Width(n), Base};
    }
};

// The x of positions, kept for the stretch of positions that share a column
// (x grows with the position, so the stretch is bounded by two exact values).
class ColumnCache {
public:
    explicit ColumnCache(const BarScale& scale) : scale_(scale) {}
    int X(long p) { return p >= lo_ && p < hi_ ? x_ : Find(p); }

private:
    // When ScaleX is below 1, several positions share one x. Find inverts the scale to guess where
    // the next column begins, then corrects the guess with exact X calls. Example with ScaleX
    // 0.25, FirstPos 0 and LeftMargin 0: position 5 is at x 1, the guess is 8, and X(8) is 2, so
    // positions 5 to 7 are answered from the cache.
    int Find(long p)
    {
        x_ = scale_.X(p);
        lo_ = p;
        hi_ = p + 1;
        if (scale_.ScaleX > 0 && scale_.ScaleX < 1) {
            // The first position of the next column, from a guess made exact.
            const double guess = (x_ + 1 - scale_.LeftMargin) / scale_.ScaleX + scale_.FirstPos;
            // LONG_MAX / 2 bounds both the guess and the walk, so q never overflows.
            long q = guess < double(LONG_MAX / 2) ? std::max(p + 1, static_cast<long>(guess)) : p + 1;
            while (q > p + 1 && scale_.X(q - 1) > x_)
                --q;
            while (q < LONG_MAX / 2 && scale_.X(q) <= x_)
                ++q;
            hi_ = q;
        }
        return x_;
    }

    const BarScale& scale_;
    long lo_ = 0, hi_ = 0;
    int x_ = 0;
};

}   // namespace

// Draws channel c up to byte index limit. It walks the channel's cells step bytes apart and merges
// equal neighbouring cells into one bar per run; runs of size 0 draw nothing. The bars are
// gathered in fills_ and painted with a single FillRects call at the end.
void TViewADef::Channel(int c, long limit)
{
    // step is the number of bytes in one position across all channels, so the cell of channel c at
    // position p starts at p x step + 2c.
    const long step = 2L * Channels();
    const long end = std::min(Length() * step, limit);
    // Cells are read only inside the block and inside Length x Channels; a
    // missing one counts as no flaw. Size and kind are read as one pair.
    const long cells = std::min(end, CellLimit() - 1);
    const uint8_t* const data = Data;
    const BarScale scale(*this, c);
    // Heights and colours of the bars by size and by kind, and the x and
    // width last worked out: read once instead of at every run.
    int heights[256];
    TColor colors[256];
    // 256 entries cover every byte value, so heights[size] and colors[kind] can never index out of
    // range.
    for (int v = 0; v < 256; ++v) {
        heights[v] = scale.Height(uint8_t(v));
        colors[v] = FlawKindColor(uint8_t(v));
    }
    ColumnCache columns(scale);
    long lastN = -1;
    int lastWidth = 0;
    // Bars over the same columns stand on the same line: one that a later,
    // taller one covers whole is never painted. The picture stays the same.
    // The bars kept are ever shorter (tops strictly rising): one per size at most.
    PendingBar stack[256];
    int depth = 0;
    TRect span{0, 0, 0, scale.Base};   // the columns of the bars kept, and their line
    fills_.clear();
    auto flush = [&] {
        FlushBars(span, stack, depth);
        depth = 0;
    };
    auto bar = [&](long from, long to, unsigned cell) __attribute__((always_inline)) {
        const unsigned size = cell & 0xFF;
        if (size == 0)
            return;
        const long n = to - from;
        if (n != lastN) {
            lastN = n;
            lastWidth = scale.Width(n);
        }
        const int x0 = columns.X(from);
        const int top = scale.Base - heights[size] + 1;
        // A bar over other columns ends the group, so the kept bars are handed to FlushBars first.
        if (depth > 0 && (span.Left != x0 || span.Right != x0 + lastWidth))
            flush();
        span.Left = x0;
        span.Right = x0 + lastWidth;
        // A kept bar whose top is at or below the new bar's top is covered by it and dropped. The
        // bars that remain have tops strictly rising, so equal heights never stack and 256 entries
        // are enough.
        while (depth > 0 && stack[depth - 1].Top >= top)
            --depth;
        stack[depth++] = {top, colors[cell >> 8]};
    };
    const long first = FirstPos * step + 2L * c;
    long i = first, p = FirstPos, runStart = p;
    // The current run's cell, with the size in the low byte and the kind in the high byte. A first
    // index outside the cells starts an empty run.
    unsigned run = i >= 0 && i < cells ? data[i] | unsigned(data[i + 1]) << 8 : 0u;
    // Before the block, inside it, past it.
    for (const long stop = std::min(end, 0L); i < stop; i += step, ++p)
        if (run != 0) {
            // Negative indices, from a FirstPos below 0, lie before the block; they count as empty
            // and close any open run.
            bar(runStart, p, run);
            runStart = p;
            run = 0;
        }
    // Inside a gap the zero bytes are passed many at a time, whichever
    // channel's they are: a cell ending before the next other byte is empty
    // (most of a long run is gaps). Nothing at or past `scanEnd` is read.
    const long scanEnd = cells + 1;
    for (; i < cells;) {
        if (run == 0) {
            // The skip is taken only when no run is open, so a non-empty run is always closed by
            // the comparison below.
            if (i + 8 <= scanEnd && ZeroWord(data + i)) {
                const long j = NextNonZero(data, i + 8, scanEnd);
                // n counts the cells at i, i + step, ... whose two bytes both lie before j. With
                // step 6, i 10 and j 40, n is 5, covering the cells at 10 to 34; the cell at 40
                // holds the byte that was found. Since j is at least i + 8, n is at least 1.
                const long n = (j - 1 - i + step - 1) / step;
                i += n * step;
                p += n;
                continue;
            }
            // Other channels' flaws beside: this channel's next four cells at once.
            if (i + 3 * step < cells &&
                (Cell16(data + i) | Cell16(data + i + step) | Cell16(data + i + 2 * step) |
                 Cell16(data + i + 3 * step)) == 0) {
                i += 4 * step;
                p += 4;
                continue;
            }
        }
        const unsigned v = data[i] | unsigned(data[i + 1]) << 8;
        // A changed cell closes the run; bar ignores a run of size 0.
        if (v != run) {
            bar(runStart, p, run);
            runStart = p;
            run = v;
        }
        i += step;
        ++p;
    }
    // Positions past the block, up to end, count as empty.
    for (; i < end; i += step, ++p)
        if (run != 0) {
            bar(runStart, p, run);
            runStart = p;
            run = 0;
        }
    // At least one position was stepped over, so the run still open is drawn.
    if (i > first)
        bar(runStart, p, run);
    flush();
    // One call paints all of the channel's rectangles, and the buffer is then emptied for the next
    // channel.
    Canvas->FillRects(fills_.data(), fills_.size());
    fills_.clear();
}

void TViewADef::FlushBars(const TRect& span, const PendingBar* bars, int count)
{
    // On a bitmap each bar is painted only down to the next one's top: the
    // same pixels, each once. On paper each goes down to the line, so that
    // no seam shows between them.
    const bool bitmap = Canvas->IsBitmap();
    for (int k = 0; k < count; ++k) {
        const int bottom = bitmap && k + 1 < count ? bars[k + 1].Top : span.Bottom;
        fills_.push_back({TRect{span.Left, bars[k].Top, span.Right, bottom}, bars[k].Color});
    }
}

void TViewADef::DrawChannel(int c)
{
    // A scale that is not positive returns before the division below.
    if (!Canvas || !Header || ScaleX <= 0 || c < 0 || c >= Channels())
        return;
    const long step = 2L * Channels();
    const long i = FirstPos * step + 2L * c;
    // The number of positions that fit across the strips: width 1200, LeftMargin 200 and ScaleX
    // 0.2 give 5000. These are added, in bytes, to the first cell's index, and the clamp keeps the
    // cast to long in range.
    const double visible = std::ceil((Width() - LeftMargin) / double(ScaleX));
    Channel(c, static_cast<long>(std::clamp(i + visible * step, -1.0, 1e15)));
}

void TViewADef::DrawPrintChannel(int c)
{
    if (!Canvas || !Header || ScaleX <= 0 || c < 0 || c >= Channels())
        return;
    const long step = 2L * Channels();
    const long i = FirstPos * step + 2L * c;
    // On paper a strip spans StripWidth pixels instead of the window's width.
    Channel(c, static_cast<long>(std::clamp(StripWidth / double(ScaleX) * step + i, -1.0, 1e15)));
}

void TViewADef::BarRect(int c, int a, int b, TRect& rect, TColor& color) const
{
    // a and b are byte indices of channel c's cells. With 3 channels (step 6), c 1, a 62 and b 92
    // give position 10 and a run of 5 positions.
    const int step = 2 * Channels();
    color = FlawKindColor(CellKind(a));
    rect = BarScale(*this, c).Rect((a - 2 * c) / step, (b - a) / step, CellSize(a));
}

void TViewADef::FillFlawSegment(int c, int a, int b)
{
    if (!Canvas || Channels() <= 0)
        return;
    TRect r;
    TColor color;
    BarRect(c, a, b, r, color);
    Canvas->BrushColor = color;
    Canvas->FillRect(r);
}

// ---------------------------------------------------------------- cells as text

bool TViewADef::FlawCell(int p, int c, std::string& symbol, std::string& sizeText) const
{
    // Here c counts from 1, while the drawing code counts channels from 0.
    if (p < 0 || p >= Length() || c < 1 || c > Channels())
        return false;
    // In range, both texts start as a blank, and an empty cell leaves them so; out of range they
    // are left untouched.
    symbol = sizeText = " ";
    const long index = 2L * (long(p) * Channels() + c - 1);
    return CellTexts(CellSize(index), CellKind(index), "O", symbol, sizeText);
}

bool TViewADef::PositionHasFlaw(int p) const
{
    std::string symbol, sizeText;
    for (int c = 1; c <= Channels(); ++c)
        if (FlawCell(p, c, symbol, sizeText))
            return true;
    return false;
}

// ---------------------------------------------------------------- ruler

void TViewADef::Ruler(bool print)
{
    const int W = Width();
    const int bottom = Bottom();
    // The target spacing, in pixels, between labelled marks.
    RulerSpacing = 100;
    long long best = LLONG_MAX;
    int step = 10;
    // Picks, among 1, 2 and 5 times 10 up to 1000000, the step whose pixel span comes nearest the
    // target spacing. With ScaleX 0.2, 5 x 100 gives exactly 100 pixels, so labels fall every 500
    // positions with minor marks every 50. The step is at least 10, so tenth is at least 1 and the
    // loop below always advances.
    for (int d = 10; d <= 1000000; d *= 10)
        for (int m : {1, 2, 5}) {
            long long e = std::llabs(static_cast<long long>(RulerSpacing - m * double(ScaleX) * d));
            if (e < best) {
                best = e;
                step = m * d;
            }
        }
    Canvas->PenMode = pmCopy;
    Canvas->PenWidth = 1;
    Canvas->PenColor = clBlack;
    Canvas->Font.Color = clBlack;
    Canvas->Font.Style = 0;
    if (print) {
        Canvas->Font.Name = "Courier new";
        Canvas->Font.SetSize(6);
        const int th = std::abs(Canvas->TextHeight(std::string("#")));
        MajorTick = 2 * th;
        MinorTick = Trunc(th * 0.7);
    } else {
        MajorTick = 30;
        MinorTick = 15;
        Canvas->Font.Name = "Arial";
        Canvas->Font.SetSize(10);
    }
    Canvas->BrushColor = clWhite;
    const int right = print ? W - PrintRight : W;
    if (!print) {
        Canvas->FillRect(TRect{0, TopMargin - 3 * MajorTick, W, TopMargin});
        Canvas->FillRect(TRect{0, bottom + 4, W, bottom + 44});
        CentredText(Canvas, SelX, bottom + 7, FormatLength(SelFirst));
    }
    Canvas->MoveTo(LeftMargin, TopMargin);
    Canvas->LineTo(right, TopMargin);
    if (ScaleX <= 0)
        return;

    // On paper, marks are kept between LeftMargin and the printable right edge; on screen only the
    // left bound applies.
    const int printRight = print && PrintCanvas ? PrintCanvas->ClipRect().Width() - PrintRight : right;
    auto shown = [&](int x) { return print ? x >= LeftMargin && x <= printRight : x >= LeftMargin; };
    // The first mark is the multiple of the step at or below FirstPos, so labels fall on round
    // positions.
    long mark = static_cast<long>(std::floor(FirstPos / double(step)) * step);
    int x = PositionX(mark);
    const double last = (W - LeftMargin) / double(ScaleX) + FirstPos;
    // Capped at 1e15 so that the cast fits.
    const long lastPos = static_cast<long>(std::min(last, 1e15));
    const int tenth = step / 10;
    // Each pass draws one labelled mark and nine minor ones, the fifth of them longer (1.3 against
    // 0.6 of MinorTick), and advances one full step.
    while (mark < lastPos) {
        if (shown(x)) {
            Canvas->MoveTo(x, TopMargin - MajorTick);
            Canvas->LineTo(x, TopMargin);
            const std::string label = FormatLength(static_cast<int>(mark));
            CentredText(Canvas, x, TopMargin - 3 * Canvas->TextHeight(label) - 2, label);
        }
        mark += tenth;
        x = PositionX(mark);
        for (int i = 0; i < 9; ++i) {
            if (shown(x)) {
                Canvas->MoveTo(x, Trunc(TopMargin - MinorTick * (i == 4 ? 1.3 : 0.6)));
                Canvas->LineTo(x, TopMargin);
            }
            mark += tenth;
            x = PositionX(mark);
        }
    }
}

void TViewADef::DrawRuler()
{
    if (Canvas && Header)
        Ruler(false);
}

void TViewADef::DrawPrintRuler()
{
    if (Canvas && Header)
        Ruler(true);
}

// ---------------------------------------------------------------- selection

void TViewADef::SelectionLines()
{
    // Drawing the same XOR lines twice restores the pixels, which is how EraseSelection removes
    // them. So the erase must happen before SelX, SelLength or ScaleX change, as MoveSelection and
    // ZoomHStep do.
    const int bottom = Bottom();
    Canvas->BrushColor = clWhite;
    Canvas->PenMode = pmXor;
    Canvas->PenColor = Yellow;
    Canvas->PenWidth = 3;
    // The right edge, SelLength positions on: SelX 300, SelLength 50 and ScaleX 2 give 400.
    const int xr = Trunc(std::floor(SelLength * double(ScaleX)) + SelX);
    Canvas->MoveTo(SelX, TopMargin);
    Canvas->LineTo(SelX, bottom);
    Canvas->MoveTo(xr, TopMargin);
    Canvas->LineTo(xr, bottom);
    Canvas->MoveTo(SelX, bottom + 3);
    Canvas->LineTo(xr, bottom + 3);
    Canvas->MoveTo(SelX, TopMargin - 3);
    Canvas->LineTo(xr, TopMargin - 3);
}

void TViewADef::DrawSelection()
{
    if (!Canvas || !Header)
        return;
    SelectionLines();
    Canvas->PenWidth = 1;
    // The caption, the window's first position, is centred under its left line.
    CentredText(Canvas, SelX, Bottom() + 7, FormatLength(SelFirst));
    // Copy mode is restored so that later drawing is not XOR.
    Canvas->PenMode = pmCopy;
}

void TViewADef::EraseSelection()
{
    if (!Canvas || !Header)
        return;
    SelectionLines();
    Canvas->PenWidth = 1;   // the pen the lines that follow expect
    // Twenty-four spaces written over the caption take it away.
    CentredText(Canvas, SelX, Bottom() + 7, std::string(24, ' '));
    Canvas->PenMode = pmCopy;
}

int TViewADef::HitSelection(int x) const
{
    // The offset of x from the window's left edge while x is inside the window, else -1. With SelX
    // 300, SelLength 50 and ScaleX 2, x 350 gives 50 and x 400 gives -1.
    if (x < SelX || x >= SelX + SelLength * double(ScaleX))
        return -1;
    return x - SelX;
}

void TViewADef::MoveSelection(int x)
{
    // Nothing to move over while no map is shown.
    if (!Canvas || !Header || !Data || ScaleX <= 0)
        return;
    // x is clamped to LeftMargin through Width - 10, the same bounds that FitToWindow keeps.
    if (x < LeftMargin)
        x = LeftMargin;
    if (x > Width() - 10)
        x = Width() - 10;
    // Erased at the old SelX before it changes, because the XOR needs the very same lines.
    EraseSelection();
    SelX = x;
    SyncSelFirst();
    DrawSelection();
    DrawSelectionTable();
}

void TViewADef::DrawSelectionTable()
{
    if (!Canvas || !Header || !Data)
        return;
    // Left of the strips there is one text column per selected position, at (j + 2) character
    // widths. Each channel's symbol goes just above the row's middle and its size at the middle,
    // and the window's first position is written above them. A position past the map ends the row,
    // positions below 0 are passed over, and a volume flaw is written as 0.
    const int cw = std::abs(Canvas->TextWidth(std::string("#"))) + 2;
    const int th = std::abs(Canvas->TextHeight(std::string("#")));
    const int bottom = Bottom();
    Canvas->PenMode = pmCopy;
    Canvas->PenWidth = 1;
    Canvas->BrushColor = clWhite;
    // Above the strips the ruler's first label may reach in from the right;
    // beside them the columns run up to the strips' border.
    Canvas->FillRect(TRect{0, 0, LeftMargin - 2 * cw, TopMargin});
    Canvas->FillRect(TRect{0, TopMargin, LeftMargin - 1, bottom});
    Canvas->PenColor = clBlack;
    Canvas->MoveTo(0, TopMargin);
    Canvas->LineTo(LeftMargin, TopMargin);
    Canvas->Font.Color = clBlack;
    Canvas->TextOut(cw, TopMargin - 3 * th - 2, FormatLength(SelFirst));
    std::string symbol, sizeText;
    for (int c = 0; c < Channels(); ++c) {
        const int line = TopMargin + (c + 1) * RowHeight;
        Canvas->MoveTo(0, line);
        Canvas->LineTo(LeftMargin, line);
        for (int j = 0; j < SelLength; ++j) {
            const long p = long(SelFirst) + j;
            if (p >= Length())
                break;
            const long index = 2L * (p * Channels() + c);
            if (p < 0 || !CellTexts(CellSize(index), CellKind(index), "0", symbol, sizeText))
                continue;
            const int x = (j + 2) * cw;
            const int mid = TopMargin + c * RowHeight + RowHeight / 2;
            Canvas->TextOut(x, Trunc(mid - 1.2 * std::abs(Canvas->TextHeight(symbol))), symbol);
            Canvas->TextOut(x, mid, sizeText);
        }
    }
}

void TViewADef::ShowCursorPos(int x)
{
    if (ScaleX <= 0 || !Canvas || !Header || !Data)
        return;
    const int cw = std::abs(Canvas->TextWidth(std::string("#"))) + 2;
    const int bottom = Bottom();
    Canvas->BrushColor = clWhite;
    Canvas->FillRect(TRect{12, bottom + 4, 82, bottom + 20});
    // The distance, in positions, from the window's start to the cursor: LeftMargin 200, ScaleX
    // 0.5, FirstPos 100, SelFirst 150 and x 300 give 200 + 100 - 150 = 150.
    const int d = Trunc(std::floor((x - LeftMargin) / double(ScaleX)) + FirstPos - SelFirst);
    Canvas->TextOut(cw, bottom + 6, FormatLength(d));
}

// ---------------------------------------------------------------- scroll and zoom

void TViewADef::ScrollTo(int s)
{
    if (ScaleX <= 0)
        return;
    // Scroll units are CellWidth pixels at the current scale: s 10, CellWidth 20 and ScaleX 0.2
    // give FirstPos 1000. The cast to long long keeps s x CellWidth from overflowing an int.
    FirstPos = Trunc(static_cast<long long>(s) * CellWidth / double(ScaleX));
    SyncSelFirst();
    Redraw();
}

void TViewADef::ZoomHStep(float factor)
{
    // Erased at the old scale, before the XOR lines would move; the redraw is left to the caller.
    EraseSelection();
    ScaleX *= factor;
    if (ScrollBar && CellWidth > 0) {
        // Range and position are recomputed in the same CellWidth units at the new scale, so
        // FirstPos stays where it was.
        ScrollBar->SetMax(Trunc(Length() * double(ScaleX) / CellWidth - 1));
        ScrollBar->SetPosition(Trunc(FirstPos * double(ScaleX) / CellWidth));
    }
    SyncSelFirst();
}

bool TViewADef::ZoomInH()
{
    if (!Header)
        return true;
    // The scale doubles only while it is below CellWidth, and the method returns true once it has
    // reached that width: 16 with CellWidth 20 becomes 32 and gives true. Without a header it
    // returns true at once.
    if (CellWidth > ScaleX && ScaleX > 0)
        ZoomHStep(2.0f);
    Redraw();
    return ScaleX >= CellWidth;
}

bool TViewADef::ZoomOutH()
{
    if (!Header)
        return true;
    // The floor is a quarter of the fit-to-window scale: width 1200, LeftMargin 200 and Length
    // 5000 give 0.05, which 0.2 reaches in two halvings.
    const float q = Length() > 0 ? static_cast<float>((Width() - LeftMargin) / double(Length()) * 0.25) : 0.0f;
    if (ScaleX > q)
        ZoomHStep(0.5f);
    Redraw();
    return ScaleX <= q;
}

bool TViewADef::ZoomInV()
{
    if (!Header)
        return true;
    const int H = Height();
    // Full means one more 10-pixel step would not leave all the channels plus twice the top margin
    // within the height. The check runs before and after the step, so a change that would not fit
    // is never made.
    auto full = [&] { return H <= (RowHeight + 10) * Channels() + 2 * TopMargin; };
    if (full())
        return true;
    RowHeight += 10;
    ScaleY += 1.0f;
    // The rows change size, so the old picture is cleared first.
    ClearCanvas();
    Redraw();
    return full();
}

bool TViewADef::ZoomOutV()
{
    if (!Header)
        return true;
    // RowHeight never goes below 50: 80 falls to 70, then 60, then 50, and the last step returns
    // true.
    if (RowHeight - 10 <= 40)
        return true;
    RowHeight -= 10;
    ScaleY -= 1.0f;
    ClearCanvas();
    Redraw();
    return RowHeight - 10 <= 40;
}

// ---------------------------------------------------------------- print-outs and listing

namespace {

constexpr int LabelColumns = 7;   // every row label is seven characters
// The number of characters on the coordinate line at which ListText starts a new row of lines.
constexpr size_t ListRowChars = 73;

std::string Coordinate(int pos)
{
    char buf[16];
    // Coordinates count from 1, in five digits: position 0 prints "00001".
    std::snprintf(buf, sizeof buf, "%05d", pos + 1);
    return buf;
}

// The label of a channel's symbol row; empty for channels past the third.
std::string SymbolLabel(int c, int channels)
{
    // The last channel, out of at most three, is the bottom: two channels are top and bottom, and
    // three are top, middle and bottom.
    if (c == 1)
        return channels == 1 ? Dorvres::_bottom : Dorvres::_top;
    if (c == 2)
        return channels == 2 ? Dorvres::_bottom : Dorvres::_middle;
    if (c == 3)
        return Dorvres::_bottom;
    return {};
}

size_t Utf8Chars(const std::string& s)
{
    size_t n = 0;
    // Counts the bytes that are not continuation bytes, so each Cyrillic letter counts once.
    for (unsigned char ch : s)
        n += (ch & 0xC0) != 0x80;
    return n;
}

void SetPrintFont(TCanvas* canvas)
{
    canvas->Font.Name = "Courier New";
    canvas->Font.Color = clBlack;
    canvas->Font.Style = 0;
    canvas->Font.SetSize(10);
}

// Ends a job left open and gives the screen its canvas and geometry back,
// however the print ends.
class PrintGuard {
public:
    // The screen geometry is copied before any print path overwrites it.
    PrintGuard(TViewADef& view, TPrinter& printer)
        : view_(view), printer_(printer), canvas_(view.Canvas), leftMargin_(view.LeftMargin),
          topMargin_(view.TopMargin), firstPos_(view.FirstPos), scaleX_(view.ScaleX), scaleY_(view.ScaleY),
          rowHeight_(view.RowHeight)
    {
    }
    ~PrintGuard()
    {
        // An early return or an exception can leave the job open; it is ended before the screen
        // state comes back.
        if (printer_.Printing())
            printer_.EndDoc();
        view_.Canvas = canvas_;
        view_.LeftMargin = leftMargin_;
        view_.TopMargin = topMargin_;
        view_.FirstPos = firstPos_;
        view_.ScaleX = scaleX_;
        view_.ScaleY = scaleY_;
        view_.RowHeight = rowHeight_;
    }
    PrintGuard(const PrintGuard&) = delete;
    PrintGuard& operator=(const PrintGuard&) = delete;

private:
    TViewADef& view_;
    TPrinter& printer_;
    TCanvas* canvas_;
    int leftMargin_, topMargin_, firstPos_;
    float scaleX_, scaleY_;
    int rowHeight_;
};

}   // namespace

// PrintTarget is used when set; otherwise the global printer.
TPrinter& TViewADef::Printer() const { return PrintTarget ? *PrintTarget : ::Printer(); }

void TViewADef::NewPage()
{
    Printer().NewPage();
    // PageNumber counts the pages started; it feeds the page caption and the footer's sheet count.
    ++PageNumber;
}

void TViewADef::PrintLine(const std::string& s)
{
    if (PrintCanvas)
        PrintCanvas->TextOut(PrintLeft, PrintY, s);
    // PrintY advances even without a canvas, and no page break is tested here.
    PrintY += LineHeight;
}

void TViewADef::PrintLineAt(int x, const std::string& s)
{
    if (!PrintCanvas)
        return;
    // A line whose text would reach below the bottom margin goes on a new page.
    const int H = PrintCanvas->ClipRect().Height();
    // The PrintY > PrintTop test stops a line too tall for an empty page from starting page after
    // page. An empty line is measured as a space.
    if (PrintY + std::abs(PrintCanvas->TextHeight(s.empty() ? std::string(" ") : s)) > H - PrintBottom &&
        PrintY > PrintTop) {
        NewPage();
        PrintY = PrintTop;
    }
    PrintCanvas->TextOut(x, PrintY, s);
    PrintY += LineHeight;
}

void TViewADef::PrintHeader()
{
    if (!PrintCanvas || !Header)
        return;
    using namespace Dorvres;
    const TAutoFlawHeader& h = *Header;
    SetPrintFont(PrintCanvas);
    PrintCanvas->BrushColor = clWhite;
    // Seven lines go through PrintLine, the last one blank, and no page break is tested while they
    // print.
    PrintLine(Report.ProtCaption + Report.Protocol);
    PrintLine(std::string(_zvk) + std::to_string(h.DeviceNumber));
    char times[160];
    std::snprintf(times, sizeof times, "%s%02d-%02d-20%02d   %s%02d:%02d:%02d   %s %02d:%02d:%02d", _date, h.Day,
                  h.Month, h.Year, _beg, h.Hour, h.Minute, h.Second, _kon, h.EndHour, h.EndMinute, h.EndSecond);
    PrintLine(times);
    PrintLine(Report.ObjCaption + Report.Object);
    PrintLine(std::string(_shov) + Cp1251ToUtf8(h.Place, sizeof h.Place) + "  " + _isd +
              Cp1251ToUtf8(h.Product, sizeof h.Product));
    PrintLine(std::string(_diam) + ":" + std::to_string(h.Diameter) + " " + _mm + " " + _tol + ":" +
              FormatFloat("##.0", h.Thickness / 10.0) + " " + _mm + "  " + _blok + std::to_string(h.Block) + "  " +
              TemperatureText(Temperature));
    PrintLine(" ");
}

void TViewADef::PrintPageNumber()
{
    if (!PrintCanvas)
        return;
    const std::string s = Dorvres::_page + std::to_string(PageNumber);
    // Right-aligned against the right margin, on the top margin's line.
    PrintCanvas->TextOut(PrintCanvas->ClipRect().Width() - PrintRight - std::abs(PrintCanvas->TextWidth(s)), PrintTop, s);
}

void TViewADef::PrintFooter()
{
    using namespace Dorvres;
    // Every footer line is tested against the bottom margin, not only the conclusion.
    PrintLineAt(PrintLeft, _zakl);
    // Conclusion lines are indented to twice the left margin.
    for (const std::string& line : Report.Conclusion)
        PrintLineAt(2 * PrintLeft, line);
    PrintLineAt(PrintLeft, std::string(_defectoscoper) + Report.Inspector);
    PrintLineAt(PrintLeft, std::string(_control) + std::to_string(Length()) + " " + _mm);
    // The sheet count is PageNumber as it stands when this line is built.
    PrintLineAt(PrintLeft, std::string(_allist) + std::to_string(PageNumber));
}

void TViewADef::PrintLegend()
{
    if (!PrintCanvas)
        return;
    using namespace Dorvres;
    const char* const texts[] = {_volume, _volplate, _acrosplate, _longplat, _bigvel, _AK};
    // The column pitch is the width of the longest text plus five characters, with three columns
    // per row.
    const int pitch = std::abs(PrintCanvas->TextWidth(std::string(_bigvel))) + 5 * CharWidth;
    const int width = 3 * pitch;
    const int left = PrintLeft + CharWidth;
    const std::string title = _flawlegend;
    PrintLineAt(left + width / 2 - std::abs(PrintCanvas->TextWidth(title)) / 2, title);
    PrintY += LineHeight;
    int x = left;
    // Six swatches in two rows of three, in palette order 0 to 5, each beside its text. After the
    // third and the sixth swatch a row ends, 1.5 lines lower.
    for (int i = 0; i < 6; ++i) {
        PrintCanvas->BrushColor = ADPalette[i];
        PrintCanvas->FillRect(TRect{x, PrintY, x + 2 * CharWidth, PrintY + LineHeight});
        PrintCanvas->BrushColor = clWhite;
        PrintCanvas->TextOut(Trunc(x + 2.6 * CharWidth), PrintY, std::string(texts[i]));
        if (i == 2 || i == 5) {
            PrintY = Trunc(PrintY + 1.5 * LineHeight);
            x = left;
        } else {
            x += pitch;
        }
    }
    PrintCanvas->PenColor = clBlack;
    PrintCanvas->PenWidth = 1;
    PrintCanvas->PenMode = pmCopy;
    // The title line, the blank line and two rows of 1.5 lines advance PrintY by five lines, so
    // the frame's top lies 0.3 of a line above the title.
    const int top = Trunc(PrintY - 5.3 * LineHeight);
    PrintCanvas->MoveTo(left - CharWidth, PrintY);
    PrintCanvas->LineTo(left - CharWidth, top);
    PrintCanvas->LineTo(left + width + CharWidth, top);
    PrintCanvas->LineTo(left + width + CharWidth, PrintY);
    PrintCanvas->LineTo(left - CharWidth, PrintY);
    PrintY += 2 * LineHeight;
}

void TViewADef::PrintTextBlock()
{
    if (!PrintCanvas)
        return;
    // Prints six positions from PrintPos as one block: the coordinate on the top line, then a
    // symbol line and a size line for each channel. A block that would pass the right margin moves
    // to the next row, and one that would pass the bottom margin starts a new page with the header
    // and page number. The first block of a row writes the row labels and moves PrintX on by seven
    // characters.
    const int W = PrintCanvas->ClipRect().Width(), H = PrintCanvas->ClipRect().Height();
    const std::string coord = Coordinate(PrintPos);
    if (PrintX + BlockWidth > W - PrintRight - CharWidth) {
        PrintX = PrintLeft;
        PrintY += BlockHeight;
    }
    if (PrintY + BlockHeight > H - PrintBottom - LineHeight) {
        NewPage();
        PrintX = PrintLeft;
        PrintY = PrintTop;
        PrintHeader();
        PrintPageNumber();
    }
    if (PrintX == PrintLeft) {
        PrintCanvas->TextOut(PrintX, PrintY, std::string(Dorvres::_cor));
        for (int c = 1; c <= Channels(); ++c) {
            const std::string label = SymbolLabel(c, Channels());
            if (!label.empty())
                PrintCanvas->TextOut(PrintX, PrintY + (2 * c - 1) * LineHeight, label);
            PrintCanvas->TextOut(PrintX, PrintY + 2 * c * LineHeight, std::string(Dorvres::_size));
        }
        PrintX += LabelColumns * CharWidth;
    }
    PrintCanvas->TextOut(PrintX, PrintY, coord);
    std::string symbol, sizeText;
    // PrintPos and PrintX advance one position and one character each time, six in all, whether or
    // not a cell holds a flaw.
    for (int k = 0; k < 6; ++k) {
        for (int c = 1; c <= Channels(); ++c)
            if (FlawCell(PrintPos, c, symbol, sizeText)) {
                PrintCanvas->TextOut(PrintX, PrintY + (2 * c - 1) * LineHeight, symbol);
                PrintCanvas->TextOut(PrintX, PrintY + 2 * c * LineHeight, sizeText);
            }
        ++PrintPos;
        PrintX += CharWidth;
    }
}

void TViewADef::PrintText()
{
    // Without the file's header or data there is nothing to print.
    if (!Header || !Data)
        return;
    TPrinter& printer = Printer();
    if (printer.Printing())
        return;
    PrintGuard guard(*this, printer);
    PrintCanvas = printer.Canvas();
    PrintCanvas->BrushColor = clWhite;
    // If the job will not start, the guard still restores the view.
    if (!printer.BeginDoc())
        return;
    SetPrintFont(PrintCanvas);
    CharWidth = std::abs(PrintCanvas->TextWidth(std::string("#")));
    LineHeight = Trunc(1.9 * std::abs(PrintCanvas->TextHeight(std::string("#"))));
    BlockHeight = 2 * LineHeight * (Channels() + 1);
    BlockWidth = 6 * CharWidth;
    PrintX = PrintLeft;
    PrintY = PrintTop;
    PrintHeader();
    PageNumber = 1;
    PrintPageNumber();
    // Positions are walked one by one. A flawed position starts a six-position block and flawless
    // ones are skipped; a run of flawless positions leaves one blank character between blocks on
    // the same row.
    bool gap = true;
    PrintPos = 0;
    while (PrintPos < Length()) {
        if (PositionHasFlaw(PrintPos)) {
            PrintTextBlock();
            gap = true;
        } else {
            ++PrintPos;
            if (gap) {
                gap = false;
                if (PrintX != PrintLeft)
                    PrintX += CharWidth;
            }
        }
    }
    // Steps below the last row of blocks before the footer.
    PrintY += BlockHeight + LineHeight;
    PrintFooter();
    printer.EndDoc();
}

void TViewADef::PrintGraphic()
{
    if (!Data || !Header)
        return;
    TPrinter& printer = Printer();
    if (printer.Printing())
        return;
    PrintGuard guard(*this, printer);
    if (!printer.BeginDoc())
        return;
    PrintCanvas = printer.Canvas();
    SetPrintFont(PrintCanvas);
    const int W = PrintCanvas->ClipRect().Width(), H = PrintCanvas->ClipRect().Height();
    CharWidth = std::max(1, std::abs(PrintCanvas->TextWidth(std::string("#"))));
    LineHeight = 2 * CharWidth;
    PrintX = PrintLeft;
    PrintY = PrintTop;
    // Each position takes two thirds of a character, so CharWidth 30 gives 20 pixels. A printable
    // width of 2000 rounds up to 67 characters, or 2010 pixels, which hold 100 positions per
    // strip.
    PrintScaleX = static_cast<float>(CharWidth * 2.0 / 3.0);
    StripWidth = Trunc(std::ceil(double(W - PrintLeft - PrintRight) / CharWidth) * CharWidth);
    PrintHeight = H - PrintTop - PrintBottom;
    StripPositions = Trunc(StripWidth / double(PrintScaleX));
    PrintPos = 0;

    // Canvas, scale and margins now point at the printer, so Frame, Ruler and Channel draw on
    // paper; the guard restores them afterwards.
    Canvas = PrintCanvas;
    ScaleX = PrintScaleX;
    LeftMargin = PrintLeft;
    TopMargin = PrintTop;
    PrintY = PrintTop;
    PrintHeader();
    PageNumber = 1;
    PrintPageNumber();
    PrintY += 2 * LineHeight;
    PrintLegend();
    PrintY += 2 * LineHeight;
    // The strips start below the legend, and TopMargin moves down by one block for each strip
    // printed.
    TopMargin = PrintY;

    CharWidth = std::abs(PrintCanvas->TextWidth(std::string("#")));
    // ScaleY is a fifth of the text height and a row is eight times that; a block is RowHeight x
    // (Channels + 1) plus two lines.
    ScaleY = static_cast<float>(0.2 * std::abs(PrintCanvas->TextHeight(std::string("#"))));
    RowHeight = Trunc(8 * double(ScaleY));
    BlockHeight = RowHeight * (Channels() + 1) + 2 * LineHeight;
    FirstPos = 0;
    // A page too narrow for one position prints no strips (and still ends).
    while (StripPositions > 0 && PrintPos < Length()) {
        bool flaw = false;
        // A strip is printed only if some position in it holds a flaw; empty strips are passed
        // over without taking space.
        for (int p = PrintPos; p < PrintPos + StripPositions && p < Length() && !flaw; ++p)
            flaw = PositionHasFlaw(p);
        if (flaw) {
            // A block that would end below PrintHeight starts a new page with the header and page
            // number.
            if (TopMargin + BlockHeight > PrintHeight) {
                NewPage();
                PrintY = PrintTop;
                TopMargin = PrintTop;
                LineHeight = 2 * std::abs(PrintCanvas->TextHeight(std::string("#")));
                PrintHeader();
                PrintPageNumber();
                PrintY += 2 * LineHeight;
                TopMargin = PrintY;
            }
            DrawPrintFrame();
            DrawPrintRuler();
            for (int c = 0; c < Channels(); ++c)
                DrawPrintChannel(c);
            TopMargin += BlockHeight;
        }
        // FirstPos follows PrintPos, so the next strip's bars and ruler start where this strip
        // ended.
        PrintPos += StripPositions;
        FirstPos = PrintPos;
    }
    SetPrintFont(PrintCanvas);
    LineHeight = 2 * std::abs(PrintCanvas->TextHeight(std::string("#")));
    PrintCanvas->BrushColor = clWhite;
    // The footer starts one line above where the next strip would have gone.
    PrintY = TopMargin - LineHeight;
    PrintFooter();
    printer.EndDoc();
}

void TViewADef::ListTextBlock()
{
    // At most three channels fit in ListLines' seven lines: the coordinate line plus two lines per
    // channel.
    const int channels = std::min(Channels(), 3);
    if (ListLines[0].empty()) {
        ListLines[0] += Dorvres::_cor;
        for (int c = 1; c <= channels; ++c) {
            ListLines[2 * c - 1] += SymbolLabel(c, Channels());
            ListLines[2 * c] += Dorvres::_size;
        }
    }
    // The coordinate and a space take six characters, the same as the six cell columns, so the
    // lines stay aligned; empty cells add spaces for the same reason.
    ListLines[0] += Coordinate(PrintPos) + " ";
    std::string symbol, sizeText;
    for (int k = 0; k < 6; ++k) {
        for (int c = 1; c <= channels; ++c) {
            if (FlawCell(PrintPos, c, symbol, sizeText)) {
                ListLines[2 * c - 1] += symbol;
                ListLines[2 * c] += sizeText;
            } else {
                ListLines[2 * c - 1] += " ";
                ListLines[2 * c] += " ";
            }
        }
        ++PrintPos;
    }
}

void TViewADef::ListText(std::vector<std::string>& lines)
{
    if (!Header)
        return;
    PrintPos = 0;
    // Lines per row: the coordinate line plus two for each channel, for at most three channels.
    const int n = Channels() == 1 ? 3 : Channels() == 2 ? 5 : 7;
    for (std::string& l : ListLines)
        l.clear();
    auto addRow = [&] {
        for (int i = 0; i < n; ++i)
            lines.push_back(ListLines[i]);
        for (std::string& l : ListLines)
            l.clear();
    };
    // Without a data block there are no cells: the listing is the empty row.
    while (Data && PrintPos < Length()) {
        // A row ends once the coordinate line reaches 73 characters. Flawless positions are passed
        // without leaving a gap.
        if (Utf8Chars(ListLines[0]) >= ListRowChars)
            addRow();
        else if (PositionHasFlaw(PrintPos))
            ListTextBlock();
        else
            ++PrintPos;
    }
    // The last row is always added, so even an empty map gives one row of empty lines.
    addRow();
}
