// Manual files: forms, length rules, checksum coverage and the decoded header.
#include <unistd.h>

#include <cstring>

#include "tests/reader/readerfixture.h"

namespace {

HandFileSpec Extended(uint8_t points, bool block)
{
    HandFileSpec desc;
    desc.format = HandFormat::Extended;
    desc.tracePoints = points;
    desc.objectBlock = block;
    return desc;
}

}   // namespace

// Each accepted form: file length, header length, trace length and format.
TEST_F(ReaderTest, ManualFormsAndLengths)
{
    struct Row {
        const char* what;
        HandFileSpec desc;
        size_t size;
        uint8_t header, trace, blockSize;
        bool extended;
    };
    HandFileSpec normal, normalBlock, shortLayout, h64, h64Block, h64Short, older, olderBlock, oneTcg, thick;
    normalBlock.objectBlock = true;
    shortLayout.shortLayout = true;
    shortLayout.objectBlock = true;
    h64.headerSize = 64;
    h64Block.headerSize = 64;
    h64Block.objectBlock = true;
    h64Short.headerSize = 64;
    h64Short.shortLayout = true;
    older.format = HandFormat::OlderTrailer;
    olderBlock.format = HandFormat::OlderTrailer;
    olderBlock.objectBlock = true;
    oneTcg.tcgPointsByte = 0;   // one TCG point in an 80-byte header
    thick.kind = HandThick;
    HandFileSpec longTrailer = Extended(144, true);
    longTrailer.trailerLength = 20;
    HandFileSpec maxTrailer = Extended(10, false);
    maxTrailer.trailerLength = 174;   // header with trailer: 255 bytes
    HandFileSpec shortExt = Extended(140, true);
    shortExt.shortLayout = true;
    HandFileSpec oneTcgExt = Extended(144, false);
    oneTcgExt.tcgPointsByte = 0;
    HandFileSpec oneTcgShort;
    oneTcgShort.shortLayout = true;
    oneTcgShort.objectBlock = true;
    oneTcgShort.tcgPointsByte = 0;
    const Row rows[] = {
        {"normal", normal, 220, 80, 140, 32, false},
        {"normal with block", normalBlock, 252, 80, 140, 32, false},
        {"short layout", shortLayout, 252, 80, 140, 32, false},
        {"64-byte header", h64, 204, 64, 140, 32, false},
        {"64-byte header with block", h64Block, 236, 64, 140, 32, false},
        {"64-byte short layout", h64Short, 204, 64, 140, 32, false},
        {"older trailer", older, 229, 80, 140, 34, true},
        {"older trailer with block", olderBlock, 263, 80, 140, 34, true},
        {"one TCG point", oneTcg, 220, 80, 140, 32, false},
        {"one TCG point extended", oneTcgExt, 234, 80, 144, 34, true},
        {"one TCG point short layout", oneTcgShort, 252, 80, 140, 32, false},
        {"thickness gauge", thick, 220, 80, 140, 32, false},
        {"extended 140", Extended(140, false), 230, 80, 140, 34, true},
        {"extended 144 with block", Extended(144, true), 268, 80, 144, 34, true},
        {"extended 220", Extended(220, false), 310, 80, 220, 34, true},
        {"extended 220 with block", Extended(220, true), 344, 80, 220, 34, true},
        {"extended short layout", shortExt, 264, 80, 140, 34, true},
        {"longer trailer", longTrailer, 80 + 34 + 144 + 21, 80, 144, 34, true},
        {"longest trailer", maxTrailer, 80 + 10 + 175, 80, 10, 34, true},
    };
    for (const auto& r : rows) {
        messages.Clear();
        const Bytes file = BuildHandFile(r.desc);
        ASSERT_EQ(file.size(), r.size) << r.what;
        const std::string name = FixtureName("m", r.desc.kind);
        ASSERT_EQ(Load(name, file), 0) << r.what;
        EXPECT_TRUE(messages.shown.empty()) << r.what;
        EXPECT_EQ(IsHandFlaw, r.desc.kind == HandFlaw) << r.what;
        EXPECT_EQ(IsHandThick, r.desc.kind == HandThick) << r.what;
        EXPECT_EQ(HandHeader.HeaderLength, r.header) << r.what;
        EXPECT_EQ(HandHeader.TracePoints, r.trace) << r.what;
        EXPECT_EQ(HandHeader.ObjectBlockSize, r.blockSize) << r.what;
        EXPECT_EQ(IsExtendedFormat, r.extended) << r.what;
        ASSERT_NE(block, nullptr) << r.what;
        EXPECT_EQ(blockSize, r.trace) << r.what;
        EXPECT_EQ(DataBufferSize, r.trace) << r.what;
        EXPECT_EQ(HandHeader.PointsRead, r.trace) << r.what;
        const Bytes trace = MakeTrace(r.trace);
        EXPECT_EQ(std::memcmp(block, trace.data(), r.trace), 0) << r.what;
        EXPECT_EQ(block[r.trace], 0) << r.what;   // one cleared byte past the trace
        EXPECT_FALSE(HasObjectBlock) << r.what;   // cleared once the block is read
        if (r.desc.objectBlock) {
            EXPECT_STREQ(HandHeader.ObjectName, "Object 1") << r.what;
        }
        if (r.extended) {
            EXPECT_EQ(HandHeader.AddGateStart, 600) << r.what;
            EXPECT_EQ(HandHeader.AddGateLength, 100) << r.what;
            EXPECT_EQ(HandHeader.AddGateLevel, 40) << r.what;
            EXPECT_EQ(HandHeader.AddGateOn, 1) << r.what;
            EXPECT_EQ(HandHeader.Reserved[0], 0x11) << r.what;
            EXPECT_EQ(HandHeader.Reserved[1], 0x22) << r.what;
            EXPECT_EQ(HandHeader.TrailerLast, 0x33) << r.what;
        } else {
            EXPECT_EQ(HandHeader.AddGateStart, 0) << r.what;
            EXPECT_EQ(HandHeader.TrailerLast, 0) << r.what;
        }
    }
}

// One byte more or less than the expected length, for each form.
TEST_F(ReaderTest, ManualLengthMustBeExact)
{
    HandFileSpec h64;
    h64.headerSize = 64;
    HandFileSpec older;
    older.format = HandFormat::OlderTrailer;
    older.objectBlock = true;
    HandFileSpec normalBlock;
    normalBlock.objectBlock = true;
    const HandFileSpec descs[] = {HandFileSpec{}, normalBlock, h64, older, Extended(220, false),
                                  Extended(144, true)};
    for (const auto& base : descs) {
        for (long delta : {-1L, 1L, 32L}) {
            messages.Clear();
            HandFileSpec desc = base;
            desc.extraBytes = delta;
            const std::string name = "len.dhn";
            EXPECT_EQ(Open(name, BuildHandFile(desc)), -1) << HandFileBytes(base) << " " << delta;
            ASSERT_EQ(messages.shown.size(), 1u);
            // Cutting a trailer byte makes it read as 0xFF, which breaks the sum.
            const bool cutTrailer = delta < 0 && HandTrailerBytes(base) > 0;
            EXPECT_EQ(messages.shown[0].text,
                      std::string(cutTrailer ? Dorvres::_errchecksum : Dorvres::_errlength) + Path(name))
                << HandFileBytes(base) << " " << delta;
        }
    }
}

TEST_F(ReaderTest, SweepEndZeroIsALengthError)
{
    for (size_t header : {size_t(80), size_t(64)}) {
        messages.Clear();
        HandFileSpec desc;
        desc.headerSize = header;
        desc.sweepEnd = 0;
        EXPECT_EQ(Open("z.dhn", BuildHandFile(desc)), -1);
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].text, std::string(Dorvres::_errlength) + Path("z.dhn"));
    }
}

// The sum covers header bytes 0..H-2 and every trailer byte, nothing else.
TEST_F(ReaderTest, ChecksumCoverage)
{
    HandFileSpec ext = Extended(144, true);
    ext.trailerLength = 12;
    HandFileSpec older;
    older.format = HandFormat::OlderTrailer;
    HandFileSpec h64;
    h64.headerSize = 64;
    HandFileSpec normal;
    normal.objectBlock = true;
    const size_t extTrailer = HandTrailerOffset(ext);
    const size_t olderTrailer = HandTrailerOffset(older);
    struct Row {
        const char* what;
        HandFileSpec desc;
        size_t offset;
        bool covered;
        uint8_t mask = 0x01;
    };
    const Row rows[] = {
        {"day", normal, 3, true},
        {"gate start", normal, 20, true},
        {"echo time", normal, 51, true},
        {"last TCG time", normal, 77, true},
        {"sum itself", normal, 79, true},
        {"object name", normal, 85, false},
        {"trace", normal, 80 + 32 + 70, false},
        {"64: day", h64, 3, true},
        {"64: byte 62", h64, 62, true},
        {"64: trace", h64, 100, false},
        {"ext: object name", ext, 90, false},
        {"ext: trace", ext, 80 + 34 + 10, false},
        // 12 to 11: one trailer byte less. A longer length would take k bytes
        // past the end, read as 0xFF each, and k + k x 0xFF wraps to 0.
        {"ext: trailer length byte", ext, extTrailer, true, 0x07},
        {"ext: add gate start", ext, extTrailer + 1, true},
        {"ext: last trailer byte", ext, extTrailer + 12, true},
        {"older: first trailer byte", older, olderTrailer, true},
        {"older: last trailer byte", older, olderTrailer + 8, true},
        {"older: trace", older, 80 + 5, false},
    };
    for (const auto& r : rows) {
        messages.Clear();
        HandFileSpec desc = r.desc;
        Bytes file = BuildHandFile(desc);
        ASSERT_LT(r.offset, file.size()) << r.what;
        desc.afterSum = {{r.offset, uint8_t(file[r.offset] ^ r.mask)}};
        const int rc = Open("sum.dhn", BuildHandFile(desc));
        if (rc == 0)
            std::free(ReadResultData());
        if (r.covered) {
            EXPECT_EQ(rc, -1) << r.what;
            ASSERT_EQ(messages.shown.size(), 1u) << r.what;
            EXPECT_EQ(messages.shown[0].text, std::string(Dorvres::_errchecksum) + Path("sum.dhn")) << r.what;
        } else {
            EXPECT_EQ(rc, 0) << r.what;
            EXPECT_TRUE(messages.shown.empty()) << r.what;
        }
    }
}

// Trailer forms the reader cannot take are refused with the checksum
// message, never read past the header buffer.
TEST_F(ReaderTest, TrailerBounds)
{
    struct Row {
        const char* what;
        HandFileSpec desc;
        bool ok;
    };
    auto points = [](uint8_t n) {
        HandFileSpec s;
        s.beforeSum = {{78, n}};
        s.extraBytes = 10;
        return s;
    };
    auto trailer = [](uint8_t c) {
        HandFileSpec s = Extended(140, false);
        s.trailerLength = c;
        return s;
    };
    HandFileSpec cutLengthByte = Extended(140, false);
    cutLengthByte.extraBytes = -10;   // ends before the length byte: it reads as 0xFF
    HandFileSpec cutTrailer = Extended(140, false);
    cutTrailer.extraBytes = -3;
    const Row rows[] = {
        {"TracePoints 1", points(1), false},   {"TracePoints 8", points(8), false},
        {"TrailerLength 0", trailer(0), false}, {"TrailerLength 8", trailer(8), false},
        {"TrailerLength 9", trailer(9), true},  {"TrailerLength 174", trailer(174), true},
        {"TrailerLength 175", trailer(175), false}, {"TrailerLength 255", trailer(255), false},
        {"no length byte", cutLengthByte, false}, {"trailer cut short", cutTrailer, false},
    };
    for (const auto& r : rows) {
        messages.Clear();
        const int rc = Open("t.dhn", BuildHandFile(r.desc));
        if (rc == 0)
            std::free(ReadResultData());
        EXPECT_EQ(rc, r.ok ? 0 : -1) << r.what;
        if (!r.ok) {
            ASSERT_EQ(messages.shown.size(), 1u) << r.what;
            const std::string text = messages.shown[0].text;
            // A cut trailer may pass its sum by chance and then fail on length.
            if (std::string(r.what) == "trailer cut short")
                EXPECT_TRUE(text == std::string(Dorvres::_errchecksum) + Path("t.dhn") ||
                            text == std::string(Dorvres::_errlength) + Path("t.dhn"));
            else
                EXPECT_EQ(text, std::string(Dorvres::_errchecksum) + Path("t.dhn")) << r.what;
        }
    }
}

// TcgPoints byte 0 in the header: 64-byte form when its sum and size hold,
// else the 80-byte form with one TCG point.
TEST_F(ReaderTest, SixtyFourOrEightyWithOneTcgPoint)
{
    HandFileSpec one;
    one.tcgPointsByte = 0;
    one.tcgTimes[0] = 0x1234;
    one.tcgTimes[7] = 777;
    ASSERT_EQ(Load("one.dhn", BuildHandFile(one)), 0);
    EXPECT_EQ(HandHeader.HeaderLength, 80);
    EXPECT_EQ(HandHeader.TcgPoints, 1);
    EXPECT_EQ(HandHeader.TcgTimes[0], 0x1234);
    EXPECT_EQ(HandHeader.TcgTimes[7], 777);

    // A 64-byte header after it: no TCG time of the earlier file survives.
    HandFileSpec h64;
    h64.headerSize = 64;
    h64.tcgTimes[0] = 0x0042;
    ASSERT_EQ(Load("h64.dhn", BuildHandFile(h64)), 0);
    EXPECT_EQ(HandHeader.HeaderLength, 64);
    EXPECT_EQ(HandHeader.TcgPoints, 1);
    EXPECT_EQ(HandHeader.TcgTimes[0], 0x0042);   // low byte 62; byte 63 is the sum
    for (int i = 1; i < 8; ++i)
        EXPECT_EQ(HandHeader.TcgTimes[i], 0) << i;

    // A 64-byte header with a wrong sum is a checksum error, one with a right
    // sum but the wrong size a length error.
    messages.Clear();
    h64.sumDelta = 1;
    EXPECT_EQ(Open("bad.dhn", BuildHandFile(h64)), -1);
    h64.sumDelta = 0;
    h64.extraBytes = 2;
    EXPECT_EQ(Open("bad.dhn", BuildHandFile(h64)), -1);
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(messages.shown[0].text, std::string(Dorvres::_errchecksum) + Path("bad.dhn"));
    EXPECT_EQ(messages.shown[1].text, std::string(Dorvres::_errlength) + Path("bad.dhn"));
}

TEST_F(ReaderTest, ManualFieldsDecoded)
{
    HandFileSpec desc;
    desc.kind = HandThick;
    desc.objectBlock = true;
    desc.objectName = std::string("\xCE\xE1\xFA\xE5\xEA\xF2", 6);   // cp1251
    desc.writerDepths = false;
    desc.gateStartMm = 111;
    desc.gateLengthMm = 222;
    desc.sweepStartMm = 333;
    desc.sweepEndMm = 1237;
    desc.tcgPointsByte = 3;
    desc.tcgGains[0] = 20;
    desc.tcgGains[7] = 2;
    desc.temperature = 250;
    desc.flags = 0x25;
    ASSERT_EQ(Load("f.dht", BuildHandFile(desc)), 0);
    const THandHeader& h = HandHeader;
    EXPECT_EQ(h.Day, 5);
    EXPECT_EQ(h.Month, 3);
    EXPECT_EQ(h.Year, 4);
    EXPECT_EQ(h.Hour, 10);
    EXPECT_EQ(h.Minute, 20);
    EXPECT_EQ(h.Second, 30);
    EXPECT_EQ(h.ProbeNumber, 12);
    EXPECT_EQ(h.DeviceNumber, 321);
    EXPECT_EQ(h.Gain, 40);
    EXPECT_EQ(h.Flags, 0x25);
    EXPECT_EQ(h.FlawX, 256);
    EXPECT_EQ(h.FlawY, 119);
    EXPECT_EQ(h.GateStart, 500);
    EXPECT_EQ(h.GateLength, 300);
    EXPECT_EQ(h.GateLevel, 50);
    EXPECT_EQ(h.ProbeAngle, 130);
    EXPECT_EQ(h.Velocity, 3240);
    EXPECT_EQ(h.PrismDelay, 250);
    EXPECT_EQ(h.Temperature, 250);
    EXPECT_EQ(Temperature, -5);
    EXPECT_EQ(h.SweepStart, 0);
    EXPECT_EQ(h.SweepEnd, 1000);
    EXPECT_EQ(h.Frequency, 2500);
    EXPECT_EQ(h.GateStartMm, 111);
    EXPECT_EQ(h.GateLengthMm, 222);
    EXPECT_EQ(h.SweepStartMm, 333);
    EXPECT_EQ(h.SweepEndMm, 1230);
    EXPECT_EQ(h.EchoTime, 200);
    EXPECT_EQ(h.TcgPoints, 4);
    EXPECT_EQ(h.TcgGains[0], 6);
    EXPECT_EQ(h.TcgGains[7], 0);
    EXPECT_EQ(h.TcgTimes[7], 80);
    EXPECT_EQ(std::string(h.ObjectName), desc.objectName);
    EXPECT_EQ(h.ObjectName[6], 0);
}

TEST_F(ReaderTest, NoTcgPointsLeavesThemUnfilled)
{
    HandFileSpec desc;
    desc.tcgPointsByte = 0xFF;
    ASSERT_EQ(Load("t.dhn", BuildHandFile(desc)), 0);
    EXPECT_EQ(HandHeader.TcgPoints, 0);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(HandHeader.TcgGains[i], 0);
        EXPECT_EQ(HandHeader.TcgTimes[i], 0);
    }
}

// Short layout: fields after the depth fields 8 bytes down, depths unfilled.
TEST_F(ReaderTest, ShortLayoutFields)
{
    HandFileSpec desc;
    desc.shortLayout = true;
    desc.agcGateOn = 1;
    desc.agcGateStart = 500;
    desc.echoTime = 4321;
    desc.tcgPointsByte = 1;
    desc.tcgTimes[7] = 999;
    desc.objectBlock = true;
    ASSERT_EQ(Load("s.dhn", BuildHandFile(desc)), 0);
    EXPECT_EQ(HandHeader.Flags & 0x40, 0x40);
    EXPECT_EQ(HandHeader.EchoTime, 4321);
    EXPECT_EQ(HandHeader.TcgPoints, 2);
    EXPECT_EQ(HandHeader.TcgTimes[7], 999);
    EXPECT_EQ(HandHeader.GateStartMm, 0);
    EXPECT_EQ(HandHeader.AgcGateStartMm, 0);
    EXPECT_EQ(VelocityCos, 0u);
    EXPECT_STREQ(HandHeader.ObjectName, "Object 1");
}

// Gate depths from the beam geometry; the clamp only in the extended format.
TEST_F(ReaderTest, GateDepthsAndAngleClamp)
{
    HandFileSpec desc = Extended(144, false);
    desc.agcGateOn = 1;
    desc.agcGateStart = 500;
    desc.agcGateLength = 300;
    desc.addGateOn = 1;
    desc.addGateStart = 500;
    desc.addGateLength = 300;
    ASSERT_EQ(Load("g.dhn", BuildHandFile(desc)), 0);
    EXPECT_EQ(VelocitySin, 2936u);
    EXPECT_EQ(VelocityCos, 1369u);
    EXPECT_EQ(HandHeader.AgcGateStartMm, 325);
    EXPECT_EQ(HandHeader.AgcGateLengthMm, 205);
    EXPECT_EQ(HandHeader.AddGateStartMm, 325);
    EXPECT_EQ(HandHeader.AddGateLengthMm, 205);

    desc.addGateOn = 0;
    desc.agcGateOn = 0;
    ASSERT_EQ(Load("g.dhn", BuildHandFile(desc)), 0);
    EXPECT_EQ(HandHeader.AgcGateStartMm, 0);
    EXPECT_EQ(HandHeader.AddGateStartMm, 0);

    const struct { uint8_t angle; bool extended; uint8_t kept; uint32_t sin, cos; } rows[] = {
        {200, true, 90, 3240u * 28284 / 40000, 3240u * 28284 / 40000},
        {181, true, 181, 3240u * 28284 / 40000, 3240u * 28284 / 40000},   // 181 / 2 is 90: no clamp
        {200, false, 200, 3240u * 28284 / 40000, 3240u * 28284 / 40000},  // outside the table: as 90
        {255, false, 255, 3240u * 28284 / 40000, 3240u * 28284 / 40000},
        {180, false, 180, 3240, 0},
        {0, true, 0, 0, 3240},
    };
    for (const auto& r : rows) {
        HandFileSpec s = r.extended ? Extended(140, false) : HandFileSpec{};
        s.probeAngle = r.angle;
        s.agcGateOn = 1;
        s.agcGateStart = 1000;
        ASSERT_EQ(Load("a.dhn", BuildHandFile(s)), 0) << int(r.angle);
        EXPECT_EQ(HandHeader.ProbeAngle, r.kept) << int(r.angle);
        EXPECT_EQ(VelocitySin, r.sin) << int(r.angle);
        EXPECT_EQ(VelocityCos, r.cos) << int(r.angle);
    }
}

// The manual file is read once, with its header: a file cut after it was
// accepted still gives the trace the header was checked against.
TEST_F(ReaderTest, TraceComesFromTheOneRead)
{
    HandFileSpec desc;
    desc.objectBlock = true;
    const Bytes bytes = BuildHandFile(desc);
    const std::string path = Write("r.dhn", bytes);
    ASSERT_EQ(ReadResultFile(path), 0);
    ASSERT_EQ(truncate(path.c_str(), 150), 0);
    block = ReadResultData(&blockSize);
    ASSERT_NE(block, nullptr);
    ASSERT_EQ(blockSize, 140u);
    EXPECT_EQ(Bytes(block, block + blockSize), Bytes(bytes.begin() + 80 + 32, bytes.end()));
    EXPECT_EQ(block[140], 0);
    EXPECT_EQ(std::string(HandHeader.ObjectName), "Object 1");
    EXPECT_TRUE(messages.shown.empty());
}

// ReadResultData fails when the file lost its data part after it was accepted.
TEST_F(ReaderTest, ShortDataReadFails)
{
    const std::string path = Write("r.dau", BuildAutoFile(AutoFileSpec{}));
    ASSERT_EQ(ReadResultFile(path), 0);
    ASSERT_EQ(truncate(path.c_str(), 1000), 0);
    EXPECT_EQ(ReadResultData(&blockSize), nullptr);
    EXPECT_EQ(blockSize, 0u);
    EXPECT_EQ(DataBufferSize, 0u);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, Dorvres::_errread);
    // The file is closed: another read fails the same way.
    messages.Clear();
    EXPECT_EQ(ReadResultData(), nullptr);
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{Dorvres::_errread});
}
