// Test fixture of the reader: a temporary folder, recorded message boxes and
// a clean decoded state for every test.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>

#include "platform/base/messages.h"
#include "support/fixtures/resultfixtures.h"
#include "viewer/reader/resultreader.h"
#include "viewer/res/dorvres.h"

inline std::string DumpHand(const THandHeader& h)
{
    std::ostringstream s;
    s << int(h.Year) << ' ' << int(h.Month) << ' ' << int(h.Day) << ' ' << int(h.Hour) << ' ' << int(h.Minute)
      << ' ' << int(h.Second) << ' ' << h.ProbeNumber << ' ' << h.DeviceNumber << ' ' << int(h.Gain) << ' '
      << int(h.Flags) << ' ' << h.FlawX << ' ' << h.FlawY << ' ' << h.GateStart << ' ' << h.GateLength << ' '
      << int(h.GateLevel) << ' ' << int(h.ProbeAngle) << ' ' << h.Velocity << ' ' << h.PrismDelay << ' '
      << int(h.Temperature) << ' ' << h.SweepStart << ' ' << h.SweepEnd << ' ' << h.Frequency << ' '
      << int(h.PointsRead) << ' ' << h.GateStartMm << ' ' << h.GateLengthMm << ' ' << h.SweepStartMm << ' '
      << h.SweepEndMm << ' ' << h.AgcGateStartMm << ' ' << h.AgcGateLengthMm << ' ' << h.AddGateStartMm << ' '
      << h.AddGateLengthMm << ' ' << h.AgcGateStart << ' ' << h.AgcGateLength << ' ' << h.AgcGateLevel << ' '
      << h.AgcGateOn << ' ' << h.EchoTime << ' ' << std::string(h.ObjectName, sizeof h.ObjectName) << ' '
      << int(h.TcgPoints);
    for (int i = 0; i < 8; ++i)
        s << ' ' << int(h.TcgGains[i]) << '/' << h.TcgTimes[i];
    s << ' ' << int(h.HeaderLength) << ' ' << h.AddGateStart << ' ' << h.AddGateLength << ' '
      << int(h.AddGateLevel) << ' ' << int(h.AddGateOn) << ' ' << int(h.Reserved[0]) << ' '
      << int(h.Reserved[1]) << ' ' << int(h.TrailerLast) << ' ' << int(h.ObjectBlockSize) << ' '
      << int(h.TracePoints);
    return s.str();
}

inline std::string DumpAuto(const TAutoFlawHeader& h)
{
    std::ostringstream s;
    s << int(h.Year) << ' ' << int(h.Month) << ' ' << int(h.Day) << ' ' << int(h.Hour) << ' ' << int(h.Minute)
      << ' ' << int(h.Second) << ' ' << int(h.EndDay) << ' ' << int(h.EndMonth) << ' ' << int(h.EndYear) << ' '
      << int(h.EndHour) << ' ' << int(h.EndMinute) << ' ' << int(h.EndSecond) << ' '
      << std::string(h.Place, sizeof h.Place) << ' ' << std::string(h.Product, sizeof h.Product) << ' '
      << h.Diameter << ' ' << h.Thickness << ' ' << int(h.Block) << ' ' << int(h.Temperature) << ' '
      << int(h.Channels) << ' ' << h.Length << ' ' << h.DeviceNumber << ' ' << h.ItemsRead << ' '
      << int(h.TrailerByte);
    return s.str();
}

inline std::string DumpThick(const TAutoThickHeader& h)
{
    std::ostringstream s;
    s << DumpAuto(h);
    for (int i = 0; i < 4; ++i)
        s << ' ' << h.SensorOffsets[i];
    s << ' ' << h.Velocity;
    return s.str();
}

// Everything a refused file must leave as it was.
inline std::string DumpReaderState()
{
    std::ostringstream s;
    s << IsAutoThick << IsAutoFlaw << IsHandFlaw << IsHandThick << IsExtendedFormat << HasObjectBlock << ' '
      << Temperature << ' ' << VelocitySin << ' ' << VelocityCos << '\n'
      << DumpHand(HandHeader) << '\n'
      << DumpAuto(AutoFlawHeader) << '\n'
      << DumpThick(AutoThickHeader);
    return s.str();
}

inline void ResetReaderState()
{
    IsAutoThick = IsAutoFlaw = IsHandFlaw = IsHandThick = false;
    IsExtendedFormat = HasObjectBlock = false;
    Temperature = 0;
    VelocitySin = VelocityCos = 0;
    HandHeader = THandHeader{};
    AutoFlawHeader = TAutoFlawHeader{};
    AutoThickHeader = TAutoThickHeader{};
}

class ReaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = MakeTempDir("reader");
        ASSERT_FALSE(dir.empty());
        ResetReaderState();
    }
    void TearDown() override
    {
        std::free(block);
        RemoveTempDir(dir);
    }

    std::string Write(const std::string& name, const Bytes& bytes) { return WriteFixture(dir, name, bytes); }

    // Writes the file and reads its header.
    int Open(const std::string& name, const Bytes& bytes) { return ReadResultFile(Write(name, bytes)); }

    // Reads the header and, when accepted, the data into `block`.
    int Load(const std::string& name, const Bytes& bytes)
    {
        const int rc = Open(name, bytes);
        if (rc == 0) {
            std::free(block);
            block = ReadResultData(&blockSize);
        }
        return rc;
    }

    std::string Path(const std::string& name) const { return dir + "/" + name; }

    RecordingMessages messages;
    std::string dir;
    uint8_t* block = nullptr;
    size_t blockSize = 0;
};
