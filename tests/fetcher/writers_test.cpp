// The result-file writers: bytes of the files they make, and the files on disk.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/resultfile.h"
#include "fetcher/core/pulkres.h"
#include "fetcher/core/resultwriters.h"
#include "platform/base/messages.h"
#include "support/fixtures/filebytes.h"
#include "support/instrumentsim.h"
#include "writertestbodies.h"

namespace {
// Packs only the date and time words of a directory record. The defaults unpack as day 5, month 3,
// year 4 and 11:17:56: in 0x0865, bits 15–9 give 4, bits 8–5 give 3 and bits 4–0 give 5. In 0x5A3C
// the hour is 11, the minute 17 and the seconds field 28, which is doubled to 56.
DirectoryRecord Dir(uint16_t date = 0x0865, uint16_t time = 0x5A3C)
{
    DirectoryRecord d {};
    d.FileDate = date;
    d.FileTime = time;
    return d;
}
}   // namespace

TEST(Writers, DatesAndName)
{
    const DosDateTime d = UnpackDosDateTime(0x0865, 0x5A3C);
    EXPECT_EQ(d.Day, 5);
    EXPECT_EQ(d.Month, 3);
    EXPECT_EQ(d.Year, 4);
    EXPECT_EQ(d.Hour, 11);
    EXPECT_EQ(d.Minute, 17);
    EXPECT_EQ(d.Second, 56);
    // The name is the index, day, month and year, each in two digits (7, 5, 3, 4 give 07050304),
    // with the extension of the hand-flaw kind.
    EXPECT_EQ(ResultFileName(HandFlaw, 7, d.Day, d.Month, d.Year), "07050304.dhn");
}

TEST(Writers, LevelPercentages)
{
    // Every row fits the level scaled by 100/254 with the fraction dropped: 3 gives 1.18, so 1; 2
    // gives 0.79, so 0; 255 gives 100.39, so 100.
    const std::pair<uint8_t, uint8_t> rows[] = {{254, 100}, {255, 100}, {127, 50}, {3, 1}, {2, 0}, {1, 0}, {0, 0}};
    for (auto [level, pct] : rows)
        EXPECT_EQ(LevelPercent(level), pct) << int(level);
}

TEST(Writers, UnpackAutoWord)
{
    struct Row {
        uint16_t word;
        uint8_t channels;
        std::vector<uint8_t> out;
    } rows[] = {
        {0x5A93, 3, {5, 1, 5, 0, 1, 3}},
        {0x5A93, 2, {5, 1, 1, 3}},
        {0x5A93, 1, {1, 3}},
        {0x8D00, 2, {250, 250, 250, 250}},
        {0x8C00, 3, {251, 251, 251, 251, 251, 251}},
        {0x5A93, 7, {5, 1, 5, 0, 1, 3}},   // never more than three pairs
        {0x5A93, 0, {}},
    };
    for (const Row& r : rows) {
        uint8_t out[8];
        // The buffer is filled with 0xEE first, so the check after the call shows the unpacker
        // wrote exactly the expected number of bytes and nothing past them.
        std::fill(out, out + 8, 0xEE);
        UnpackAutoWord(r.word, out, r.channels);
        EXPECT_EQ(std::vector<uint8_t>(out, out + r.out.size()), r.out) << std::hex << r.word;
        EXPECT_EQ(out[r.out.size()], 0xEE);
    }
}

TEST(Writers, HandFileForms)
{
    struct Row {
        uint32_t L;
        uint8_t nameByte;   // first byte of the name block
        size_t fileSize;
        uint8_t tracePoints;
        uint8_t extra;
        size_t traceAt;     // in the body
    } rows[] = {
        {193, 0, 220, 0, 0, 53},
        {225, 'N', 252, 0, 1, 53},
        {225, 0, 220, 0, 0, 53},
        {228, 'N', 264, 140, 1, 53},
        {228, 0, 230, 140, 0, 53},
        {240, 'N', 80 + 34 + 144 + 10, 144, 1, 61},
        {241, 0, 80 + 220 + 10, 220, 0, 61},
        {316, 'N', 80 + 34 + 220 + 10, 220, 1, 61},
    };
    for (const Row& r : rows) {
        HandBody hb;
        std::vector<uint8_t> body = hb.Make(r.L);
        // A trace-point count of 0 in the row means the field reads 0, while 140 points are still
        // copied.
        const size_t P = r.tracePoints ? r.tracePoints : 140;
        // The byte just after the trace decides whether a name block is written. It is set only
        // when it lies inside the body; for L = 193, 53 + 140 = 193, so that byte is beyond the
        // body.
        if (r.traceAt + P < body.size())
            body[r.traceAt + P] = r.nameByte;
        const std::vector<uint8_t> f = BuildHandFile(1, body.data(), r.L, Dir(), 1234);
        ASSERT_EQ(f.size(), r.fileSize) << r.L;
        EXPECT_EQ(f[HandLayout::TracePoints], r.tracePoints) << r.L;
        EXPECT_EQ(f[HandLayout::ExtraBlockFlag], r.extra) << r.L;
        // The trace follows the header, shifted by the name block: 32 bytes when no trace-point
        // count is written, 34 when one is.
        const size_t traceInFile = 80 + (r.extra ? (r.tracePoints ? 34 : 32) : 0);
        for (size_t i = 0; i < P; ++i) {
            // Trace points past the body come out as zeros. For L = 241, 61 + 220 = 281, so the
            // last 40 points are 0.
            const uint8_t expected = r.traceAt + i < r.L ? body[r.traceAt + i] : 0;
            ASSERT_EQ(f[traceInFile + i], expected) << r.L << " " << i;
        }
        if (r.extra) {
            EXPECT_EQ(f[80], r.nameByte);
        }
        // Byte 79 is the sum of the header bytes before it. When trace points are written, the sum
        // also takes in everything after the trace.
        uint8_t sum = ByteSum(f.data(), 0, 79);
        if (r.tracePoints) {
            // After the trace comes the byte 9, and the file ends with the body's last byte.
            EXPECT_EQ(f[traceInFile + P], 9) << r.L;
            EXPECT_EQ(f.back(), body[r.L - 1]) << r.L;   // TrailerLast
            sum = uint8_t(sum + ByteSum(f.data(), traceInFile + P, f.size()));
        }
        EXPECT_EQ(f[79], sum) << r.L;
    }
}

TEST(Writers, HandHeaderFields)
{
    HandBody hb;
    std::vector<uint8_t> body = hb.Make(193);
    // The device number is passed as 0x0102 so that the 16-bit field read back with GetU16 shows
    // both bytes landed.
    const std::vector<uint8_t> f = BuildHandFile(4, body.data(), 193, Dir(), 0x0102);
    ASSERT_EQ(f.size(), 220u);
    using namespace HandLayout;
    EXPECT_EQ(f[0], 2);
    EXPECT_EQ(f[1], 2);
    EXPECT_EQ(f[Kind], HandThick);
    EXPECT_EQ(f[Day], 5);
    EXPECT_EQ(f[Month], 3);
    EXPECT_EQ(f[Year], 4);
    EXPECT_EQ(f[Hour], 11);
    EXPECT_EQ(f[Second], 56);
    EXPECT_EQ(GetU16(&f[ProbeNumber]), hb.probeNumber);
    EXPECT_EQ(f[HandLayout::Temperature], hb.temperature);
    EXPECT_EQ(GetU16(&f[HandLayout::DeviceNumber]), 0x0102);
    EXPECT_EQ(f[Gain], hb.gain);
    EXPECT_EQ(GetU16(&f[GateStart]), hb.gateStart);
    EXPECT_EQ(f[GateLevel], 50);   // 127 of 254
    EXPECT_EQ(f[ProbeAngle], 130); // 65 degrees doubled
    EXPECT_EQ(GetU16(&f[Velocity]), 3240);
    EXPECT_EQ(GetU16(&f[PrismDelay]), 250);
    // Worked example of the beam: echo word 400 at 65 degrees.
    EXPECT_EQ(GetU16(&f[FlawY]), 119);
    EXPECT_EQ(GetU16(&f[FlawX]), 256);
    EXPECT_EQ(GetU16(&f[GateStartMm]), 325);   // gate start 500
    EXPECT_EQ(GetU16(&f[GateLengthMm]), 205);  // gate length 300
    EXPECT_EQ(GetU16(&f[SweepEnd]), hb.sweepStart + (hb.rangeCode + 1) * 70);
    EXPECT_EQ(GetU16(&f[EchoTime]), 200);
    EXPECT_EQ(f[TcgPoints], hb.tcgPoints);
    EXPECT_EQ(f[AgcGateLevel], 100);
    EXPECT_EQ(f[TracePoints], 0);
}

TEST(Writers, ShortLayoutMovesTheFieldsDown)
{
    HandBody hb;
    // Flag 0x40 selects the short layout. The flags byte is copied to offset 15, the later fields
    // move down, bytes 71 to 78 stay zero, and the checksum stays at 79.
    hb.flags = 0x40;
    std::vector<uint8_t> body = hb.Make(193);
    const std::vector<uint8_t> f = BuildHandFile(1, body.data(), 193, Dir(), 1);
    using namespace HandLayout;
    EXPECT_EQ(f[15], 0x40);
    EXPECT_EQ(GetU16(&f[Moved(EchoTime, true)]), 200);
    EXPECT_EQ(f[Moved(TcgPoints, true)], hb.tcgPoints);
    for (size_t i = 71; i < 79; ++i)
        EXPECT_EQ(f[i], 0) << i;
    EXPECT_EQ(f[79], ByteSum(f.data(), 0, 79));
}

TEST(Writers, ProbeAngles)
{
    // An angle outside the range is written as 90, while 181 is kept. The wider test holds every
    // body to at most 181.
    struct Row {
        uint32_t L;
        uint8_t bodyAngle;
        uint8_t written;
    } rows[] = {
        {193, 45, 90},    // whole degrees doubled
        {193, 100, 90},   // 200 half-degrees clamped
        {240, 200, 90},
        {240, 181, 181},
        {225, 100, 90},   // not clamped for 225, still written as 90
        {240, 255, 90},
    };
    for (const Row& r : rows) {
        HandBody hb;
        hb.angle = r.bodyAngle;
        std::vector<uint8_t> body = hb.Make(r.L);
        const std::vector<uint8_t> f = BuildHandFile(1, body.data(), r.L, Dir(), 1);
        EXPECT_EQ(f[HandLayout::ProbeAngle], r.written) << r.L << " " << int(r.bodyAngle);
    }
}

TEST(Writers, ShortHandBodyIsSavedWithZeros)
{
    HandBody hb;
    // However short the body, the file has at least 220 bytes. Only bodies longer than 225 add
    // their last 10 bytes to the checksum.
    for (uint32_t L : {1u, 20u, 60u, 120u, 227u, 230u}) {
        std::vector<uint8_t> body = hb.Make(L);
        const std::vector<uint8_t> f = BuildHandFile(1, body.data(), L, Dir(), 1);
        EXPECT_GE(f.size(), 220u) << L;
        EXPECT_EQ(f[79], uint8_t(ByteSum(f.data(), 0, 79) +
                                 (L > 225 ? ByteSum(f.data(), f.size() - 10, f.size()) : 0)))
            << L;
    }
}

TEST(Writers, AutoFiles)
{
    struct Row {
        uint8_t kind;
        uint16_t length;
        uint8_t channels;
        uint32_t L;
        size_t fileSize;
        uint8_t trailerFlag;
    } rows[] = {
        {2, 100, 3, 280, 728, 1},
        {2, 100, 3, 278, 728, 0},
        {2, 100, 2, 278, 128 + 400, 0},
        {2, 100, 1, 280, 128 + 200, 1},
        {2, 100, 9, 278, 728, 0},         // at most three channels
        {2, 100, 0, 278, 128, 0},
        {2, 100, 3, 281, 128 + 101 * 6, 1},   // x = 3: trailer byte, every word kept
        {8, 10, 4, 138, 176, 1},
        {8, 10, 4, 136, 176, 0},
        {8, 10, 4, 134, 128 + 6 * 8, 1},  // last row short: padded with zeros; x = 254
        {2, 100, 3, 40, 128, 1},          // body shorter than its record (x counted in 8 bits)
        {8, 10, 4, 80, 128, 1},
    };
    for (const Row& r : rows) {
        AutoBody ab;
        ab.length = r.length;
        ab.channels = r.channels;
        std::vector<uint8_t> body = ab.Make(r.kind, r.L);
        const std::vector<uint8_t> f = BuildAutoFile(r.kind, body.data(), r.L, Dir(), 777);
        ASSERT_EQ(f.size(), r.fileSize) << int(r.kind) << " " << r.L;
        using namespace AutoLayout;
        EXPECT_EQ(f[Kind], r.kind == 8 ? AutoThick : AutoFlaw);
        EXPECT_EQ(f[TrailerFlag], r.trailerFlag) << r.L;
        EXPECT_EQ(f[TrailerByte], r.trailerFlag ? body[r.L - 2] : 0) << r.L;
        // Thick files always report 4 channels. Flaw files report 0 when the body lacks the
        // 78-byte record, and otherwise the count capped at 3.
        EXPECT_EQ(f[Channels], r.kind == 8 ? 4 : r.L < 78 ? 0 : std::min<uint8_t>(r.channels, 3));
        EXPECT_EQ(GetU16(&f[AutoLayout::DeviceNumber]), 777);
        EXPECT_EQ(f[HeaderSum], ByteSum(f.data(), 0, HeaderSum));
        // Record fields are checked only when the body holds the whole 78-byte record; thick-only
        // fields need 88 bytes.
        if (r.L >= 78) {
            EXPECT_EQ(GetU16(&f[Length]), r.length);
            EXPECT_EQ(f[Day], 5);
            EXPECT_EQ(f[EndDay], ab.endDay);
            EXPECT_EQ(f[EndHour], ab.endHour);
            EXPECT_EQ(f[EndSecond], ab.endSecond);
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(&f[Place])), "Шов 1");
            EXPECT_EQ(f[Block], ab.block);
            EXPECT_EQ(GetU16(&f[Diameter]), ab.diameter);
        }
        if (r.kind == 8 && r.L >= 88) {
            EXPECT_EQ(GetU16(&f[SensorOffsets]), 200);
            EXPECT_EQ(GetU16(&f[AutoLayout::Velocity]), 5920);
            EXPECT_EQ(GetU16(&f[AutoLayout::HeaderSize]), GetU16(&body[AutoBodyLayout::ThickWords]));
        }
    }
}

TEST(Writers, AutoFlawDataPairs)
{
    AutoBody ab;
    ab.length = 3;
    ab.channels = 3;
    // 78 + 6 is the record plus three words. The data part is their unpacked pairs laid end to
    // end, matching the single-word table above.
    std::vector<uint8_t> body = ab.Make(2, 78 + 6);
    PutU16(&body[AutoBodyLayout::FlawWords], 0x5A93);
    PutU16(&body[AutoBodyLayout::FlawWords + 2], 0x8D00);
    PutU16(&body[AutoBodyLayout::FlawWords + 4], 0x8C00);
    const std::vector<uint8_t> f = BuildAutoFile(2, body.data(), uint32_t(body.size()), Dir(), 1);
    const std::vector<uint8_t> data(f.begin() + 128, f.end());
    EXPECT_EQ(data, (std::vector<uint8_t> {5, 1, 5, 0, 1, 3, 250, 250, 250, 250, 250, 250, 251, 251, 251, 251, 251,
                                           251}));
}

TEST(Writers, AnyBodyStaysInsideItsBuffers)
{
    // Bodies of every length up to past the longest form, with values that
    // push the angle, the levels, the channel count and the lengths to their ends.
    uint32_t seed = 12345;
    // The fixed seed gives the same bodies on every run. Round 0 uses all 0xFF, and the other
    // rounds take bits 16 and up of the state.
    auto next = [&] { return seed = seed * 1103515245u + 12345u; };
    for (uint32_t L = 0; L <= 400; ++L) {
        for (int round = 0; round < 3; ++round) {
            std::vector<uint8_t> body(L);
            for (auto& b : body)
                b = round == 0 ? 0xFF : uint8_t(next() >> 16);
            // An empty body is passed as a null pointer with length 0.
            const uint8_t* p = body.empty() ? nullptr : body.data();
            const std::vector<uint8_t> hand = BuildHandFile(1, p, L, Dir(), 1);
            // Expected trace points are 140 up to L = 228. Beyond that, 220 when L − 96 exceeds
            // 144, else 144: L = 240 gives 144 and L = 241 gives 220, as in the form table.
            const size_t P = L <= 228 ? 140 : L - 96 > 144 ? 220 : 144;
            const size_t tail = L > 225 ? 10 : 0;
            const size_t name = L > 225 ? 34 : 32;
            EXPECT_TRUE(hand.size() == 80 + P + tail || hand.size() == 80 + name + P + tail) << L;
            EXPECT_LE(hand[HandLayout::ProbeAngle], 181) << L;
            for (uint8_t kind : {uint8_t(2), uint8_t(8)}) {
                const std::vector<uint8_t> au = BuildAutoFile(kind, p, L, Dir(), 1);
                ASSERT_GE(au.size(), 128u);
                const uint8_t channels = au[AutoLayout::Channels];
                // Flaw data must split into whole words of 2 × channels bytes, and thick data into
                // rows of 8 bytes, whatever the body holds.
                EXPECT_LE(channels, kind == 2 ? 3 : 4);
                if (kind == 2 && channels) {
                    EXPECT_EQ((au.size() - 128) % (2 * channels), 0u) << L;
                }
                if (kind == 8) {
                    EXPECT_EQ((au.size() - 128) % 8, 0u) << L;
                }
            }
        }
    }
}
