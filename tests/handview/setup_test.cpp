/*
 * Checks how a hand-inspection result is turned into view state: the header strip captions and
 * temperature, the protocol image height, the bounded object name, and whole files written as
 * fixtures, read back and attached to a TViewHDef. File tests go through ReadResultFile,
 * ReadResultData and AttachHandFile, then LoadHandGlyphs, SetCanvas and ProtocolCanvas before
 * DrawAll, and the caller frees the data buffer afterward. Reader results reach the view through
 * globals such as HandHeader, IsExtendedFormat and IsHandThick.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "common/cp1251.h"
#include "handview/viewutil.h"
#include "platform/base/messages.h"
#include "support/fixtures/resultfixtures.h"
#include "viewer/core/handsetup.h"

namespace {

// MakeHandStrip also fills the DateText and TimeText globals. The temperature byte reads as ones'
// complement: 250 is the inverse of 5 and gives -5C, 128 gives -127C, 255 is negative zero and
// shows 0C, and positives get a plus sign.
TEST(HandStrip, CaptionsOfTheHeaderStrip)
{
    THandHeader h = PlainHeader();   // 05-03-2007 09:04:00, device 1234, probe 17
    THandStrip s = MakeHandStrip(h, DecodeTemperature(250));
    EXPECT_EQ(s.Date, "Дата:05-03-2007");
    EXPECT_EQ(s.Begin, "Начало:09:04:00");
    EXPECT_EQ(s.Device, "Номер прибора:1234");
    EXPECT_EQ(s.Block, "Блок:17");
    EXPECT_EQ(s.Temperature, "Температура:-5C");
    EXPECT_STREQ(DateText, "05-03-2007");
    EXPECT_STREQ(TimeText, "09:04:00");
    struct Case {
        uint8_t raw;
        const char* text;
    } cases[] = {{255, "Температура:0C"}, {127, "Температура:+127C"}, {128, "Температура:-127C"},
                 {0, "Температура:0C"}, {20, "Температура:+20C"}};
    for (const Case& c : cases)
        EXPECT_EQ(MakeHandStrip(h, DecodeTemperature(c.raw)).Temperature, c.text) << int(c.raw);
}

// Only the low two bits decide: a value of 1 there gives 230, so 0x41 matches 0x01, while 0, 2 and
// 3 give 160.
TEST(HandStrip, ProtocolImageHeightByTheGainBits)
{
    EXPECT_EQ(HandProtocolHeight(0x01), 230);
    EXPECT_EQ(HandProtocolHeight(0x41), 230);
    EXPECT_EQ(HandProtocolHeight(0x00), 160);
    EXPECT_EQ(HandProtocolHeight(0x02), 160);
    EXPECT_EQ(HandProtocolHeight(0x03), 160);
}

// HandObjectName converts CP1251 to UTF-8 but reads no more than ObjectBlockSize bytes, so a name
// without a zero byte stops at the block end; each one-byte letter becomes two UTF-8 bytes, so 32
// bytes give 64.
TEST(HandStrip, ObjectNameReadsAtMostItsBlock)
{
    THandHeader h;
    // A full extended block without a terminating zero: 34 times "Я" (0xDF).
    h.ObjectBlockSize = 34;
    std::memset(h.ObjectName, 0xDF, sizeof h.ObjectName);
    std::string expected;
    for (int i = 0; i < 34; ++i)
        expected += "Я";
    EXPECT_EQ(HandObjectName(h), expected);
    // A normal block is 32 bytes: what lies beyond is not the name's.
    h.ObjectBlockSize = 32;
    EXPECT_EQ(HandObjectName(h), expected.substr(0, 32 * 2));
    // A zero byte ends the name early even though a non-zero byte follows it.
    std::memcpy(h.ObjectName, "\xD2\xF0\xF3\xE1\xE0\0\xDF", 7);
    EXPECT_EQ(HandObjectName(h), "Труба");
}

struct FileCase {
    const char* name;
    HandFileSpec desc;
    int width, height;
};

// Width and height follow the format and trace points: normal gives 160x80, extended with 220
// points 240x126, and thick extended with 144 points 160x120.
TEST(HandFiles, OpenedFilesGetTheirScreens)
{
    HandFileSpec normal;
    normal.objectBlock = true;
    normal.objectName = Utf8ToCp1251("Труба 1");
    HandFileSpec wide;
    wide.format = HandFormat::Extended;
    wide.tracePoints = 220;
    HandFileSpec thick;
    thick.kind = HandThick;
    thick.format = HandFormat::Extended;
    thick.tracePoints = 144;
    thick.objectBlock = true;
    thick.objectName = std::string(40, '\xDF');   // cut to the block's 34 bytes
    const FileCase cases[] = {
        {"normal .dhn", normal, 160, 80},
        {"extended 220 .dhn", wide, 240, 126},
        {"extended 144 .dht", thick, 160, 120},
    };
    std::string dir = MakeTempDir("handview");
    for (const FileCase& c : cases) {
        // Collects any messages the reader shows; a clean read must show none.
        RecordingMessages messages;
        std::string path = WriteFixture(dir, FixtureName("f", c.desc.kind), BuildHandFile(c.desc));
        ASSERT_EQ(ReadResultFile(path), 0) << c.name;
        size_t size = 0;
        uint8_t* data = ReadResultData(&size);
        ASSERT_NE(data, nullptr) << c.name;
        EXPECT_TRUE(messages.shown.empty()) << c.name;
        TViewHDef v;
        // Attaching sets the default zoom 3 and the text margins 20 and 10 checked below.
        AttachHandFile(v, &HandHeader, data, size);
        LoadHandGlyphs(v);
        EXPECT_EQ(v.Width, c.width) << c.name;
        EXPECT_EQ(v.Height, c.height) << c.name;
        EXPECT_EQ(v.ZoomX, 3);
        EXPECT_EQ(v.TextX, 20);
        EXPECT_EQ(v.TextTop, 10);
        TBitmap picture(v.SurfaceWidth(3), v.SurfaceHeight(3)), protocol(700, 160);
        v.SetCanvas(picture.Canvas());
        v.ProtocolCanvas = protocol.Canvas();
        v.DrawAll();
        EXPECT_FALSE(PixelsOf(v, 2).empty()) << c.name;
        EXPECT_FALSE(PixelsOf(v, 3).empty()) << c.name;
        EXPECT_FALSE(PixelsOf(v, 4).empty()) << c.name;
        // The extended format adds one protocol line, 8 against 7.
        EXPECT_EQ(v.ProtocolLines().size(), c.desc.format == HandFormat::Extended ? 8u : 7u) << c.name;
        if (c.desc.objectBlock) {
            std::string name = HandObjectName(HandHeader);
            // The written name is cut to ObjectBlockSize bytes before comparing, so the 40-byte
            // thick name tests the 34-byte limit.
            EXPECT_EQ(name, Cp1251ToUtf8(c.desc.objectName.substr(0, HandHeader.ObjectBlockSize))) << c.name;
        }
        // The buffer belongs to the caller and is freed with std::free only after Detach.
        v.Detach();
        std::free(data);
    }
    RemoveTempDir(dir);
}

// tcgPointsByte holds the count minus one, so 200 claims 201 points; the protocol prints that
// claim, but the ninth line lists only the eight value/point pairs the file stores.
TEST(HandFiles, TcgCountFromTheFileListsAtMostTheStoredPoints)
{
    HandFileSpec desc;
    desc.flags = 0x01;
    desc.tcgPointsByte = 200;   // 201 points claimed
    std::string dir = MakeTempDir("handview");
    std::string path = WriteFixture(dir, "t.dhn", BuildHandFile(desc));
    RecordingMessages messages;
    ASSERT_EQ(ReadResultFile(path), 0);
    size_t size = 0;
    uint8_t* data = ReadResultData(&size);
    ASSERT_NE(data, nullptr);
    TViewHDef v;
    AttachHandFile(v, &HandHeader, data, size);
    std::vector<std::string> lines = v.ProtocolLines();
    ASSERT_GE(lines.size(), 10u);
    EXPECT_EQ(lines[6], "Параметры ВРЧ->Число точек: 201");
    EXPECT_EQ(lines[8], "13.0/1 23.0/2 33.0/3 43.0/4 53.0/5 63.0/6 73.0/7 83.0/8 ");
    std::free(data);
    RemoveTempDir(dir);
}

TEST(HandFiles, UnreadDataLeavesAGridOnly)
{
    THandHeader h = PlainHeader();
    TViewHDef v;
    // These reader globals may still hold an earlier file's state, so they are reset to select the
    // normal screen.
    IsExtendedFormat = false;
    IsHandThick = false;
    // A null data pointer with a nonzero size still leaves AScanSize at 0, so drawing has no trace
    // to show.
    AttachHandFile(v, &h, nullptr, 140);
    LoadHandGlyphs(v);
    EXPECT_EQ(v.AScanSize, 0u);
    TBitmap picture(v.SurfaceWidth(3), v.SurfaceHeight(3)), protocol(700, 160);
    v.SetCanvas(picture.Canvas());
    v.ProtocolCanvas = protocol.Canvas();
    v.DrawAll();
    // Only colour 1 appears; colour 2 and the glyph ink 3 stay absent, and with no trace
    // ClearCanvas keeps the workspace colour.
    EXPECT_FALSE(PixelsOf(v, 1).empty());
    EXPECT_TRUE(PixelsOf(v, 2).empty());
    EXPECT_TRUE(PixelsOf(v, 3).empty());
    EXPECT_EQ(picture.Canvas()->Pixel(3, 3), ColorToRGB(clAppWorkSpace));
    // The protocol is written as far as the header allows.
    EXPECT_EQ(protocol.Canvas()->Pixel(699, 159), ColorToRGB(clBtnFace));
}

}   // namespace
