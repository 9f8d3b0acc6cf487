// The thickness gauge's print-out laid out on pages: the title block with the
// report lines, the colour legend, the conclusion, the footer, the chart page
// and the paged value table. Coordinates are printer pixels of the printable
// area; the pages come through TPrintPages, so a test can give fixed text
// metrics.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/qt/canvas.h"
#include "viewer/core/report.h"
#include "viewer/core/thicknesstable.h"

class TPrinter;

class TPrintPages {
public:
    virtual ~TPrintPages() = default;
    virtual int PageWidth() const = 0;
    virtual int PageHeight() const = 0;
    virtual int PageNumber() const = 0;
    virtual void NewPage() = 0;
    virtual int TextWidth(const std::string& text) = 0;
    virtual int TextHeight(const std::string& text) = 0;
    // Text without a background, by its top-left corner.
    virtual void TextOut(int x, int y, const std::string& text) = 0;
    // A rectangle filled with the colour, outlined in the pen when asked.
    virtual void Box(const TRect& r, TColor fill, bool outline) = 0;
};

// The pages of a running job on the printer.
class TPrinterPages : public TPrintPages {
public:
    explicit TPrinterPages(TPrinter& printer) : printer_(printer) {}
    int PageWidth() const override;
    int PageHeight() const override;
    int PageNumber() const override;
    void NewPage() override;
    int TextWidth(const std::string& text) override;
    int TextHeight(const std::string& text) override;
    void TextOut(int x, int y, const std::string& text) override;
    void Box(const TRect& r, TColor fill, bool outline) override;

private:
    TPrinter& printer_;
};

// What the print-out takes from the window.
struct TThicknessReport {
    ReportLineArray lines;
    std::string inspectorCaption, inspector;   // DefLb, DefEdt
    std::string conclusionCaption;             // ZaklLb
    std::vector<std::string> conclusion;       // the memo's lines
    uint16_t length = 0;                       // mm
    uint16_t thickness = 0;                    // 0.1 mm
};

// Returns the y below the block.
int PrintThicknessTitle(TPrintPages& pages, const ReportLineArray& lines, int width);
// nominal in 0.1 mm: the band limits are those of DeviationColor. Returns the y below.
int PrintColorLegend(TPrintPages& pages, int width, int y, uint16_t nominal);
// The caption and the lines from *index on that fit above the usable height
// H (room kept for the footer); with firstAlways the first of them is printed
// whatever the room, so a fresh page always takes one. Returns the y below.
int PrintConclusion(TPrintPages& pages, int height, int y, int d, const TThicknessReport& report, size_t* index,
                    bool firstAlways = false);
void PrintFooter(TPrintPages& pages, int y, int d, const TThicknessReport& report, int sheets);

// Table rows on the first sheet (at least 1, however short the page).
int TableRowsPerSheet(int height, int d);

// The whole job between its start and its end. The chart page: the chart is
// drawn by drawChart into the rectangle of the chart's print margins.
void PrintThicknessChartPage(TPrintPages& pages, const TThicknessReport& report,
                             const std::function<void(const TRect&)>& drawChart);
// The table pages: position and the four sensors of every row of the grid.
void PrintThicknessTable(TPrintPages& pages, const TThicknessReport& report, const TThicknessGrid& grid);
