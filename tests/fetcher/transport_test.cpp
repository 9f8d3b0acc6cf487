// The port over a peer in memory: the same calls as over a line, the clock
// moved on by the peer's waits.
#include <chrono>
#include <deque>
#include <gtest/gtest.h>

#include "fetcher/core/commport.h"
#include "platform/base/commapi.h"

namespace {
// Echoes every byte, or answers nothing; a wait that is not met moves the
// clock on by its whole length.
class EchoPeer : public CommTransport {
public:
    bool silent = false;
    bool lost = false;
    DWORD clock = 0;
    std::deque<uint8_t> queue;
    std::vector<uint8_t> received;

    DWORD Queued() override { return DWORD(queue.size()); }
    DWORD Read(uint8_t* buffer, DWORD count) override
    {
        DWORD n = 0;
        for (; n < count && !queue.empty(); ++n) {
            buffer[n] = queue.front();
            queue.pop_front();
        }
        return n;
    }
    DWORD Write(const uint8_t* bytes, DWORD count) override
    {
        for (DWORD i = 0; i < count; ++i) {
            received.push_back(bytes[i]);
            if (!silent)
                queue.push_back(bytes[i]);
        }
        return count;
    }
    bool Wait(DWORD count, DWORD ms) override
    {
        if (queue.size() >= count)
            return true;
        clock += ms == INFINITE ? 60000 : ms;
        SetTickCountOffset(clock);
        return false;
    }
    void Purge() override { queue.clear(); }
    bool LineLost() override { return lost; }
};

struct TransportTest : ::testing::Test {
    EchoPeer peer;
    TCommPort port;
    void SetUp() override
    {
        RegisterCommTransport("peer-in-memory", &peer);
        ASSERT_TRUE(port.Open("peer-in-memory"));
    }
    void TearDown() override
    {
        port.ClosePort();
        RegisterCommTransport("peer-in-memory", nullptr);
        SetTickCountOffset(0);
    }
};
}   // namespace

TEST_F(TransportTest, ExchangesGoThroughThePeer)
{
    uint8_t reply = 0;
    EXPECT_TRUE(port.Exchange(0x2B, &reply));
    EXPECT_EQ(reply, 0x2B);
    peer.queue = {1, 2, 3};
    uint8_t three[3] = {};
    EXPECT_EQ(port.ReadBytes(three, 3), 0);
    EXPECT_EQ(three[2], 3);
    EXPECT_EQ(peer.received, std::vector<uint8_t> {0x2B});
}

TEST_F(TransportTest, SilentPeerTimesOutOnItsClockAtOnce)
{
    peer.silent = true;
    const auto t0 = std::chrono::steady_clock::now();
    uint8_t reply = 0;
    EXPECT_FALSE(port.Exchange(0x2B, &reply));
    EXPECT_EQ(port.ReadError, 1);
    EXPECT_GE(peer.clock, port.Timeout);
    // The next command first lets the line fall quiet, on the same clock.
    const DWORD before = peer.clock;
    EXPECT_TRUE(port.WriteByte(0x2C));
    EXPECT_GE(peer.clock - before, port.QuietTime);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(1));
}

TEST_F(TransportTest, UnregisteredNameIsNoPort)
{
    TCommPort other;
    EXPECT_FALSE(other.Open("no-such-peer"));
}

TEST_F(TransportTest, LineThatHasGoneIsNeverWaitedOn)
{
    peer.silent = true;
    uint8_t reply = 0;
    EXPECT_FALSE(port.Exchange(0x2B, &reply));   // a time-out: the next write settles first
    peer.lost = true;
    const DWORD before = peer.clock;
    EXPECT_FALSE(port.WriteByte(0x2C));
    EXPECT_TRUE(port.Lost());
    EXPECT_EQ(port.ReadBytes(&reply, 1), 1);
    EXPECT_EQ(port.Settle(), -1);
    EXPECT_FALSE(port.Ping());
    EXPECT_EQ(peer.clock, before);
    EXPECT_EQ(peer.received, std::vector<uint8_t> {0x2B});
    // A new open starts afresh.
    peer.lost = false;
    peer.silent = false;
    ASSERT_TRUE(port.Open("peer-in-memory"));
    EXPECT_FALSE(port.Lost());
    EXPECT_TRUE(port.Exchange(0x2C, &reply));
}
