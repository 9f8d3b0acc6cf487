// The viewer's entrance for a result file: checks and decodes the header,
// then reads the data part into one heap block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "common/resultfile.h"

struct THandHeader {
    uint8_t Year = 0, Month = 0, Day = 0;
    uint8_t Hour = 0, Minute = 0, Second = 0;
    uint16_t ProbeNumber = 0;
    uint16_t DeviceNumber = 0;
    uint8_t Gain = 0;
    uint8_t Flags = 0;
    uint16_t FlawX = 0, FlawY = 0;
    uint16_t GateStart = 0, GateLength = 0;
    uint8_t GateLevel = 0;
    uint8_t ProbeAngle = 0;   // half-degrees
    uint16_t Velocity = 0;
    uint16_t PrismDelay = 0;
    uint8_t Temperature = 0;  // as stored; the signed value is the global Temperature
    uint16_t SweepStart = 0, SweepEnd = 0;
    uint16_t Frequency = 0;
    uint8_t PointsRead = 0;
    // Long layout only.
    uint16_t GateStartMm = 0, GateLengthMm = 0, SweepStartMm = 0, SweepEndMm = 0;
    uint16_t AgcGateStartMm = 0, AgcGateLengthMm = 0;
    uint16_t AddGateStartMm = 0, AddGateLengthMm = 0;
    uint16_t AgcGateStart = 0, AgcGateLength = 0;
    uint16_t AgcGateLevel = 0, AgcGateOn = 0;
    uint16_t EchoTime = 0;
    char ObjectName[HandLayout::ExtendedObjectBlock] = {};   // cp1251, at most ObjectBlockSize bytes
    uint8_t TcgPoints = 0;                                   // 0: none; never more than 8 are stored
    uint8_t TcgGains[HandLayout::MaxTcgPoints] = {};         // dB
    uint16_t TcgTimes[HandLayout::MaxTcgPoints] = {};
    uint8_t HeaderLength = 0;   // 80 or 64
    uint16_t AddGateStart = 0, AddGateLength = 0;
    uint8_t AddGateLevel = 0, AddGateOn = 0;
    uint8_t Reserved[2] = {};
    uint8_t TrailerLast = 0;
    uint8_t ObjectBlockSize = 0;   // 34 extended, else 32
    uint8_t TracePoints = 0;       // trace length
};

struct TAutoFlawHeader {
    uint8_t Year = 0, Month = 0, Day = 0;
    uint8_t Hour = 0, Minute = 0, Second = 0;
    uint8_t EndDay = 0, EndMonth = 0, EndYear = 0;
    uint8_t EndHour = 0, EndMinute = 0, EndSecond = 0;
    char Place[AutoLayout::TextSize] = {};     // cp1251, no terminating zero when full
    char Product[AutoLayout::TextSize] = {};
    uint16_t Diameter = 0, Thickness = 0;
    uint8_t Block = 0, Temperature = 0, Channels = 0;
    uint16_t Length = 0, DeviceNumber = 0;
    uint32_t ItemsRead = 0;   // data bytes read (flaw) or 16-bit words (thickness)
    uint8_t TrailerByte = 0;
};

struct TAutoThickHeader : TAutoFlawHeader {
    uint16_t SensorOffsets[AutoLayout::Sensors] = {};
    uint16_t Velocity = 0;
};

// Kind flags: at most one is set, by the reader; the main window clears them.
extern bool IsAutoThick, IsAutoFlaw, IsHandFlaw, IsHandThick;
extern bool IsExtendedFormat;
extern bool HasObjectBlock;
extern int Temperature;
extern THandHeader HandHeader;
extern TAutoFlawHeader AutoFlawHeader;
extern TAutoThickHeader AutoThickHeader;
// Beam components of the accepted long-layout manual file (0 for the short
// layout); GateTimeToDepth and GateWidthToDepth read VelocityCos.
extern uint32_t VelocitySin, VelocityCos;

// The data part of the file on show; owned by the main window, freed with free().
extern uint8_t* DataBuffer;
// Bytes of DataBuffer that came from the file; no view reads past them.
// ReadResultData sets it for the block it returns (0 after a failure).
extern size_t DataBufferSize;

// 0: accepted, the decoded state replaced and the file open for ReadResultData.
// -1: refused (a message shown, except for "", "0" and an unknown kind byte);
// the decoded state is untouched.
// A manual header with TcgPoints byte 0 is the 64-byte form when its sum and
// its size hold, else the 80-byte form with one TCG point. An automatic file
// whose 96- and 128-byte sums both hold takes the form whose data part is
// nearer Length (x Channels). A header form the file does not hold whole, a
// TracePoints byte 1..8 and a TrailerLength outside 9..174 are refused with
// the checksum message. A 96-byte thickness header gives SensorOffsets and
// Velocity 0; a 64-byte manual header gives TcgTimes from byte 62 only.
int ReadResultFile(const std::string& name);

// Reads the data part of the accepted file into a new heap block (the caller
// frees it) and closes the file; null after a failed read. `size` gets the
// number of data bytes in the block.
uint8_t* ReadResultData(size_t* size = nullptr);

// A data part above this many bytes is refused by ReadResultData like a short read.
constexpr size_t MaxDataPartBytes = size_t(64) << 20;

// Thickness in um of one row of four raw readings; 65535 and 65534 pass as codes.
void ConvertThicknessRow(const uint16_t* row, int32_t* results, const TAutoThickHeader& header);
