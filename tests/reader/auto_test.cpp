// Automatic files: header forms, the 96/128 choice, data sizes, and the
// thickness rule.
#include <cstring>

#include "tests/reader/readerfixture.h"

namespace {

// Checks how the reader loads automatic result files, flaw or thickness, built by BuildAutoFile
// from an AutoFileSpec. It covers the decoded header fields, the choice between the 96-byte and
// 128-byte header forms by their byte sums and, when both sums hold, by data size, how the rest of
// the file becomes the data block, and which files are refused with the checksum message. Thick
// returns a thickness spec with four different sensor offsets, so the place of each offset in the
// decoded header can be seen. ConvertThicknessRow is tested on its own, on rows of four raw words
// with their expected converted values.
AutoFileSpec Thick()
{
    AutoFileSpec desc;
    desc.kind = AutoThick;
    desc.sensorOffsets[0] = 10;
    desc.sensorOffsets[1] = 20;
    desc.sensorOffsets[2] = 30;
    desc.sensorOffsets[3] = 40;
    return desc;
}

}   // namespace

TEST_F(ReaderTest, AutoFlawHeaderDecoded)
{
    AutoFileSpec desc;
    desc.place = std::string(32, 'P');   // fills its field: no terminating zero
    desc.temperature = 200;
    ASSERT_EQ(Load("a.dau", BuildAutoFile(desc)), 0);
    EXPECT_TRUE(IsAutoFlaw);
    EXPECT_FALSE(IsAutoThick || IsHandFlaw || IsHandThick);
    const TAutoFlawHeader& h = AutoFlawHeader;
    EXPECT_EQ(h.Day, 5);
    EXPECT_EQ(h.Month, 3);
    EXPECT_EQ(h.Year, 4);
    EXPECT_EQ(h.Hour, 8);
    EXPECT_EQ(h.EndHour, 9);
    EXPECT_EQ(h.EndMinute, 30);
    EXPECT_EQ(h.EndSecond, 44);
    // Read at its full 32-byte width, since the field has no zero to stop at.
    EXPECT_EQ(std::string(h.Place, 32), std::string(32, 'P'));
    EXPECT_EQ(std::string(h.Product, 9), "Pipe 1020");
    // The product field keeps a zero after its nine characters.
    EXPECT_EQ(h.Product[9], 0);
    EXPECT_EQ(h.Diameter, 1020);
    EXPECT_EQ(h.Thickness, 100);
    EXPECT_EQ(h.Block, 2);
    EXPECT_EQ(h.Temperature, 200);
    // Temperature is decoded from the raw header value: 200 reads as -55.
    EXPECT_EQ(Temperature, -55);
    EXPECT_EQ(h.Channels, 3);
    EXPECT_EQ(h.Length, 1000);
    EXPECT_EQ(h.DeviceNumber, 77);
    EXPECT_EQ(h.TrailerByte, 0x5C);
    // Three channels over 1000 mm give 6000 items. The block holds exactly that many bytes, all
    // compared below.
    EXPECT_EQ(h.ItemsRead, 6000u);
    EXPECT_EQ(blockSize, 6000u);
    const Bytes data = MakeFlawData(1000, 3);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(std::memcmp(block, data.data(), data.size()), 0);

    desc.trailerFlag = 0;
    ASSERT_EQ(Load("a.dau", BuildAutoFile(desc)), 0);
    EXPECT_EQ(AutoFlawHeader.TrailerByte, 0);
}

TEST_F(ReaderTest, AutoThickHeaderDecoded)
{
    AutoFileSpec desc = Thick();
    desc.length = 101;
    ASSERT_EQ(Load("t.dtm", BuildAutoFile(desc)), 0);
    EXPECT_TRUE(IsAutoThick);
    EXPECT_EQ(AutoThickHeader.SensorOffsets[0], 10);
    EXPECT_EQ(AutoThickHeader.SensorOffsets[3], 40);
    EXPECT_EQ(AutoThickHeader.Velocity, 5920);
    EXPECT_EQ(AutoThickHeader.ItemsRead, 51u * 4);   // words
    // Length 101 gives Length / 2 + 1 = 51 rows of four 16-bit words, so 204 words and 408 bytes.
    EXPECT_EQ(blockSize, 51u * 8);
    const Bytes data = MakeThickData(101);
    ASSERT_NE(block, nullptr);
    for (size_t i = 0; i < 51u * 4; ++i) {
        uint16_t w;
        // memcpy reads the word without an unaligned access, and it must equal the file's word as
        // GetU16 reads it.
        std::memcpy(&w, block + 2 * i, 2);
        ASSERT_EQ(w, GetU16(&data[2 * i])) << i;
    }

    // 96-byte header: no offsets, no velocity.
    desc.headerSize = 96;
    ASSERT_EQ(Load("t.dtm", BuildAutoFile(desc)), 0);
    EXPECT_EQ(AutoThickHeader.Length, 101);
    for (int s = 0; s < 4; ++s)
        EXPECT_EQ(AutoThickHeader.SensorOffsets[s], 0) << s;
    EXPECT_EQ(AutoThickHeader.Velocity, 0);
    // With the 96-byte form the item count still comes from the data that follows the header.
    EXPECT_EQ(AutoThickHeader.ItemsRead, 51u * 4);
}

// Whatever follows a correct header is the data part.
TEST_F(ReaderTest, AutoDataPartIsTheRestOfTheFile)
{
    // Each row gives the header form, the number of data bytes after it, and the item count and
    // block size the reader must report. Thickness keeps only whole 16-bit words: 1 byte gives
    // none, 9 bytes give 4 words (8 bytes), and 4097 bytes give 2048 words.
    struct Row {
        ResultKind kind;
        size_t header;
        size_t dataBytes;
        uint32_t items;
        size_t blockBytes;
    };
    const Row rows[] = {
        {AutoFlaw, 128, 0, 0, 0},       {AutoFlaw, 128, 1, 1, 1},     {AutoFlaw, 96, 7, 7, 7},
        {AutoFlaw, 128, 5000, 5000, 5000},
        {AutoThick, 128, 0, 0, 0},      {AutoThick, 128, 1, 0, 0},    {AutoThick, 128, 9, 4, 8},
        {AutoThick, 96, 17, 8, 16},     {AutoFlaw, 96, 5000, 5000, 5000},
        {AutoThick, 128, 4097, 2048, 4096},
    };
    for (const auto& r : rows) {
        AutoFileSpec desc = r.kind == AutoThick ? Thick() : AutoFileSpec{};
        desc.headerSize = r.header;
        Bytes data(r.dataBytes);
        for (size_t i = 0; i < data.size(); ++i)
            data[i] = uint8_t(i % 251 + 1);
        desc.SetData(data);
        const std::string name = FixtureName("d", r.kind);
        ASSERT_EQ(Load(name, BuildAutoFile(desc)), 0) << r.dataBytes;
        ASSERT_NE(block, nullptr);
        const uint32_t items = r.kind == AutoThick ? AutoThickHeader.ItemsRead : AutoFlawHeader.ItemsRead;
        EXPECT_EQ(items, r.items) << r.dataBytes;
        EXPECT_EQ(blockSize, r.blockBytes) << r.dataBytes;
        EXPECT_EQ(DataBufferSize, r.blockBytes) << r.dataBytes;
        // The bytes in order, and nothing but zeros after them.
        EXPECT_EQ(Bytes(block, block + blockSize), Bytes(data.begin(), data.begin() + r.blockBytes)) << r.dataBytes;
        // At least two zero bytes follow the data in the buffer.
        EXPECT_EQ(block[blockSize], 0) << r.dataBytes;
        EXPECT_EQ(block[blockSize + 1], 0) << r.dataBytes;
    }
    // None of these sizes raises a message.
    EXPECT_TRUE(messages.shown.empty());
}

// Counts beyond 16 bits: three channels over 65535 mm, and a thickness run.
TEST_F(ReaderTest, ItemsReadHoldsLargeCounts)
{
    AutoFileSpec flaw;
    flaw.length = 65535;
    ASSERT_EQ(Load("big.dau", BuildAutoFile(flaw)), 0);
    // 65535 mm times three channels times two bytes is 393210, past 16 bits.
    EXPECT_EQ(AutoFlawHeader.ItemsRead, 65535u * 3 * 2);
    EXPECT_EQ(blockSize, 65535u * 3 * 2);

    AutoFileSpec thick = Thick();
    thick.length = 65535;
    Bytes data = MakeThickData(65535);
    data.resize(data.size() * 2);   // more words than 65535
    thick.SetData(data);
    ASSERT_EQ(Load("big.dtm", BuildAutoFile(thick)), 0);
    // The count covers every word of the doubled data: 32768 rows times four words times two, or
    // 262144.
    EXPECT_EQ(AutoThickHeader.ItemsRead, (65535u / 2 + 1) * 4 * 2);
}

// Both sums hold: the form whose data part fits Length wins.
TEST_F(ReaderTest, AmbiguousHeaderDecidedByDataSize)
{
    struct Row {
        const char* what;
        AutoFileSpec desc;
        size_t header;
    };
    AutoFileSpec flaw128;
    flaw128.bothSumsHold = true;
    AutoFileSpec flaw96 = flaw128;
    flaw96.headerSize = 96;
    AutoFileSpec thick128 = Thick();
    thick128.bothSumsHold = true;
    AutoFileSpec thick96 = thick128;
    thick96.headerSize = 96;
    AutoFileSpec oneChannel = flaw128;
    oneChannel.channels = 1;
    oneChannel.length = 40;
    // Neither fits exactly: the nearer one.
    AutoFileSpec near128 = flaw128;
    // Six bytes more than the 128-byte form fits, and six fewer than the 96-byte form fits, keep
    // each file nearer to its own form.
    near128.extraBytes = 6;
    AutoFileSpec near96 = flaw96;
    near96.extraBytes = -6;
    const Row rows[] = {
        {"flaw 128", flaw128, 128}, {"flaw 96", flaw96, 96}, {"thick 128", thick128, 128},
        {"thick 96", thick96, 96},  {"one channel 128", oneChannel, 128},
        {"near 128", near128, 128}, {"near 96", near96, 96},
    };
    for (const auto& r : rows) {
        const Bytes file = BuildAutoFile(r.desc);
        // Both sums really hold.
        ASSERT_EQ(ByteSum(file.data(), 0, 95), file[95]) << r.what;
        ASSERT_EQ(ByteSum(file.data(), 0, 127), file[127]) << r.what;
        const std::string name = FixtureName("amb", r.desc.kind);
        ASSERT_EQ(Load(name, file), 0) << r.what;
        const uint32_t items = r.desc.kind == AutoThick ? AutoThickHeader.ItemsRead : AutoFlawHeader.ItemsRead;
        // Thickness items are words, so the byte count is twice the item count. The expected size
        // is the rest of the file after the winning header, rounded down to whole words.
        const size_t bytes = r.desc.kind == AutoThick ? items * 2 : items;
        EXPECT_EQ(bytes, (file.size() - r.header) / (r.desc.kind == AutoThick ? 2 : 1) *
                             (r.desc.kind == AutoThick ? 2 : 1))
            << r.what;
        ASSERT_NE(block, nullptr);
        // The block must start right after the header form that won.
        EXPECT_EQ(std::memcmp(block, file.data() + r.header, bytes), 0) << r.what;
    }
}

TEST_F(ReaderTest, AutoHeaderRefusals)
{
    struct Row {
        const char* what;
        AutoFileSpec desc;
    };
    AutoFileSpec sum128;
    sum128.sumDelta = 3;
    AutoFileSpec sum96;
    sum96.headerSize = 96;
    // sum96 is also too short for the 128-byte form, so neither form can pass.
    sum96.sumDelta = 3;
    sum96.SetData(Bytes(20, 0));   // the file ends before byte 127
    AutoFileSpec cut128;
    cut128.SetData(Bytes());
    cut128.extraBytes = -1;      // 127 bytes
    AutoFileSpec cut96;
    cut96.headerSize = 96;
    cut96.SetData(Bytes());
    cut96.extraBytes = -1;       // 95 bytes
    AutoFileSpec bare;
    bare.SetData(Bytes());
    bare.extraBytes = -120;      // 8 bytes
    const Row rows[] = {
        {"128 sum", sum128}, {"96 sum", sum96}, {"ends inside 128", cut128},
        {"ends inside 96", cut96}, {"8 bytes", bare},
    };
    for (const auto& r : rows) {
        messages.Clear();
        // Each refusal returns -1 and shows _errchecksum followed by the file's path, whatever the
        // cause.
        EXPECT_EQ(Open("r.dau", BuildAutoFile(r.desc)), -1) << r.what;
        ASSERT_EQ(messages.shown.size(), 1u) << r.what;
        EXPECT_EQ(messages.shown[0].text, std::string(Dorvres::_errchecksum) + Path("r.dau")) << r.what;
    }
}

// A 127-byte file whose missing last byte would make the 128 sum hold: the
// reader never takes a header form the file does not hold.
TEST_F(ReaderTest, TruncatedHeaderNeverAccepted)
{
    AutoFileSpec desc;
    desc.SetData(Bytes());
    Bytes file = BuildAutoFile(desc);
    // Before this step, the sum of bytes 0 to 126 equalled byte 127. Shifting byte 126 by 0xFF
    // minus that byte makes the sum 0xFF, which would match a last byte of 0xFF that the file does
    // not have.
    file[126] = uint8_t(file[126] + 0xFF - file[127]);   // sum of 0..126 becomes 0xFF
    file.pop_back();
    EXPECT_EQ(Open("t.dau", file), -1);
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{std::string(Dorvres::_errchecksum) + Path("t.dau")});
}

TEST(ConvertThicknessRow, RuleAndCodes)
{
    TAutoThickHeader h;
    struct Row {
        uint16_t row[4];
        uint16_t offsets[4];
        uint16_t velocity;
        int32_t out[4];
    };
    // Each row gives raw words, per-sensor offsets, velocity and the expected output. 0xFFFF and
    // 0xFFFE pass through unchanged. Other words, 0xFFFD included, become (5 × word − offset) ×
    // velocity / 200, or 0 when that is not positive. Example: 1000 with offset 200 gives 4800 ×
    // 5920 / 200 = 142080, and 41 with offset 200 gives 5 × 5920 / 200 = 148.
    const Row rows[] = {
        {{0xFFFF, 0xFFFE, 1000, 0}, {0, 0, 200, 100}, 5920, {65535, 65534, 142080, 0}},
        {{0xFFFD, 1, 40, 41}, {0, 5, 200, 200}, 5920, {int32_t(5 * 65533LL * 5920 / 200), 0, 0, 148}},
        // 5 x 65533 x 65535 passes 32 bits before the division.
        {{0xFFFD, 0xFFFD, 0xFFFF, 0xFFFE}, {0, 65535, 0, 0}, 65535,
         {int32_t(5 * 65533LL * 65535 / 200), int32_t((5 * 65533LL - 65535) * 65535 / 200), 65535, 65534}},
        {{100, 100, 100, 100}, {0, 0, 0, 0}, 0, {0, 0, 0, 0}},
    };
    for (const auto& r : rows) {
        for (int s = 0; s < 4; ++s)
            h.SensorOffsets[s] = r.offsets[s];
        h.Velocity = r.velocity;
        // out starts at -1, so every slot is seen to be written, zeros included.
        int32_t out[4] = {-1, -1, -1, -1};
        ConvertThicknessRow(r.row, out, h);
        for (int s = 0; s < 4; ++s)
            EXPECT_EQ(out[s], r.out[s]) << r.row[s] << " sensor " << s;
    }
}
