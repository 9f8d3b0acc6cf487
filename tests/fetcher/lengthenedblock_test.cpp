// One byte inserted into a body block, and from that block on the last byte
// of each block handed over late, as a USB adapter may: the host has the
// announced bytes and reads the late one in place of the next block's
// length (after the last block, of the close's status). Whatever that byte
// is, the file is skipped as a body that could not be read and the next
// file finds the line in step: over a pseudo-terminal and over a port in
// memory, for a manual and an automatic file.
#include <algorithm>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "fakeview.h"
#include "fetcher/core/dorvfile.h"
#include "fetcher/core/pulkres.h"
#include "limitedchild.h"
#include "savedfiles.h"
#include "simdownload.h"
#include "support/fixtures/filebytes.h"
#include "writertestbodies.h"

namespace {
constexpr uint8_t Manual = DevHandThick, Automatic = DevAutoFlaw;
constexpr int FilesOfKind = 3;

// A body of two blocks (256 + 124) or of three (manual 256 + 256 + 188,
// automatic 256 + 256 + 88).
std::vector<uint8_t> Body(uint8_t kind, int blocks)
{
    if (kind == Manual)
        return HandBody().Make(blocks == 2 ? 380 : 700);
    AutoBody a;
    a.length = blocks == 2 ? 151 : 261;   // 78 + 2 x length
    return a.Make(kind, 78 + 2 * uint32_t(a.length));
}

// The block that gets the stray byte, of a body of `blocks`.
struct Place {
    const char* name;
    int blocks;
    int block;
};
const Place Places[] = {
    {"first of two blocks", 2, 0},
    {"first of three blocks", 3, 0},
    {"middle of three blocks", 3, 1},
    {"last of three blocks", 3, 2},
};

struct LateByte {
    std::string name;
    uint8_t value;
};

// The values worth trying for the late byte at a place: read as a length,
// it is measured against what remains of the body after the block.
std::vector<LateByte> LateBytes(uint8_t kind, const Place& p)
{
    if (p.block == p.blocks - 1)
        return {{"0x00 for the close", 0x00}, {"0x37 for the close", 0x37}, {"0xFF for the close", 0xFF}};
    const size_t remains = Body(kind, p.blocks).size() - 256 * size_t(p.block + 1);
    std::vector<LateByte> v = {{"0x00", 0x00}, {"a length that fits", uint8_t(std::min<size_t>(remains / 2, 0x40))}};
    if (remains <= 256)
        v.push_back({"what remains less one", uint8_t(remains - 1)});   // a block of all that remains
    if (remains <= 255)
        v.push_back({"one longer than what remains", uint8_t(remains)});   // a block one past it
    v.push_back({"0xFF", 0xFF});
    return v;
}

// The body with the late byte where the stray one pushes it out of its block.
std::vector<uint8_t> SpoiledBody(uint8_t kind, const Place& p, uint8_t late)
{
    std::vector<uint8_t> body = Body(kind, p.blocks);
    const size_t end = p.block == p.blocks - 1 ? body.size() : 256 * size_t(p.block + 1);
    body[end - 1] = late;
    return body;
}

const uint8_t RunOrder[] = {Manual, Automatic};

// Three manual files of three blocks, then three automatic ones.
struct LengthenedRun : SimDownload {
    // sendMs: the instrument starts each block this long after the send
    // command, so that the host may ask on before the block is there.
    explicit LengthenedRun(SimLine line, unsigned sendMs = 0) : SimDownload(line)
    {
        Start(4000);   // the protocol's own time-out
        Device.Link.QuietTime = 200;   // above the latest byte of the rows
        for (uint8_t kind : RunOrder)
            for (int i = 0; i < FilesOfKind; ++i)
                sim.AddFile(kind, Body(kind, 3), [&](SimFile& f) { f.day = uint8_t(i + 1); });
        ConnectClick(link, view);
        messages.Clear();
        view.ticked = {Manual, Automatic};
        if (sendMs) {
            SimFaults f;
            f.slowCommand = CmdSend;
            f.slowMs = sendMs;
            sim.SetFaults(f);
        }
    }
    ~LengthenedRun()
    {
        Device.Link.QuietTime = 500;
        Stop();
    }

    struct Spoil {
        uint8_t kind;
        int index;
        Place place;
        uint8_t late;
        int dirOffset = -1;   // else the stray byte goes into the directory block
    };

    // Runs both kinds with the files spoiled as given, each with an earlier
    // file of its name, and checks that they alone are skipped.
    void Check(const std::vector<Spoil>& spoiled, unsigned lateMs, const std::string& row)
    {
        dir.Empty();
        // A body that could not be read has its message for the automatic
        // kinds, a length beyond what the kind can take for both.
        std::set<std::pair<uint8_t, int>> skipped, lengthMessage;
        std::vector<std::string> earlier;
        for (const Spoil& s : spoiled) {
            sim.ChangeFile(s.kind, size_t(s.index), [&](SimFile& f) {
                if (s.dirOffset >= 0) {
                    f.strayDirOffset = s.dirOffset;
                } else {
                    f.body = SpoiledBody(s.kind, s.place, s.late);
                    f.strayBlock = s.place.block;
                }
                f.strayLateMs = lateMs;
            });
            skipped.insert({s.kind, s.index});
            if (s.dirOffset >= 0)
                lengthMessage.insert({s.kind, s.index});
            earlier.push_back(SavedPath(sim, dir, s.kind, unsigned(s.index)));
            ASSERT_TRUE(WriteFileBytes(earlier.back(), Bytes {'o', 'l', 'd'}));
        }
        messages.Clear();
        sim.ClearLog();
        ErrorCount = 0;
        DownloadClick(link, view);

        // Each skip with its own messages, in the run's order, and nothing else.
        std::vector<std::string> texts;
        std::vector<std::string> names;
        for (const std::string& path : earlier)
            names.push_back(path.substr(dir.Path().size() + 1));
        for (uint8_t kind : RunOrder) {
            for (int i = 0; i < FilesOfKind; ++i) {
                if (skipped.count({kind, i})) {
                    if (kind == Automatic || lengthMessage.count({kind, i}))
                        texts.push_back(Pulkres::_errlength);
                    texts.push_back("Файл  № " + std::to_string(i) + " пропущен");
                    continue;
                }
                const std::string path = SavedPath(sim, dir, kind, unsigned(i));
                names.push_back(path.substr(dir.Path().size() + 1));
                EXPECT_EQ(ReadFileBytes(path), SavedBytes(sim, kind, unsigned(i))) << row << ", " << int(kind) << " " << i;
            }
        }
        texts.push_back("Сохранено " + std::to_string(2 * FilesOfKind - int(skipped.size())) + " файлов");
        EXPECT_EQ(messages.Texts(), texts) << row;
        EXPECT_EQ(ErrorCount, int(skipped.size())) << row;
        for (const std::string& path : earlier)
            EXPECT_EQ(ReadFileBytes(path), (Bytes {'o', 'l', 'd'})) << row;
        std::sort(names.begin(), names.end());
        EXPECT_EQ(dir.Names(), names) << row;
        // Nothing sent twice: one read start for each file whose body was asked for.
        const std::vector<uint8_t> rx = sim.Received();
        EXPECT_EQ(std::count(rx.begin(), rx.end(), RegReadStart), 2 * FilesOfKind - int(lengthMessage.size())) << row;
        EXPECT_EQ(sim.FileType(), Automatic) << row;

        for (const Spoil& s : spoiled)
            sim.ChangeFile(s.kind, size_t(s.index), [&](SimFile& f) {
                f.body = Body(s.kind, 3);
                f.strayBlock = f.strayDirOffset = -1;
            });
    }
};

const unsigned LateMs[] = {0, 1, 2, 16, 40, 100};

struct LengthenedBlockTest : ::testing::TestWithParam<std::tuple<SimLine, uint8_t, unsigned>> {};

std::string ParamName(const ::testing::TestParamInfo<LengthenedBlockTest::ParamType>& info)
{
    return std::string(std::get<0>(info.param) == SimLine::Terminal ? "Terminal" : "Memory") +
           (std::get<1>(info.param) == Manual ? "_Manual" : "_Automatic") + "_SendAfter" +
           std::to_string(std::get<2>(info.param)) + "ms";
}
}   // namespace

TEST_P(LengthenedBlockTest, OnlyTheLengthenedFileIsSkipped)
{
    const auto [line, kind, sendMs] = GetParam();
    LengthenedRun d(line, sendMs);
    int n = 0;
    for (const Place& p : Places) {
        for (const LateByte& late : LateBytes(kind, p)) {
            for (unsigned lateMs : LateMs) {
                // The middle file of its kind, or the last: for the automatic
                // kind the run's last, which its own closing write checks.
                const int index = ++n % 2 ? 1 : 2;
                const std::string row = std::string(p.name) + ", late byte " + late.name + " (" +
                                        std::to_string(late.value) + "), " + std::to_string(lateMs) +
                                        " ms late, file " + std::to_string(index);
                d.Check({{kind, index, p, late.value}}, lateMs, row);
            }
        }
    }
    // The same run on a clean line comes whole, the second time after a
    // line that settles first, and waits for nothing but the instrument. A
    // lengthened file's status may have met a register byte that the
    // instrument let go; a clean run sends nothing early.
    const uint64_t early = d.sim.EarlyBytes();
    d.Check({}, 0, "clean");
    const uint64_t waited = d.sim.WaitedMs();
    d.Check({}, 0, "clean again");
    if (sendMs == 0) {
        EXPECT_EQ(d.sim.WaitedMs(), waited);
    }
    EXPECT_EQ(d.sim.EarlyBytes(), early);
}

INSTANTIATE_TEST_SUITE_P(Lines, LengthenedBlockTest,
                         ::testing::Combine(::testing::Values(SimLine::Terminal, SimLine::Memory),
                                            ::testing::Values(Manual, Automatic), ::testing::Values(0u, 5u)),
                         ParamName);

namespace {
struct LengthenedLineTest : ::testing::TestWithParam<SimLine> {};
}   // namespace

TEST_P(LengthenedLineTest, EachCostsOnlyItself)
{
    const Place& firstOfTwo = Places[0];
    const Place& middle = Places[2];
    const Place& last = Places[3];
    using Spoil = LengthenedRun::Spoil;
    struct Row {
        const char* name;
        std::vector<Spoil> spoiled;
    } rows[] = {
        {"next to each other in one kind",
         {{Manual, 0, firstOfTwo, 0x00}, {Manual, 1, middle, 0xFF}, {Manual, 2, firstOfTwo, 123}}},
        {"next to each other across the kinds",
         {{Manual, 2, middle, 187}, {Automatic, 0, firstOfTwo, 124}, {Automatic, 1, last, 0x00}}},
        {"apart", {{Manual, 0, middle, 0x00}, {Automatic, 0, middle, 87}, {Automatic, 2, firstOfTwo, 0x00}}},
        {"every other", {{Manual, 1, firstOfTwo, 0xFF}, {Automatic, 0, last, 0x37}, {Automatic, 2, middle, 88}}},
    };
    LengthenedRun d(GetParam(), 5);
    for (const Row& r : rows)
        for (unsigned lateMs : {1u, 2u, 16u, 40u, 100u})
            d.Check(r.spoiled, lateMs, std::string(r.name) + ", " + std::to_string(lateMs) + " ms late");
}


TEST_P(LengthenedLineTest, LengthenedDirectoryCostsOnlyItsFile)
{
    // A stray byte among the record's fields pushes the body length beyond
    // what the kind can take, and the block's last byte comes late; the
    // close is answered 30 ms after it is sent.
    const Place& none = Places[0];
    LengthenedRun d(GetParam());
    for (uint8_t kind : {Manual, Automatic}) {
        for (int offset : {6, 12}) {
            for (unsigned lateMs : {0u, 1u, 16u, 100u}) {
                SimFaults f;
                f.slowCommand = CmdCloseFile;
                f.slowSkip = kind == Manual ? 1 : FilesOfKind + 1;
                f.slowMs = 30;
                f.slowTimes = 1;
                d.sim.SetFaults(f);
                d.Check({{kind, 1, none, 0, offset}}, lateMs,
                        std::to_string(int(kind)) + ", directory offset " + std::to_string(offset) + ", " +
                            std::to_string(lateMs) + " ms late");
            }
        }
    }
}

TEST_P(LengthenedLineTest, UnwritableLengthenedFileCostsOnlyItself)
{
    // Automatic file 1 adds up with its last block lengthened, and is too
    // long for the file-size limit; its close's own status comes 30 ms
    // after the late byte that was read for it.
    LengthenedRun d(GetParam());
    AutoBody big;
    big.length = 400;   // 78 + 2 x 400 bytes, a file of 128 + 6 x 400
    d.sim.ChangeFile(Automatic, 1, [&](SimFile& f) {
        f.body = big.Make(Automatic, 878);
        f.body.back() = 0x00;
        f.strayBlock = 3;
        f.strayLateMs = 16;
    });
    SimFaults f;
    f.slowCommand = CmdCloseFile;
    f.slowSkip = FilesOfKind + 1;
    f.slowMs = 30;
    f.slowTimes = 1;
    d.sim.SetFaults(f);
    const std::string unwritten = SavedPath(d.sim, d.dir, Automatic, 1);
    const ChildResult child = RunUnderFileSizeLimit(2000, [&] {
        DownloadClick(d.link, d.view);
        return JoinLines(d.messages.Texts());
    });
    ASSERT_TRUE(child.exited) << "ended by signal " << child.signal;
    EXPECT_EQ(child.output, JoinLines({Pulkres::_notopen + unwritten, "Файл  № 1 пропущен", "Сохранено 5 файлов"}));
    std::vector<std::string> names;
    for (uint8_t kind : RunOrder) {
        for (int i = 0; i < FilesOfKind; ++i) {
            if (kind == Automatic && i == 1)
                continue;
            const std::string path = SavedPath(d.sim, d.dir, kind, unsigned(i));
            names.push_back(path.substr(d.dir.Path().size() + 1));
            EXPECT_EQ(ReadFileBytes(path), SavedBytes(d.sim, kind, unsigned(i))) << int(kind) << " " << i;
        }
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(d.dir.Names(), names);
}

TEST_P(LengthenedLineTest, RegisterByteLetGoByABusyInstrumentIsSentAgain)
{
    // The lengthened last block's late byte is read for the close's status
    // while the instrument still works on the close; it lets the next
    // file's first register byte go (or that of the run's closing write),
    // and its own status comes in place of the echo. Nothing else comes
    // within the time-out: the byte is sent again, and only the lengthened
    // file is lost.
    LengthenedRun d(GetParam());
    Device.Link.Timeout = 300;
    const uint64_t before = d.sim.EarlyBytes();
    uint64_t early = before;
    for (int index : {1, 2}) {
        for (uint8_t late : {uint8_t(0x00), uint8_t(0x37)}) {
            SimFaults f;
            f.slowCommand = CmdCloseFile;
            f.slowSkip = FilesOfKind + index;
            f.slowMs = 40;
            f.slowTimes = 1;
            f.dropWhileBusy = true;
            d.sim.SetFaults(f);
            const std::string row = "file " + std::to_string(index) + ", late byte " + std::to_string(late);
            d.Check({{Automatic, index, Places[3], late}}, 16, row);
            EXPECT_EQ(d.sim.EarlyBytes(), ++early) << row;   // the byte let go
        }
    }
    EXPECT_EQ(early - before, 4u);
}

TEST_P(LengthenedLineTest, LengthReplyLaterThanTheQuietLineCostsOnlyItsFile)
{
    // The late byte, read for the next block's length, is longer than what
    // remains, so no send command follows; the instrument answers that
    // length command only after the line has been quiet for longer than
    // the host waits, and each close 30 ms after it is sent. The length
    // is read for the close's status: the status behind it must not reach
    // the next file.
    LengthenedRun d(GetParam());
    for (uint8_t kind : {Manual, Automatic}) {
        for (uint8_t late : {uint8_t(124), uint8_t(0xFF)}) {
            SimFaults f;
            f.slowCommand = CmdBlockLength;
            f.slowSkip = (kind == Manual ? 3 : 3 * FilesOfKind + 3) + 1;   // three blocks a file
            f.slowMs = Device.Link.QuietTime + 300;
            f.slowTimes = 1;
            f.closeMs = 30;
            d.sim.SetFaults(f);
            d.Check({{kind, 1, Places[0], late}}, 16, std::to_string(int(kind)) + ", late byte " + std::to_string(late));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Lines, LengthenedLineTest, ::testing::Values(SimLine::Terminal, SimLine::Memory),
                         LineName);
