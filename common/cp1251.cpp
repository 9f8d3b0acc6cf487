/*
 * Converts between code page 1251 bytes and UTF-8. Bytes below 0x80 stand for themselves, each
 * higher byte b is looked up in High at b - 0x80, and encoding searches that same table, so both
 * directions agree. UTF-8 is read one code point at a time by NextCodePoint, which never fails but
 * yields U+FFFD for broken input; that value has no byte, so it becomes '?' when encoding.
 */
#include "common/cp1251.h"

#include <cstdint>

namespace {
// Unicode of bytes 0x80..0xFF; 0x98 is unassigned.
const char16_t High[128] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0xFFFD, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
};

// Writes one, two or three bytes; e.g. 0xE9 gives 0xC3 (0xC0 | 0xE9 >> 6) then 0xA9 (0x80 | 0x29).
// Its only caller passes a byte value or a High entry, all below 0x10000.
void AppendUtf8(std::string& out, uint32_t c)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// The byte of a character, -1 when the code page has none.
int ByteOf(uint32_t c)
{
    if (c < 0x80)
        return int(c);
    // Linear search of the 128 entries; U+FFFD is excluded so the unassigned slot never maps back
    // to a byte.
    for (int i = 0; i < 128; ++i)
        if (High[i] == c && c != 0xFFFD)
            return 0x80 + i;
    return -1;
}

char EncodeChar(uint32_t c)
{
    const int b = ByteOf(c);
    return b < 0 ? '?' : char(b);
}
}   // namespace

bool Cp1251HasChar(char32_t c) { return ByteOf(c) >= 0; }

std::string Cp1251ToUtf8(const char* bytes, size_t maxBytes)
{
    std::string out;
    // Stops at maxBytes or at a zero byte, whichever comes first, so a fixed-size field need not
    // be terminated.
    for (size_t i = 0; i < maxBytes && bytes[i] != 0; ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        AppendUtf8(out, b < 0x80 ? b : High[b - 0x80]);
    }
    return out;
}

std::string Cp1251ToUtf8(const std::string& bytes) { return Cp1251ToUtf8(bytes.data(), bytes.size()); }

namespace {
// The code point at utf8[*i], and *i moved past it; a broken or cut
// sequence gives U+FFFD (a cut one ends the text).
uint32_t NextCodePoint(const std::string& utf8, size_t* i)
{
    const auto b = static_cast<unsigned char>(utf8[*i]);
    uint32_t c = b;
    size_t len = 1;
    // The lead byte sets the length and keeps its payload bits; e.g. 0xC3 gives len 2 and c =
    // 0x03, and the continuation 0xA9 then makes (0x03 << 6) | 0x29 = 0xE9.
    if (b >= 0xF0) {
        len = 4;
        c = b & 0x07;
    } else if (b >= 0xE0) {
        len = 3;
        c = b & 0x0F;
    } else if (b >= 0xC0) {
        len = 2;
        c = b & 0x1F;
    } else if (b >= 0x80) {
        c = 0xFFFD;   // stray continuation byte
    }
    if (*i + len > utf8.size()) {
        *i = utf8.size();
        return 0xFFFD;
    }
    for (size_t k = 1; k < len; ++k) {
        const auto cb = static_cast<unsigned char>(utf8[*i + k]);
        // The sequence ends before the bad byte, so that byte is read again as the start of the
        // next code point.
        if ((cb & 0xC0) != 0x80) {
            c = 0xFFFD;
            len = k;
            break;
        }
        c = (c << 6) | (cb & 0x3F);
    }
    *i += len;
    return c;
}
}   // namespace

std::string Utf8ToCp1251(const std::string& utf8)
{
    std::string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();)
        out += EncodeChar(NextCodePoint(utf8, &i));
    return out;
}

std::string KeptUtf8Chars(const std::string& utf8, bool (*allowed)(char32_t))
{
    std::string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        const size_t from = i;
        // The original bytes from..i are copied, not re-encoded, so a kept character keeps its
        // exact UTF-8 form.
        if (allowed(char32_t(NextCodePoint(utf8, &i))))
            out.append(utf8, from, i - from);
    }
    return out;
}
