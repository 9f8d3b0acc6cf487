/*
 * These tests cover the report file that sits beside a result file: its name, how it is found when
 * its case differs, how its text is composed and parsed, the characters its fields accept, and its
 * saving and loading. Raw and WriteRaw move plain bytes, so cp1251 contents and CR LF endings
 * compare byte for byte. The tests also cover failed saves and loads, which must keep the old file
 * or the fields as they were. Obstacles such as file modes, a file size limit or an unprivileged
 * user are made on purpose, and a case is skipped when one of them cannot be made. A last test
 * checks the header lines of the print-out under two number locales.
 */
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/cp1251.h"
#include "platform/base/messages.h"
#include "platform/base/numberformat.h"
#include "support/fixtures/filebytes.h"
#include "support/writeconditions.h"
#include "viewer/core/report.h"
#include "viewer/res/dorvres.h"

namespace {
// The bytes are returned unconverted, so a cp1251 file compares directly against a Utf8ToCp1251
// result.
std::string Raw(const std::string& path)
{
    const Bytes b = ReadFileBytes(path);
    return std::string(b.begin(), b.end());
}

// The bytes are written as given, so fixtures holding CR, a zero byte or junk reach the disk
// unchanged.
void WriteRaw(const std::string& path, const std::string& bytes) { WriteFileBytes(path, Bytes(bytes.begin(), bytes.end())); }
}   // namespace

TEST(Report, FileNames)
{
    // The rows expect the extension's leading d or D to become a lowercase z with the rest kept as
    // written, so A.DTM gives A.zTM. A mixed case such as .Dtm gives no name, and so does a dot in
    // a folder name such as /data.d/0103.
    const struct { const char* result; const char* report; } rows[] = {
        {"/data/0103.dtm", "/data/0103.ztm"},
        {"/data/0103.dhn", "/data/0103.zhn"},
        {"/data/0103.dht", "/data/0103.zht"},
        {"/data/0103.dau", "/data/0103.zau"},
        {"/home/u/A.DTM", "/home/u/A.zTM"},
        {"/home/u/B.DHN", "/home/u/B.zHN"},
        {"/data.d/0312.dtm", "/data.d/0312.ztm"},
        {"rel.dau", "rel.zau"},
        // Only the four result extensions have a report.
        {"/data/0103.txt", ""},
        {"/data/0103.Dtm", ""},
        {"/data/0103", ""},
        {"/data.d/0103", ""},
        {"/data/0103.dtm.bak", ""},
        {"", ""},
        {"0", ""},
    };
    for (const auto& r : rows)
        EXPECT_EQ(ReportFileName(r.result), r.report) << r.result;
}

TEST(Report, LoadingFindsAReportWrittenInAnotherCase)
{
    // A.ztm stands alone, B.ztm has B.dtm beside it, and c.ZTM is there in upper case.
    QTemporaryDir dir;
    const std::string d = dir.path().toStdString();
    WriteRaw(d + "/A.ztm", "Протокол №:1\n");
    WriteRaw(d + "/B.ztm", "x");
    WriteRaw(d + "/B.dtm", "x");
    WriteRaw(d + "/c.ZTM", "x");
    const struct { const char* result; const char* found; } rows[] = {
        {"/A.DTM", "/A.ztm"},   // written when the file showed as A.dtm
        {"/A.dtm", "/A.ztm"},
        {"/a.DTM", ""},         // the stem's case counts
        {"/B.DTM", ""},         // B.ztm belongs to B.dtm
        {"/B.dtm", "/B.ztm"},
        {"/c.dtm", ""},
        {"/D.DTM", ""},
    };
    for (const auto& r : rows)
        EXPECT_EQ(FindReportFile(d + r.result), *r.found ? d + r.found : "") << r.result;
    // Saving goes into the report that was found, so there stays one.
    RecordingMessages messages;
    // The save goes to the A.ztm that was found and does not create A.zTM, the name ReportFileName
    // would give.
    ASSERT_TRUE(SaveReportFile(d + "/A.DTM", {"2", "", "", {}}, ReportCaptions()));
    // With no conclusion lines, the file ends right after the last caption without a CR LF.
    EXPECT_EQ(Raw(d + "/A.ztm"), Utf8ToCp1251("Протокол №:2\r\nОбъект:\r\nДефектоскопист:\r\nЗаключение:"));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(d + "/A.zTM")));

    // Once a file with the exact name A.zTM exists, the lookup returns it instead of A.ztm.
    WriteRaw(d + "/A.zTM", "x");
    EXPECT_EQ(FindReportFile(d + "/A.DTM"), d + "/A.zTM");
}

// A field takes what the file keeps as it is: no zero byte (the text would
// end there), and a line end only in the conclusion.
TEST(Report, CharactersTheFieldsTake)
{
    // The rows expect U+2028 and U+2029 to be treated like \n and \r: refused on a line, accepted
    // in the memo.
    const struct { char32_t c; bool line, memo; } rows[] = {
        {U'a', true, true},   {U'Ж', true, true},   {U'№', true, true},  {U'\t', true, true},
        {U'∅', false, false}, {U'×', false, false}, {0, false, false},
        {U'\n', false, true}, {U'\r', false, true}, {0x2028, false, true}, {0x2029, false, true},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(ReportLineCharAllowed(r.c), r.line) << std::hex << uint32_t(r.c);
        EXPECT_EQ(ReportMemoCharAllowed(r.c), r.memo) << std::hex << uint32_t(r.c);
    }
}

TEST(Report, TextLayout)
{
    const ReportCaptions c;
    // Each conclusion line ends with \n, but a line that already ends in \n (the "a\n" row) gets
    // no second one. With no lines at all, the text ends after the caption.
    const struct { ReportFields fields; const char* text; } rows[] = {
        {{"12", "Труба", "Смена 2", {"Годен", "Без замечаний"}},
         "Протокол №:12\nОбъект:Труба\nДефектоскопист:Смена 2\nЗаключение:Годен\nБез замечаний\n"},
        {{"", "", "", {}}, "Протокол №:\nОбъект:\nДефектоскопист:\nЗаключение:"},
        {{"1", "", "", {"a\n", "b"}}, "Протокол №:1\nОбъект:\nДефектоскопист:\nЗаключение:a\nb\n"},
        {{"1", "", "", {"", "b"}}, "Протокол №:1\nОбъект:\nДефектоскопист:\nЗаключение:\nb\n"},
    };
    for (const auto& r : rows)
        EXPECT_EQ(ComposeReportText(r.fields, c), r.text);
}

TEST(Report, ParsingCutsByLineFeedsAndCaptionLengths)
{
    const ReportCaptions c;
    using Lines = std::vector<std::string>;
    // Parsing drops as many characters as the caption has. "Протокол №:" and "Заключение:" each
    // have 11 characters, so "ABCDEFGHIJKvalue" gives "value" and "12345678901conclusion" gives
    // "conclusion".
    const struct { const char* text; const char* prot; const char* obj; const char* def; Lines zakl; } rows[] = {
        {"Протокол №:12\nОбъект:Труба\nДефектоскопист:Смена 2\nЗаключение:Годен\nБез замечаний\n", "12", "Труба",
         "Смена 2", {"Годен", "Без замечаний"}},
        {"Протокол №:\nОбъект:\nДефектоскопист:\nЗаключение:", "", "", "", {}},
        {"Протокол №:1\nОбъект:2\nДефектоскопист:3\nЗаключение:last", "1", "2", "3", {"last"}},
        {"Протокол №:1\nОбъект:2\nДефектоскопист:3\nЗаключение:a\n\nb", "1", "2", "3", {"a", "", "b"}},
        // One character left after the line feed goes with the caption's length.
        {"X\n", "", "", "", {}},
        {"", "", "", "", {}},
        // Captions are not compared, only their lengths dropped.
        {"ABCDEFGHIJKvalue\n", "value", "", "", {}},
        // Fewer than four lines: the rest starts the conclusion after the caption's length.
        {"Протокол №:1\nОбъект:2\n12345678901conclusion", "1", "2", "", {"conclusion"}},
    };
    for (const auto& r : rows) {
        const ReportFields f = ParseReportText(r.text, c);
        EXPECT_EQ(f.prot, r.prot) << r.text;
        EXPECT_EQ(f.obj, r.obj) << r.text;
        EXPECT_EQ(f.def, r.def) << r.text;
        EXPECT_EQ(f.zakl, r.zakl) << r.text;
    }
}

TEST(Report, SavedFileIsCp1251WithCrLfAndRoundTripsByteForByte)
{
    QTemporaryDir dir;
    const std::string d = dir.path().toStdString();
    const ReportCaptions c;
    const ReportFields f{"12", "Труба", "Смена 2", {"Годен", "Без замечаний"}};
    RecordingMessages messages;
    ASSERT_TRUE(SaveReportFile(d + "/0312.dtm", f, c));
    const std::string expected =
        Utf8ToCp1251("Протокол №:12\r\nОбъект:Труба\r\nДефектоскопист:Смена 2\r\nЗаключение:Годен\r\nБез замечаний\r\n");
    EXPECT_EQ(Raw(d + "/0312.ztm"), expected);
    // The folder must hold only the report afterwards, so the save leaves no other file beside it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"0312.ztm"});

    ReportFields back;
    ASSERT_TRUE(LoadReportFile(d + "/0312.dtm", c, &back));
    EXPECT_EQ(back.prot, "12");
    EXPECT_EQ(back.zakl, f.zakl);
    // Loading and saving again must reproduce the same bytes.
    ASSERT_TRUE(SaveReportFile(d + "/0312.dtm", back, c));
    EXPECT_EQ(Raw(d + "/0312.ztm"), expected);
    EXPECT_TRUE(messages.shown.empty());

    // Files with odd line ends and a zero byte load as text mode reads them.
    WriteRaw(d + "/odd.zhn", Utf8ToCp1251("Протокол №:7\r\nОбъект:a\rb\nДефектоскопист:\nЗаключение:x") + '\0' + "junk");
    ASSERT_TRUE(LoadReportFile(d + "/odd.dhn", c, &back));
    EXPECT_EQ(back.prot, "7");
    EXPECT_EQ(back.obj, "a\rb");
    EXPECT_EQ(back.zakl, std::vector<std::string>{"x"});
}

TEST(Report, LoadingWithoutAFileLeavesTheFields)
{
    QTemporaryDir dir;
    ReportFields f{"keep", "keep", "keep", {"keep"}};
    // A missing report makes the load return false without touching any field.
    EXPECT_FALSE(LoadReportFile(dir.path().toStdString() + "/none.dau", ReportCaptions(), &f));
    EXPECT_EQ(f.prot, "keep");
    EXPECT_EQ(f.zakl.size(), 1u);
}

// Whatever stands in the report's place that is no regular readable file
// counts as no report: the fields keep what they hold.
TEST(Report, NoRegularReadableFileInTheReportsPlaceLeavesTheFields)
{
    enum Place { Folder, Device, Pipe, UnreadableFile };
    QTemporaryDir dir;
    const std::string d = dir.path().toStdString();
    ASSERT_EQ(chmod(d.c_str(), 0755), 0);   // for the unprivileged user below
    std::string skipped;
    // Each place is made at a.zhn, the report name of a.dhn, and removed at the end of the loop so
    // the next place can take that name.
    for (Place place : {Folder, Device, Pipe, UnreadableFile}) {
        SCOPED_TRACE(testing::Message() << "place " << place);
        const std::string report = d + "/a.zhn";
        switch (place) {
        case Folder:
            ASSERT_TRUE(QDir().mkdir(QString::fromStdString(report)));
            break;
        case Device:
            // The symlink makes a device stand in the report's place.
            ASSERT_EQ(symlink("/dev/null", report.c_str()), 0);
            break;
        case Pipe:
            // Opening a FIFO for reading blocks until a writer appears, which is why the probe
            // below opens it with O_NONBLOCK.
            ASSERT_EQ(mkfifo(report.c_str(), 0644), 0);
            break;
        case UnreadableFile:
            WriteRaw(report, Utf8ToCp1251("Протокол №:old\r\nОбъект:\r\nДефектоскопист:\r\nЗаключение:"));
            // The mode-0 file holds a readable report; if it were loaded, prot would become "old".
            ASSERT_EQ(chmod(report.c_str(), 0), 0);
            break;
        }
        {
            AsUnprivilegedUser other;   // root may read any file
            // If this user can still open the mode-0 file, the case cannot be made and is only
            // recorded. The descriptor is closed in either branch.
            const int fd = open(report.c_str(), O_RDONLY | O_NONBLOCK);
            if (place == UnreadableFile && fd >= 0) {
                skipped = "this user may read a file of mode 0";
            } else {
                ReportFields f{"12", "Труба", "Иванов", {"Годен"}};
                EXPECT_FALSE(LoadReportFile(d + "/a.dhn", ReportCaptions(), &f));
                EXPECT_EQ(f.prot, "12");
                EXPECT_EQ(f.obj, "Труба");
                EXPECT_EQ(f.def, "Иванов");
                EXPECT_EQ(f.zakl, std::vector<std::string>{"Годен"});
            }
            if (fd >= 0)
                close(fd);
        }
        // A folder needs rmdir; std::remove deletes the symlink itself, not /dev/null.
        if (place == Folder)
            QDir().rmdir(QString::fromStdString(report));
        else
            std::remove(report.c_str());
    }
    if (!skipped.empty())
        GTEST_SKIP() << "unreadable file not tried: " << skipped;
}

TEST(Report, FailedSaveShowsTheMessageAndKeepsTheOldReport)
{
    QTemporaryDir dir;
    const std::string d = dir.path().toStdString();
    const ReportCaptions c;
    RecordingMessages messages;
    // The "gone" folder does not exist, so the save fails. The message names the report path, not
    // the result path.
    EXPECT_FALSE(SaveReportFile(d + "/gone/0103.dhn", {"1", "", "", {}}, c));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, std::string("   Файл: ") + d + "/gone/0103.zhn" + "\n Открыть невозможно");
    EXPECT_EQ(messages.shown[0].caption, "ERROR");
    EXPECT_EQ(messages.shown[0].buttons, MessageButtons::Ok);

    WriteRaw(d + "/0103.zhn", "old report");
    messages.Clear();
    {
        // The five-byte limit makes the new report impossible to write whole, and the old report
        // must keep its bytes.
        FileSizeLimit diskFull(5);
        EXPECT_FALSE(SaveReportFile(d + "/0103.dhn", {"1", "", "", {}}, c));
    }
    EXPECT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(Raw(d + "/0103.zhn"), "old report");

    // A name without a result extension never gets a report beside it.
    messages.Clear();
    // notes.txt has no report name, so the save fails with a box and creates nothing at that path.
    EXPECT_FALSE(SaveReportFile(d + "/notes.txt", {"1", "", "", {}}, c));
    EXPECT_EQ(messages.shown.size(), 1u);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(d + "/notes.txt")));
}

TEST(Report, HeaderLines)
{
    // The decimal point is "." and the group separator is ",".
    SetUserNumberLocale({".", ","});
    ReportHeaderInput in;
    in.protText = "12";
    in.objCaption = "Объект:";
    in.objText = "Труба";
    in.dateCaption = "Дата:05-03-2004";
    in.beginCaption = "Начало:10:00:00";
    in.endCaption = "Окончание:11:00:00";
    in.seamCaption = "Шов:1";
    in.productCaption = "Изделие:2";
    in.blockCaption = "Блок:3";
    in.temperatureCaption = "Температура:+5C";
    // The device number comes out as five zero-padded digits, so 42 gives "00042".
    in.deviceNumber = 42;
    in.diameter = 530;
    in.thickness = 125;
    in.threshold = 5;
    const struct { bool autoThick; const char* slot8; } rows[] = {
        {true, "Толщина обзора:.5 мм"},
        {false, "Толщина:12.5 мм"},
    };
    for (const auto& r : rows) {
        in.autoThick = r.autoThick;
        const ReportLineArray s = BuildReportLines(in);
        EXPECT_EQ(s[0], "Протокол №: 12");
        EXPECT_EQ(s[1], std::string(Dorvres::_zvk) + "00042");
        // The resource string is pinned twice: as the _zvk prefix and as its literal text.
        EXPECT_EQ(s[1], "ЗВК\"ВЕРТАН\"№ 00042");
        EXPECT_EQ(s[2], in.dateCaption);
        EXPECT_EQ(s[4], in.endCaption);
        EXPECT_EQ(s[5], "Объект:Труба");
        // Seam and product share one line, joined by three spaces.
        EXPECT_EQ(s[6], "Шов:1   Изделие:2");
        EXPECT_EQ(s[7], "Диаметр:530 мм");
        // Thickness 125 gives "12.5", read as tenths; in auto-thickness mode the value shows as
        // ".5", without a leading zero.
        EXPECT_EQ(s[8], r.slot8);
        EXPECT_EQ(s[10], in.temperatureCaption);
        EXPECT_EQ(s[11], "");
    }
    // With "," as the decimal separator, the same thickness comes out as "12,5".
    SetUserNumberLocale({",", " "});
    in.autoThick = false;
    EXPECT_EQ(BuildReportLines(in)[8], "Толщина:12,5 мм");
    // The locale is reset so later tests start from the default.
    ResetUserNumberLocale();
}
