/*
 * Tests TIniFile and its helpers against real files in a QTemporaryDir, which is removed when it
 * goes out of scope. WriteText converts the UTF-8 it is given to code page 1251 before writing,
 * and ReadText converts back, so the expected strings are written in UTF-8 while the files hold
 * single-byte text. Each test builds a TIniFile on a path and reads or changes values. Where it
 * writes, it calls UpdateFile, whose result tells whether the file was rewritten. A fresh TIniFile
 * on the same path then shows what a later reader gets.
 */
#include <QFileInfo>
#include <QTemporaryDir>
#include <sys/stat.h>
#include <unistd.h>
#include <gtest/gtest.h>

#include "common/cp1251.h"
#include "platform/base/inifile.h"
#include "platform/base/safefile.h"
#include "support/fixtures/filebytes.h"
#include "support/writeconditions.h"

namespace {
std::string Path(const QTemporaryDir& dir, const char* name) { return dir.filePath(name).toStdString(); }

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
}   // namespace

TEST(IniFile, FindsSectionsAndKeysWhateverTheirCase)
{
    QTemporaryDir dir;
    const std::string path = Path(dir, "a.ini");
    // The file mixes \r\n and \n line ends, uses lower-case names and puts spaces around the
    // value. The rows expect the value trimmed to "/home/x" and names matched in any case,
    // Cyrillic ones included.
    WriteText(path, "[files]\r\ndatadir = /home/x \r\n[р.дефектоскоп]\nФОН=255\n");
    TIniFile ini(path);
    // The last two rows ask for a key its section lacks and for a section the file lacks; both
    // must give the default.
    const struct { const char* section; const char* key; const char* value; } rows[] = {
        {"Files", "DataDir", "/home/x"},
        {"FILES", "datadir", "/home/x"},
        {"Р.Дефектоскоп", "Фон", "255"},
        {"Р.ДЕФЕКТОСКОП", "фон", "255"},
        {"Files", "main", "(none)"},
        {"Other", "DataDir", "(none)"},
    };
    for (const auto& r : rows)
        EXPECT_EQ(ini.ReadString(r.section, r.key, "(none)"), r.value) << r.section << "/" << r.key;
}

TEST(IniFile, FoldsCyrillicCaseInCodePage1251)
{
    // Upper-case Cyrillic letters, Ё and the Ukrainian letters among them, fold to lower case, and
    // so do Latin letters. The second check shows that letters already folded, digits and
    // punctuation stay as they are.
    EXPECT_EQ(FoldCaseCp1251(Utf8ToCp1251("ЁЖЯABCІЇЄҐ")), Utf8ToCp1251("ёжяabcіїєґ"));
    EXPECT_EQ(FoldCaseCp1251(Utf8ToCp1251("ёж.1_")), Utf8ToCp1251("ёж.1_"));
}

TEST(IniFile, ReadsIntegersWithDefaults)
{
    QTemporaryDir dir;
    const std::string path = Path(dir, "a.ini");
    // Only a whole number that fits in int is taken: "abc", an empty value, "12x" and the decimal
    // 99999999999 all give the default 7. A $ prefix reads hex ($FF gives 255), spaces round the
    // number are dropped, and 0x80000004 comes back as the int that 0x80000004u converts to, not
    // as the default.
    WriteText(path, "[S]\na=16777215\nb=abc\nc=-2147483644\nd=\ne=12x\nf=99999999999\ng=$FF\nh= 42 \ni=0x80000004\n");
    TIniFile ini(path);
    const struct { const char* key; int expected; } rows[] = {
        {"a", 16777215}, {"b", 7}, {"c", -2147483644}, {"d", 7}, {"e", 7},
        {"f", 7}, {"g", 255}, {"h", 42}, {"i", int(0x80000004u)}, {"missing", 7},
    };
    for (const auto& r : rows)
        EXPECT_EQ(ini.ReadInteger("S", r.key, 7), r.expected) << r.key;
}

TEST(IniFile, WritingKeepsOtherLinesAndKeyOrder)
{
    QTemporaryDir dir;
    const std::string path = Path(dir, "a.ini");
    // The file holds a comment, a blank line, a section no write below touches, and Cyrillic names
    // in another case than the calls use.
    WriteText(path, "; comment\n[Files]\nmain=old\nother=keep\n\n[Р.Дефектоскоп]\nСетка=1\nФон=2\n[Unknown]\nx=y\n");
    TIniFile ini(path);
    ini.WriteString("files", "MAIN", "/usr/bin/viewdorv");
    ini.WriteString("Files", "DataDir", "/data");
    ini.WriteInteger("Р.Дефектоскоп", "фон", 16777215);
    ini.WriteInteger("А.Дефект", "Об", 65280);
    ASSERT_TRUE(ini.UpdateFile());
    // Every line now ends in \r\n. A changed key keeps its place but takes the call's spelling
    // (MAIN, фон). A new key follows the last key of its section, before the blank line. Headers
    // keep their spelling in the file, and a new section goes to the end after a blank line.
    EXPECT_EQ(ReadText(path),
              "; comment\r\n[Files]\r\nMAIN=/usr/bin/viewdorv\r\nother=keep\r\nDataDir=/data\r\n\r\n"
              "[Р.Дефектоскоп]\r\nСетка=1\r\nфон=16777215\r\n[Unknown]\r\nx=y\r\n\r\n[А.Дефект]\r\nОб=65280\r\n");
    // Section names are stored in code page 1251.
    const Bytes raw = ReadFileBytes(path);
    const std::string cp = Utf8ToCp1251("[А.Дефект]");
    EXPECT_NE(std::string(raw.begin(), raw.end()).find(cp), std::string::npos);
}

TEST(IniFile, SameKeyInTwoSectionsIsTwoValues)
{
    QTemporaryDir dir;
    const std::string path = Path(dir, "a.ini");
    // The file does not exist yet, so the writes start from nothing and UpdateFile creates it.
    TIniFile ini(path);
    ini.WriteInteger("Р.Дефектоскоп", "Текст", 1);
    ini.WriteInteger("А.Толщиномер", "Текст", 2);
    ASSERT_TRUE(ini.UpdateFile());
    TIniFile back(path);
    EXPECT_EQ(back.ReadInteger("Р.Дефектоскоп", "Текст", 0), 1);
    EXPECT_EQ(back.ReadInteger("А.Толщиномер", "Текст", 0), 2);
}

TEST(IniFile, FailedWriteLeavesTheOldFile)
{
    QTemporaryDir dir;
    // The directory "missing" is never created, so the file cannot be written and UpdateFile must
    // return false.
    const std::string path = Path(dir, "missing/a.ini");
    TIniFile ini(path);
    ini.WriteString("Files", "DataDir", "x");
    EXPECT_FALSE(ini.UpdateFile());

    // The disk fills up while the file is written.
    const std::string path2 = Path(dir, "b.ini");
    WriteText(path2, "[Files]\nDataDir=old\n");
    TIniFile ini2(path2);
    ini2.WriteString("Files", "DataDir", "new");
    {
        // The limit ends with these braces, before the file is read back.
        FileSizeLimit limit(5);
        EXPECT_FALSE(ini2.UpdateFile());
    }
    // The old text comes back byte for byte, \n line ends included, so nothing of the failed write
    // reached the file.
    EXPECT_EQ(ReadText(path2), "[Files]\nDataDir=old\n");
}

TEST(IniFile, LinkedFileIsWrittenThroughWithItsPermissions)
{
    QTemporaryDir dir;
    const std::string target = Path(dir, "shared.ini"), link = Path(dir, "dorv.ini");
    WriteText(target, "[Files]\nDataDir=old\n");
    chmod(target.c_str(), 0600);
    // The link's target is relative, so it resolves to shared.ini in the link's own directory.
    ASSERT_EQ(symlink("shared.ini", link.c_str()), 0);
    TIniFile ini(link);
    ini.WriteString("Files", "DataDir", "new");
    ASSERT_TRUE(ini.UpdateFile());
    // The new text lands in the target. The checks below expect the link to stay a link and the
    // target to keep mode 0600.
    EXPECT_EQ(ReadText(target), "[Files]\r\nDataDir=new\r\n");
    EXPECT_EQ(QFileInfo(QString::fromStdString(link)).isSymLink(), true);
    struct stat st {};
    ASSERT_EQ(stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// A value said to read back does; any other would come back changed or
// holds a line break (which readers of the file split the line at).
TEST(IniFile, TellsWhetherAValueReadsBackAsWritten)
{
    QTemporaryDir dir;
    const std::string path = Path(dir, "a.ini");
    // readsBack is what IniValueReadsBack must answer, and comesBackChanged is whether a write
    // followed by a fresh read returns something else. The NUL row passes length 9 so the string
    // keeps the NUL and the "b" after it. The two \r rows come back unchanged yet are still
    // refused.
    const struct { std::string value; bool readsBack, comesBackChanged; } rows[] = {
        {"/data/папка", true, false},
        {"/data/№ Ё±°", true, false},
        {"/data/a=b;c", true, false},
        {"/data/\"a\"", true, false},
        {"", true, false},
        {"/data/папка✓", false, true},
        {"/data/a ", false, true},
        {" /data/a", false, true},
        {"/data/a\t", false, true},
        {"\"/data/a\"", false, true},
        {"'a'", false, true},
        {"/data/a\nb", false, true},
        {std::string("/data/a\0b", 9), false, true},
        {"\xff\xfe", false, true},   // no UTF-8
        {"/data/a\rb", false, false},
        {"/data/a\r", false, false},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(IniValueReadsBack(r.value), r.readsBack) << r.value;
        // Every row uses the same path, so each TIniFile reads what the row before wrote and
        // replaces DataDir.
        TIniFile ini(path);
        ini.WriteString("Files", "DataDir", r.value);
        // A second key follows DataDir, so the value is read from a line with another line after
        // it, not from the end of the file.
        ini.WriteString("Files", "next", "x");
        ASSERT_TRUE(ini.UpdateFile());
        TIniFile back(path);
        EXPECT_EQ(back.ReadString("Files", "DataDir", "(none)") != r.value, r.comesBackChanged) << r.value;
    }
}

// What is no regular file that may be read counts as none, and reading it
// never blocks.
TEST(IniFile, NoRegularFileReadsAsEmpty)
{
    QTemporaryDir dir;
    // The unprivileged user further down must be able to enter the directory to reach the file.
    ASSERT_EQ(chmod(dir.path().toStdString().c_str(), 0755), 0);   // for the unprivileged user below
    const std::string path = Path(dir, "dorv.ini");
    // A FIFO with no writer: a plain open for reading would wait for one, and the read below must
    // return without it.
    ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
    {
        MustNotBlock watchdog;
        EXPECT_FALSE(TIniFile(path).ValueExists("Files", "DataDir"));
    }
    unlink(path.c_str());
    WriteText(path, "[Files]\nDataDir=x\n");
    // Mode 0 grants no read permission, which binds only a user without privileges; hence the read
    // runs under AsUnprivilegedUser.
    ASSERT_EQ(chmod(path.c_str(), 0), 0);
    AsUnprivilegedUser user;
    EXPECT_FALSE(TIniFile(path).ValueExists("Files", "DataDir"));
}

// A file larger than a settings file ever is, in bytes or in lines, reads as
// empty and is never rewritten: what is there stays as it was. Below the
// limits a file reads whatever else it holds.
TEST(IniFile, TooLargeFileReadsAsEmptyAndStaysAsItWas)
{
    QTemporaryDir dir;
    const std::string path = Path(dir, "dorv.ini");
    const std::string settings = "[Files]\r\nDataDir=/stored\r\n";
    // For the sparse rows, truncate grows the file past its written text; the added part reads as
    // zero bytes and takes no disk blocks. The line row ends with IniLineLimit + 1 line ends: two
    // from the settings plus IniLineLimit − 1 more.
    const struct {
        const char* name;
        std::string tail;      // after the settings
        uint64_t sparseSize;   // 0: the file is settings and tail
        bool tooLarge;
    } rows[] = {
        {"sparse, past the size limit", "", uint64_t(IniSizeLimit) + 1, true},
        {"sparse 4 GiB", "", uint64_t(4) << 30, true},
        {"more lines than the limit", std::string(IniLineLimit - 1, '\n'), 0, true},
        {"below the limits", std::string(1000, '\n'), 0, false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        const std::string text = settings + r.tail;
        WriteFileBytes(path, Bytes(text.begin(), text.end()));
        if (r.sparseSize) {
            ASSERT_EQ(truncate(path.c_str(), off_t(r.sparseSize)), 0);
        }
        struct stat before {};
        ASSERT_EQ(stat(path.c_str(), &before), 0);
        TIniFile ini(path);
        EXPECT_EQ(ini.TooLarge(), r.tooLarge);
        EXPECT_EQ(ini.ReadString("Files", "DataDir", "(none)"), r.tooLarge ? "(none)" : "/stored");
        ini.WriteString("Files", "DataDir", "/new");
        // A file that is too large must refuse the rewrite, so UpdateFile returns false for it and
        // true otherwise.
        EXPECT_EQ(ini.UpdateFile(), !r.tooLarge);
        struct stat after {};
        ASSERT_EQ(stat(path.c_str(), &after), 0);
        if (r.tooLarge) {
            // The same inode, size and block count show the file was not replaced, shortened or
            // filled in.
            EXPECT_EQ(after.st_ino, before.st_ino);
            EXPECT_EQ(after.st_size, before.st_size);
            EXPECT_EQ(after.st_blocks, before.st_blocks);
            std::string start;
            // The start of the file still holds the settings exactly as written.
            ASSERT_TRUE(ReadRegularFile(path, &start, text.size()));
            EXPECT_EQ(start, text);
        } else {
            // Below the limits, the rewrite is seen by a fresh reader.
            EXPECT_EQ(TIniFile(path).ReadString("Files", "DataDir", ""), "/new");
        }
        unlink(path.c_str());
    }
}
