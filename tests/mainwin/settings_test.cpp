/*
 * Tests how settings move between the `dorv.ini` file in the start folder and the viewer's
 * globals. `LoadSettingsFile(cwd, locale)` fills `IniPath`, `LocaleId`, `DataDir` and the three
 * palettes, and falls back to defaults key by key. `SaveSettingsFile` writes them back in code
 * page 1251 with CRLF line ends and reports failure through the shown message. The helpers convert
 * text to and from that code page, and `Scramble` spoils the globals so each check sees what
 * loading wrote. All tests share these globals, so some end by restoring the default palettes.
 */
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/cp1251.h"
#include "platform/base/inifile.h"
#include "platform/base/messages.h"
#include "support/fixtures/filebytes.h"
#include "viewer/core/palettes.h"
#include "viewer/core/settings.h"
#include "viewer/core/viewerglobals.h"
#include "viewer/res/dorvres.h"
#include "support/writeconditions.h"

namespace {
// Stores UTF-8 test text in code page 1251, the encoding of the settings file; `ReadText` converts
// back for comparison.
void WriteText(const std::string& path, const std::string& utf8)
{
    const std::string cp = Utf8ToCp1251(utf8);
    WriteFileBytes(path, Bytes(cp.begin(), cp.end()));
}

std::string ReadText(const std::string& path)
{
    const Bytes b = ReadFileBytes(path);
    return Cp1251ToUtf8(std::string(b.begin(), b.end()));
}

void Scramble()
{
    // Same junk in every entry, and `DataDir` set to `"stale"`, so a later check sees only what
    // loading wrote, not what earlier tests left.
    for (TColor& c : HDPalette) c = 0x123456;
    for (TColor& c : ATPalette) c = 0x123456;
    for (TColor& c : ADPalette) c = 0x123456;
    DataDir = "stale";
}

bool AllDefaults()
{
    // Compares 6, 7 and 6 entries, the palette sizes these tests use.
    return std::equal(HDPalette, HDPalette + 6, HDPaletteDefaults) &&
           std::equal(ATPalette, ATPalette + 7, ATPaletteDefaults) &&
           std::equal(ADPalette, ADPalette + 6, ADPaletteDefaults);
}
}   // namespace

TEST(Settings, MissingFileGivesDefaults)
{
    QTemporaryDir dir;
    const std::string cwd = dir.path().toStdString();
    Scramble();
    // With no file, `IniPath` still points into the start folder, `DataDir` falls back to it, and
    // no `SettingsIni` stays open.
    LoadSettingsFile(cwd, "00000419");
    EXPECT_EQ(IniPath, cwd + "/dorv.ini");
    EXPECT_EQ(LocaleId, "00000419");
    EXPECT_EQ(DataDir, cwd);
    EXPECT_TRUE(AllDefaults());
    EXPECT_EQ(SettingsIni, nullptr);
    EXPECT_EQ(HDPalette[0], 16777215u);
    EXPECT_EQ(ADPalette[4], 6974058u);
    EXPECT_EQ(ATPalette[0], 12956849u);
}

TEST(Settings, OnlyDataDirGivesDefaultColours)
{
    QTemporaryDir dir;
    const std::string cwd = dir.path().toStdString();
    // A file holding only `[Files]` changes `DataDir` and leaves every colour at its default.
    WriteText(cwd + "/dorv.ini", "[Files]\r\nDataDir=/media/data\r\n");
    Scramble();
    LoadSettingsFile(cwd, "");
    EXPECT_EQ(DataDir, "/media/data");
    EXPECT_TRUE(AllDefaults());
}

TEST(Settings, BadAndMissingKeysTakeTheirDefaults)
{
    QTemporaryDir dir;
    const std::string cwd = dir.path().toStdString();
    // The section name is written in a different case from the one `SaveSettingsFile` writes, yet
    // `Сетка=255` is read, so section lookup here ignores case; `Фон=abc` is not a number and
    // keeps its default.
    WriteText(cwd + "/dorv.ini",
              "[р.дефектоскоп]\nФон=abc\nСетка=255\n[А.Толщиномер]\nТекст=65280\nСетка=1\n[А.Дефект]\nАК=-1\n");
    Scramble();
    LoadSettingsFile(cwd, "");
    EXPECT_EQ(DataDir, cwd);   // no DataDir: the start-up folder
    EXPECT_EQ(HDPalette[0], 16777215u);
    EXPECT_EQ(HDPalette[1], 255u);
    EXPECT_EQ(HDPalette[5], 0u);   // Текст of the other section does not count here
    EXPECT_EQ(ATPalette[5], 65280u);
    EXPECT_EQ(ATPalette[6], 1u);
    // -1 is kept as its 32-bit pattern, 0xFFFFFFFF.
    EXPECT_EQ(ADPalette[5], 0xFFFFFFFFu);
    EXPECT_EQ(ADPalette[0], ADPaletteDefaults[0]);
}

TEST(Settings, SaveWritesEverySectionInOrderAndRoundTrips)
{
    QTemporaryDir dir;
    const std::string cwd = dir.path().toStdString();
    // A foreign section stays first; the program's sections follow it in fixed order, separated by
    // blank lines.
    WriteText(cwd + "/dorv.ini", "[Mine]\nkeep=1\n");
    LoadSettingsFile(cwd, "");
    DataDir = "/data/last";
    HDPalette[2] = 0x0A0B0C;
    ATPalette[3] = 657930;
    // Saved as a signed number: 0x80000004 − 2^32 = −2147483644, as the `АК=` line shows.
    ADPalette[5] = 0x80000004;   // a system colour stays a system colour
    RecordingMessages messages;
    // The argument becomes `main=` under `[Files]`.
    ASSERT_TRUE(SaveSettingsFile("/opt/dorv/viewdorv"));
    EXPECT_TRUE(messages.shown.empty());
    // Saving leaves no ini object open.
    EXPECT_EQ(SettingsIni, nullptr);
    EXPECT_EQ(ReadText(cwd + "/dorv.ini"),
              "[Mine]\r\nkeep=1\r\n\r\n"
              "[Files]\r\nmain=/opt/dorv/viewdorv\r\nDataDir=/data/last\r\n\r\n"
              "[Р.Дефектоскоп]\r\nФон=16777215\r\nСетка=16711680\r\nГрафик=658188\r\nСимволы=32768\r\n"
              "Строб=0\r\nТекст=0\r\n\r\n"
              "[А.Толщиномер]\r\nДатчик1=12956849\r\nДатчик2=12631229\r\nДатчик3=12954553\r\nДатчик4=657930\r\n"
              "Метки=0\r\nТекст=0\r\nСетка=16711680\r\n\r\n"
              "[А.Дефект]\r\nОб=65280\r\nОбПл=65535\r\nПлПр=128\r\nПлВд=255\r\nПрСк=6974058\r\nАК=-2147483644\r\n");
    Scramble();
    LoadSettingsFile(cwd, "");
    EXPECT_EQ(DataDir, "/data/last");
    EXPECT_EQ(HDPalette[2], 0x0A0B0Cu);
    EXPECT_EQ(ATPalette[3], 657930u);
    EXPECT_EQ(ADPalette[5], 0x80000004u);
    // Restores the palettes so later tests in the same process do not inherit the changes.
    SetDefaultPalettes();
}

TEST(Settings, IniPathStaysTheStartFolderAndKeepsLongNames)
{
    QTemporaryDir dir;
    std::string cwd = dir.path().toStdString();
    for (int i = 0; i < 6; ++i)
        cwd += "/" + std::string(60, char('a' + i));   // longer than 255 characters
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(cwd)));
    LoadSettingsFile(cwd, "");
    EXPECT_EQ(IniPath, cwd + "/dorv.ini");
    DataDir = "/elsewhere";
    RecordingMessages messages;
    ASSERT_TRUE(SaveSettingsFile("viewdorv"));
    // Read back with a separate `TIniFile`, independent of the loader.
    TIniFile back(cwd + "/dorv.ini");
    EXPECT_EQ(back.ReadString("Files", "DataDir", ""), "/elsewhere");
}

TEST(Settings, FailuresShowTheMessage)
{
    QTemporaryDir dir;
    const std::string cwd = dir.path().toStdString();
    // The folder is gone: the file cannot be created.
    LoadSettingsFile(cwd + "/gone", "");
    RecordingMessages messages;
    EXPECT_FALSE(SaveSettingsFile("viewdorv"));
    ASSERT_EQ(messages.Texts(), std::vector<std::string>{Dorvres::_ininotopend});

    // The file exists but the disk fills up while the new one is written: the old one stays whole.
    WriteText(cwd + "/dorv.ini", "[Files]\nDataDir=old\n");
    LoadSettingsFile(cwd, "");
    DataDir = "new";
    messages.Clear();
    {
        // Within this scope writing the new file fails. Afterwards the old bytes, still with LF
        // ends, must be intact, so the save cannot have cut the file down in place.
        FileSizeLimit diskFull(5);
        EXPECT_FALSE(SaveSettingsFile("viewdorv"));
    }
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{Dorvres::_ininotopend});
    EXPECT_EQ(ReadText(cwd + "/dorv.ini"), "[Files]\nDataDir=old\n");
}

TEST(Settings, SeriesLineColour)
{
    const struct { TColor in, out; } rows[] = {
        {0xC5B4B1, 0xB1A09D},
        {0x0A0A0A, 0xF6F6F6},
        {657930, 16185078},
        {0x000000, 0xECECEC},
        {0x14FF13, 0x00EBFF},
    };
    // Every row fits subtracting 0x14 from each byte with wraparound, e.g. 0xC5→0xB1, 0x0A→0xF6,
    // 0x13→0xFF.
    for (const auto& r : rows)
        EXPECT_EQ(SeriesLineColor(r.in), r.out) << std::hex << r.in;
    SetDefaultPalettes();
    // The default `ATPalette[0]` is 12956849 = 0xC5B4B1, the first row, so `seriesLine[0]` is
    // 0xB1A09D.
    const ChartColorSet set = ChartColorsFromPalette();
    EXPECT_EQ(set.seriesLine[0], 0xB1A09Du);
    EXPECT_EQ(set.crossPen, 0xFF0000u);
}

namespace {
// `lstat` rather than `stat`, so a link is judged itself and not by its target.
bool IsFifo(const std::string& p) { struct stat st {}; return lstat(p.c_str(), &st) == 0 && S_ISFIFO(st.st_mode); }
bool IsLinkTo(const std::string& p, const std::string& to)
{
    char buf[256];
    // `readlink` adds no terminator, so only the returned `n` bytes form the name.
    const ssize_t n = readlink(p.c_str(), buf, sizeof buf);
    return n > 0 && std::string(buf, size_t(n)) == to;
}
bool IsFolder(const std::string& p) { struct stat st {}; return lstat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode); }
}   // namespace

// As an ordinary user: whatever stands in the settings file's place, the
// start reads the defaults and the close shows the message, neither blocking;
// what stands there stays. A file the user may write is saved even in a
// folder where the user may make no file.
TEST(Settings, WhatStandsInTheFilesPlace)
{
    const std::string oldText = "[Files]\nDataDir=/old\n";
    // `make` puts something in the file's place, before loading if `atStart` is set and otherwise
    // between load and save. `unchanged` checks that it survived a failed save. `folderMode` is
    // applied to the folder just before saving.
    struct Row {
        const char* name;
        std::function<void(const std::string& ini)> make;
        bool atStart;                                // else made during the run
        bool saved;
        std::function<bool(const std::string& ini)> unchanged;
        // 0555 lets an existing writable file be rewritten while no new file can be made in the
        // folder.
        mode_t folderMode = 0777;
    } rows[] = {
        {"pipe", [](const std::string& ini) { mkfifo(ini.c_str(), 0666); }, true, false, IsFifo},
        {"pipe made during the run", [](const std::string& ini) { mkfifo(ini.c_str(), 0666); }, false, false,
         IsFifo},
        {"link to a device", [](const std::string& ini) { symlink("/dev/null", ini.c_str()); }, true, false,
         [](const std::string& ini) { return IsLinkTo(ini, "/dev/null"); }},
        {"folder", [](const std::string& ini) { mkdir(ini.c_str(), 0777); }, true, false, IsFolder},
        {"file of mode 0",
         [&](const std::string& ini) { WriteText(ini, oldText), chmod(ini.c_str(), 0); }, true, false,
         [&](const std::string& ini) { chmod(ini.c_str(), 0644); return ReadText(ini) == oldText; }},
        {"writable file, folder not writable",
         [&](const std::string& ini) { WriteText(ini, oldText), chmod(ini.c_str(), 0666); }, true, true,
         nullptr, 0555},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        QTemporaryDir dir;
        const std::string cwd = dir.path().toStdString();
        const std::string ini = cwd + "/dorv.ini";
        // The folder must be open to everyone so the unprivileged user below can create and
        // replace files in it.
        ASSERT_EQ(chmod(cwd.c_str(), 0777), 0);
        if (r.atStart)
            r.make(ini);
        Scramble();
        RecordingMessages messages;
        bool saved;
        {
            AsUnprivilegedUser user;   // root may read and write a file of mode 0
            // A plain open of a FIFO waits for the other end, and the watchdog fails the test
            // instead of hanging.
            MustNotBlock watchdog;
            LoadSettingsFile(cwd, "");
            // Only the saved row has a readable file at start, so it loads `/old`; every other row
            // falls back to the start folder.
            EXPECT_EQ(DataDir, r.saved ? "/old" : cwd);
            EXPECT_TRUE(AllDefaults());
            if (!r.atStart)
                r.make(ini);
            chmod(cwd.c_str(), r.folderMode);
            DataDir = "/new";
            saved = SaveSettingsFile("viewdorv");
        }
        // Gives the folder full rights again so the temporary directory can be removed, even after
        // the 0555 row.
        chmod(cwd.c_str(), 0777);
        EXPECT_EQ(saved, r.saved);
        if (r.saved) {
            EXPECT_TRUE(messages.shown.empty());
            EXPECT_EQ(TIniFile(ini).ReadString("Files", "DataDir", ""), "/new");
        } else {
            EXPECT_EQ(messages.Texts(), std::vector<std::string>{Dorvres::_ininotopend});
            EXPECT_TRUE(r.unchanged(ini));
        }
        // Removes the directory made by the folder row before the next row.
        if (IsFolder(ini))
            rmdir(ini.c_str());
    }
}

// A folder whose name the file would not give back gives way to the last
// folder of the run that it can store, or else leaves the one stored before
// (or, with none, the start folder's default) for the next start.
TEST(Settings, DataDirThatCannotBeStoredKeepsTheOneBefore)
{
    using Folders = std::vector<std::string>;
    // A folder is stored only if it survives code page 1251 and the ini line unchanged: `✓`, a
    // leading or trailing space and a newline are lost, but a tab is kept. Otherwise the last
    // storable earlier folder wins, e.g. with a, b, `c✓`, then `d `, both c and d fail, so b is
    // stored. With none, `before` stays, or no line is written.
    const struct {
        const char* before;   // DataDir in the file, or null
        Folders earlier;      // folders of files opened before, in order
        std::string dataDir;  // the last one opened
        const char* next;     // what the next start reads; null: the start folder
    } rows[] = {
        {nullptr, {}, "/data/папка", "/data/папка"},
        {"/old", {}, "/data/папка", "/data/папка"},
        {"/old", {}, "/data/№ Ё±°", "/data/№ Ё±°"},
        {"/old", {}, "/data/папка✓", "/old"},
        {"/old", {}, "/data/a ", "/old"},
        {"/old", {}, "/data/\ta", "/data/\ta"},
        {"/old", {}, " /data", "/old"},
        {"/old", {}, "/data/a\nb", "/old"},
        {nullptr, {}, "/data/папка✓", nullptr},
        {nullptr, {"/data/a"}, "/data/папка✓", "/data/a"},
        {"/old", {"/data/a"}, "/data/папка✓", "/data/a"},
        {"/old", {"/data/a", "/data/b", "/data/c✓"}, "/data/d ", "/data/b"},
        {"/old", {"/data/a✓"}, "/data/b", "/data/b"},
        {nullptr, {"/data/a✓"}, "/data/b ", nullptr},
    };
    for (const auto& r : rows) {
        QTemporaryDir dir;
        const std::string cwd = dir.path().toStdString();
        const std::string ini = cwd + "/dorv.ini";
        if (r.before)
            WriteText(ini, std::string("[Files]\r\nDataDir=") + r.before + "\r\n");
        LoadSettingsFile(cwd, "");
        for (const std::string& folder : r.earlier)
            SetDataDir(folder);
        SetDataDir(r.dataDir);
        RecordingMessages messages;
        ASSERT_TRUE(SaveSettingsFile("viewdorv")) << r.dataDir;
        // Forces the reload to overwrite `DataDir`, not leave the value in memory.
        DataDir = "stale";
        LoadSettingsFile(cwd, "");
        EXPECT_EQ(DataDir, r.next ? r.next : cwd) << r.dataDir;
        // Still code page 1251.
        const Bytes raw = ReadFileBytes(ini);
        // Looks for the code page 1251 bytes, so a stored name written as UTF-8 would not match.
        // When `next` is null, not even the start folder may appear as a `DataDir` line.
        const bool stored = std::string(raw.begin(), raw.end()).find(Utf8ToCp1251(std::string("DataDir=") + DataDir)) != std::string::npos;
        EXPECT_EQ(stored, r.next != nullptr) << r.dataDir;
    }
}
