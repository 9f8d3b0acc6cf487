// A lengthened last block whose last byte a USB adapter hands over late is
// taken for the close's status; the instrument's own status follows, as
// late as the instrument likes. Whether the run saw the file in step is
// decided by what comes, never by when: over a pseudo-terminal and over a
// port in memory, for a file in the middle of the run and the run's last.
#include <algorithm>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "fakeview.h"
#include "fetcher/core/dorvfile.h"
#include "fetcher/core/pulkres.h"
#include "savedfiles.h"
#include "simdownload.h"
#include "support/fixtures/filebytes.h"
#include "writertestbodies.h"

namespace {
// Nine files: two .dhn, three .dht, two .dau, two .dtm; those of the last
// three kinds of three blocks each.
constexpr uint8_t RunOrder[] = {DevHandFlaw, DevHandThick, DevAutoFlaw, DevAutoThick};

struct NineFiles {
    static std::vector<uint8_t> Body(uint8_t kind, int i)
    {
        AutoBody a;
        switch (kind) {
        case DevHandFlaw: return HandBody().Make(i ? 316 : 193);
        case DevHandThick: return ShiftProof(HandBody().Make(700), 0x37);
        case DevAutoFlaw: a.length = 261; return ShiftProof(a.Make(kind, 600), 0x37);   // 78 + 2 x 261
        default: a.length = 140; return ShiftProof(a.Make(kind, 658), 0x37);           // 96 + 8 x 70 + 2
        }
    }
    static int Count(uint8_t kind) { return kind == DevHandThick ? 3 : 2; }

    static void Stock(InstrumentSim& sim)
    {
        for (uint8_t kind : RunOrder)
            for (int i = 0; i < Count(kind); ++i)
                sim.AddFile(kind, Body(kind, i), [&](SimFile& f) { f.day = uint8_t(i + 1); });
    }
    // Files in the run before file `index` of `kind`: the closes before its own.
    static int Before(uint8_t kind, int index)
    {
        int n = 0;
        for (uint8_t k : RunOrder) {
            if (k == kind)
                return n + index;
            n += Count(k);
        }
        return n;
    }
};

// One lengthened file's place in the run.
struct Spoiled {
    const char* name;
    uint8_t kind;
    int index;
    std::set<uint8_t> ticked;
};

const Spoiled Places[] = {
    {"manual, middle", DevHandThick, 1, {DevHandFlaw, DevHandThick, DevAutoFlaw, DevAutoThick}},
    {"manual, last of the run", DevHandThick, 2, {DevHandFlaw, DevHandThick}},
    {"automatic, middle", DevAutoThick, 0, {DevHandFlaw, DevHandThick, DevAutoFlaw, DevAutoThick}},
    {"automatic, last of the run", DevAutoThick, 1, {DevHandFlaw, DevHandThick, DevAutoFlaw, DevAutoThick}},
};

struct StepCheck : SimDownload {
    explicit StepCheck(SimLine line) : SimDownload(line)
    {
        // The protocol's own time-out: a close answered after 2 s is in time.
        Start(4000);
        Device.Link.QuietTime = 100;
        NineFiles::Stock(sim);
        ConnectClick(link, view);
        messages.Clear();
    }
    ~StepCheck()
    {
        Device.Link.QuietTime = 500;
        Stop();
    }
    // Runs the ticked kinds; names of the files that should be there,
    // all but the skipped ones, each checked byte for byte.
    std::vector<std::string> Check(const std::set<uint8_t>& ticked, const std::set<std::pair<uint8_t, int>>& skipped,
                                   const std::string& row)
    {
        std::vector<std::string> names;
        for (uint8_t kind : RunOrder) {
            if (!ticked.count(kind))
                continue;
            for (int i = 0; i < NineFiles::Count(kind); ++i) {
                if (skipped.count({kind, i}))
                    continue;
                const std::string path = SavedPath(sim, dir, kind, unsigned(i));
                names.push_back(path.substr(dir.Path().size() + 1));
                EXPECT_EQ(ReadFileBytes(path), SavedBytes(sim, kind, unsigned(i))) << row << ", " << int(kind) << " " << i;
            }
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    unsigned Files(const std::set<uint8_t>& ticked) const
    {
        unsigned n = 0;
        for (uint8_t k : ticked)
            n += unsigned(NineFiles::Count(k));
        return n;
    }
};

struct StepCheckTest : ::testing::TestWithParam<std::tuple<SimLine, unsigned, bool>> {};

std::string ParamName(const ::testing::TestParamInfo<StepCheckTest::ParamType>& info)
{
    return std::string(std::get<0>(info.param) == SimLine::Terminal ? "Terminal" : "Memory") + "_CloseAfter" +
           std::to_string(std::get<1>(info.param)) + "ms_" + (std::get<2>(info.param) ? "Automatic" : "Manual");
}
}   // namespace

TEST_P(StepCheckTest, LengthenedFileIsSkippedAndNoOtherWithIt)
{
    const auto [line, closeMs, automatic] = GetParam();
    StepCheck d(line);
    for (const Spoiled& s : Places) {
        if ((s.kind == DevAutoThick) != automatic)
            continue;
        for (unsigned lateMs : {0u, 1u, 16u, 40u, 100u}) {
            const std::string row = std::string(s.name) + ", last byte " + std::to_string(lateMs) + " ms late";
            d.dir.Empty();
            d.sim.ChangeFile(s.kind, size_t(s.index), [&](SimFile& f) {
                f.strayBlock = 2;
                f.strayLateMs = lateMs;
            });
            const std::string earlier = SavedPath(d.sim, d.dir, s.kind, unsigned(s.index));
            ASSERT_TRUE(WriteFileBytes(earlier, Bytes {'o', 'l', 'd'}));
            SimFaults f;
            if (closeMs) {
                f.slowCommand = CmdCloseFile;
                f.slowSkip = NineFiles::Before(s.kind, s.index);
                f.slowMs = closeMs;
                f.slowTimes = 1;
            }
            d.sim.SetFaults(f);
            d.sim.ClearLog();
            d.messages.Clear();
            ErrorCount = 0;
            d.view.ticked = s.ticked;
            DownloadClick(d.link, d.view);

            const unsigned files = d.Files(s.ticked);
            std::vector<std::string> texts;
            if (automatic)
                texts.push_back(Pulkres::_errlength);
            texts.push_back("Файл  № " + std::to_string(s.index) + " пропущен");
            texts.push_back("Сохранено " + std::to_string(files - 1) + " файлов");
            EXPECT_EQ(d.messages.Texts(), texts) << row;
            EXPECT_EQ(ErrorCount, 1) << row;
            EXPECT_EQ(ReadFileBytes(earlier), (Bytes {'o', 'l', 'd'})) << row;
            std::vector<std::string> names = d.Check(s.ticked, {{s.kind, s.index}}, row);
            names.push_back(earlier.substr(d.dir.Path().size() + 1));
            std::sort(names.begin(), names.end());
            EXPECT_EQ(d.dir.Names(), names) << row;
            // Nothing sent twice: one read start for each file.
            const std::vector<uint8_t> rx = d.sim.Received();
            EXPECT_EQ(unsigned(std::count(rx.begin(), rx.end(), RegReadStart)), files) << row;
            EXPECT_EQ(d.sim.FileType(), *s.ticked.rbegin()) << row;   // the run's last kind

            d.sim.ChangeFile(s.kind, size_t(s.index), [&](SimFile& f) { f.strayBlock = -1; });
        }
    }
    // The same run on a clean line saves all nine (the second time after
    // a line that settles first), and the last file's check costs its
    // register write alone: no wait on the port in memory.
    d.sim.SetFaults(SimFaults {});
    const std::set<uint8_t> all = {DevHandFlaw, DevHandThick, DevAutoFlaw, DevAutoThick};
    d.view.ticked = all;
    uint64_t waited = 0;
    // A lengthened file's status may have met a register byte that the
    // instrument let go; a clean run sends nothing early.
    const uint64_t early = d.sim.EarlyBytes();
    for (int run = 0; run < 2; ++run) {
        d.dir.Empty();
        d.messages.Clear();
        d.sim.ClearLog();
        waited = d.sim.WaitedMs();
        DownloadClick(d.link, d.view);
        EXPECT_EQ(d.messages.Texts(), std::vector<std::string> {"Сохранено 9 файлов"}) << run;
        EXPECT_EQ(d.dir.Names(), d.Check(all, {}, "clean")) << run;
    }
    EXPECT_EQ(d.sim.WaitedMs(), waited);
    const std::vector<uint8_t> rx = d.sim.Received();
    ASSERT_GE(rx.size(), 3u);
    EXPECT_EQ(std::vector<uint8_t>(rx.end() - 3, rx.end()), (std::vector<uint8_t> {CmdCloseFile, RegFileType, DevAutoThick}));
    EXPECT_EQ(d.sim.EarlyBytes(), early);
}

INSTANTIATE_TEST_SUITE_P(Lines, StepCheckTest,
                         ::testing::Combine(::testing::Values(SimLine::Terminal, SimLine::Memory),
                                            ::testing::Values(0u, 30u, 2000u), ::testing::Bool()),
                         ParamName);

namespace {
struct StepCheckLineTest : ::testing::TestWithParam<SimLine> {};
}   // namespace

TEST_P(StepCheckLineTest, SeveralLengthenedFilesCostOnlyThemselves)
{
    // Five of the nine lengthened, in the first, middle or last block, and
    // from there every block's last byte late; the close at once or after
    // 30 ms. The fifth skip passes the limit: its box, and the window closes
    // once the run is over, which still saves the four others.
    const std::vector<std::tuple<uint8_t, int, int>> lengthened = {
        {DevHandFlaw, 0, 0}, {DevHandThick, 1, 0}, {DevAutoFlaw, 0, 1}, {DevAutoFlaw, 1, 2}, {DevAutoThick, 1, 2}};
    std::set<std::pair<uint8_t, int>> skipped;
    for (const auto& [kind, index, block] : lengthened)
        skipped.insert({kind, index});
    const std::set<uint8_t> all = {DevHandFlaw, DevHandThick, DevAutoFlaw, DevAutoThick};
    for (unsigned closeMs : {0u, 30u}) {
        for (unsigned lateMs : {1u, 2u, 16u, 40u}) {
            const std::string row = "close after " + std::to_string(closeMs) + " ms, last bytes " +
                                    std::to_string(lateMs) + " ms late";
            StepCheck d(GetParam());
            for (const auto& [kind, index, block] : lengthened)
                d.sim.ChangeFile(kind, size_t(index), [&, block = block](SimFile& f) {
                    f.strayBlock = block;
                    f.strayLateMs = lateMs;
                });
            SimFaults f;
            if (closeMs) {
                f.slowCommand = CmdCloseFile;
                f.slowMs = closeMs;
            }
            d.sim.SetFaults(f);
            d.sim.ClearLog();
            d.view.ticked = all;
            DownloadClick(d.link, d.view);

            std::vector<std::string> texts;
            for (const auto& [kind, index, block] : lengthened) {
                if (kind == DevAutoFlaw || kind == DevAutoThick)
                    texts.push_back(Pulkres::_errlength);
                texts.push_back("Файл  № " + std::to_string(index) + " пропущен");
            }
            texts.push_back(Pulkres::_filerror);
            texts.push_back("Сохранено 4 файлов");
            EXPECT_EQ(d.messages.Texts(), texts) << row;
            EXPECT_EQ(ErrorCount, 5) << row;
            EXPECT_EQ(d.view.closed, 1) << row;
            EXPECT_EQ(d.dir.Names(), d.Check(all, skipped, row)) << row;
            const std::vector<uint8_t> rx = d.sim.Received();
            EXPECT_EQ(std::count(rx.begin(), rx.end(), RegReadStart), 9) << row;   // nothing sent twice
        }
    }
}

TEST_P(StepCheckLineTest, LastFileIsKeptWhenItsCheckGetsNoAnswer)
{
    // The line goes at the run's last write, or its echo comes after the
    // time-out: nothing shows a shift, and the check says nothing of its own.
    for (bool hangUp : {true, false}) {
        const std::string row = hangUp ? "hang-up" : "late echo";
        StepCheck d(GetParam());
        d.view.ticked = {DevHandFlaw, DevHandThick};
        d.sim.ClearLog();
        DownloadClick(d.link, d.view);
        ASSERT_EQ(d.messages.Texts(), std::vector<std::string> {"Сохранено 5 файлов"});
        const size_t bytes = d.sim.Received().size();
        d.dir.Empty();
        d.messages.Clear();
        Device.Link.Timeout = 300;
        SimFaults f;
        if (hangUp) {
            f.hangUpAt = int(bytes) - 1;   // the type register byte after the last close
        } else {
            f.slowCommand = RegFileType;
            f.slowSkip = 5;   // one for each file
            f.slowMs = Device.Link.Timeout + 100;
            f.slowTimes = 1;
        }
        d.sim.SetFaults(f);
        DownloadClick(d.link, d.view);
        EXPECT_EQ(d.messages.Texts(), std::vector<std::string> {"Сохранено 5 файлов"}) << row;
        EXPECT_EQ(d.dir.Names(), d.Check(d.view.ticked, {}, row)) << row;
        EXPECT_EQ(ErrorCount, 0) << row;
        if (hangUp) {
            EXPECT_TRUE(Device.Link.Lost()) << row;
            continue;
        }
        // The register the instrument took late gets its value before the
        // next run, which comes whole.
        d.dir.Empty();
        d.messages.Clear();
        DownloadClick(d.link, d.view);
        EXPECT_EQ(d.messages.Texts(), std::vector<std::string> {"Сохранено 5 файлов"}) << row;
        EXPECT_EQ(d.dir.Names(), d.Check(d.view.ticked, {}, row)) << row;
        EXPECT_EQ(d.sim.FileType(), DevHandThick) << row;
    }
}

INSTANTIATE_TEST_SUITE_P(Lines, StepCheckLineTest, ::testing::Values(SimLine::Terminal, SimLine::Memory), LineName);
