// Offsets of the fields in the instrument's record bodies (little-endian).
#pragma once

#include <cstddef>

namespace HandBodyLayout {
// Settings.
constexpr size_t SweepStart = 0, GateStart = 2, GateLength = 4;
constexpr size_t RangeCode = 6, Gain = 7, GateLevel = 8, Flags = 9;
constexpr size_t TcgGains = 10;   // 8 bytes
constexpr size_t TcgTimes = 18;   // 8 words
constexpr size_t EchoWord = 34, TcgPoints = 36;
// Probe.
constexpr size_t PrismDelay = 37, Frequency = 39, Velocity = 41, ProbeAngle = 43;
constexpr size_t ProbeNumber = 44;   // not aligned
constexpr size_t Temperature = 46;
// AGC gate.
constexpr size_t AgcGateStart = 47, AgcGateLength = 49, AgcGateLevel = 51, AgcGateOn = 52;
// Additional gate, in bodies longer than ExtendedShortMax: the trailer's
// eight bytes (TrailerLayout) as they stand, the level on the 0..254 scale.
constexpr size_t AddGate = 53;
constexpr size_t AddGateBytes = 8;
constexpr size_t ShortTrace = 53, LongTrace = 61;   // without and with the additional gate
// The form of a body is told by its length.
constexpr size_t NormalMax = 225;          // up to this: normal format
constexpr size_t ExtendedShortMax = 228;   // up to this: extended, no additional gate
}   // namespace HandBodyLayout

namespace AutoBodyLayout {
constexpr size_t Diameter = 0, Thickness = 2, Block = 4;
constexpr size_t Place = 5, Product = 37;   // 32 bytes each
constexpr size_t Temperature = 69, Length = 70;
constexpr size_t EndTime = 72, EndDate = 74;   // DOS packing
constexpr size_t Channels = 76;
constexpr size_t FlawWords = 78;   // data words of an AutoFlaw body
// AutoThick bodies only.
constexpr size_t SensorOffsets = 78;   // 4 words
constexpr size_t Velocity = 86;
constexpr size_t SensorRecordBytes = 10;
constexpr size_t ThickWords = 88;
}   // namespace AutoBodyLayout
