// The inspector's report beside each result file, and the header lines that
// the thickness print-out and the preview compose from it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The label captions of the four fields; they are part of the file's layout.
struct ReportCaptions {
    std::string prot = "Протокол №:";
    std::string obj = "Объект:";
    std::string def = "Дефектоскопист:";
    std::string zakl = "Заключение:";
};

struct ReportFields {
    std::string prot, obj, def;       // UTF-8
    std::vector<std::string> zakl;    // conclusion, one entry per memo line
};

// Characters a report field takes from the user: those the file stores as
// they are, code page 1251 but for the zero byte (the text ends there). A
// one-line field takes no line end (it would split the field's line); the
// conclusion takes line ends of every kind, stored as line feeds.
bool ReportLineCharAllowed(char32_t c);
bool ReportMemoCharAllowed(char32_t c);
// What a one-line field keeps of a text the program puts in from a file: the
// rule of what is typed (line ends and characters code page 1251 lacks left
// out), so that the field's line stays one line in the report file.
std::string ReportLineText(const std::string& utf8);

// The report name of a result file: the first letter of its extension ("d" or
// "D") becomes "z"; the folder is never changed. Empty when the name has none
// of the extensions .dhn .dht .dau .dtm (all lower or all upper case).
std::string ReportFileName(const std::string& resultName);
// The report that exists for the result file: the derived name; for an upper-case
// extension also the all-lower one ("A.DTM": "A.zTM", else "A.ztm", as a
// case-blind file system wrote it) unless a lower-case result file of the same
// stem owns that name. Empty when there is none.
std::string FindReportFile(const std::string& resultName);

// Text of the report, lines ended by "\n" (stored as CR LF).
std::string ComposeReportText(const ReportFields& fields, const ReportCaptions& captions);
// Cuts a report text by line feeds and caption lengths, whatever it holds.
ReportFields ParseReportText(const std::string& text, const ReportCaptions& captions);

// The bytes a text-mode stream writes for a text: code page 1251, each "\n" as CR LF.
std::string TextFileBytes(const std::string& utf8);
// The message of a file that cannot be written: _fil + name + _notopen.
std::string CannotOpenText(const std::string& name);

// Writes the report of a result file (cp1251, CR LF) through a temporary file
// that replaces the old report only when it is whole. A failure shows
// _fil + report name + _notopen in a box captioned "ERROR"; returns false then.
bool SaveReportFile(const std::string& resultName, const ReportFields& fields, const ReportCaptions& captions);
// Reads the report of a result file; false (fields untouched) when there is
// none that may be read.
bool LoadReportFile(const std::string& resultName, const ReportCaptions& captions, ReportFields* fields);

// A report file this program writes is under 2 KB; of a larger one only this
// many first bytes are read.
constexpr size_t ReportReadLimit = 64 * 1024;

// Reads a report file as text mode does: CR LF becomes "\n", the text ends at a
// zero byte; at most its first ReportReadLimit bytes. False for a name that is
// no regular readable file (a folder, a device, a file that may not be read)
// and when reading fails.
bool ReadReportText(const std::string& reportName, std::string* utf8);

// What the twelve report lines are made of.
struct ReportHeaderInput {
    std::string protText;
    std::string objCaption, objText;
    std::string dateCaption, beginCaption, endCaption;
    std::string seamCaption, productCaption, blockCaption, temperatureCaption;
    bool autoThick = false;
    uint16_t deviceNumber = 0, diameter = 0, thickness = 0;   // from the open automatic header
    uint16_t threshold = 0;                                   // ThresholdThickness, 0.1 mm
};
using ReportLineArray = std::array<std::string, 12>;
// Slots 0 to 10; slot 11 stays empty.
ReportLineArray BuildReportLines(const ReportHeaderInput& in);
