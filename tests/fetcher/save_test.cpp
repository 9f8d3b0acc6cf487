// The writers fetching records from the simulated instrument into a folder.
#include <algorithm>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "common/resultfile.h"
#include "fetcher/core/pulkres.h"
#include "fetcher/core/resultwriters.h"
#include "platform/base/messages.h"
#include "support/fixtures/filebytes.h"
#include "support/instrumentsim.h"
#include "support/tempdir.h"
#include "support/writeconditions.h"
#include "limitedchild.h"
#include "writertestbodies.h"

namespace {
// The writers work through the global Device, DeviceNumber and SaveDir. SetUp points them at this
// test's simulator and folder, and TearDown closes the port and clears them so no test inherits
// another's state.
struct SaveTest : ::testing::Test {
    InstrumentSim sim;
    TempDir dir;
    RecordingMessages messages;
    void SetUp() override
    {
        ASSERT_TRUE(Device.OpenPort(sim.Path()));
        Device.Link.Timeout = 150;
        // 4321 is the device number every expected file is built with.
        DeviceNumber = 4321;
        SaveDir = dir.Path();
    }
    void TearDown() override
    {
        Device.Link.ClosePort();
        SaveDir.clear();
        DeviceNumber = 0;
    }
    // Rebuilds the date and time fields the instrument reports, with the same packing as the
    // device (day 5, month 3, year 4 gives 0x0865). All other fields stay zero.
    DirectoryRecord DirOf(const SimFile& f)
    {
        DirectoryRecord d {};
        d.FileDate = uint16_t(f.year << 9 | f.month << 5 | f.day);
        d.FileTime = uint16_t(f.hour << 11 | f.minute << 5 | f.second / 2);
        return d;
    }
    std::string PathOf(ResultKind kind, unsigned index, const SimFile& f)
    {
        return ResultFilePath(dir.Path(), kind, index, f.day, f.month, f.year);
    }
};

// Byte i is seed XOR 13*i, cut to 8 bits.
std::vector<uint8_t> Filler(size_t n, uint8_t seed)
{
    std::vector<uint8_t> b(n);
    for (size_t i = 0; i < n; ++i)
        b[i] = uint8_t(seed ^ (i * 13));
    return b;
}
}   // namespace

TEST_F(SaveTest, EveryKindIsWrittenAsItsResultFile)
{
    HandBody hb;
    AutoBody ab;
    const uint32_t handSizes[] = {193, 225, 228, 240, 316, 1, 255, 257};
    const uint32_t autoSizes[] = {1, 255, 257, 278, 280, 511, 513, 78 + 2 * 3000 + 2};
    // Kinds 1 and 4 take hand bodies, and kinds 2 and 8 take automatic ones. Eight files per kind
    // give the 32 result files counted at the end. The day is set from L, so 193 gives 193 % 28 +
    // 1 = 26, which gives each file its own date.
    for (uint8_t kind : {uint8_t(1), uint8_t(4)})
        for (uint32_t L : handSizes)
            sim.AddFile(kind, hb.Make(L), [&](SimFile& f) { f.day = uint8_t(L % 28 + 1); });
    for (uint8_t kind : {uint8_t(2), uint8_t(8)}) {
        ab.length = kind == 2 ? 3000 : 1500;
        for (uint32_t L : autoSizes)
            sim.AddFile(kind, ab.Make(kind, L), [&](SimFile& f) { f.day = uint8_t(L % 28 + 1); });
    }
    for (uint8_t kind : {uint8_t(1), uint8_t(4), uint8_t(2), uint8_t(8)}) {
        const bool automatic = kind == 2 || kind == 8;
        for (uint16_t i = 0; i < 8; ++i) {
            // Each saved file must equal what the matching Build function makes from the same
            // body, directory fields and device number.
            ASSERT_EQ(automatic ? SaveAutoFile(kind, i) : SaveHandFile(kind, i), 0) << int(kind) << " " << i;
            const SimFile f = sim.File(kind, i);
            const std::string path = PathOf(ResultKindOfDevice(kind), i, f);
            EXPECT_EQ(FilePath, path);
            const std::vector<uint8_t> expected =
                automatic ? BuildAutoFile(kind, f.body.data(), uint32_t(f.body.size()), DirOf(f), 4321)
                          : BuildHandFile(kind, f.body.data(), uint32_t(f.body.size()), DirOf(f), 4321);
            EXPECT_EQ(ReadFileBytes(path), expected) << path;
        }
    }
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(dir.Names().size(), 32u);   // no temporary file left
}

TEST_F(SaveTest, NameOfTheFile)
{
    // Eight files are added so that index 7 exists. The name is the index followed by the
    // simulator's default day 5, month 3 and year 4, each in two digits.
    for (int i = 0; i < 8; ++i)
        sim.AddFile(1, HandBody().Make(193));
    ASSERT_EQ(SaveHandFile(1, 7), 0);
    EXPECT_EQ(FilePath, dir.Path() + "/07050304.dhn");
}

TEST_F(SaveTest, RefusedRecords)
{
    struct Row {
        const char* name;
        // Each row runs for a hand kind (1) and an automatic kind (2) over a 300-byte body. The
        // hand writer stays silent on most refusals where the automatic one reports.
        int64_t bodyLength;   // -1: the body's own
        uint32_t shortBy;
        uint8_t status;
        std::string handMessage, autoMessage;
    } rows[] = {
        {"blocks do not add up", 301, 0, 0, "", Pulkres::_errlength},
        {"blocks exceed the length", 299, 0, 0, "", Pulkres::_errlength},
        {"truncated body", -1, 5, 0, "", Pulkres::_errlength},
        {"not selected", -1, 0, 4, "", std::string(Pulkres::_erropen) + "0"},
        {"length beyond any result file", 0x7FFFFFFF, 0, 0, Pulkres::_errlength, Pulkres::_errlength},
        {"length 0", 0, 0, 0, "", Pulkres::_errlength},
    };
    for (const Row& r : rows) {
        for (uint8_t kind : {uint8_t(1), uint8_t(2)}) {
            InstrumentSim s;
            s.AddFile(kind, Filler(300, 3), [&](SimFile& f) {
                f.bodyLengthField = r.bodyLength;
                f.shortBy = r.shortBy;
                f.selectStatus = r.status;
            });
            // The global Device is reopened on each row's own simulator.
            ASSERT_TRUE(Device.OpenPort(s.Path()));
            Device.Link.Timeout = 150;
            messages.Clear();
            const int result = kind == 1 ? SaveHandFile(kind, 0) : SaveAutoFile(kind, 0);
            EXPECT_EQ(result, -1) << r.name;
            const std::string& m = kind == 1 ? r.handMessage : r.autoMessage;
            if (m.empty()) {
                EXPECT_TRUE(messages.shown.empty()) << r.name << " " << int(kind);
            } else {
                EXPECT_EQ(messages.Texts(), std::vector<std::string> {m}) << r.name << " " << int(kind);
            }
            EXPECT_TRUE(dir.Names().empty()) << r.name;
            // The instrument's file is closed after a successful select (and
            // the close's status checked by the type register written again).
            const std::vector<uint8_t> rx = s.Received();
            // A close is sent only when the select succeeded (status 0).
            EXPECT_EQ(std::count(rx.begin(), rx.end(), CmdCloseFile), r.status == 0 ? 1 : 0) << r.name;
        }
    }
}

TEST_F(SaveTest, CloseFailureAfterWritingStillSaves)
{
    sim.AddFile(2, AutoBody().Make(2, 278));
    SimFaults f;
    f.noAnswerTo = 0x25;
    sim.SetFaults(f);
    EXPECT_EQ(SaveAutoFile(2, 0), 0);
    // The close failure is reported with 65535 in the text, while the file is still saved.
    EXPECT_EQ(messages.Texts(), std::vector<std::string> {"Can`t close file rez= 65535"});
    EXPECT_EQ(dir.Names().size(), 1u);
}

TEST_F(SaveTest, FailedWriteKeepsTheEarlierFile)
{
    HandBody hb;
    sim.AddFile(1, hb.Make(316));
    ASSERT_EQ(SaveHandFile(1, 0), 0);
    const std::string path = FilePath;
    const std::vector<uint8_t> good = ReadFileBytes(path);
    // For a 316-byte body the saved file is 344 bytes.
    ASSERT_EQ(good.size(), 80u + 220 + 10 + 34);

    // The disk fills up 100 bytes into the next file (a file-size limit,
    // its signal not ignored by the test).
    hb.gain = 1;
    sim.ChangeFile(1, 0, [&](SimFile& f) { f.body = hb.Make(316); });
    // The save runs in a child process whose file size is capped at 100 bytes. The child returns
    // the result and messages as text, and child.exited shows it was not killed by a signal.
    const ChildResult child = RunUnderFileSizeLimit(100, [&] {
        const int result = SaveHandFile(1, 0);
        return std::to_string(result) + "\n" + JoinLines(messages.Texts());
    });

    ASSERT_TRUE(child.exited) << "ended by signal " << child.signal;
    EXPECT_EQ(child.output, "-1\n" + JoinLines({Pulkres::_notopen + path}));
    // The earlier file keeps its bytes and no partial file is left, so the new content is never
    // written over the old in place.
    EXPECT_EQ(ReadFileBytes(path), good);
    EXPECT_EQ(dir.Names().size(), 1u);
}

TEST_F(SaveTest, CompleteNewFileReplacesTheEarlierOne)
{
    HandBody hb;
    sim.AddFile(4, hb.Make(193));
    ASSERT_EQ(SaveHandFile(4, 0), 0);
    hb.gain = 7;
    sim.ChangeFile(4, 0, [&](SimFile& f) { f.body = hb.Make(193); });
    ASSERT_EQ(SaveHandFile(4, 0), 0);
    // The byte at HandLayout::Gain carries the new gain of 7, so the second save replaced the
    // first.
    EXPECT_EQ(ReadFileBytes(FilePath)[HandLayout::Gain], 7);
    EXPECT_EQ(dir.Names().size(), 1u);
}

TEST_F(SaveTest, FolderThatCannotBeWritten)
{
    sim.AddFile(8, AutoBody().Make(8, 138));
    SaveDir = dir.Path() + "/missing";
    EXPECT_EQ(SaveAutoFile(8, 0), -1);
    // The message names the full path that could not be created.
    EXPECT_EQ(messages.Texts(), std::vector<std::string> {Pulkres::_notopen + SaveDir + "/00050304.dtm"});
}

TEST_F(SaveTest, LongFolderIsNeitherOverrunNorCut)
{
    std::string folder = dir.Path();
    for (int i = 0; i < 6; ++i) {
        folder += "/a-rather-long-folder-name-" + std::to_string(i);
        ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    }
    // Six nested folders make a path of more than 150 characters, which must reach FilePath whole.
    ASSERT_GT(folder.size(), 150u);
    sim.AddFile(1, HandBody().Make(225));
    SaveDir = folder;
    ASSERT_EQ(SaveHandFile(1, 0), 0);
    EXPECT_EQ(FilePath, folder + "/00050304.dhn");
    EXPECT_EQ(ReadFileBytes(FilePath).size(), 252u);
}

TEST_F(SaveTest, EarlierFileThatMayNotBeWrittenIsRefusedAndKept)
{
    sim.AddFile(1, HandBody().Make(193));
    const std::string path = dir.Path() + "/00050304.dhn";
    WriteFileBytes(path, Bytes {'o', 'l', 'd'});
    // The file is read-only while the folder is writable by anyone. The writer could create new
    // files there, yet it must still refuse to replace a file it may not write.
    chmod(path.c_str(), 0444);
    chmod(dir.Path().c_str(), 0777);
    int result;
    {
        AsUnprivilegedUser user;
        result = SaveHandFile(1, 0);
    }
    EXPECT_EQ(result, -1);
    EXPECT_EQ(messages.Texts(), std::vector<std::string> {Pulkres::_notopen + path});
    EXPECT_EQ(ReadFileBytes(path), (Bytes {'o', 'l', 'd'}));
    EXPECT_EQ(dir.Names(), std::vector<std::string> {"00050304.dhn"});
}

TEST_F(SaveTest, LinkedEarlierFileHasItsTargetReplaced)
{
    sim.AddFile(8, AutoBody().Make(8, 138));
    TempDir elsewhere;
    const std::string target = elsewhere.Path() + "/kept.dtm";
    WriteFileBytes(target, Bytes {'o', 'l', 'd'});
    chmod(target.c_str(), 0640);
    const std::string path = dir.Path() + "/00050304.dtm";
    // The result path is a link to a file in another folder. After the save the link stays a link,
    // the target holds the new content with its 0640 mode, and no extra file appears beside the
    // target.
    ASSERT_EQ(symlink(target.c_str(), path.c_str()), 0);
    ASSERT_EQ(SaveAutoFile(8, 0), 0);
    struct stat st {};
    ASSERT_EQ(lstat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    const SimFile f = sim.File(8, 0);
    EXPECT_EQ(ReadFileBytes(target), BuildAutoFile(8, f.body.data(), uint32_t(f.body.size()), DirOf(f), 4321));
    ASSERT_EQ(stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(elsewhere.Names(), std::vector<std::string> {"kept.dtm"});
}
