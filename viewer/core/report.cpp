#include "viewer/core/report.h"

#include <algorithm>

#include "common/cp1251.h"
#include "platform/base/messages.h"
#include "platform/base/numberformat.h"
#include "platform/base/process.h"
#include "platform/base/safefile.h"
#include "viewer/res/dorvres.h"

namespace {
bool IsResultExtension(const std::string& ext)
{
    for (const char* e : {".dhn", ".dht", ".dau", ".dtm", ".DHN", ".DHT", ".DAU", ".DTM"})
        if (ext == e)
            return true;
    return false;
}

size_t ExtensionStart(const std::string& name)
{
    const size_t slash = name.rfind('/');
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return std::string::npos;
    return dot;
}

std::string Cp(const std::string& utf8) { return Utf8ToCp1251(utf8); }
std::string Utf(const std::string& cp) { return Cp1251ToUtf8(cp.data(), cp.size()); }

// The part of `text` from `at` up to the next line feed, and `at` moved past
// that line feed; no line feed left: an empty part and `at` unchanged.
std::string CutLine(const std::string& text, size_t* at)
{
    const size_t lf = text.find('\n', *at);
    if (lf == std::string::npos)
        return "";
    std::string part = text.substr(*at, lf - *at);
    *at = lf + 1;
    return part;
}

std::string DropFront(const std::string& s, size_t n) { return n >= s.size() ? "" : s.substr(n); }
}   // namespace

bool ReportLineCharAllowed(char32_t c) { return c != 0 && c != '\n' && c != '\r' && Cp1251HasChar(c); }

std::string ReportLineText(const std::string& utf8)
{
    return KeptUtf8Chars(utf8, ReportLineCharAllowed);
}

bool ReportMemoCharAllowed(char32_t c)
{
    return c != 0 && (Cp1251HasChar(c) || c == 0x2028 || c == 0x2029);   // line and paragraph separators
}

std::string ReportFileName(const std::string& resultName)
{
    const size_t dot = ExtensionStart(resultName);
    if (dot == std::string::npos || !IsResultExtension(resultName.substr(dot)))
        return "";
    std::string name = resultName;
    name[dot + 1] = 'z';
    return name;
}

std::string FindReportFile(const std::string& resultName)
{
    const std::string name = ReportFileName(resultName);
    if (name.empty())
        return "";
    if (FileExists(name))
        return name;
    // A.DTM shown on a case-blind system as A.dtm had its report written as
    // A.ztm; it is taken unless a result file A.dtm of its own stands beside.
    const size_t dot = ExtensionStart(resultName);
    const std::string ext = resultName.substr(dot + 1);
    if (ext[0] == 'D') {
        std::string lowerExt = ext;
        for (char& c : lowerExt)
            c = char(c - 'A' + 'a');
        const std::string stem = resultName.substr(0, dot + 1);
        const std::string other = stem + "z" + lowerExt.substr(1);
        if (FileExists(other) && !FileExists(stem + lowerExt))
            return other;
    }
    return "";
}

std::string ComposeReportText(const ReportFields& f, const ReportCaptions& c)
{
    std::string text = c.prot + f.prot + "\n" + c.obj + f.obj + "\n" + c.def + f.def + "\n" + c.zakl;
    for (const std::string& line : f.zakl) {
        text += line;
        if (line.find('\n') == std::string::npos)
            text += "\n";
    }
    return text;
}

ReportFields ParseReportText(const std::string& utf8, const ReportCaptions& c)
{
    // Caption lengths count characters: one byte each in code page 1251.
    // One pass over the text: the front is never cut off, a position moves.
    const std::string text = Cp(utf8);
    size_t at = 0;
    ReportFields f;
    std::string* fieldTexts[] = {&f.prot, &f.obj, &f.def};
    const std::string* captions[] = {&c.prot, &c.obj, &c.def};
    for (int i = 0; i < 3; ++i) {
        std::string part = CutLine(text, &at);
        if (!part.empty())
            part = DropFront(part, Cp(*captions[i]).size());
        *fieldTexts[i] = Utf(part);
    }
    at = std::min(text.size(), at + Cp(c.zakl).size());
    while (at < text.size()) {
        const size_t lf = text.find('\n', at);
        if (lf == std::string::npos) {
            f.zakl.push_back(Utf(text.substr(at)));
            break;
        }
        f.zakl.push_back(Utf(text.substr(at, lf - at)));
        at = lf + 1;
    }
    return f;
}

std::string TextFileBytes(const std::string& utf8)
{
    std::string data;
    for (char ch : Cp(utf8)) {
        if (ch == '\n')
            data += '\r';
        data += ch;
    }
    return data;
}

std::string CannotOpenText(const std::string& name) { return std::string(Dorvres::_fil) + name + Dorvres::_notopen; }

bool SaveReportFile(const std::string& resultName, const ReportFields& fields, const ReportCaptions& captions)
{
    std::string name = FindReportFile(resultName);
    if (name.empty())
        name = ReportFileName(resultName);
    const std::string failure = CannotOpenText(name.empty() ? resultName : name);
    if (name.empty()) {
        MessageBox(failure, "ERROR", MessageButtons::Ok);
        return false;
    }
    const bool ok = WriteWholeFile(name, TextFileBytes(ComposeReportText(fields, captions)));
    if (!ok)
        MessageBox(failure, "ERROR", MessageButtons::Ok);
    return ok;
}

bool ReadReportText(const std::string& reportName, std::string* utf8)
{
    // Only a regular file that may be read is a report: a folder, a device or
    // a pipe in its place counts as none (and a pipe must not block the open).
    // Of a longer file than this program writes, its first part is the report.
    std::string raw;
    bool cut = false;
    if (!ReadRegularFile(reportName, &raw, ReportReadLimit, &cut))
        return false;
    const size_t zero = raw.find('\0');
    if (zero != std::string::npos)
        raw.resize(zero);
    else if (cut && !raw.empty() && raw.back() == '\r')
        raw.pop_back();   // its line feed lies beyond the part
    std::string text;
    text.reserve(raw.size());
    for (size_t i = 0; i < raw.size(); ++i)
        if (!(raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n'))
            text += raw[i];
    *utf8 = Utf(text);
    return true;
}

bool LoadReportFile(const std::string& resultName, const ReportCaptions& captions, ReportFields* fields)
{
    const std::string name = FindReportFile(resultName);
    std::string text;
    if (name.empty() || !ReadReportText(name, &text))
        return false;
    *fields = ParseReportText(text, captions);
    return true;
}

ReportLineArray BuildReportLines(const ReportHeaderInput& in)
{
    using namespace Dorvres;
    char number[16];
    ReportLineArray s;
    s[0] = std::string(_prot) + in.protText;
    s[1] = std::string(_zvk) + FormatFloat("00000", in.deviceNumber);
    s[2] = in.dateCaption;
    s[3] = in.beginCaption;
    s[4] = in.endCaption;
    s[5] = in.objCaption + in.objText;
    s[6] = in.seamCaption + "   " + in.productCaption;
    std::snprintf(number, sizeof number, "%u", unsigned(in.diameter));
    s[7] = std::string(_diam) + ":" + number + " " + _mm;
    if (in.autoThick)
        s[8] = std::string(_seetol) + FormatFloat("##.0", in.threshold * 0.1) + " " + _mm;
    else
        s[8] = std::string(_tol) + ":" + FormatFloat("##.0", in.thickness * 0.1) + " " + _mm;
    s[9] = in.blockCaption;
    s[10] = in.temperatureCaption;
    return s;
}
