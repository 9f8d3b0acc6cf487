// Helpers of the manual view's tests: PDF text and pages through poppler.
#pragma once

#include <QString>
#include <cstdio>
#include <string>

// Runs shell commands and collects their standard output, which PdfText and PdfPages use to read a
// PDF's text and page count through the pdftotext and pdfinfo tools.
inline std::string RunCommand(const std::string& command)
{
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p)
        return out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    pclose(p);
    return out;
}

inline std::string PdfText(const QString& path)
{
    return RunCommand("pdftotext -layout '" + path.toStdString() + "' - 2>/dev/null");
}

inline int PdfPages(const QString& path)
{
    std::string info = RunCommand("pdfinfo '" + path.toStdString() + "' 2>/dev/null");
    auto at = info.find("Pages:");
    // Offset 6 skips "Pages:", and stoi skips the blanks after it; -1 means the report has no such
    // line.
    return at == std::string::npos ? -1 : std::stoi(info.substr(at + 6));
}
