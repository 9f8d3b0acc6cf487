// dorv.ini: the data folder and the three colour palettes, loaded when the
// main window is created and written back when it closes.
#pragma once

#include <string>

#include "platform/base/color.h"
#include "platform/base/inifile.h"

// Alive only while LoadSettingsFile or SaveSettingsFile runs.
extern TIniFile* SettingsIni;

constexpr const char* IniFileName = "dorv.ini";

// DataDir := currentDir; every colour its default.
void SetDefaultSettings(const std::string& currentDir);
// LocaleId := localeId; IniPath := currentDir + "/dorv.ini"; then the file's
// values (each missing or bad one its default), or the defaults without a file.
void LoadSettingsFile(const std::string& currentDir, const std::string& localeId);
// DataDir := the folder of a file just opened. Of the folders set so, the
// last one that dorv.ini can store is kept for the close.
void SetDataDir(const std::string& folder);
// Writes "main" = programName, DataDir and the nineteen colours into IniPath;
// a DataDir that the file cannot store gives way to the last one of the run
// that it can, or leaves the stored one. A file that cannot be created or
// written, or one too large to be read, shows _ininotopend; returns false then.
bool SaveSettingsFile(const std::string& programName);

// Colours the thickness chart takes from ATPalette.
struct ChartColorSet {
    TColor series[4];
    TColor seriesLine[4];   // each series' line pen
    TColor axisLabels;      // left and bottom axis labels
    TColor text;            // legend and title
    TColor crossPen;
};
// Each colour byte less 20, modulo 256 (0x0A becomes 0xF6).
TColor SeriesLineColor(TColor color);
ChartColorSet ChartColorsFromPalette();
