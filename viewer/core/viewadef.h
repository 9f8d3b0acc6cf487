// The automatic flaw detector's map: one strip per channel, flaw bars by kind,
// the ruler, the selection window with its table and the cursor read-out,
// scroll and zoom; and the map's print-outs and listing. Draws only on the
// canvas it is handed and points at the header and data it is given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/scrollbar.h"
#include "platform/qt/canvas.h"
#include "viewer/reader/resultreader.h"

class TPrinter;

// The report fields and captions a flaw-map print-out carries; the main
// window fills them from its report controls before it prints.
struct TADReport {
    std::string ProtCaption;   // "Протокол №:"
    std::string Protocol;
    std::string ObjCaption;    // "Объект:"
    std::string Object;
    std::string Inspector;
    std::vector<std::string> Conclusion;   // the memo's lines
};

class TViewADef {
public:
    static constexpr int ListLineCount = 7;

    TCanvas* Canvas = nullptr;
    const TAutoFlawHeader* Header = nullptr;
    const uint8_t* Data = nullptr;
    int LeftMargin = 90;
    int TopMargin = 90;
    int FirstPos = 0;
    float ScaleX = 0;
    float ScaleY = 0;
    int CellWidth = 0;
    int RulerSpacing = 0;
    int MajorTick = 0;
    int MinorTick = 0;
    int SelX = 92;
    int SelFirst = 92;
    int SelLength = 6;
    int RowHeight = 0;
    TScrollBar* ScrollBar = nullptr;
    TCanvas* PrintCanvas = nullptr;
    int PrintLeft = 200;
    int PrintRight = 100;
    int PrintTop = 100;
    int PrintBottom = 40;
    int PrintX = 0;
    int PrintY = 0;
    int PrintPos = 0;
    int BlockWidth = 0;
    int BlockHeight = 0;
    int CharWidth = 0;
    int LineHeight = 0;
    float PrintScaleX = 0;
    int StripWidth = 0;
    int PrintHeight = 0;
    int StripPositions = 0;
    int PageNumber = 0;
    std::string ListLines[ListLineCount];

    // Bytes of Data that hold cells; no cell at or past them is read.
    size_t DataSize = 0;
    TADReport Report;                  // read by the printed header and footer
    TPrinter* PrintTarget = nullptr;   // null: the program's printer

    void SetHeader(const TAutoFlawHeader* header) { Header = header; }
    void SetData(const uint8_t* data, size_t size);
    void SetScrollBar(TScrollBar* bar) { ScrollBar = bar; }
    void SetCanvas(TCanvas* canvas);
    void FitToWindow();
    void ClearCanvas();
    void Redraw();
    void DrawFrame();
    void DrawStrips();
    void DrawChannel(int c);
    void FillFlawSegment(int c, int a, int b);
    void DrawPrintFrame();
    void DrawPrintChannel(int c);
    bool FlawCell(int p, int c, std::string& symbol, std::string& sizeText) const;
    bool PositionHasFlaw(int p) const;

    void DrawRuler();
    void DrawPrintRuler();
    void DrawSelection();
    void EraseSelection();
    int HitSelection(int x) const;
    void MoveSelection(int x);
    void DrawSelectionTable();
    void ShowCursorPos(int x);
    void ScrollTo(int s);
    bool ZoomInH();
    bool ZoomOutH();
    bool ZoomInV();
    bool ZoomOutV();

    void PrintText();
    void PrintGraphic();
    // Appends the listing to `lines`, one line per entry.
    void ListText(std::vector<std::string>& lines);
    void PrintHeader();
    void PrintPageNumber();
    void PrintFooter();
    void PrintLegend();
    void PrintTextBlock();
    void ListTextBlock();
    void PrintLine(const std::string& s);
    void PrintLineAt(int x, const std::string& s);

    // Channels and Length of the header (0 without one).
    int Channels() const;
    int Length() const;
    // Size and kind of the cell at a cell index; 0 and 0 outside the block.
    uint8_t CellSize(long index) const;
    // The cell indexes below which both bytes of a cell can be read.
    long CellLimit() const;
    uint8_t CellKind(long index) const;
    // x of a position on the map.
    int PositionX(long p) const;
    // Bottom line of the last strip.
    int Bottom() const { return TopMargin + Channels() * RowHeight; }

private:
    int Width() const;
    int Height() const;
    void Frame(int left, int right, bool print);
    void Channel(int c, long limit);
    // One bar's rectangle and colour for the run of cells a up to b.
    void BarRect(int c, int a, int b, TRect& rect, TColor& color) const;
    struct PendingBar {
        int Top;
        TColor Color;
    };
    // Adds bars over the columns of `span`, from their tops down to its bottom,
    // to the channel's fills.
    void FlushBars(const TRect& span, const PendingBar* bars, int count);
    std::vector<TCanvas::TFill> fills_;   // a channel's bars, painted in one go
    void Ruler(bool print);
    void SelectionLines();
    void SyncSelFirst();
    void ZoomHStep(float factor);
    void NewPage();
    TPrinter& Printer() const;
};

extern TViewADef ADefView;

// A length in mm as the map writes it: mm below 1000, then m and km with two decimals.
std::string FormatLength(int v);
// Kinds of a flaw cell's size byte 0 and its kind byte.
bool KnownFlawKind(uint8_t kind);
// The map's colour of a kind; a kind of no defined colour is drawn in black.
TColor FlawKindColor(uint8_t kind);
