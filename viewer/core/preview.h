// The preview's text: what the automatic kinds' print-out holds, as lines of
// plain text with tabs, and the bytes of the text file it is saved to.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "viewer/core/report.h"

// Cells of the value table as the preview reads them: columns 0 to 4
// (position and the four sensors) of each row, row 0 the header.
constexpr int PreviewTableColumns = 5;
using PreviewTableRow = std::array<std::string, PreviewTableColumns>;

struct PreviewInput {
    std::string fileName;        // the file on show
    ReportLineArray reportLines;
    bool autoThick = false;
    std::vector<PreviewTableRow> table;    // thickness gauge: row 0 the header
    std::vector<std::string> listing;      // flaw detector: the map's listing
    std::vector<std::string> conclusion;   // the memo's lines
    long length = 0;                       // Length of the open header, mm
    std::string inspectorCaption;          // the caption of DefLb
    std::string inspector;
};

std::vector<std::string> ComposePreviewLines(const PreviewInput& in);

// The text as saved: code page 1251, every line ended by CR LF.
std::string PreviewFileBytes(const std::vector<std::string>& lines);
