/*
 * Builds the lines of a print preview from report lines, a thickness table or a listing, the
 * conclusion, the length and the inspector, then joins the lines into file bytes.
 */
#include "viewer/core/preview.h"

#include "viewer/res/dorvres.h"

std::vector<std::string> ComposePreviewLines(const PreviewInput& in)
{
    using namespace Dorvres;
    const ReportLineArray& rl = in.reportLines;
    std::vector<std::string> lines;
    lines.push_back(_fil + in.fileName);
    lines.push_back(rl[0]);
    lines.push_back(rl[1] + " \t" + rl[2] + " \t" + rl[3] + " \t" + rl[4]);
    lines.push_back(rl[5]);
    lines.push_back(rl[6]);
    lines.push_back(rl[7] + " \t" + rl[8] + "\t" + rl[9] + "\t" + rl[10]);
    if (in.autoThick) {
        // One tab after a column title, two after a value: the short values
        // reach the same tab stops as the longer titles.
        const auto add = [&](const PreviewTableRow& row, const char* gap) {
            std::string line;
            for (const std::string& cell : row)
                line += cell + gap;
            lines.push_back(line);
        };
        // With no table, the header slot still gives an empty line, so the later lines keep their
        // positions.
        add(in.table.empty() ? PreviewTableRow{} : in.table[0], "\t");
        for (size_t r = 1; r < in.table.size(); ++r)
            add(in.table[r], "\t\t");
    } else {
        lines.insert(lines.end(), in.listing.begin(), in.listing.end());
    }
    // An empty conclusion still gives its caption line.
    lines.push_back(_zakl + (in.conclusion.empty() ? std::string() : in.conclusion[0]));
    for (size_t i = 1; i < in.conclusion.size(); ++i)
        lines.push_back(in.conclusion[i]);
    lines.push_back(_control + std::to_string(in.length) + _mm + ".");
    lines.push_back("  " + in.inspectorCaption + " " + in.inspector);
    return lines;
}

std::string PreviewFileBytes(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& l : lines)
        text += l + "\n";
    return TextFileBytes(text);
}
