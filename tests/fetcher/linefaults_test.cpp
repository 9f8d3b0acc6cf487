// Faults of the line in a download, over a pseudo-terminal and over a port
// in memory: the instrument going away, a register echo that comes late,
// a file-size limit.
#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <sys/resource.h>
#include <sys/stat.h>

#include "common/resultfile.h"
#include "fakeview.h"
#include "fetcher/core/dorvfile.h"
#include "fetcher/core/pulkres.h"
#include "limitedchild.h"
#include "savedfiles.h"
#include "simdownload.h"
#include "platform/base/messages.h"
#include "support/fixtures/filebytes.h"
#include "support/instrumentsim.h"
#include "support/tempdir.h"
#include "support/writeconditions.h"
#include "writertestbodies.h"

namespace {
// Processor time of the whole process, in seconds.
double ProcessCpuSeconds()
{
    rusage u {};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

// Body lengths of the manual files of a fixture: 220, 344 and 252 bytes
// once written.
const uint32_t Lengths[] = {193, 316, 225};

struct LineFaultTest : ::testing::TestWithParam<SimLine>, SimDownload {
    LineFaultTest() : SimDownload(GetParam()) {}
    void SetUp() override { Start(300); }
    void TearDown() override { Stop(); }
    void Connect()
    {
        ConnectClick(link, view);
        ASSERT_EQ(Connected, 1);
        ASSERT_TRUE(messages.shown.empty()) << messages.Texts()[0];
        view.statuses.clear();
    }
    // n manual flaw-detector files, file i dated day i + 1.
    void AddHand(uint8_t kind, int n)
    {
        for (int i = 0; i < n; ++i)
            sim.AddFile(kind, HandBody().Make(Lengths[i % 3]), [&](SimFile& f) { f.day = uint8_t(i + 1); });
    }
    std::string PathOf(uint8_t kind, unsigned index) { return SavedPath(sim, dir, kind, index); }
    std::vector<uint8_t> Expected(uint8_t kind, unsigned index) { return SavedBytes(sim, kind, index); }
    // These files of the kind are in the folder, each as the writer makes it.
    void ExpectSavedAmong(uint8_t kind, const std::vector<unsigned>& indices)
    {
        for (unsigned i : indices)
            EXPECT_EQ(ReadFileBytes(PathOf(kind, i)), Expected(kind, i)) << int(kind) << " " << i;
    }
    void HangUpRun(int hangUpAt, const std::vector<std::string>& texts);
    // The folder holds exactly these files of the kind, each as the writer makes it.
    void ExpectSaved(uint8_t kind, const std::vector<unsigned>& indices)
    {
        std::vector<std::string> names;
        for (unsigned i : indices) {
            const std::string path = PathOf(kind, i);
            names.push_back(path.substr(dir.Path().size() + 1));
            EXPECT_EQ(ReadFileBytes(path), Expected(kind, i)) << path;
        }
        std::sort(names.begin(), names.end());
        EXPECT_EQ(dir.Names(), names);
    }
};
}   // namespace

// Files 0 and 1 are 14 and 16 host bytes; the line goes at host byte
// hangUpAt, unanswered, with the real time-out in force.
void LineFaultTest::HangUpRun(int hangUpAt, const std::vector<std::string>& texts)
{
    AddHand(DevHandFlaw, 7);
    Connect();
    Device.Link.Timeout = 4000;
    SimFaults f;
    f.hangUpAt = hangUpAt;
    sim.SetFaults(f);
    sim.ClearLog();
    view.ticked = {DevHandFlaw};
    const auto wall0 = std::chrono::steady_clock::now();
    const double cpu0 = ProcessCpuSeconds();
    DownloadClick(link, view);
    const double cpu = ProcessCpuSeconds() - cpu0;
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();

    EXPECT_TRUE(sim.HungUp());
    EXPECT_TRUE(Device.Link.Lost());
    EXPECT_EQ(messages.Texts(), texts);
    EXPECT_EQ(view.closed, 1);
    ExpectSaved(DevHandFlaw, {0, 1});
    // Nothing waited for a line that has gone: no time-out, no settling.
    EXPECT_LT(cpu, 1.0);
    EXPECT_LT(wall, 3.0);
    EXPECT_EQ(sim.WaitedMs(), 0u);
    // Nothing more went out after the byte that met the hang-up.
    EXPECT_EQ(sim.Received().size(), size_t(hangUpAt));
}

TEST_P(LineFaultTest, HangUpEndsTheRunAtOnceWithTheProcessorIdle)
{
    // At the block-length command of file 2.
    HangUpRun(14 + 16 + 12, {"Файл  № 2 пропущен", "Write 0x80 Err", "Файл  № 3 пропущен", "Write 0x80 Err",
                             "Файл  № 4 пропущен", "Write 0x80 Err", "Файл  № 5 пропущен", "Write 0x80 Err",
                             "Файл  № 6 пропущен", "Ошибка при перекачке файлов", "Сохранено 2 файлов"});
}

TEST_P(LineFaultTest, HangUpBeforeTheLineShowsTheLastFileInStepKeepsIt)
{
    // At the first byte of file 2, which was to show file 1 in step.
    HangUpRun(14 + 16 + 1, {"Write 0x80 Err", "Файл  № 2 пропущен", "Write 0x80 Err", "Файл  № 3 пропущен",
                            "Write 0x80 Err", "Файл  № 4 пропущен", "Write 0x80 Err", "Файл  № 5 пропущен",
                            "Write 0x80 Err", "Файл  № 6 пропущен", "Ошибка при перекачке файлов",
                            "Сохранено 2 файлов"});
}

TEST_P(LineFaultTest, LateRegisterEchoCostsOnlyItsFile)
{
    // The echo of one register byte comes 100 ms after the host gave up.
    struct Row {
        const char* name;
        uint8_t reg;
        int skip;   // echoes of the register in time before the late one
        unsigned lost;
        std::vector<std::string> texts;
    } rows[] = {
        {"first 0x81", 0x81, 0, 0, {"Write 0x81 Err", "Файл  № 0 пропущен", "Сохранено 3 файлов"}},
        {"third 0x80", 0x80, 2, 2, {"Write 0x80 Err", "Файл  № 2 пропущен", "Сохранено 3 файлов"}},
        {"second 0x82", 0x82, 1, 1, {"Write 0x82 Err", "Файл  № 1 пропущен", "Сохранено 3 файлов"}},
        {"read start of the last", 0x83, 3, 3, {"Файл  № 3 пропущен", "Сохранено 3 файлов"}},
    };
    AddHand(DevHandFlaw, 4);
    Connect();
    view.ticked = {DevHandFlaw};
    for (const Row& r : rows) {
        dir.Empty();
        SimFaults f;
        f.slowCommand = r.reg;
        f.slowSkip = r.skip;
        f.slowMs = Device.Link.Timeout + 100;
        f.slowTimes = 1;
        sim.SetFaults(f);
        messages.Clear();
        ErrorCount = 0;
        DownloadClick(link, view);
        EXPECT_EQ(messages.Texts(), r.texts) << r.name;
        std::vector<unsigned> saved;
        for (unsigned i = 0; i < 4; ++i)
            if (i != r.lost)
                saved.push_back(i);
        ExpectSaved(DevHandFlaw, saved);
        EXPECT_EQ(sim.FileType(), DevHandFlaw) << r.name;
    }
    EXPECT_EQ(sim.EarlyBytes(), 0u);
}

TEST_P(LineFaultTest, LateRegisterEchoDuringTheCountsPutsTheTypeBack)
{
    // The kinds are counted in the order 1, 4, 8, 2, each setting the type
    // register and then putting it back: the 0x80 bytes 2k and 2k + 1.
    struct Row {
        const char* name;
        int skip;
        uint16_t TInstrumentConnection::*lost;
    } rows[] = {
        {"setting the first kind", 0, &TInstrumentConnection::HFlawDetFiles},
        {"putting back after the first", 1, &TInstrumentConnection::HFlawDetFiles},
        {"setting the third kind", 4, &TInstrumentConnection::AThickFiles},
        {"putting back after the last", 7, &TInstrumentConnection::AFlawDetFiles},
    };
    const std::pair<uint8_t, unsigned> counts[] = {{DevHandFlaw, 2}, {DevHandThick, 3}, {DevAutoFlaw, 1}, {DevAutoThick, 1}};
    for (const auto& [kind, n] : counts) {
        if (kind == DevHandFlaw || kind == DevHandThick)
            AddHand(kind, int(n));
        else
            sim.AddFile(kind, AutoBody().Make(kind, kind == DevAutoFlaw ? 280 : 138));
    }
    sim.SetFileType(DevAutoFlaw);
    for (const Row& r : rows) {
        Connected = 0;
        messages.Clear();
        SimFaults f;
        f.slowCommand = RegFileType;
        f.slowSkip = r.skip;
        f.slowMs = Device.Link.Timeout + 100;
        f.slowTimes = 1;
        sim.SetFaults(f);
        ConnectClick(link, view);
        ASSERT_EQ(Connected, 1) << r.name;
        EXPECT_EQ(messages.Texts(), std::vector<std::string> {Pulkres::_nocounts}) << r.name;
        EXPECT_EQ(link.*r.lost, 0) << r.name;
        EXPECT_EQ(link.AllFiles, 7 - (r.lost == &TInstrumentConnection::HFlawDetFiles ? 2 : 1)) << r.name;
        EXPECT_EQ(sim.FileType(), DevAutoFlaw) << r.name;
        // Asked again, every count is right and the type stays.
        messages.Clear();
        ConnectClick(link, view);
        EXPECT_TRUE(messages.shown.empty()) << r.name;
        EXPECT_EQ(link.AllFiles, 7) << r.name;
        EXPECT_EQ(sim.FileType(), DevAutoFlaw) << r.name;
    }
    // And every file comes whole.
    view.ticked = {DevHandFlaw, DevHandThick, DevAutoFlaw, DevAutoThick};
    DownloadClick(link, view);
    EXPECT_EQ(messages.Texts(), std::vector<std::string> {"Сохранено 7 файлов"});
    for (const auto& [kind, n] : counts)
        for (unsigned i = 0; i < n; ++i)
            EXPECT_EQ(ReadFileBytes(PathOf(kind, i)), Expected(kind, i)) << int(kind) << " " << i;
    EXPECT_EQ(dir.Names().size(), 7u);
}

TEST_P(LineFaultTest, BodyLongerThanAnnouncedIsNeverSaved)
{
    // Each row spoils file 1 of a kind, between two clean ones: a stray byte
    // in a body block, or noise after a block's length reply. Blocks count
    // from 0; the bodies are of 1, 2 and 3 blocks.
    AutoBody thick;
    thick.length = 140;   // 96 + 8 x 70 bytes and a trailer word: 256 + 256 + 146
    struct Row {
        const char* name;
        uint8_t kind;
        std::vector<uint8_t> body;
        int strayBlock, strayOffset;
        int floodBlock;
        size_t floodBytes;
    } rows[] = {
        {"manual, one block", DevHandFlaw, HandBody().Make(193), 0, -1, -1, 0},
        {"manual, first of two blocks", DevHandFlaw, HandBody().Make(316), 0, -1, -1, 0},
        {"manual, last of two blocks", DevHandFlaw, HandBody().Make(316), 1, -1, -1, 0},
        {"manual, middle of three blocks", DevHandThick, HandBody().Make(700), 1, -1, -1, 0},
        {"manual, first byte of the last block", DevHandThick, HandBody().Make(700), 2, 0, -1, 0},
        {"manual, after the first block: the next length is shifted", DevHandFlaw, HandBody().Make(316), 0, 256, -1,
         0},
        {"flaw detector, first of two blocks", DevAutoFlaw, AutoBody().Make(DevAutoFlaw, 280), 0, -1, -1, 0},
        {"thickness gauge, last of three blocks", DevAutoThick, thick.Make(DevAutoThick, 658), 2, -1, -1, 0},
        {"thickness gauge, last byte of the middle block", DevAutoThick, thick.Make(DevAutoThick, 658), 1, 255, -1,
         0},
        {"manual, flood after the first length", DevHandFlaw, HandBody().Make(316), -1, -1, 0, 600},
        {"flaw detector, flood after the last length", DevAutoFlaw, AutoBody().Make(DevAutoFlaw, 280), -1, -1, 1, 40},
        {"thickness gauge, one byte after the first length", DevAutoThick, thick.Make(DevAutoThick, 658), -1, -1, 0,
         1},
    };
    for (uint8_t kind : {DevHandFlaw, DevHandThick, DevAutoFlaw, DevAutoThick})
        for (int i = 0; i < 3; ++i)
            sim.AddFile(kind, kind == DevHandFlaw || kind == DevHandThick ? HandBody().Make(Lengths[i]) : thick.Make(kind, 658),
                        [&](SimFile& f) { f.day = uint8_t(i + 1); });
    Connect();
    int skipped = 0;
    for (const Row& r : rows) {
        dir.Empty();
        sim.ChangeFile(r.kind, 1, [&](SimFile& f) {
            f.body = r.body;
            f.strayBlock = r.strayBlock;
            f.strayOffset = r.strayOffset;
            f.floodBlock = r.floodBlock;
            f.floodBytes = r.floodBytes;
        });
        const std::string earlier = PathOf(r.kind, 1);
        ASSERT_TRUE(WriteFileBytes(earlier, Bytes {'o', 'l', 'd'}));
        messages.Clear();
        sim.ClearLog();
        view.ticked = {r.kind};
        DownloadClick(link, view);

        // The skip as for a body that could not be read, counted towards the
        // limit over all the rows.
        std::vector<std::string> texts;
        if (r.kind == DevAutoFlaw || r.kind == DevAutoThick)
            texts.push_back(Pulkres::_errlength);
        texts.push_back("Файл  № 1 пропущен");
        if (++skipped > 4)
            texts.push_back(Pulkres::_filerror);
        texts.push_back("Сохранено 2 файлов");
        EXPECT_EQ(messages.Texts(), texts) << r.name;
        EXPECT_EQ(ErrorCount, skipped) << r.name;
        EXPECT_EQ(ReadFileBytes(earlier), (Bytes {'o', 'l', 'd'})) << r.name;
        for (unsigned i : {0u, 2u})
            EXPECT_EQ(ReadFileBytes(PathOf(r.kind, i)), Expected(r.kind, i)) << r.name << ", file " << i;
        EXPECT_EQ(dir.Names().size(), 3u) << r.name;
        // No retry: one read start for each file.
        const std::vector<uint8_t> rx = sim.Received();
        EXPECT_EQ(std::count(rx.begin(), rx.end(), RegReadStart), 3) << r.name;

        sim.ChangeFile(r.kind, 1, [&](SimFile& f) { f.strayBlock = f.floodBlock = -1; });
    }
    // The same files without the noise come whole, and the skips stay counted.
    messages.Clear();
    view.ticked = {DevHandFlaw, DevHandThick, DevAutoFlaw, DevAutoThick};
    dir.Empty();
    DownloadClick(link, view);
    EXPECT_EQ(messages.Texts(), std::vector<std::string> {"Сохранено 12 файлов"});
    for (uint8_t kind : {DevHandFlaw, DevHandThick, DevAutoFlaw, DevAutoThick})
        ExpectSavedAmong(kind, {0, 1, 2});
    EXPECT_EQ(dir.Names().size(), 12u);
    EXPECT_EQ(ErrorCount, skipped);
}

TEST_P(LineFaultTest, FileSizeLimitIsAFullDisk)
{
    AddHand(DevHandFlaw, 3);
    // File 1 (344 bytes) passes the limit of 300; it has an earlier copy.
    const std::string earlier = PathOf(DevHandFlaw, 1);
    WriteFileBytes(earlier, Bytes {'o', 'l', 'd'});
    view.ticked = {DevHandFlaw};
    const ChildResult child = RunUnderFileSizeLimit(300, [&] {
        ConnectClick(link, view);
        messages.Clear();
        DownloadClick(link, view);
        return JoinLines(messages.Texts());
    });
    ASSERT_TRUE(child.exited) << "ended by signal " << child.signal;
    EXPECT_EQ(child.output, JoinLines({Pulkres::_notopen + earlier, "Файл  № 1 пропущен", "Сохранено 2 файлов"}));
    EXPECT_EQ(ReadFileBytes(earlier), (Bytes {'o', 'l', 'd'}));
    // No temporary file beside them; the others whole.
    EXPECT_EQ(dir.Names().size(), 3u);
    for (unsigned i : {0u, 2u})
        EXPECT_EQ(ReadFileBytes(PathOf(DevHandFlaw, i)), Expected(DevHandFlaw, i)) << i;
}

namespace {
struct LateKind {
    const char* name;
    uint8_t kind;
    std::vector<uint8_t> body;
};

std::vector<LateKind> LateKinds()
{
    AutoBody flaw;
    flaw.length = 261;   // 78 + 2 x 261 = 600 bytes: 256 + 256 + 88
    return {{"manual", DevHandThick, HandBody().Make(700)}, {"automatic", DevAutoFlaw, flaw.Make(DevAutoFlaw, 600)}};
}
}   // namespace

TEST_P(LineFaultTest, LateByteOfALengthenedBlockIsNeverSaved)
{
    // One stray byte in a block, and from that block on the last byte of
    // each block handed over late, with what follows it: the body still
    // adds up, and its last byte is taken for the close's status. The file
    // spoiled is the middle one of three (the next file's first exchange
    // shows the shift) or the last (the run's own last register write).
    Device.Link.QuietTime = 100;
    int row = 0;
    for (const LateKind& k : LateKinds()) {
        for (int i = 0; i < 3; ++i)
            sim.AddFile(k.kind, ShiftProof(k.body, 0x37), [&](SimFile& f) { f.day = uint8_t(i + 1); });
    }
    Connect();
    for (const LateKind& k : LateKinds()) {
        for (int block = 0; block < 3; ++block) {
            for (unsigned lateMs : {0u, 2u, 16u, 40u}) {
                const unsigned spoiled = row % 2 ? 2 : 1;
                const uint8_t last = (row / 2) % 2 ? 0x00 : 0x37;
                ++row;
                const std::string name = std::string(k.name) + ", block " + std::to_string(block) + ", " +
                                         std::to_string(lateMs) + " ms, file " + std::to_string(spoiled) +
                                         ", last byte " + std::to_string(last);
                dir.Empty();
                sim.ChangeFile(k.kind, spoiled, [&](SimFile& f) {
                    f.body = ShiftProof(k.body, last);
                    f.strayBlock = block;
                    f.strayLateMs = lateMs;
                });
                const std::string earlier = PathOf(k.kind, spoiled);
                ASSERT_TRUE(WriteFileBytes(earlier, Bytes {'o', 'l', 'd'}));
                messages.Clear();
                sim.ClearLog();
                ErrorCount = 0;
                view.ticked = {k.kind};
                DownloadClick(link, view);

                std::vector<std::string> texts;
                if (k.kind == DevAutoFlaw)
                    texts.push_back(Pulkres::_errlength);
                texts.push_back("Файл  № " + std::to_string(spoiled) + " пропущен");
                texts.push_back("Сохранено 2 файлов");
                EXPECT_EQ(messages.Texts(), texts) << name;
                EXPECT_EQ(ErrorCount, 1) << name;
                EXPECT_EQ(ReadFileBytes(earlier), (Bytes {'o', 'l', 'd'})) << name;
                for (unsigned i = 0; i < 3; ++i) {
                    if (i != spoiled) {
                        EXPECT_EQ(ReadFileBytes(PathOf(k.kind, i)), Expected(k.kind, i)) << name << ", file " << i;
                    }
                }
                EXPECT_EQ(dir.Names().size(), 3u) << name;
                // No retry: one read start for each file.
                const std::vector<uint8_t> rx = sim.Received();
                EXPECT_EQ(std::count(rx.begin(), rx.end(), RegReadStart), 3) << name;

                sim.ChangeFile(k.kind, spoiled, [&](SimFile& f) {
                    f.body = ShiftProof(k.body, 0x37);
                    f.strayBlock = -1;
                });
            }
        }
    }
    // The same files on a clean line come whole, the close's own status
    // included: a status that is not 0 on a line in step is the
    // instrument's answer, and the file stays.
    for (uint8_t status : {uint8_t(0), uint8_t(5)}) {
        SimFaults f;
        f.closeStatus = status;
        sim.SetFaults(f);
        messages.Clear();
        dir.Empty();
        view.ticked = {DevHandThick, DevAutoFlaw};
        DownloadClick(link, view);
        std::vector<std::string> texts(status ? 6 : 0, "Can`t close file rez= 5");
        texts.push_back("Сохранено 6 файлов");
        EXPECT_EQ(messages.Texts(), texts) << int(status);
        for (const LateKind& k : LateKinds())
            ExpectSavedAmong(k.kind, {0, 1, 2});
        EXPECT_EQ(dir.Names().size(), 6u);
    }
}

// Where no new file may be made beside them, earlier files that may be
// written are written in place, and only once the line has shown them in
// step: the shifted one keeps its old bytes.
TEST_P(LineFaultTest, InPlaceWriteWaitsForTheLineToo)
{
    const LateKind k = LateKinds()[0];
    for (int i = 0; i < 3; ++i)
        sim.AddFile(k.kind, ShiftProof(k.body, 0), [&](SimFile& f) {
            f.day = uint8_t(i + 1);
            if (i == 1)
                f.strayBlock = 2, f.strayLateMs = 16;
        });
    Connect();
    ino_t inode[3] = {};
    for (unsigned i = 0; i < 3; ++i) {
        ASSERT_TRUE(WriteFileBytes(PathOf(k.kind, i), Bytes {'o', 'l', 'd'}));
        chmod(PathOf(k.kind, i).c_str(), 0666);
        struct stat st {};
        stat(PathOf(k.kind, i).c_str(), &st);
        inode[i] = st.st_ino;
    }
    ASSERT_EQ(chmod(dir.Path().c_str(), 0555), 0);
    view.ticked = {k.kind};
    {
        AsUnprivilegedUser user;
        DownloadClick(link, view);
    }
    chmod(dir.Path().c_str(), 0755);
    EXPECT_EQ(messages.Texts(), (std::vector<std::string> {"Файл  № 1 пропущен", "Сохранено 2 файлов"}));
    for (unsigned i = 0; i < 3; ++i) {
        EXPECT_EQ(ReadFileBytes(PathOf(k.kind, i)), i == 1 ? Bytes({'o', 'l', 'd'}) : Expected(k.kind, i)) << i;
        struct stat st {};
        stat(PathOf(k.kind, i).c_str(), &st);
        EXPECT_EQ(st.st_ino, inode[i]) << i;
    }
    EXPECT_EQ(dir.Names().size(), 3u);
}

INSTANTIATE_TEST_SUITE_P(Lines, LineFaultTest, ::testing::Values(SimLine::Terminal, SimLine::Memory), LineName);

TEST(LateRegisterEchoAtTheRealTimeOut, FirstIndexByteOrTwelfthTypeByte)
{
    // The instrument answers 4.1 s late with the 4 s time-out in force, on
    // the port in memory, whose clock the waits move on.
    struct Row {
        const char* name;
        uint8_t reg;
        int skip;   // the connection's four counts write the type 8 times
        unsigned lost;
    } rows[] = {{"first 0x81", 0x81, 0, 0}, {"twelfth 0x80", 0x80, 11, 3}};
    for (const Row& r : rows) {
        RecordingMessages messages;
        InstrumentSim sim(SimLine::Memory);
        SimPorts ports({sim.Path()});
        TempDir dir;
        FakeView view;
        view.folder = dir.Path();
        view.ticked = {DevHandFlaw};
        TInstrumentConnection link;
        Connected = 0;
        ErrorCount = 0;
        Device.Link.Timeout = 4000;
        for (int i = 0; i < 5; ++i)
            sim.AddFile(DevHandFlaw, HandBody().Make(193), [&](SimFile& f) { f.day = uint8_t(i + 1); });
        SimFaults f;
        f.slowCommand = r.reg;
        f.slowSkip = r.skip;
        f.slowMs = 4100;
        f.slowTimes = 1;
        sim.SetFaults(f);
        ConnectClick(link, view);
        ASSERT_EQ(Connected, 1) << r.name;
        DownloadClick(link, view);
        const std::string reg = r.reg == 0x81 ? "Write 0x81 Err" : "Write 0x80 Err";
        EXPECT_EQ(messages.Texts(), (std::vector<std::string> {reg, "Файл  № " + std::to_string(r.lost) + " пропущен",
                                                               "Сохранено 4 файлов"}))
            << r.name;
        EXPECT_EQ(dir.Names().size(), 4u) << r.name;
        Device.Link.ClosePort();
        Connected = 0;
        SaveDir.clear();
    }
}

// The close's own status comes in a later packet than the body's late last
// byte: it lands where the next file's first echo is awaited, or the echo
// of the run's last write (a port in memory, where when each byte comes is
// exact). The echo behind it is taken, and only the lengthened file is lost.
TEST(LateByteOfALengthenedBlock, StatusInALaterPacket)
{
    for (const LateKind& k : LateKinds()) {
        for (unsigned spoiled : {1u, 3u}) {
            SimDownload d(SimLine::Memory);
            d.Start(300);
            for (int i = 0; i < 4; ++i)
                d.sim.AddFile(k.kind, ShiftProof(k.body, 0), [&](SimFile& f) {
                    f.day = uint8_t(i + 1);
                    if (unsigned(i) == spoiled)
                        f.strayBlock = 2, f.strayLateMs = 16;
                });
            ConnectClick(d.link, d.view);
            ASSERT_EQ(Connected, 1);
            d.messages.Clear();
            SimFaults f;
            f.slowCommand = CmdCloseFile;
            f.slowSkip = int(spoiled);
            f.slowMs = 16 + 20;
            f.slowTimes = 1;
            d.sim.SetFaults(f);
            d.view.ticked = {k.kind};
            DownloadClick(d.link, d.view);

            const bool automatic = k.kind == DevAutoFlaw;
            std::vector<std::string> texts;
            if (automatic)
                texts.push_back(Pulkres::_errlength);
            texts.push_back("Файл  № " + std::to_string(spoiled) + " пропущен");
            texts.push_back("Сохранено 3 файлов");
            EXPECT_EQ(d.messages.Texts(), texts) << k.name << " " << spoiled;
            std::vector<std::string> names;
            for (unsigned i = 0; i < 4; ++i) {
                if (i == spoiled)
                    continue;
                const std::string path = SavedPath(d.sim, d.dir, k.kind, i);
                names.push_back(path.substr(d.dir.Path().size() + 1));
                EXPECT_EQ(ReadFileBytes(path), SavedBytes(d.sim, k.kind, i)) << k.name << " " << spoiled << ", file " << i;
            }
            std::sort(names.begin(), names.end());
            EXPECT_EQ(d.dir.Names(), names) << k.name << " " << spoiled;
            EXPECT_EQ(d.sim.FileType(), k.kind) << k.name << " " << spoiled;
            d.Stop();
        }
    }
}
