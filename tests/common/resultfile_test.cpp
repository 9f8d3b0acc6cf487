/*
 * Checks the result-file helpers: device types, kinds and extensions both ways, extension case,
 * file names built from four numbers, a wrapping header byte sum, the temperature byte, and cp1251
 * text conversion.
 */
#include <gtest/gtest.h>

#include "common/cp1251.h"
#include "common/resultfile.h"

TEST(ResultFile, KindsAndDeviceTypes)
{
    // Device types are single bits, and 3, with two bits set, gives ResultKind 0.
    const struct { int dev; ResultKind kind; const char* ext; } rows[] = {
        {1, HandFlaw, ".dhn"}, {2, AutoFlaw, ".dau"}, {4, HandThick, ".dht"}, {8, AutoThick, ".dtm"},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(ResultKindOfDevice(r.dev), r.kind);
        EXPECT_EQ(DeviceTypeOfKind(r.kind), r.dev);
        EXPECT_STREQ(ResultExtension(r.kind), r.ext);
    }
    EXPECT_EQ(ResultKindOfDevice(3), ResultKind(0));
}

TEST(ResultFile, ExtensionCase)
{
    // Only all-lower or all-upper extensions match. A mixed case, another kind's extension, an
    // empty one or a longer one fails.
    const struct { const char* ext; ResultKind kind; bool ok; } rows[] = {
        {".dhn", HandFlaw, true}, {".DHN", HandFlaw, true}, {".Dhn", HandFlaw, false},
        {".dht", HandFlaw, false}, {".DAU", AutoFlaw, true}, {".dAU", AutoFlaw, false},
        {".dtm", AutoThick, true}, {"", AutoThick, false}, {".dtmx", AutoThick, false},
    };
    for (const auto& r : rows)
        EXPECT_EQ(ExtensionMatchesKind(r.ext, r.kind), r.ok) << r.ext;
}

TEST(ResultFile, FileNames)
{
    // Each number takes two zero-padded digits, and a trailing slash on the folder is not doubled.
    EXPECT_EQ(ResultFilePath("/data", HandFlaw, 7, 5, 3, 4), "/data/07050304.dhn");
    EXPECT_EQ(ResultFilePath("/data/", HandFlaw, 7, 5, 3, 4), "/data/07050304.dhn");
    // 123 keeps all three digits, so a wider number is not cut.
    EXPECT_EQ(ResultFileName(HandFlaw, 123, 5, 3, 4), "123050304.dhn");
    // An empty folder gives the bare file name.
    EXPECT_EQ(ResultFilePath("", AutoThick, 0, 31, 12, 27), "00311227.dtm");
}

TEST(ResultFile, HeaderSumWraps)
{
    uint8_t h[80] = {};
    // 79 bytes summing to 0x1FF.
    for (int i = 0; i < 79; ++i)
        h[i] = 6;
    // h[0] becomes 511 - 468 - 256, which is 43 as a byte. The 79 bytes then sum to 43 + 468 =
    // 0x1FF, and ByteSum keeps the low byte 0xFF.
    h[0] = uint8_t(0x1FF - 6 * 78 - 256);
    EXPECT_EQ(ByteSum(h, 0, 79), 0xFF);
}

TEST(ResultFile, Temperature)
{
    // Bytes above 127 read as b - 255, so 200 gives -55 and 255 gives 0.
    const struct { uint8_t b; int t; } rows[] = {{0, 0}, {127, 127}, {128, -127}, {200, -55}, {250, -5}, {255, 0}};
    for (const auto& r : rows)
        EXPECT_EQ(DecodeTemperature(r.b), r.t) << int(r.b);
}

TEST(Cp1251, RoundTrip)
{
    const std::string text = "Объект №5 ёЁ";
    const std::string bytes = Utf8ToCp1251(text);
    // Each of the 12 characters, № and ё included, is one byte in the code page.
    EXPECT_EQ(bytes.size(), 12u);
    EXPECT_EQ(uint8_t(bytes[0]), 0xCE);   // О
    EXPECT_EQ(uint8_t(bytes[7]), 0xB9);   // №
    EXPECT_EQ(Cp1251ToUtf8(bytes), text);
}

// Every character the code page has is stored as its byte and read back as
// itself; the others are not the code page's.
TEST(Cp1251, CharactersItHas)
{
    int has = 0;
    // Walks the 16-bit range and builds each character's UTF-8 by hand in one to three bytes; the
    // zeroed array ends the string.
    for (char32_t c = 0; c < 0x10000; ++c) {
        if (!Cp1251HasChar(c))
            continue;
        ++has;
        char utf8[4] = {};
        if (c < 0x80) {
            utf8[0] = char(c);
        } else if (c < 0x800) {
            utf8[0] = char(0xC0 | (c >> 6));
            utf8[1] = char(0x80 | (c & 0x3F));
        } else {
            utf8[0] = char(0xE0 | (c >> 12));
            utf8[1] = char(0x80 | ((c >> 6) & 0x3F));
            utf8[2] = char(0x80 | (c & 0x3F));
        }
        const std::string bytes = Utf8ToCp1251(utf8);
        // U+0000 gives an empty string because the input ends at it; any other character gives one
        // byte.
        ASSERT_EQ(bytes.size(), c == 0 ? 0u : 1u) << std::hex << uint32_t(c);
        if (c != 0) {
            // A character the code page has must not fall back to '?', unless it is '?' itself.
            EXPECT_TRUE(c == '?' || bytes != "?") << std::hex << uint32_t(c);
            EXPECT_EQ(Cp1251ToUtf8(bytes), utf8) << std::hex << uint32_t(c);
        }
    }
    EXPECT_EQ(has, 255);   // 0x98 stands for no character
    const struct { char32_t c; bool has; } rows[] = {
        {U'A', true}, {U'Ё', true}, {U'№', true}, {U'±', true}, {U'°', true}, {U'€', true}, {0xA0, true},
        {U'∅', false}, {U'×', false}, {U'≤', false}, {U'Ø', false}, {0xFFFD, false}, {0x1F600, false},
    };
    for (const auto& r : rows)
        EXPECT_EQ(Cp1251HasChar(r.c), r.has) << std::hex << uint32_t(r.c);
}

TEST(Cp1251, StopsAtFieldSizeOrZero)
{
    const char full[4] = {'\xC0', '\xC1', '\xC2', '\xC3'};   // no terminating zero
    EXPECT_EQ(Cp1251ToUtf8(full, 4), "АБВГ");
    EXPECT_EQ(Cp1251ToUtf8(full, 2), "АБ");
    const char zero[4] = {'A', 0, 'B', 'C'};
    EXPECT_EQ(Cp1251ToUtf8(zero, 4), "A");
    EXPECT_EQ(Utf8ToCp1251("\xE2\x82"), "?");   // cut sequence
    // A character outside the code page also gives '?'.
    EXPECT_EQ(Utf8ToCp1251("日"), "?");
}
