// The serial port over a pseudo-terminal.
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <pty.h>
#include <sys/resource.h>
#include <termios.h>
#include <unistd.h>
#include <thread>

#include "fetcher/core/commport.h"
#include "support/instrumentsim.h"

namespace {
using Clock = std::chrono::steady_clock;

long MsSince(Clock::time_point t)
{
    // Milliseconds since t on the steady clock, which no clock change can move.
    return long(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count());
}

// User plus system CPU time of this process, used to show that a wait does not spin.
double ProcessCpuSeconds()
{
    rusage u {};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

// Waits until the port has count bytes queued, so a test starts from a known queue.
void WaitQueued(TCommPort& port, DWORD count)
{
    // Polls every 2 ms up to 200 times, then returns even if the bytes never came, leaving the
    // test's own checks to fail.
    for (int i = 0; i < 200; ++i) {
        COMSTAT st;
        DWORD e;
        if (ClearCommError(port.Handle, &e, &st) && st.cbInQue >= count)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

// Each test gets a port opened on a simulator with its silent fault set, so only injected bytes
// arrive. A 150 ms timeout sets the waits the tests measure.
struct PortTest : ::testing::Test {
    InstrumentSim sim;
    TCommPort port;
    void SetUp() override
    {
        SimFaults silent;
        silent.silent = true;
        sim.SetFaults(silent);
        ASSERT_TRUE(port.Open(sim.Path()));
        port.Timeout = 150;
    }
};
}   // namespace

TEST_F(PortTest, QueuedBytesAreReadAtOnce)
{
    sim.Inject({1, 2, 3, 4, 5});
    WaitQueued(port, 5);
    uint8_t buf[5] = {};
    const auto t = Clock::now();
    // ReadBytes gives 0 when every byte came and 1 when any is missing.
    EXPECT_EQ(port.ReadBytes(buf, 5), 0);
    // Well under the 150 ms timeout, so queued bytes are not waited for.
    EXPECT_LT(MsSince(t), 100);
    EXPECT_EQ(buf[4], 5);
    EXPECT_EQ(port.ReadError, 0);
}

TEST_F(PortTest, ShortReplyIsAFailure)
{
    sim.Inject({7, 8, 9});
    uint8_t buf[5] = {};
    const auto t = Clock::now();
    // Three of five bytes arrive: the read waits out the whole timeout, fails, and keeps the bytes
    // it got. LastRead gives their count.
    EXPECT_EQ(port.ReadBytes(buf, 5), 1);
    EXPECT_GE(MsSince(t), 140);
    EXPECT_EQ(port.LastRead(), 3u);
    EXPECT_EQ(buf[2], 9);
    EXPECT_EQ(port.ReadError, 1);
    // The three bytes are off the line: nothing stale is left for the next read.
    EXPECT_EQ(port.ReadBytes(buf, 1), 1);
}

TEST_F(PortTest, SilentLineFailsAfterTheTimeout)
{
    uint8_t b = 0;
    const auto t = Clock::now();
    EXPECT_EQ(port.ReadBytes(&b, 1), 1);
    const long ms = MsSince(t);
    EXPECT_GE(ms, 140);
    // The upper bound shows that the wait ends at Timeout rather than blocking.
    EXPECT_LT(ms, 2000);
    EXPECT_EQ(port.ReadError, 1);
}

TEST_F(PortTest, ReplyArrivingLaterWithinTheTimeoutIsRead)
{
    // Longer than the 100 ms delay, so the bytes land in the middle of the wait.
    port.Timeout = 2000;
    std::thread late([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        sim.Inject({0x42, 0x43});
    });
    uint8_t buf[2] = {};
    EXPECT_EQ(port.ReadBytes(buf, 2), 0);
    late.join();
    EXPECT_EQ(buf[0], 0x42);
    EXPECT_EQ(buf[1], 0x43);
}

TEST_F(PortTest, TimeoutSurvivesTheWrapOfTheTickCounter)
{
    // start + Timeout would wrap past zero here.
    SetTickCountOffset(0);
    // Reset first so the offset is worked out from the plain count. It is then set so GetTickCount
    // stands about 50 ms short of wrapping.
    SetTickCountOffset(DWORD(0u - GetTickCount() - 50u));
    port.Timeout = 400;
    uint8_t b = 0;
    const auto t = Clock::now();
    EXPECT_EQ(port.ReadBytes(&b, 1), 1);
    // The read still waits the full 400 ms across the wrap.
    EXPECT_GE(MsSince(t), 390);

    SetTickCountOffset(0);
    SetTickCountOffset(DWORD(0u - GetTickCount() - 60u));
    // The counter is near the top, and the byte comes 150 ms later, after the wrap.
    ASSERT_GT(GetTickCount(), 0xFFFFFF00u);
    std::thread late([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        sim.Inject({0x11});
    });
    EXPECT_EQ(port.ReadBytes(&b, 1), 0);
    late.join();
    EXPECT_EQ(b, 0x11);
    // Reset so later tests see the plain count.
    SetTickCountOffset(0);
}

TEST(PortPing, AnswersOfThePresenceTest)
{
    struct Row {
        bool answer;
        uint8_t reply;
        bool expected;
    } rows[] = {{true, 0x00, true}, {true, 0x01, false}, {false, 0, false}};
    for (const Row& r : rows) {
        InstrumentSim sim;
        SimFaults f;
        f.noPingAnswer = !r.answer;
        f.pingReply = r.reply;
        sim.SetFaults(f);
        TCommPort port;
        port.Timeout = 200;
        ASSERT_TRUE(port.Open(sim.Path()));
        EXPECT_EQ(port.Ping(), r.expected) << int(r.reply);
        // In every case the port sends the single byte 0x2F and nothing else.
        EXPECT_EQ(sim.Received(), std::vector<uint8_t> {0x2F});
    }
}

TEST(PortOpen, LineSettingsAreSetAndFlowControlCleared)
{
    InstrumentSim sim;
    // A driver left with other settings: 9600 7E2, hardware and software flow control.
    {
        // The simulator's terminal is opened directly and set up wrongly, so Open must overwrite
        // every one of these settings.
        int fd = open(sim.Path().c_str(), O_RDWR | O_NOCTTY);
        ASSERT_GE(fd, 0);
        termios t {};
        tcgetattr(fd, &t);
        cfsetspeed(&t, B9600);
        t.c_cflag = (t.c_cflag & ~CSIZE) | CS7 | PARENB | CSTOPB | CRTSCTS;
        t.c_iflag |= IXON | IXOFF;
        t.c_lflag |= ICANON | ECHO;
        tcsetattr(fd, TCSANOW, &t);
        close(fd);
    }
    TCommPort port;
    ASSERT_TRUE(port.Open(sim.Path()));
    termios t {};
    ASSERT_EQ(tcgetattr(port.Handle, &t), 0);
    // Open leaves 57600 baud, 8 data bits, no parity, one stop bit, no flow control and raw input.
    EXPECT_EQ(cfgetospeed(&t), speed_t(B57600));
    EXPECT_EQ(t.c_cflag & CSIZE, tcflag_t(CS8));
    EXPECT_EQ(t.c_cflag & (PARENB | CSTOPB | CRTSCTS), tcflag_t(0));
    EXPECT_EQ(t.c_iflag & (IXON | IXOFF), tcflag_t(0));
    EXPECT_EQ(t.c_lflag & (ICANON | ECHO), tcflag_t(0));
}

TEST(PortOpen, OpeningAnotherNameClosesTheFirst)
{
    InstrumentSim a;
    TCommPort port;
    ASSERT_TRUE(port.Open(a.Path()));
    TCommPort other;
    EXPECT_FALSE(other.Open(a.Path()));   // held exclusively
    EXPECT_EQ(other.Handle, INVALID_HANDLE_VALUE);
    // A failed open of another name still closes the port that was held.
    EXPECT_FALSE(port.Open("/dev/nosuchtty"));
    EXPECT_EQ(port.Handle, INVALID_HANDLE_VALUE);
    EXPECT_EQ(port.OpenError(), ERROR_FILE_NOT_FOUND);
    EXPECT_TRUE(other.Open(a.Path()));   // the first port let it go
}

TEST(PortOpen, RefusedNames)
{
    TCommPort port;
    EXPECT_FALSE(port.Open(""));
    // A name this long is refused before any open.
    EXPECT_FALSE(port.Open("/dev/a-name-of-more-than-15"));
    // ComName keeps its starting value after both refusals.
    EXPECT_STREQ(port.ComName, "COM5");
}

TEST(PortOpen, AFileThatIsNoTerminalIsNotAPort)
{
    char name[] = "/tmp/npXXXXXX";
    int fd = mkstemp(name);
    ASSERT_GE(fd, 0);
    close(fd);
    TCommPort port;
    // A regular file is refused and leaves the handle invalid.
    EXPECT_FALSE(port.Open(name));
    EXPECT_EQ(port.Handle, INVALID_HANDLE_VALUE);
    unlink(name);
}

TEST(PortOpen, LineSettingsThatDoNotTakeAreRefused)
{
    // A pseudo-terminal takes a call for 7 data bits and keeps 8 (the
    // read-back finds it); parity it refuses outright.
    struct Row {
        const char* name;
        uint8_t byteSize, parity;
        DWORD error;
    } rows[] = {{"seven data bits", 7, NOPARITY, ERROR_BAD_CONFIGURATION},
                {"even parity", 8, EVENPARITY, ERROR_NOT_SUPPORTED}};
    InstrumentSim sim;
    for (const Row& r : rows) {
        TCommPort port;
        // Settings made before Open are applied by it and then read back.
        port.ByteSize = r.byteSize;
        port.Parity = r.parity;
        EXPECT_FALSE(port.Open(sim.Path())) << r.name;
        EXPECT_EQ(port.OpenError(), r.error) << r.name;
        EXPECT_EQ(port.Handle, INVALID_HANDLE_VALUE) << r.name;
    }
}

TEST(PortWrite, WriteThatCannotDrainFailsAfterTheTimeout)
{
    int master = -1, slave = -1;
    char name[256] = {};
    // A pseudo-terminal whose master end is never read.
    ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
    TCommPort port;
    ASSERT_TRUE(port.Open(name));
    port.Timeout = 100;
    // Nobody reads the far end: the output fills up and then cannot drain.
    int written = 0;
    Clock::time_point failedAt {};
    // Capped at a million bytes; the output fills long before that.
    for (; written < 1000000; ++written) {
        // Taken before each write, so failedAt marks the start of the write that failed.
        const auto t = Clock::now();
        if (!port.WriteByte(0x55)) {
            failedAt = t;
            break;
        }
    }
    ASSERT_LT(written, 1000000);
    // The failing write waits about Timeout, with 90 leaving slack under 100 ms, before it gives
    // up.
    EXPECT_GE(MsSince(failedAt), 90);
    EXPECT_LT(MsSince(failedAt), 1000);
    port.ClosePort();
    close(master);
    close(slave);
}

TEST_F(PortTest, InstrumentIgnoresAByteSentBeforeTheEchoWentOut)
{
    // Default faults replace the silent ones, so the simulator answers.
    sim.SetFaults(SimFaults {});
    // Two commands in one write: the second goes before the first's reply.
    const uint8_t both[2] = {0x2B, 0x2C};
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(port.Handle, both, 2, &written, nullptr));
    uint8_t reply[2] = {};
    // Only one reply comes for the two bytes, so a read of two fails with one byte read.
    EXPECT_EQ(port.ReadBytes(reply, 2), 1);
    EXPECT_EQ(port.LastRead(), 1u);
    // EarlyBytes counts the second command, which the simulator dropped.
    EXPECT_EQ(sim.EarlyBytes(), 1u);
    // A host that waits for each reply is answered.
    EXPECT_TRUE(port.Exchange(0x2C, reply));
    // 1234 >> 8 is 4, the high byte of the reply.
    EXPECT_EQ(reply[0], 1234 >> 8);
    EXPECT_EQ(sim.EarlyBytes(), 1u);
}

TEST(PortHangUp, EveryCallOnAHungUpTerminalFailsAtOnce)
{
    // Each row meets the hang-up first hand, on a terminal whose far end
    // has just closed; the wait after it meets it as already known.
    struct Row {
        const char* name;
        std::function<BOOL(HANDLE)> call;
    } rows[] = {
        {"wait for input", [](HANDLE h) { return BOOL(WaitCommInput(h, 4000)); }},
        {"read",
         [](HANDLE h) {
             // A read allowed up to 4 s, so only the hang-up can end it quickly.
             COMMTIMEOUTS to {MAXDWORD, 0, 4000, 0, 0};
             SetCommTimeouts(h, &to);
             uint8_t b = 0;
             DWORD n = 0;
             return ReadFile(h, &b, 1, &n, nullptr);
         }},
        {"write",
         [](HANDLE h) {
             const uint8_t b = 0x2F;
             DWORD n = 0;
             return WriteFile(h, &b, 1, &n, nullptr);
         }},
        {"queue count",
         [](HANDLE h) {
             COMSTAT st;
             DWORD e = 0;
             return ClearCommError(h, &e, &st);
         }},
    };
    for (const Row& r : rows) {
        int master = -1, slave = -1;
        char name[256] = {};
        ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
        // Only the name is needed, so the slave end is closed; the handle opened next is the one
        // open on the terminal.
        close(slave);
        const HANDLE h = CreateFileA(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, INVALID_HANDLE_VALUE);
        ASSERT_NE(h, INVALID_HANDLE_VALUE) << r.name;
        // Closing the master hangs the terminal up before the call runs.
        close(master);
        const auto t = Clock::now();
        EXPECT_FALSE(r.call(h)) << r.name;
        EXPECT_EQ(GetLastError(), ERROR_DEVICE_NOT_CONNECTED) << r.name;
        EXPECT_FALSE(WaitCommInput(h, 4000)) << r.name;
        EXPECT_EQ(GetLastError(), ERROR_DEVICE_NOT_CONNECTED) << r.name;
        // Both calls together take under a second against 4 s waits.
        EXPECT_LT(MsSince(t), 1000) << r.name;
        EXPECT_TRUE(CloseHandle(h)) << r.name;
    }
}

TEST(PortHangUp, ExchangeMeetingAHangUpFailsAtOnceAndTheLineStaysLost)
{
    InstrumentSim sim;
    TCommPort port;
    ASSERT_TRUE(port.Open(sim.Path()));
    port.Timeout = 4000;
    SimFaults f;
    f.hangUpAt = 1;
    sim.SetFaults(f);
    const auto t = Clock::now();
    const double cpu = ProcessCpuSeconds();
    uint8_t b = 0;
    // With the hang-up fault set, the exchange of 0x2B fails and marks the port lost.
    EXPECT_FALSE(port.Exchange(0x2B, &b));
    EXPECT_TRUE(port.Lost());
    EXPECT_EQ(port.ReadError, 1);
    port.MarkUnsettled();
    EXPECT_FALSE(port.WriteByte(0x2C));
    EXPECT_EQ(port.Settle(), -1);
    EXPECT_FALSE(port.Ping());
    EXPECT_FALSE(port.Purge());
    EXPECT_LT(MsSince(t), 2000);
    // Little CPU is used, so the later calls fail at once without spinning.
    EXPECT_LT(ProcessCpuSeconds() - cpu, 0.5);
    // Only the first byte reached the simulator; no later call sent anything.
    EXPECT_EQ(sim.Received(), std::vector<uint8_t> {0x2B});
    // A new open starts afresh.
    InstrumentSim other;
    ASSERT_TRUE(port.Open(other.Path()));
    // The lost state is cleared by the new open.
    EXPECT_FALSE(port.Lost());
    EXPECT_TRUE(port.Ping());
}
