// The instrument protocol against the simulator.
#include <chrono>
#include <cstring>
#include <gtest/gtest.h>
#include <thread>

#include "fetcher/core/dorvfile.h"
#include "platform/base/messages.h"
#include "support/instrumentsim.h"

namespace {
// Builds a body whose byte i is seed + 7*i, cut to 8 bits, so seed 1 gives 1, 8, 15, ... and a
// byte lost or shifted anywhere shows up as a mismatch.
std::vector<uint8_t> Body(size_t n, uint8_t seed = 1)
{
    std::vector<uint8_t> b(n);
    for (size_t i = 0; i < n; ++i)
        b[i] = uint8_t(seed + i * 7);
    return b;
}

// Each test gets a fresh simulator with a device port opened on its path, so bytes and faults from
// one test never reach the next; tests read messages.shown to check what was or was not reported.
struct ProtocolTest : ::testing::Test {
    InstrumentSim sim;
    CDorvFile dev;
    RecordingMessages messages;
    void SetUp() override
    {
        ASSERT_TRUE(dev.OpenPort(sim.Path()));
        // A short timeout keeps the tests that wait for a missing answer quick; the slow-reply
        // faults below are sized against it (Timeout + 100, and 300).
        dev.Link.Timeout = 150;
    }
};
}   // namespace

TEST_F(ProtocolTest, BytesOnTheLineForAConnectionAndOneFile)
{
    // 0x04D2 is 1234, the value GetDeviceNumber must report.
    sim.SetDeviceNumber(0x04D2);
    sim.SetFileType(8);
    // 0x0103 = 259 files of kind 1. Only index 0x0102 (258) gets a 300-byte body, so the select
    // must send both index bytes for the right file to open.
    for (int i = 0; i < 0x0103; ++i)
        sim.AddFile(1, i == 0x0102 ? Body(300) : std::vector<uint8_t> {1});
    ASSERT_TRUE(dev.Ping());
    uint16_t number = 0;
    ASSERT_TRUE(dev.GetDeviceNumber(&number));
    EXPECT_EQ(number, 1234);
    EXPECT_EQ(dev.GetFileCount(1), 0x0103);
    // GetFileCount sets the type register to the kind asked for and then writes the previous type
    // 8 back, which appears as the trailing 0x80, 0x08 of the count bytes below.
    EXPECT_EQ(sim.FileType(), 8);   // put back as it was
    ASSERT_TRUE(dev.OpenFile(1, 0x0102, 1));
    std::vector<uint8_t> body(dev.DirRecord.BodyLength);
    EXPECT_EQ(dev.ReadData(body.data(), uint32_t(body.size())), 300u);
    EXPECT_EQ(body, Body(300));
    EXPECT_EQ(dev.CloseFile(), 0);
    // The select sends the kind after 0x80, then the index low byte after 0x81 and its high byte
    // after 0x82 (0x0102 gives 0x02, 0x01). The body is fetched in blocks of at most 256, so 300 =
    // 256 + 44 needs two 0x26, 0x28 pairs.
    const std::vector<uint8_t> host = {
        0x2F,                                 // ping
        0x2B, 0x2C,                           // number
        0x20, 0x80, 0x01, 0x29, 0x2A, 0x80, 0x08,   // count of kind 1
        0x80, 0x01, 0x81, 0x02, 0x82, 0x01,   // select
        0x23, 0x27, 0x28,                     // status, directory
        0x83, 0xFF, 0x26, 0x28, 0x26, 0x28,   // body: 256 + 44
        0x25,                                 // close
    };
    // Received is every byte the host wrote, so an exact match pins both the order and the absence
    // of any extra command.
    EXPECT_EQ(sim.Received(), host);
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(ProtocolTest, BodiesOfEveryBlockShape)
{
    // The sizes sit around the 256-byte block: 1, one under and one over 256, 300, one under and
    // one over 512, and five full blocks plus 17 (1297). Exactly 256 is left to its own test
    // because a full block makes the host ask for another.
    const size_t sizes[] = {1, 255, 257, 300, 511, 513, 256 * 5 + 17};
    for (size_t n : sizes)
        sim.AddFile(2, Body(n, uint8_t(n)));
    for (size_t i = 0; i < std::size(sizes); ++i) {
        ASSERT_TRUE(dev.OpenFile(2, uint16_t(i), 1));
        ASSERT_EQ(dev.DirRecord.BodyLength, sizes[i]);
        std::vector<uint8_t> body(sizes[i]);
        EXPECT_EQ(dev.ReadData(body.data(), uint32_t(body.size())), sizes[i]);
        EXPECT_EQ(body, Body(sizes[i], uint8_t(sizes[i])));
        EXPECT_EQ(dev.CloseFile(), 0);
    }
}

TEST_F(ProtocolTest, DirectoryRecordFields)
{
    sim.AddFile(1, Body(10), [](SimFile& f) {
        f.day = 5, f.month = 3, f.year = 4, f.hour = 11, f.minute = 17, f.second = 56;
    });
    ASSERT_TRUE(dev.OpenFile(1, 0, 1));
    // The date packs year<<9 | month<<5 | day: 4<<9 = 0x800, 3<<5 = 0x60, plus 5 gives 0x0865. The
    // time packs hour<<11 | minute<<5 | second/2: 0x5800 + 0x220 + 28 = 0x5A3C.
    EXPECT_EQ(dev.DirRecord.FileDate, 0x0865);
    EXPECT_EQ(dev.DirRecord.FileTime, 0x5A3C);
    EXPECT_EQ(dev.DirRecord.BodyLength, 10u);
    EXPECT_EQ(dev.IsOpen, 1);
    EXPECT_EQ(dev.Mode, 1);
}

TEST_F(ProtocolTest, ShortDirectoryBlockLeavesNothingOfThePreviousRecord)
{
    sim.AddFile(1, Body(400));
    // The second file's directory block is only 10 bytes. File 0 is opened first so that DirBuffer
    // still holds a 400 length when the short block arrives.
    sim.AddFile(1, Body(20), [&](SimFile& f) { f.dirSize = 10; });
    ASSERT_TRUE(dev.OpenFile(1, 0, 1));
    EXPECT_EQ(dev.DirRecord.BodyLength, 400u);
    ASSERT_TRUE(dev.OpenFile(1, 1, 1));
    // BodyLength lies past the 10 bytes sent, so it reads 0 only if the buffer is cleared before
    // the short block is stored.
    EXPECT_EQ(dev.DirRecord.BodyLength, 0u);
    EXPECT_EQ(dev.DirRecord.FileDate, 0x0865);   // within the 10 bytes
    for (int i = 10; i < 16; ++i)
        EXPECT_EQ(dev.DirBuffer[i], 0) << i;
}

TEST_F(ProtocolTest, IndexBytesGoLowThenHigh)
{
    // 0x0124 files are needed so that index 0x0123 exists. Its select must carry 0x23 before 0x01.
    for (int i = 0; i <= 0x0123; ++i)
        sim.AddFile(4, {uint8_t(i)});
    ASSERT_TRUE(dev.OpenFile(4, 0x0123, 1));
    const std::vector<uint8_t> r = sim.Received();
    ASSERT_GE(r.size(), 6u);
    EXPECT_EQ(std::vector<uint8_t>(r.begin(), r.begin() + 6),
              (std::vector<uint8_t> {0x80, 0x04, 0x81, 0x23, 0x82, 0x01}));
}

TEST(ProtocolFailures, OpenFileRefusals)
{
    // A wrongEcho or noAnswer of -1 means no fault of that kind. Rows with a null message expect
    // the refusal to report nothing.
    struct Row {
        const char* name;
        int wrongEcho;
        int noAnswer;
        uint8_t status;
        bool dirZero;
        const char* message;
    } rows[] = {
        {"echo of 0x80", 0x80, -1, 0, false, "Write 0x80 Err"},
        {"echo of 0x81", 0x81, -1, 0, false, "Write 0x81 Err"},
        {"echo of 0x82", 0x82, -1, 0, false, "Write 0x82 Err"},
        {"no status", -1, 0x23, 0, false, "Read 0x23 Err"},
        {"status 3", -1, -1, 3, false, nullptr},
        {"directory length 0", -1, -1, 0, true, nullptr},
        {"no directory length", -1, 0x27, 0, false, nullptr},
        {"no directory block", -1, 0x28, 0, false, nullptr},
    };
    // Each row builds its own simulator, device and message recorder, so one row's fault or
    // message cannot leak into the next.
    for (const Row& r : rows) {
        InstrumentSim sim;
        sim.AddFile(1, Body(50), [&](SimFile& f) {
            f.selectStatus = r.status;
            f.dirLengthZero = r.dirZero;
        });
        SimFaults faults;
        faults.wrongEchoFor = r.wrongEcho;
        faults.noAnswerTo = r.noAnswer;
        sim.SetFaults(faults);
        CDorvFile dev;
        ASSERT_TRUE(dev.OpenPort(sim.Path()));
        dev.Link.Timeout = 150;
        RecordingMessages messages;
        EXPECT_FALSE(dev.OpenFile(1, 0, 1)) << r.name;
        EXPECT_EQ(dev.IsOpen, 0) << r.name;
        if (r.message) {
            EXPECT_EQ(messages.Texts(), std::vector<std::string> {r.message}) << r.name;
        } else {
            EXPECT_TRUE(messages.shown.empty()) << r.name;
        }
    }
}

// A nonzero close status is returned as is and leaves the file open. With no answer to 0x25 the
// result is -1. Only a clean close clears IsOpen and Mode.
TEST_F(ProtocolTest, CloseFileStatus)
{
    sim.AddFile(1, Body(5));
    ASSERT_TRUE(dev.OpenFile(1, 0, 1));
    SimFaults f;
    f.closeStatus = 2;
    sim.SetFaults(f);
    EXPECT_EQ(dev.CloseFile(), 2);
    EXPECT_EQ(dev.IsOpen, 1);
    f.noAnswerTo = 0x25;
    sim.SetFaults(f);
    EXPECT_EQ(dev.CloseFile(), -1);
    sim.SetFaults(SimFaults {});
    EXPECT_EQ(dev.CloseFile(), 0);
    EXPECT_EQ(dev.IsOpen, 0);
    EXPECT_EQ(dev.Mode, 0);
}

TEST_F(ProtocolTest, FailedCountIsToldApartFromNoFiles)
{
    SimFaults f;
    f.wrongEchoFor = 0x80;   // echoes 0x81
    sim.SetFaults(f);
    uint16_t count = 99;
    // On failure the out-parameter is still set to 0, and the one-argument form returns 0 just as
    // it does for an empty kind, so only the bool tells a failed count from no files.
    EXPECT_FALSE(dev.GetFileCount(1, &count));
    EXPECT_EQ(count, 0);
    EXPECT_EQ(dev.GetFileCount(1), 0);
    sim.SetFaults(SimFaults {});
    EXPECT_TRUE(dev.GetFileCount(1, &count));
    EXPECT_EQ(count, 0);
    // 40000 is above 32767, so the count must come back as an unsigned 16-bit value.
    sim.SetCountOverride(2, 40000);
    EXPECT_EQ(dev.GetFileCount(2), 40000);
}

TEST_F(ProtocolTest, ReadDataBeforeOpenFileSendsNothing)
{
    uint8_t buf[16];
    EXPECT_EQ(dev.ReadData(buf, sizeof buf), 0u);
    // The pause gives any stray byte time to reach the simulator before Received is checked.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_TRUE(sim.Received().empty());
}

TEST_F(ProtocolTest, TruncatedBodyIsNotCountedWhole)
{
    // 513 = 256 + 256 + 1. Short by 1, the last 1-byte block is lost and 512 bytes arrive. For 300
    // = 256 + 44, short by 44, the last block sends nothing and 256 arrive.
    sim.AddFile(1, Body(513), [&](SimFile& f) { f.shortBy = 1; });
    sim.AddFile(1, Body(300), [&](SimFile& f) { f.shortBy = 44; });   // last block sends nothing
    for (uint16_t i = 0; i < 2; ++i) {
        ASSERT_TRUE(dev.OpenFile(1, i, 1));
        std::vector<uint8_t> body(dev.DirRecord.BodyLength);
        const uint32_t got = dev.ReadData(body.data(), uint32_t(body.size()));
        EXPECT_NE(got, body.size());
        EXPECT_EQ(got, i == 0 ? 512u : 256u);
    }
}

TEST_F(ProtocolTest, BodyLongerThanTheBufferIsNotStored)
{
    // The directory claims 300 bytes while 600 are sent. ReadData is limited to 300, and the 64
    // bytes of 0xEE after that must stay untouched.
    sim.AddFile(1, Body(600), [&](SimFile& f) { f.bodyLengthField = 300; });
    ASSERT_TRUE(dev.OpenFile(1, 0, 1));
    ASSERT_EQ(dev.DirRecord.BodyLength, 300u);
    std::vector<uint8_t> buf(300 + 64, 0xEE);
    EXPECT_NE(dev.ReadData(buf.data(), 300), 300u);
    for (size_t i = 300; i < buf.size(); ++i)
        ASSERT_EQ(buf[i], 0xEE) << i;
}

TEST_F(ProtocolTest, AfterAFullBlockAnotherIsAlwaysAskedFor)
{
    // 256 bytes cannot end on a full block: the instrument sends a further one.
    sim.AddFile(1, Body(256));
    ASSERT_TRUE(dev.OpenFile(1, 0, 1));
    std::vector<uint8_t> body(256 + 1);
    EXPECT_EQ(dev.ReadData(body.data(), 256), 257u);   // 256 + 1 does not fit: not 256
    const std::vector<uint8_t> r = sim.Received();
    // Two 0x26 requests show the host asked for a further block after the full first one.
    EXPECT_EQ(std::count(r.begin(), r.end(), uint8_t(0x26)), 2);
}

TEST_F(ProtocolTest, BodyCutShortAfterAFullBlockIsNotWhole)
{
    // The length of the block after a full one never comes: the 256 bytes
    // stored fill the buffer but are not a body.
    sim.AddFile(1, Body(300), [&](SimFile& f) { f.bodyLengthField = 256; });
    SimFaults f;
    f.slowCommand = 0x26;
    f.slowSkip = 1;
    // With slowSkip 1 the first 0x26 is answered normally. The second is held past the timeout
    // once, so its block length never arrives in time.
    f.slowMs = dev.Link.Timeout + 100;
    f.slowTimes = 1;
    sim.SetFaults(f);
    ASSERT_TRUE(dev.OpenFile(1, 0, 1));
    std::vector<uint8_t> body(256);
    EXPECT_NE(dev.ReadData(body.data(), 256), 256u);
    const std::vector<uint8_t> sent = Body(300);
    // The first 256 bytes are stored correctly, yet the result must not equal the buffer size.
    EXPECT_EQ(body, std::vector<uint8_t>(sent.begin(), sent.begin() + 256));
}

TEST_F(ProtocolTest, StaleByteIsDiscardedBeforeTheNextCommand)
{
    // staleAfterClose leaves an extra byte on the line after the close. The next OpenFile must
    // discard it first.
    sim.AddFile(1, Body(5), [&](SimFile& f) { f.staleAfterClose = true; });
    sim.AddFile(1, Body(7));
    ASSERT_TRUE(dev.OpenFile(1, 0, 1));
    std::vector<uint8_t> body(5);
    ASSERT_EQ(dev.ReadData(body.data(), 5), 5u);
    ASSERT_EQ(dev.CloseFile(), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    // Without a purge the stale 0x00 would be taken as the echo of 0x80.
    EXPECT_TRUE(dev.OpenFile(1, 1, 1));
    EXPECT_EQ(dev.DirRecord.BodyLength, 7u);
    // A second stray byte checks the discard once more before a plain query.
    sim.Inject({0x99});
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    uint16_t n = 0;
    EXPECT_TRUE(dev.GetDeviceNumber(&n));
    EXPECT_EQ(n, 1234);
}

TEST_F(ProtocolTest, ReplySlowerThanTheTimeoutDoesNotPoisonTheNext)
{
    SimFaults f;
    f.slowCommand = 0x2F;
    // 300 ms exceeds the 150 timeout, so the ping fails. Its reply still comes later, once only.
    f.slowMs = 300;
    f.slowTimes = 1;
    sim.SetFaults(f);
    EXPECT_FALSE(dev.Ping());
    // The failed ping waits about 150 ms, and 250 more passes the 300 ms delay, so the late byte
    // is already waiting when the next command is sent.
    std::this_thread::sleep_for(std::chrono::milliseconds(250));   // the late 0x00 arrives
    uint16_t n = 0;
    EXPECT_TRUE(dev.GetDeviceNumber(&n));
    EXPECT_EQ(n, 1234);
    EXPECT_TRUE(dev.Ping());
}
