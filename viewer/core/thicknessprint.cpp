/*
 * Lays out the thickness print-out through TPrintPages, whose printer form hands every call to the
 * printer's canvas. The chart page prints the title block, the colour legend below the chart area,
 * as much of the conclusion as fits and the sheet label, and then calls drawChart. The table print
 * spreads the grid rows over sheets, each with the title block. Both continue the conclusion on
 * pages of its own through ConclusionPages and end with PrintFooter, whose sheet count is the page
 * number at that moment. Every layout keeps a 200-unit margin on each side.
 */
#include "viewer/core/thicknessprint.h"

#include <algorithm>

#include "platform/base/numberformat.h"
#include "platform/qt/printer.h"
#include "viewer/res/dorvres.h"

using namespace Dorvres;

// ---------------------------------------------------------------- printer pages

int TPrinterPages::PageWidth() const { return printer_.PageWidth(); }
int TPrinterPages::PageHeight() const { return printer_.PageHeight(); }
int TPrinterPages::PageNumber() const { return printer_.PageNumber(); }
void TPrinterPages::NewPage() { printer_.NewPage(); }
int TPrinterPages::TextWidth(const std::string& text) { return printer_.Canvas()->TextWidth(text); }
int TPrinterPages::TextHeight(const std::string& text) { return printer_.Canvas()->TextHeight(text); }

void TPrinterPages::TextOut(int x, int y, const std::string& text)
{
    TCanvas& c = *printer_.Canvas();
    c.BrushStyle = bsClear;
    c.TextOut(x, y, text);
}

// Either branch leaves the canvas with a clear brush and a solid pen, so later drawing fills no
// background.
void TPrinterPages::Box(const TRect& r, TColor fill, bool outline)
{
    TCanvas& c = *printer_.Canvas();
    c.BrushStyle = bsSolid;
    c.BrushColor = fill;
    if (outline) {
        c.PenStyle = psSolid;
        c.PenMode = pmCopy;
        c.Rectangle(r.Left, r.Top, r.Right, r.Bottom);
    } else {
        c.FillRect(r);
    }
    c.BrushColor = clBlack;
    c.BrushStyle = bsClear;
    c.PenStyle = psSolid;
}

// ---------------------------------------------------------------- blocks

namespace {

std::string SheetText(int page) { return std::string(_page) + " " + std::to_string(page); }
int SheetWidth(TPrintPages& pages, int page) { return pages.TextWidth(std::string(_page) + std::to_string(page)); }

}   // namespace

int PrintThicknessTitle(TPrintPages& pages, const ReportLineArray& lines, int width)
{
    // The line height is that of a sample text. The heading is centred at y 200, and the rows
    // start at 270 + h.
    const int h = pages.TextHeight("Courier");
    pages.TextOut((width - pages.TextWidth(_thickresults)) / 2, 200, _thickresults);
    int y = 270 + h;
    // Each slot starts after the width of the previous ones, with a gap that grows by 30 per slot:
    // slots 2, 3 and 4 start at 200, 230 + w2 and 260 + w2 + w3. Each row moves y down by h + 30.
    const auto row = [&](std::initializer_list<int> slotList) {
        int x = 200, gap = 0;
        for (int s : slotList) {
            pages.TextOut(x + gap, y, lines[size_t(s)]);
            x += pages.TextWidth(lines[size_t(s)]);
            gap += 30;
        }
        y += h + 30;
    };
    row({0});
    row({1});
    row({2, 3, 4});
    row({5});
    row({6});
    row({7, 8, 9, 10});
    return y;
}

int PrintColorLegend(TPrintPages& pages, int width, int y, uint16_t nominal)
{
    // The scale of DeviationColor: the nominal less 0.1 mm, counted in tenths.
    const double band = float((nominal - 1) * 0.2) * 0.1, shade = float((nominal - 1) * 0.02) * 0.1;
    const int h = pages.TextHeight("10");
    pages.TextOut(width / 2 - pages.TextWidth("Условные"), y, _usl);
    y += 2 * h;
    const TColor codes[3] = {ContactLossColor, OverNominalColor, SpeedExceededColor};
    const char* captions[3] = {_AK, _bigtol, _bigvel};
    for (int i = 0; i < 3; ++i) {
        const int x = 200 + i * (width / 3);
        // The three code boxes sit at the start of each third of the width, outlined and 2h wide.
        pages.Box(TRect{x, y, x + 2 * h, y + h}, codes[i], true);
        pages.TextOut(x + 2 * h + 5, y + 1, captions[i]);
    }
    y += 2 * h;
    pages.TextOut(width / 2 - pages.TextWidth("Отклонения"), y, _anomal);
    y += h + 20;
    // One column per band, each a fifth of the width apart, holding a stack of shade boxes one
    // line high; the labels sit at the top and 9h - 1 further down.
    for (int k = 0; k < DeviationBands; ++k) {
        const int x = 200 + k * (width / 5);
        for (int j = 0; j < DeviationShades; ++j)
            pages.Box(TRect{x, y + j * h, x + 2 * h, y + (j + 1) * h}, DeviationColors[k][j], false);
        pages.TextOut(x + 2 * h + 5, y + 1, " " + FormatFloat("#0.0", k * band + shade) + _mm);
        pages.TextOut(x + 2 * h + 5, y + 9 * h - 1, " " + FormatFloat("#0.0", (k + 1) * band) + _mm);
    }
    return y + 10 * h + 20;
}

int PrintConclusion(TPrintPages& pages, int height, int y, int d, const TThicknessReport& report, size_t* index,
                    bool firstAlways)
{
    const int f = d / 2;
    pages.TextOut(200, y, report.conclusionCaption);
    const int x = 200 + pages.TextWidth(report.conclusionCaption) + 30;
    // A line fits when it and the footer's three lines end above the usable area's bottom.
    const int bottom = 200 + height;
    // A line fits when it and the three footer lines end by the usable bottom. With height 3000
    // and d 40, a line at y 2960 fits (2960 + 240 = 3200) and one at 2961 does not.
    const auto fits = [&](int top) { return top + 4 * (d + f) <= bottom; };
    // The index stays 0 here, so ConclusionPages adds no page for an empty memo.
    if (report.conclusion.empty()) {   // an empty memo: one empty line, nothing to read
        return fits(y) ? y + d + f : y;
    }
    bool first = true;
    while (*index < report.conclusion.size()) {
        // With firstAlways, the first line of a continuation page prints even when it does not
        // fit, so each page moves the index and ConclusionPages always ends.
        if (!fits(y) && !(first && firstAlways))
            return y;
        pages.TextOut(x, y, report.conclusion[*index]);
        y += d + f;
        ++*index;
        first = false;
    }
    return y;
}

void PrintFooter(TPrintPages& pages, int y, int d, const TThicknessReport& report, int sheets)
{
    // The three lines use the same step and count that fits reserves below the conclusion.
    const int step = d + d / 2;
    pages.TextOut(200, y + step, std::string(_control) + std::to_string(report.length) + _mm + ".");
    pages.TextOut(200, y + 2 * step, report.inspectorCaption + " " + report.inspector);
    pages.TextOut(200, y + 3 * step, std::string(_allist) + std::to_string(sheets));
}

int TableRowsPerSheet(int height, int d)
{
    const int f = d / 2;
    // A step of zero or less would divide by zero, so one row is returned instead.
    if (d + f <= 0)
        return 1;
    // Height 3000 and d 40 (step 60) give (3000 - 360 - 160 - 70) / 60 = 40 rows.
    return std::max(1, (height - 9 * d - 8 * f - 70) / (d + f));
}

namespace {

int LineHeight(TPrintPages& pages) { return pages.TextHeight("10"); }

// The rest of the conclusion on pages of their own, each with the title block
// and its sheet label. Returns the y below the last line.
int ConclusionPages(TPrintPages& pages, const TThicknessReport& report, int y, size_t* index)
{
    // W and H are the page size less the 200 margin on each side.
    const int W = pages.PageWidth() - 400, H = pages.PageHeight() - 400, d = LineHeight(pages);
    while (*index < report.conclusion.size()) {
        pages.NewPage();
        y = PrintThicknessTitle(pages, report.lines, W);
        y = PrintConclusion(pages, H, y, d, report, index, true);
        const int page = pages.PageNumber();
        pages.TextOut(W - SheetWidth(pages, page), pages.PageHeight() - 200, SheetText(page));
    }
    return y;
}

}   // namespace

void PrintThicknessChartPage(TPrintPages& pages, const TThicknessReport& report,
                             const std::function<void(const TRect&)>& drawChart)
{
    const int pw = pages.PageWidth(), ph = pages.PageHeight();
    const int W = pw - 400, H = ph - 400, d = LineHeight(pages);
    // The chart's print margins: left 5, top 25, right 5, bottom 50 per cent.
    const TRect chart{pw * 5 / 100, ph * 25 / 100, pw - pw * 5 / 100, ph - ph * 50 / 100};
    PrintThicknessTitle(pages, report.lines, W);
    int y = PrintColorLegend(pages, W, chart.Bottom, report.thickness);
    size_t index = 0;
    y = PrintConclusion(pages, H, y, d, report, &index);
    const int first = pages.PageNumber();
    pages.TextOut(W - SheetWidth(pages, first), ph - 200, SheetText(first));
    // The chart is drawn after the first page's text, before any NewPage, so it lands on the first
    // page.
    if (drawChart)
        drawChart(chart);
    // What the chart page has no room for goes on further pages.
    y = ConclusionPages(pages, report, y, &index);
    // The footer's sheet count is the page number after the last conclusion page.
    PrintFooter(pages, y, d, report, pages.PageNumber());
}

void PrintThicknessTable(TPrintPages& pages, const TThicknessReport& report, const TThicknessGrid& grid)
{
    const int pw = pages.PageWidth(), ph = pages.PageHeight();
    const int W = pw - 400, H = ph - 400, d = LineHeight(pages), f = d / 2;
    const int g = TableRowsPerSheet(H, d);
    constexpr int Columns = 5;
    // Row 0 of the grid is the header, so n counts only data rows.
    const int n = std::max(0, grid.RowCount() - 1);
    int next = 1;   // next grid row
    int y = 0;
    for (bool firstSheet = true;; firstSheet = false) {
        y = PrintThicknessTitle(pages, report.lines, W);
        int x = 200;
        // With no header text, only _undertol is printed, and the conclusion follows on the same
        // page.
        if (grid.RowCount() == 0 || grid.Cell(0, 0).empty()) {
            pages.TextOut(400, y, _undertol);
            break;
        }
        int widths[Columns];
        for (int c = 0; c < Columns; ++c) {
            pages.TextOut(x, y, grid.Cell(0, c));
            widths[c] = pages.TextWidth(grid.Cell(0, c)) + 30;
            x += widths[c];
        }
        // The first sheet takes g rows and later ones g + 1, never past n: with n 100 and g 40,
        // that is 40, 41 and 19.
        const int take = std::min(n - next + 1, firstSheet ? g : g + 1);
        for (int i = 0; i < take; ++i, ++next) {
            x = 200;
            y += d + f;
            for (int c = 0; c < Columns; ++c) {
                pages.TextOut(x, y, grid.Cell(next, c));
                x += widths[c];
            }
        }
        const int page = pages.PageNumber();
        pages.TextOut(pw - 200 - SheetWidth(pages, page), ph - 200, SheetText(page));
        // After the last rows, no inspector line or new page follows here; the conclusion
        // continues below the rows.
        if (next > n)
            break;
        // Each sheet that continues gets the inspector line under its rows before the next page
        // starts.
        pages.TextOut(200, y + d + 2 * f, report.inspectorCaption + " " + report.inspector);
        pages.NewPage();
    }
    y += d + 2 * f;
    size_t index = 0;
    y = PrintConclusion(pages, H, y, d, report, &index);
    y = ConclusionPages(pages, report, y, &index);
    PrintFooter(pages, y, d, report, pages.PageNumber());
}
