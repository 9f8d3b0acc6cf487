// The connection search and the file counts.
#include <grp.h>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

#include "fakeview.h"
#include "fetcher/core/dorvfile.h"
#include "fetcher/core/pulkres.h"
#include "platform/base/messages.h"
#include "platform/base/serialports.h"
#include "support/instrumentsim.h"
#include "support/writeconditions.h"

namespace {
// Fixture for the port search: messages and view record what a user would see, sims keeps every
// simulated instrument alive for the whole test, and ports holds the COM-name map that Ports
// builds.
struct ConnectionTest : ::testing::Test {
    RecordingMessages messages;
    FakeView view;
    TInstrumentConnection link;
    // Held by unique_ptr so the raw pointer Ports returns stays valid when later pushes grow the
    // vector.
    std::vector<std::unique_ptr<InstrumentSim>> sims;
    std::unique_ptr<SimPorts> ports;

    // Connected, ErrorCount and DeviceNumber are globals shared by all tests, so each test starts
    // them at zero; the 150 ms timeout keeps each silent port quick to try.
    void SetUp() override
    {
        Connected = 0;
        ErrorCount = 0;
        DeviceNumber = 0;
        Device.Link.Timeout = 150;
    }
    // Device is shared as well: its port is closed and the timeout set back to 4000 so the next
    // test finds the default.
    void TearDown() override
    {
        Device.Link.ClosePort();
        Device.Link.Timeout = 4000;
        Connected = 0;
    }
    // n ports; the instrument on `at` (1-based, 0: none); the others silent.
    InstrumentSim* Ports(int n, int at, std::vector<std::string> prefix = {})
    {
        InstrumentSim* instrument = nullptr;
        std::vector<std::string> devices = prefix;
        // Numbering continues after the prefix, so prefix paths take the first COM names and `at`
        // counts them. Example: Ports(8, 3, {"/dev/nosuchtty"}) makes seven simulators for COM2 to
        // COM8; sims[0] is the silent COM2 and sims[1] the instrument on COM3.
        for (int i = int(prefix.size()) + 1; i <= n; ++i) {
            sims.push_back(std::make_unique<InstrumentSim>());
            if (i == at) {
                instrument = sims.back().get();
            } else {
                SimFaults silent;
                silent.silent = true;
                sims.back()->SetFaults(silent);
            }
            devices.push_back(sims.back()->Path());
        }
        // The old map is destroyed before the new one is built, so at most one SimPorts of this
        // fixture exists at a time.
        ports.reset();
        ports = std::make_unique<SimPorts>(devices);
        return instrument;
    }
};
}   // namespace

TEST_F(ConnectionTest, InstrumentOnTheThirdPort)
{
    // COM1 names a path that does not exist, COM2 is silent, COM3 holds the instrument and COM4 to
    // COM8 are silent.
    InstrumentSim* sim = Ports(8, 3, {"/dev/nosuchtty"});
    // Two files of kind 1 and one of kind 8 give the memo's counts: 3 in all, 2 on the kind-1
    // line, 1 on the kind-8 line, 0 on the other two.
    sim->AddFile(1, {1, 2, 3});
    sim->AddFile(1, {1, 2, 3});
    sim->AddFile(8, {4});
    ConnectClick(link, view);
    EXPECT_EQ(Connected, 1);
    EXPECT_EQ(DeviceNumber, 1234);
    EXPECT_EQ(link.PortName, "COM3");
    ASSERT_EQ(view.memo.size(), 6u);
    EXPECT_EQ(view.memo[0], "ЗВК Вертан № 1234 подключен к порту: COM3 (" + sim->Path() + ")");
    EXPECT_EQ(view.memo[1], "Общее число файлов: 3");
    EXPECT_EQ(view.memo[2], "Ручной дефектоскоп:  2");
    EXPECT_EQ(view.memo[3], "Ручной толщиномер 0");
    EXPECT_EQ(view.memo[4], "Автоматический дефектоскоп: 0");
    EXPECT_EQ(view.memo[5], "Автоматический толщиномер: 1");
    EXPECT_EQ(view.statuses, (std::vector<std::string> {"Соединение с прибором...", ""}));
    EXPECT_EQ(view.closed, 0);
    EXPECT_TRUE(messages.shown.empty());
    // The silent second port was pinged once.
    EXPECT_EQ(sims[0]->Received(), std::vector<uint8_t> {0x2F});
}

TEST_F(ConnectionTest, FailuresOfTheSearch)
{
    // Every row ends in one error box, a closed window and a status left on the searching text.
    struct Row {
        const char* name;
        int ports;
        bool instrumentOnLast;
        bool noNumber;
        std::string text;
    } rows[] = {
        {"no ports", 0, false, false, "Проверьте соединение с портом "},
        {"eight silent ports", 8, false, false, "Проверьте подключение прибора  \n\tпорт: COM8"},
        {"no number on the last", 8, true, true, "Нельзя получить номер прибора \n\t порт: COM8"},
        {"five ports only", 5, false, false, "Проверьте соединение с портом "},
    };
    for (const Row& r : rows) {
        sims.clear();
        Connected = 0;
        messages.Clear();
        FakeView v;
        TInstrumentConnection l;
        // With instrumentOnLast the instrument sits on the last port; otherwise `at` is 0 and
        // every port is silent.
        InstrumentSim* sim = Ports(r.ports, r.instrumentOnLast ? r.ports : 0);
        if (r.noNumber) {
            ASSERT_NE(sim, nullptr);
            SimFaults f;
            // The instrument leaves command 0x2B unanswered; this row expects the box saying the
            // device number cannot be got on COM8.
            f.noAnswerTo = 0x2B;
            sim->SetFaults(f);
        }
        ConnectClick(l, v);
        EXPECT_EQ(Connected, 0) << r.name;
        EXPECT_EQ(v.closed, 1) << r.name;
        ASSERT_EQ(messages.shown.size(), 1u) << r.name;
        EXPECT_EQ(messages.shown[0].text, r.text) << r.name;
        EXPECT_EQ(messages.shown[0].caption, "ОШИБКА");
        EXPECT_EQ(messages.shown[0].icon, MessageIcon::Error);
        EXPECT_EQ(v.statuses, std::vector<std::string> {"Соединение с прибором..."}) << r.name;
        // Eight silent ports name COM8 in the box, while five silent ones give the same text as no
        // ports at all; only the eight-port rows have a simulator on COM8 to check.
        if (r.ports == 8) {
            // The closing command goes to COM8, still open.
            const std::vector<uint8_t> rx = sims.back()->Received();
            ASSERT_FALSE(rx.empty());
            EXPECT_EQ(rx.back(), 0x25) << r.name;
        }
    }
}

namespace {
// A port file of the given mode that the searching user may not open: the
// user's own, or (run as root) one of another owner. The box must say why.
struct DeniedPortRow {
    mode_t mode;
    bool ownedByUser;
    // Whether the expected advice names the file's group rather than saying the device permissions
    // forbid opening it.
    bool namesGroup;
};

void ExpectDeniedPortNamed(TInstrumentConnection& link, RecordingMessages& messages, const DeniedPortRow& r)
{
    // mkstemp makes a uniquely named regular file that serves as the port; only its path is
    // needed, so the descriptor is closed at once.
    char name[] = "/tmp/ttyXXXXXX";
    const int fd = mkstemp(name);
    ASSERT_GE(fd, 0);
    close(fd);
    // chmod comes after creation because mkstemp creates the file with mode 0600.
    ASSERT_EQ(chmod(name, r.mode), 0);
    // Run as root, the user is "nobody" (see AsUnprivilegedUser); else the
    // file is the user's already.
    if (r.ownedByUser && geteuid() == 0) {
        ASSERT_EQ(chown(name, 65534, gid_t(-1)), 0);
    }
    SimPorts map({name});
    messages.Clear();
    {
        // Root may open anything: another user searches.
        AsUnprivilegedUser user;
        link.FindDevice();
    }
    // The group is read after the search to build the expected advice; an unknown gid gives an
    // empty group name.
    struct stat st {};
    stat(name, &st);
    const group* g = getgrgid(st.st_gid);
    const std::string advice = r.namesGroup ? std::string("пользователь должен входить в группу ") + (g ? g->gr_name : "")
                                            : std::string("права доступа устройства не позволяют его открыть");
    // Removed before the assertions so a failing one leaves no file in /tmp.
    unlink(name);
    ASSERT_EQ(messages.shown.size(), 1u) << r.mode;
    EXPECT_EQ(messages.shown[0].text,
              std::string("Проверьте соединение с портом \nНет доступа к порту COM1 (") + name + "): " + advice)
        << r.mode;
    // The same link serves every row, so one entry on the second row shows DeniedPorts holds only
    // the latest search.
    EXPECT_EQ(link.DeniedPorts.size(), 1u);
}
}   // namespace

TEST_F(ConnectionTest, PortWithoutPermissionIsNamed)
{
    // The owner is held to the owner's bits: no group is named to them.
    const DeniedPortRow rows[] = {{0060, true, false}, {0066, true, false}};
    for (const DeniedPortRow& r : rows)
        ExpectDeniedPortNamed(link, messages, r);
}

TEST_F(ConnectionTest, PortOfAnotherOwnerWithoutPermissionIsNamed)
{
    // The group is named only where joining it would let the user in.
    if (geteuid() != 0)
        GTEST_SKIP() << "needs a port file of another owner than the user, which only root can make";
    // 0600 and 0640 give the group no read-write access, so joining it would not help; 0660 and
    // 0670 do, so the group is named.
    const DeniedPortRow rows[] = {{0600, false, false}, {0640, false, false}, {0660, false, true}, {0670, false, true}};
    for (const DeniedPortRow& r : rows)
        ExpectDeniedPortNamed(link, messages, r);
}

TEST_F(ConnectionTest, SecondClickOnlyRefreshesTheCounts)
{
    InstrumentSim* sim = Ports(1, 1);
    ConnectClick(link, view);
    ASSERT_EQ(Connected, 1);
    EXPECT_EQ(view.memo[1], "Общее число файлов: 0");
    // 40000 + 30000 = 70000, which wraps in 16 bits to 70000 - 65536 = 4464, the total expected
    // below; the kind-4 and kind-2 lines show the overrides as they are.
    sim->SetCountOverride(4, 40000);
    sim->SetCountOverride(2, 30000);
    sim->ClearLog();
    view.statuses.clear();
    ConnectClick(link, view);
    EXPECT_EQ(view.statuses, std::vector<std::string> {""});
    EXPECT_EQ(view.waits, 1);
    EXPECT_EQ(link.AllFiles, 4464);
    EXPECT_EQ(view.memo[1], "Общее число файлов: 4464");
    EXPECT_EQ(view.memo[3], "Ручной толщиномер 40000");
    EXPECT_EQ(view.memo[4], "Автоматический дефектоскоп: 30000");
    // No ping: asked for the counts only, in the order 1, 4, 8, 2.
    const std::vector<uint8_t> rx = sim->Received();
    ASSERT_FALSE(rx.empty());
    EXPECT_EQ(rx[0], 0x20);
    std::vector<uint8_t> kinds;
    // Each 0x20 0x80 pair is followed by the kind whose count is asked for.
    for (size_t i = 0; i + 2 < rx.size(); ++i)
        if (rx[i] == 0x20 && rx[i + 1] == 0x80)
            kinds.push_back(rx[i + 2]);
    EXPECT_EQ(kinds, (std::vector<uint8_t> {1, 4, 8, 2}));
}

TEST_F(ConnectionTest, CountsThatCannotBeReadAreReported)
{
    InstrumentSim* sim = Ports(1, 1);
    sim->AddFile(1, {1});
    ConnectClick(link, view);
    ASSERT_EQ(Connected, 1);
    SimFaults f;
    // From here the count request goes unanswered, so the second click cannot refresh the counts.
    f.noAnswerTo = 0x29;
    sim->SetFaults(f);
    messages.Clear();
    ConnectClick(link, view);
    EXPECT_TRUE(link.CountsFailed);
    EXPECT_EQ(link.AllFiles, 0);
    EXPECT_EQ(messages.Texts(), std::vector<std::string> {Pulkres::_nocounts});
    // The run says so too, and the program stays.
    messages.Clear();
    // Ticking kind 1 takes the run past the nothing-ticked refusal, so the box seen is the one for
    // unread counts.
    view.ticked = {1};
    DownloadClick(link, view);
    EXPECT_EQ(messages.Texts(), std::vector<std::string> {Pulkres::_nocounts});
    EXPECT_EQ(view.closed, 0);
    EXPECT_EQ(view.chooseCalls, 0);
}

TEST(PortNames, ComNamesMapToTheDeviceList)
{
    SimPorts map({"/dev/ttyUSB0", "/dev/ttyACM0", "/dev/ttyS1"});
    // COMn is the n-th path, counting from 1: COM1 and COM3 are the first and third, while COM4
    // lies past the three and COM0 before the first, both giving an empty name.
    EXPECT_EQ(SerialDeviceOf("COM1"), "/dev/ttyUSB0");
    EXPECT_EQ(SerialDeviceOf("COM3"), "/dev/ttyS1");
    EXPECT_EQ(SerialDeviceOf("COM4"), "");
    EXPECT_EQ(SerialDeviceOf("COM0"), "");
    EXPECT_EQ(SerialDeviceOf("/dev/pts/3"), "/dev/pts/3");
}

TEST(PortNames, OrderConsoleAndUartRules)
{
    // Builds the UART test OrderSerialDevices takes: true only for names in the given list.
    const auto uartOn = [](const std::vector<std::string>& names) {
        return [names](const std::string& n) { return std::find(names.begin(), names.end(), n) != names.end(); };
    };
    // The rows show the rules: USB adapters before ACM before ttyS, numbers compared as numbers
    // (USB2 before USB10), consoles and names of no numbered serial kind dropped, ttyS kept only
    // with a UART, and /dev/ put in front.
    struct Row {
        const char* name;
        std::vector<std::string> dev, consoles, uarts;
        std::vector<std::string> expected;
    } rows[] = {
        {"adapters first, each kind in numeric order",
         {"ttyS1", "ttyACM0", "ttyUSB10", "ttyUSB2", "null", "tty", "ttyS0"},
         {},
         {"ttyS0", "ttyS1"},
         {"/dev/ttyUSB2", "/dev/ttyUSB10", "/dev/ttyACM0", "/dev/ttyS0", "/dev/ttyS1"}},
        {"the console is never listed, of any kind",
         {"ttyS0", "ttyS1", "ttyUSB0"},
         {"ttyS0", "ttyUSB0"},
         {"ttyS0", "ttyS1"},
         {"/dev/ttyS1"}},
        {"ttyS nodes without a UART are left out, adapters need none",
         {"ttyS0", "ttyS1", "ttyS2", "ttyACM3"},
         {},
         {"ttyS2"},
         {"/dev/ttyACM3", "/dev/ttyS2"}},
        {"names that are no numbered device", {"ttyS", "ttyUSBx", "ttyS1a", "pts"}, {}, {"ttyS"}, {}},
        {"no serial ports at all", {"null", "zero"}, {"tty0"}, {}, {}},
    };
    for (const Row& r : rows)
        EXPECT_EQ(OrderSerialDevices(r.dev, r.consoles, uartOn(r.uarts)), r.expected) << r.name;
}
