// Every file the fetcher writes is accepted by the viewer's reader.
#include <cstdlib>
#include <gtest/gtest.h>

#include "common/resultfile.h"
#include "fetcher/core/resultwriters.h"
#include "platform/base/messages.h"
#include "support/fixtures/filebytes.h"
#include "support/instrumentsim.h"
#include "support/tempdir.h"
#include "viewer/reader/resultreader.h"
#include "writertestbodies.h"

namespace {
// One file to write and read back: its kind, body length L, flags byte, channel count for auto
// files, and whether hand files keep their name bytes.
struct Case {
    uint8_t kind;
    uint32_t L;
    uint8_t flags = 0;
    uint8_t channels = 3;
    bool named = true;
};
}   // namespace

TEST(CrossCheck, WrittenFilesPassTheReader)
{
    const Case cases[] = {
        {1, 193}, {1, 225}, {1, 225, 0, 3, false}, {4, 228}, {4, 240}, {1, 241}, {1, 316}, {4, 316, 0x40},
        {1, 120}, {1, 255}, {4, 257}, {1, 300, 0x40, 3, false},
        {2, 278}, {2, 280}, {2, 278, 0, 2}, {2, 280, 0, 1}, {2, 281}, {2, 511}, {2, 513}, {2, 78 + 2 * 3000 + 2},
        {8, 138}, {8, 136}, {8, 134}, {8, 255}, {8, 257}, {8, 513}, {8, 96 + 8 * 1500 + 2},
    };
    InstrumentSim sim;
    TempDir dir;
    RecordingMessages messages;
    // The port is opened on the simulator directly, with no search.
    ASSERT_TRUE(Device.OpenPort(sim.Path()));
    Device.Link.Timeout = 500;
    DeviceNumber = 2468;
    SaveDir = dir.Path();
    // Per-kind file index, counting from 0 in the order the files are added.
    std::map<uint8_t, uint16_t> next;
    for (const Case& c : cases) {
        std::vector<uint8_t> body;
        if (c.kind == 1 || c.kind == 4) {
            HandBody hb;
            hb.flags = c.flags;
            body = hb.Make(c.L);
            if (!c.named)
                for (size_t at : {193u, 205u, 281u})
                    if (at < body.size())
                        body[at] = 0;
        } else {
            AutoBody ab;
            ab.channels = c.channels;
            // Auto body length from L, with integer division: kind 2 with L = 280 gives (280 - 78)
            // / 2 = 101, kind 8 with L = 138 gives (138 - 96) / 8 * 2 = 10.
            ab.length = uint16_t(c.kind == 2 ? (c.L - 78) / 2 : (c.L - 96) / 8 * 2);
            body = ab.Make(c.kind, c.L);
        }
        // Days cycle 1 to 28 with the index; no kind has more than eight cases, so no two files of
        // a kind share a day.
        sim.AddFile(c.kind, body, [&](SimFile& f) { f.day = uint8_t(next[c.kind] % 28 + 1); });
        const uint16_t index = next[c.kind]++;
        const bool hand = c.kind == 1 || c.kind == 4;
        ASSERT_EQ(hand ? SaveHandFile(c.kind, index) : SaveAutoFile(c.kind, index), 0) << int(c.kind) << " " << c.L;
        const std::string path = FilePath;

        messages.Clear();
        ASSERT_EQ(ReadResultFile(path), 0) << path << " L=" << c.L << " "
                                           << (messages.shown.empty() ? "" : messages.shown[0].text);
        size_t size = 0;
        // Freed with std::free below; for auto files its size is the file size less 128 bytes.
        uint8_t* data = ReadResultData(&size);
        ASSERT_NE(data, nullptr) << path;
        const std::vector<uint8_t> file = ReadFileBytes(path);
        if (hand) {
            EXPECT_TRUE(c.kind == 1 ? IsHandFlaw : IsHandThick) << path;
            EXPECT_EQ(HandHeader.DeviceNumber, 2468);
            EXPECT_EQ(HandHeader.GateLevel, 50);
            EXPECT_EQ(HandHeader.Velocity, 3240);
            // Extended exactly when L exceeds 225: 225 is the last short case, 228 the first
            // extended one.
            EXPECT_EQ(IsExtendedFormat, c.L > 225) << path;
            // Trace points follow L: 193 gives 140, 240 gives 144, 316 gives 220.
            EXPECT_EQ(HandHeader.TracePoints, c.L <= 228 ? 140 : c.L <= 240 ? 144 : 220) << path;
            // The name is compared only when the byte at the extra-block flag, whose offset moves
            // with flag 0x40, is 1.
            if (file[HandLayout::Moved(HandLayout::ExtraBlockFlag, c.flags & 0x40)] == 1) {
                EXPECT_EQ(uint8_t(HandHeader.ObjectName[0]), file[80]) << path;
            }
            EXPECT_EQ(HandHeader.PointsRead, HandHeader.TracePoints) << path;
            if (IsExtendedFormat && c.L > 228) {
                EXPECT_EQ(HandHeader.AddGateStart, 700);
                EXPECT_EQ(HandHeader.AddGateLevel, 50);
            }
        } else if (c.kind == 2) {
            EXPECT_TRUE(IsAutoFlaw);
            EXPECT_EQ(AutoFlawHeader.DeviceNumber, 2468);
            EXPECT_EQ(AutoFlawHeader.Channels, c.channels);
            EXPECT_EQ(size, file.size() - 128);
        } else {
            EXPECT_TRUE(IsAutoThick);
            EXPECT_EQ(AutoThickHeader.Velocity, 5920);
            EXPECT_EQ(AutoThickHeader.SensorOffsets[0], 200);
            EXPECT_EQ(size, file.size() - 128);
        }
        std::free(data);
        EXPECT_TRUE(messages.shown.empty()) << path;
    }
    // Shared Device and globals are set back for later tests.
    Device.Link.ClosePort();
    Device.Link.Timeout = 4000;
    SaveDir.clear();
    DeviceNumber = 0;
}
