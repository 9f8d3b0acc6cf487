// The download run against the simulated instrument.
#include <gtest/gtest.h>
#include <memory>

#include "common/resultfile.h"
#include "fakeview.h"
#include "fetcher/core/dorvfile.h"
#include "fetcher/core/pulkres.h"
#include "platform/base/messages.h"
#include "simdownload.h"
#include "support/instrumentsim.h"
#include "support/tempdir.h"
#include "writertestbodies.h"

namespace {
// Fixture built on SimDownload: Start and Stop bracket each test, and the sim, link, view,
// messages and dir used below come from it.
struct DownloadTest : ::testing::Test, SimDownload {
    void SetUp() override { Start(200); }
    void TearDown() override { Stop(); }
    // Connects, then clears the records so each test sees only what the run says.
    void Connect()
    {
        ConnectClick(link, view);
        ASSERT_EQ(Connected, 1);
        messages.Clear();
        view.statuses.clear();
    }
    // n hand files with 193-byte bodies and days 1 to n.
    void AddHand(uint8_t kind, int n)
    {
        for (int i = 0; i < n; ++i)
            sim.AddFile(kind, HandBody().Make(193), [&](SimFile& f) { f.day = uint8_t(i + 1); });
    }
};
}   // namespace

// Without a connection the refusal has caption "Error"; once connected with no files the box is
// informational and the window closes once.
TEST_F(DownloadTest, RefusalsBeforeTheRun)
{
    DownloadClick(link, view);
    EXPECT_EQ(messages.Texts(), std::vector<std::string> {"Связь не установлена!"});
    EXPECT_EQ(messages.shown[0].caption, "Error");

    Connect();
    DownloadClick(link, view);   // nothing on the instrument
    EXPECT_EQ(messages.Texts(), std::vector<std::string> {"Нет файлов для загрузки"});
    EXPECT_EQ(messages.shown[0].caption, "Information");
    EXPECT_EQ(view.closed, 1);
}

// Nothing ticked refuses before any dialog; a ticked kind with the dialog declined refuses without
// saving and keeps the window.
TEST_F(DownloadTest, NothingTickedOrNoFolder)
{
    AddHand(1, 2);
    Connect();
    DownloadClick(link, view);
    EXPECT_EQ(messages.Texts(), std::vector<std::string> {"Выберите файлы для загрузки"});
    EXPECT_EQ(view.chooseCalls, 0);
    messages.Clear();
    view.ticked = {1};
    view.chooseAnswer = false;
    DownloadClick(link, view);
    EXPECT_EQ(messages.Texts(), std::vector<std::string> {"Выберите директорию для сохранения файлов"});
    EXPECT_TRUE(dir.Names().empty());
    EXPECT_EQ(view.closed, 0);
}

// Four files per kind make each step 25; each kind opens with a reset, recorded as -1, and the run
// ends at 0.
TEST_F(DownloadTest, ProgressOfTheKinds)
{
    AddHand(1, 4);
    AddHand(4, 4);
    Connect();
    view.ticked = {1, 4};
    DownloadClick(link, view);
    EXPECT_EQ(view.progress, (std::vector<int> {-1, 0, 25, 50, 75, -1, 25, 50, 75, 100, 0}));
    EXPECT_EQ(view.statuses, (std::vector<std::string> {"Сохранение файлов: ручной дефектоскоп...",
                                                        "Сохранение файлов: ручной толщиномер...", ""}));
    EXPECT_EQ(messages.Texts(), std::vector<std::string> {"Сохранено 8 файлов"});
    EXPECT_EQ(dir.Names().size(), 8u);
    EXPECT_EQ(SaveDir, dir.Path());
}

// Ticked as 1, 2, 4, 8, the kinds are fetched in the order 1, 4, 2, 8.
TEST_F(DownloadTest, AllFourKindsInOrder)
{
    AddHand(1, 1);
    AddHand(4, 2);
    sim.AddFile(2, AutoBody().Make(2, 280));
    sim.AddFile(8, AutoBody().Make(8, 138));
    Connect();
    view.ticked = {1, 2, 4, 8};
    // Cleared after connecting so the scan below sees only the run's commands.
    sim.ClearLog();
    DownloadClick(link, view);
    EXPECT_EQ(messages.Texts(), std::vector<std::string> {"Сохранено 5 файлов"});
    std::vector<uint8_t> kinds;
    const std::vector<uint8_t> rx = sim.Received();
    for (size_t i = 0; i + 1 < rx.size(); ++i)
        if (rx[i] == 0x80 && (i == 0 || rx[i - 1] == 0x25))
            kinds.push_back(rx[i + 1]);
    // The last type is written once more: its echo shows the last file in step.
    EXPECT_EQ(kinds, (std::vector<uint8_t> {1, 4, 4, 2, 8, 8}));
    EXPECT_EQ(dir.Names(), (std::vector<std::string> {"00010304.dhn", "00010304.dht", "00050304.dau",
                                                      "00050304.dtm", "01020304.dht"}));
}

// A ticked kind with no files still gets its status line and a saved count of 0.
TEST_F(DownloadTest, TickedKindWithoutFiles)
{
    AddHand(1, 1);
    Connect();
    view.ticked = {8};
    DownloadClick(link, view);
    EXPECT_EQ(view.statuses, (std::vector<std::string> {"Сохранение файлов: автоматический толщиномер...", ""}));
    EXPECT_EQ(messages.Texts(), std::vector<std::string> {"Сохранено 0 файлов"});
}

TEST_F(DownloadTest, SkippedFilesAndTheirLimit)
{
    AddHand(1, 7);
    // Files 1, 2, 3 and 5 come up three bytes short and are skipped, leaving 3 of 7 saved and
    // ErrorCount at 4 with the window kept.
    for (int i : {1, 2, 3, 5})
        sim.ChangeFile(1, size_t(i), [&](SimFile& f) { f.shortBy = 3; });
    Connect();
    view.ticked = {1};
    DownloadClick(link, view);
    EXPECT_EQ(ErrorCount, 4);
    EXPECT_EQ(view.closed, 0);
    EXPECT_EQ(messages.Texts(), (std::vector<std::string> {"Файл  № 1 пропущен", "Файл  № 2 пропущен",
                                                           "Файл  № 3 пропущен", "Файл  № 5 пропущен",
                                                           "Сохранено 3 файлов"}));
    // The fifth skip, in a later run, brings the limit; the run still goes on.
    messages.Clear();
    DownloadClick(link, view);
    EXPECT_EQ(ErrorCount, 8);
    // Four closes are expected as ErrorCount goes from 5 to 8 in this run.
    EXPECT_EQ(view.closed, 4);
    const std::vector<std::string> t = messages.Texts();
    ASSERT_EQ(t.size(), 9u);
    EXPECT_EQ(t[0], "Файл  № 1 пропущен");
    EXPECT_EQ(t[1], "Ошибка при перекачке файлов");
    EXPECT_EQ(messages.shown[1].caption, "Error");
    EXPECT_EQ(t.back(), "Сохранено 3 файлов");
    // Skipped files leave nothing behind.
    EXPECT_EQ(dir.Names().size(), 3u);
}

TEST_F(DownloadTest, ByteAfterTheCloseStatusSkipsItsFileAndSpoilsNoOther)
{
    // A byte after the close's reply: the line was out of step, so the
    // body may have been shifted.
    AddHand(1, 4);
    // Files 0 and 3 send a byte after the close reply and file 1 is ten bytes short, so only file
    // 2 is saved.
    sim.ChangeFile(1, 0, [&](SimFile& f) { f.staleAfterClose = true; });
    sim.ChangeFile(1, 1, [&](SimFile& f) { f.shortBy = 10; });
    sim.ChangeFile(1, 3, [&](SimFile& f) { f.staleAfterClose = true; });
    Connect();
    view.ticked = {1};
    DownloadClick(link, view);
    EXPECT_EQ(messages.Texts(), (std::vector<std::string> {"Файл  № 0 пропущен", "Файл  № 1 пропущен",
                                                           "Файл  № 3 пропущен", "Сохранено 1 файлов"}));
    EXPECT_EQ(dir.Names().size(), 1u);
}

TEST_F(DownloadTest, ClosingTheWindowEntersTheFolder)
{
    char old[4096];
    ASSERT_NE(getcwd(old, sizeof old), nullptr);
    SaveDir = dir.Path();
    FinishSession();
    char now[4096];
    ASSERT_NE(getcwd(now, sizeof now), nullptr);
    EXPECT_EQ(std::string(now), dir.Path());
    SaveDir.clear();
    FinishSession();   // no folder: stays where it is
    ASSERT_NE(getcwd(now, sizeof now), nullptr);
    EXPECT_EQ(std::string(now), dir.Path());
    // The starting directory is restored so later tests do not run inside the temporary folder.
    ASSERT_EQ(chdir(old), 0);
}

TEST_F(DownloadTest, ReplyLaterThanTheTimeOutCostsOnlyItsFile)
{
    // Each row: the command whose reply comes 100 ms after the wait ran out.
    struct Row {
        const char* name;
        uint8_t command;
        std::vector<std::string> texts;
    } rows[] = {
        {"select status", 0x23, {"Read 0x23 Err", "Файл  № 0 пропущен", "Сохранено 2 файлов"}},
        {"block length", 0x26, {"Файл  № 0 пропущен", "Сохранено 2 файлов"}},
        {"directory block", 0x28, {"Файл  № 0 пропущен", "Сохранено 2 файлов"}},
        {"close", 0x25, {"Can`t close file rez= 65535", "Сохранено 3 файлов"}},
    };
    AddHand(1, 3);
    Connect();
    view.ticked = {1};
    // A late reply to the select, block length or directory request skips file 0 and saves 2; a
    // late close reply skips nothing and all 3 are saved.
    for (const Row& r : rows) {
        SimFaults f;
        f.slowCommand = r.command;
        // The reply comes 100 ms past the timeout, so it always misses the wait; slowTimes 1
        // delays it once only.
        f.slowMs = Device.Link.Timeout + 100;
        f.slowTimes = 1;
        sim.SetFaults(f);
        messages.Clear();
        ErrorCount = 0;
        DownloadClick(link, view);
        EXPECT_EQ(messages.Texts(), r.texts) << r.name;
    }
    EXPECT_EQ(sim.EarlyBytes(), 0u);
}

TEST_F(DownloadTest, LateCountReplySpoilsOnlyItsCount)
{
    AddHand(1, 2);
    AddHand(4, 3);
    // Two kind-1, three kind-4 and one kind-8 file; kind 2 has none, so its 0 below is right.
    sim.AddFile(8, AutoBody().Make(8, 138));
    SimFaults f;
    f.slowCommand = 0x29;   // the first count asked for: manual flaw detector
    f.slowMs = Device.Link.Timeout + 100;
    f.slowTimes = 1;
    sim.SetFaults(f);
    ConnectClick(link, view);
    ASSERT_EQ(Connected, 1);
    EXPECT_EQ(link.HFlawDetFiles, 0);
    EXPECT_EQ(link.HThickFiles, 3);
    EXPECT_EQ(link.AThickFiles, 1);
    EXPECT_EQ(link.AFlawDetFiles, 0);
    EXPECT_TRUE(link.CountsFailed);
    // Asked again, every count is right.
    messages.Clear();
    ConnectClick(link, view);
    EXPECT_EQ(link.HFlawDetFiles, 2);
    // After the retry the total is 2 + 3 + 0 + 1 = 6.
    EXPECT_EQ(link.AllFiles, 6);
    EXPECT_TRUE(messages.shown.empty());
}
