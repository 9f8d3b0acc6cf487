/*
 * Loads the data folder and the nineteen palette colours from an ini file in the current folder,
 * writes them back, and derives the thickness chart's colours from the palette. LoadSettingsFile
 * sets LocaleId and IniPath, and SaveSettingsFile writes to that IniPath, so a load must come
 * first. Load and save both walk the one table from ColorKeys, so they read and write the same
 * keys in the same order. SettingsIni exists only inside those two calls. SetDataDir keeps the
 * last folder the file can give back, which the save falls back on.
 */
#include "viewer/core/settings.h"

#include <vector>

#include "platform/base/messages.h"
#include "platform/base/process.h"
#include "platform/base/safefile.h"
#include "viewer/core/palettes.h"
#include "viewer/core/viewerglobals.h"
#include "viewer/res/dorvres.h"

TIniFile* SettingsIni = nullptr;

namespace {
const char* const FilesSection = "Files";
const char* const DataDirKey = "DataDir";
const char* const MainKey = "main";

// section and key point at the resource string pointers; slot is the palette entry filled on load
// and read on save; def is what ReadInteger falls back on when the key is missing or bad.
struct ColorKey {
    const char* const* section;
    const char* const* key;
    TColor* slot;
    TColor def;
};

// In the order they are written.
std::vector<ColorKey> ColorKeys()
{
    using namespace Dorvres;
    return {
        {&_rdef, &_fon, &HDPalette[0], HDPaletteDefaults[0]},
        {&_rdef, &_setka, &HDPalette[1], HDPaletteDefaults[1]},
        {&_rdef, &_graf, &HDPalette[2], HDPaletteDefaults[2]},
        {&_rdef, &_simbs, &HDPalette[3], HDPaletteDefaults[3]},
        {&_rdef, &_strob, &HDPalette[4], HDPaletteDefaults[4]},
        {&_rdef, &_tekst, &HDPalette[5], HDPaletteDefaults[5]},
        {&_atol, &_pep1, &ATPalette[0], ATPaletteDefaults[0]},
        {&_atol, &_pep2, &ATPalette[1], ATPaletteDefaults[1]},
        {&_atol, &_pep3, &ATPalette[2], ATPaletteDefaults[2]},
        {&_atol, &_pep4, &ATPalette[3], ATPaletteDefaults[3]},
        {&_atol, &_metka, &ATPalette[4], ATPaletteDefaults[4]},
        {&_atol, &_tekst, &ATPalette[5], ATPaletteDefaults[5]},
        {&_atol, &_setka, &ATPalette[6], ATPaletteDefaults[6]},
        {&_aflaw, &_flawob, &ADPalette[0], ADPaletteDefaults[0]},
        {&_aflaw, &_flobpl, &ADPalette[1], ADPaletteDefaults[1]},
        {&_aflaw, &_flprpl, &ADPalette[2], ADPaletteDefaults[2]},
        {&_aflaw, &_flplvd, &ADPalette[3], ADPaletteDefaults[3]},
        {&_aflaw, &_flplsk, &ADPalette[4], ADPaletteDefaults[4]},
        {&_aflaw, &_flak, &ADPalette[5], ADPaletteDefaults[5]},
    };
}

// The last folder of the run that dorv.ini can store, for a close at which
// DataDir cannot be stored.
std::string StorableDataDir;

// An empty folder gives the bare name, and a trailing slash is not doubled: "/data" and "/data/"
// both give "/data/dorv.ini".
std::string JoinPath(const std::string& folder, const std::string& name)
{
    if (folder.empty())
        return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}
}   // namespace

void SetDefaultSettings(const std::string& currentDir)
{
    DataDir = currentDir;
    SetDefaultPalettes();
}

void LoadSettingsFile(const std::string& currentDir, const std::string& localeId)
{
    LocaleId = localeId;
    IniPath = JoinPath(currentDir, IniFileName);
    // Cleared so that a folder kept during an earlier run cannot be written by this run's save.
    StorableDataDir.clear();
    // Without a file the defaults are used, and SettingsIni is never created.
    if (!FileExists(IniPath)) {
        SetDefaultSettings(currentDir);
        return;
    }
    SettingsIni = new TIniFile(IniPath);
    // A file without the key leaves currentDir as the data folder.
    DataDir = SettingsIni->ReadString(FilesSection, DataDirKey, currentDir);
    for (const ColorKey& c : ColorKeys())
        *c.slot = TColor(SettingsIni->ReadInteger(*c.section, *c.key, int(c.def)));
    delete SettingsIni;
    SettingsIni = nullptr;
}

void SetDataDir(const std::string& folder)
{
    DataDir = folder;
    // A folder the file cannot store leaves the earlier storable one in place.
    if (IniValueReadsBack(folder))
        StorableDataDir = folder;
}

bool SaveSettingsFile(const std::string& programName)
{
    // When the file neither exists nor can be created, nothing is written and SettingsIni stays
    // null.
    if (!FileExists(IniPath) && !CreateEmptyFile(IniPath)) {
        ShowMessage(Dorvres::_ininotopend);
        return false;
    }
    SettingsIni = new TIniFile(IniPath);
    SettingsIni->WriteString(FilesSection, MainKey, programName);
    // A folder name the file would not give back (a character outside code
    // page 1251, blanks at its end) would send the next start to a folder
    // that does not exist: the last one of the run that it can store goes
    // in instead, or else the one stored before (or the default) stays.
    const std::string& dataDir = IniValueReadsBack(DataDir) ? DataDir : StorableDataDir;
    // Empty when no folder of this run can be stored, so the DataDir already in the file is left
    // untouched.
    if (!dataDir.empty())
        SettingsIni->WriteString(FilesSection, DataDirKey, dataDir);
    for (const ColorKey& c : ColorKeys())
        SettingsIni->WriteInteger(*c.section, *c.key, int(*c.slot));
    // UpdateFile's result alone decides the return value; the object is deleted and SettingsIni
    // reset either way.
    const bool ok = SettingsIni->UpdateFile();
    delete SettingsIni;
    SettingsIni = nullptr;
    if (!ok)
        ShowMessage(Dorvres::_ininotopend);
    return ok;
}

TColor SeriesLineColor(TColor color)
{
    // The top byte is masked through unchanged, and each of the three channels is lowered by 20: a
    // red of 0x64 (100) becomes 0x50 (80).
    const auto less = [](uint8_t b) { return uint8_t(b - 20); };
    return (color & 0xFF000000u) | MakeColor(less(RedOf(color)), less(GreenOf(color)), less(BlueOf(color)));
}

// ATPalette 0 to 3 colour the series, 4 the axis labels, 5 the text and 6 the cross pen.
ChartColorSet ChartColorsFromPalette()
{
    ChartColorSet set{};
    for (int i = 0; i < 4; ++i) {
        set.series[i] = ATPalette[i];
        set.seriesLine[i] = SeriesLineColor(ATPalette[i]);
    }
    set.axisLabels = ATPalette[4];
    set.text = ATPalette[5];
    set.crossPen = ATPalette[6];
    return set;
}
