// Layout of the result files that fetchfiles writes and viewdorv reads.
// Every multi-byte value is little-endian; texts are code page 1251.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Kind byte at offset 2 of every result file.
enum ResultKind : uint8_t {
    AutoThick = 1,   // ".dtm"
    AutoFlaw = 2,    // ".dau"
    HandFlaw = 3,    // ".dhn"
    HandThick = 4,   // ".dht"
};

// The instrument protocol's code for the same four kinds.
enum DeviceFileType : uint8_t {
    DevHandFlaw = 1,
    DevAutoFlaw = 2,
    DevHandThick = 4,
    DevAutoThick = 8,
};

bool IsResultKind(int kind);
bool IsHandKind(int kind);
// 0 when the code names no kind.
ResultKind ResultKindOfDevice(int deviceFileType);
DeviceFileType DeviceTypeOfKind(ResultKind kind);
// Lower-case extension with its dot: ".dtm", ".dau", ".dhn", ".dht".
const char* ResultExtension(ResultKind kind);
// A reader accepts the lower-case or the all-upper-case form only.
bool ExtensionMatchesKind(const std::string& extension, ResultKind kind);

// Name of a downloaded record: index (at least two digits), day, month, year,
// then the kind's extension, e.g. "07050304.dhn". Joined to the folder with "/".
std::string ResultFileName(ResultKind kind, unsigned index, unsigned day, unsigned month, unsigned year);
std::string ResultFilePath(const std::string& folder, ResultKind kind, unsigned index, unsigned day,
                           unsigned month, unsigned year);

// 8-bit wrap-around sum of bytes [begin, end).
uint8_t ByteSum(const uint8_t* bytes, size_t begin, size_t end);

inline uint16_t GetU16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
inline void PutU16(uint8_t* p, uint16_t v)
{
    p[0] = uint8_t(v & 0xFF);
    p[1] = uint8_t(v >> 8);
}

// Temperature byte: 0..127 stand for themselves, 128..255 for the value - 255.
inline int DecodeTemperature(uint8_t b) { return b >= 128 ? int(b) - 255 : int(b); }

namespace HandLayout {
constexpr size_t HeaderSize = 80;
constexpr size_t ShortHeaderSize = 64;   // older form, read only
constexpr uint8_t ShortLayoutFlag = 0x40;   // in Flags: the depth fields are absent
constexpr size_t ShortShift = 8;   // fields after the depth fields move down this much

// Offsets in the long layout.
constexpr size_t Signature = 0;
constexpr size_t Kind = 2;
constexpr size_t Day = 3, Month = 4, Year = 5, Hour = 6, Minute = 7, Second = 8;
constexpr size_t ProbeNumber = 9;
constexpr size_t Temperature = 11;
constexpr size_t DeviceNumber = 12;
constexpr size_t Gain = 14;
constexpr size_t Flags = 15;
constexpr size_t FlawX = 16, FlawY = 18;
constexpr size_t GateStart = 20, GateLength = 22, GateLevel = 24;
constexpr size_t ProbeAngle = 25;
constexpr size_t Velocity = 26, PrismDelay = 28;
constexpr size_t SweepStart = 30, SweepEnd = 32;
constexpr size_t Frequency = 34;
constexpr size_t AgcGateStart = 36, AgcGateLength = 38, AgcGateLevel = 40, AgcGateOn = 41;
// Long layout only.
constexpr size_t GateStartMm = 42, GateLengthMm = 44, SweepStartMm = 46, SweepEndMm = 48;
// These move down by ShortShift in the short layout.
constexpr size_t ExtraBlockFlag = 50;
constexpr size_t EchoTime = 51;
constexpr size_t TcgPoints = 53;   // count - 1; 0xFF: none
constexpr size_t TcgGains = 54;    // 8 bytes, 1/3 dB steps
constexpr size_t TcgTimes = 62;    // 8 words
constexpr size_t TracePoints = 78; // 0: normal format
constexpr size_t HeaderSum = 79;

constexpr size_t MaxTcgPoints = 8;
constexpr size_t NormalTrace = 140;
constexpr size_t NormalObjectBlock = 32;
constexpr size_t ExtendedObjectBlock = 34;
constexpr uint8_t OlderTrailerMark = 9;   // TracePoints byte of the older trailer
constexpr uint8_t TrailerFieldBytes = 9;  // trailer fields after the length byte
constexpr size_t MaxHeaderWithTrailer = 255;
constexpr uint8_t MaxTrailerLength = 174; // 80 + 1 + 174 = 255

// Offset of a field that follows the depth fields, in the given layout.
constexpr size_t Moved(size_t longOffset, bool shortLayout) { return shortLayout ? longOffset - ShortShift : longOffset; }
}   // namespace HandLayout

// Trailer fields of the extended format, relative to the first byte after
// the length byte (or to the trailer start in the older form).
namespace TrailerLayout {
constexpr size_t AddGateStart = 0, AddGateLength = 2, AddGateLevel = 4, AddGateOn = 5;
constexpr size_t Reserved = 6;   // 2 bytes
constexpr size_t Last = 8;
}   // namespace TrailerLayout

namespace AutoLayout {
constexpr size_t HeaderSize = 128;
constexpr size_t ShortHeaderSize = 96;   // older form, read only
constexpr size_t Signature = 0;
constexpr size_t Kind = 2;
constexpr size_t Day = 3, Month = 4, Year = 5, Hour = 6, Minute = 7, Second = 8;
constexpr size_t EndDay = 9, EndMonth = 10, EndYear = 11, EndHour = 12, EndMinute = 13, EndSecond = 14;
constexpr size_t Place = 15, Product = 47;
constexpr size_t TextSize = 32;
constexpr size_t Diameter = 79, Thickness = 81;
constexpr size_t Block = 83, Temperature = 84, Channels = 85;
constexpr size_t Length = 86, DeviceNumber = 88;
constexpr size_t TrailerFlag = 90, TrailerByte = 91;
constexpr size_t SensorOffsets = 92;   // 4 words, AutoThick
constexpr size_t Velocity = 100;       // AutoThick
constexpr size_t HeaderSum = 127;
constexpr size_t Sensors = 4;
constexpr size_t MaxChannels = 3;
constexpr size_t ThickRowBytes = 8;
}   // namespace AutoLayout

// Pairs of FlawData: size class and type of one channel at one position.
namespace FlawCode {
constexpr uint8_t ContactLoss = 250;
constexpr uint8_t SpeedExceeded = 251;
}   // namespace FlawCode

// Raw thickness readings that are codes, not readings.
namespace ThickCode {
constexpr uint16_t NoReading = 0xFFFF;
constexpr uint16_t SpeedExceeded = 0xFFFE;
}   // namespace ThickCode

// Expected data size of an automatic file of the given length and channels.
inline uint64_t ExpectedFlawDataBytes(uint16_t length, uint8_t channels) { return uint64_t(length) * channels * 2; }
inline uint64_t ExpectedThickDataBytes(uint16_t length) { return (uint64_t(length) / 2 + 1) * AutoLayout::ThickRowBytes; }
