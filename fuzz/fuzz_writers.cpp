// Feeds arbitrary instrument bodies to the result-file writers, and what they
// write to the viewer's reader: it must be accepted and decode to the body.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/resultfile.h"
#include "fetcher/core/bodylayout.h"
#include "fetcher/core/resultwriters.h"
#include "fuzz/fuzzsupport.h"
#include "viewer/reader/resultreader.h"

namespace {
uint16_t W(const uint8_t* body, uint32_t length, size_t at)
{
    return uint16_t((at < length ? body[at] : 0) | (at + 1 < length ? body[at + 1] : 0) << 8);
}
uint8_t B(const uint8_t* body, uint32_t length, size_t at) { return at < length ? body[at] : 0; }

void Require(bool ok)
{
    if (!ok)
        __builtin_trap();
}

void CheckDate(const DosDateTime& d, uint8_t day, uint8_t month, uint8_t year, uint8_t hour, uint8_t minute,
               uint8_t second)
{
    Require(d.Day == day && d.Month == month && d.Year == year);
    Require(d.Hour == hour && d.Minute == minute && d.Second == second);
}
}   // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Byte 0 picks the kind, bytes 1-4 the directory date and time, the rest is the body.
    if (size < 5)
        return 0;
    const std::string dir = FuzzDir();
    if (dir.empty())
        return 0;
    static const uint8_t Kinds[] = {DevHandFlaw, DevAutoFlaw, DevHandThick, DevAutoThick};
    const uint8_t kind = Kinds[data[0] % 4];
    DirectoryRecord rec;
    std::memset(&rec, 0, sizeof rec);
    rec.FileDate = uint16_t(data[1] | data[2] << 8);
    rec.FileTime = uint16_t(data[3] | data[4] << 8);
    const uint8_t* body = data + 5;
    const uint32_t length = uint32_t(size - 5);
    rec.BodyLength = length;
    const bool hand = kind == DevHandFlaw || kind == DevHandThick;
    const std::vector<uint8_t> file =
        hand ? BuildHandFile(kind, body, length, rec, 321) : BuildAutoFile(kind, body, length, rec, 321);

    const ResultKind rk = ResultKindOfDevice(kind);
    const std::string path = dir + "/" + ResultFileName(rk, 0, 1, 1, 1);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return 0;
    std::fwrite(file.data(), 1, file.size(), f);
    std::fclose(f);

    if (SweepEndsAtZero(file)) {
        Require(ReadResultFile(path) != 0);
        return 0;
    }
    Require(ReadResultFile(path) == 0);
    size_t got = 0;
    uint8_t* block = ReadResultData(&got);
    Require(block != nullptr);
    const DosDateTime when = UnpackDosDateTime(rec.FileDate, rec.FileTime);
    if (hand) {
        namespace O = HandBodyLayout;
        const THandHeader& h = HandHeader;
        Require(rk == HandFlaw ? IsHandFlaw : IsHandThick);
        CheckDate(when, h.Day, h.Month, h.Year, h.Hour, h.Minute, h.Second);
        Require(h.DeviceNumber == 321);
        Require(h.ProbeNumber == W(body, length, O::ProbeNumber));
        Require(h.Gain == B(body, length, O::Gain) && h.Flags == B(body, length, O::Flags));
        Require(h.GateStart == W(body, length, O::GateStart) && h.GateLength == W(body, length, O::GateLength));
        Require(h.Velocity == W(body, length, O::Velocity) && h.PrismDelay == W(body, length, O::PrismDelay));
        Require(h.SweepStart == W(body, length, O::SweepStart));
        Require(h.Frequency == W(body, length, O::Frequency));
        Require(h.Temperature == B(body, length, O::Temperature));
        // The trace is the body's, unchanged: the last P bytes before the trailer.
        const size_t trailer = length > O::NormalMax ? 10 : 0;
        Require(got == h.TracePoints && file.size() >= got + trailer);
        Require(std::memcmp(block, file.data() + file.size() - trailer - got, got) == 0);
        const size_t traceAt = length > O::ExtendedShortMax ? O::LongTrace : O::ShortTrace;
        for (size_t i = 0; i < got; ++i)
            Require(block[i] == B(body, length, traceAt + i));
    } else {
        namespace O = AutoBodyLayout;
        const TAutoFlawHeader& h = rk == AutoThick ? AutoThickHeader : AutoFlawHeader;
        Require(rk == AutoThick ? IsAutoThick : IsAutoFlaw);
        CheckDate(when, h.Day, h.Month, h.Year, h.Hour, h.Minute, h.Second);
        CheckDate(UnpackDosDateTime(W(body, length, O::EndDate), W(body, length, O::EndTime)), h.EndDay, h.EndMonth,
                  h.EndYear, h.EndHour, h.EndMinute, h.EndSecond);
        Require(h.DeviceNumber == 321);
        Require(h.Length == W(body, length, O::Length));
        Require(h.Diameter == W(body, length, O::Diameter) && h.Thickness == W(body, length, O::Thickness));
        Require(h.Block == B(body, length, O::Block) && h.Temperature == B(body, length, O::Temperature));
        for (size_t i = 0; i < AutoLayout::TextSize; ++i)
            Require(uint8_t(h.Place[i]) == B(body, length, O::Place + i));
        // Where the bytes also hold the older 96-byte header's sum, the reader
        // picks the form by the data size that Length asks for; only with the
        // 128-byte form do the fields behind byte 95 and the data part compare.
        if (ByteSum(file.data(), 0, AutoLayout::ShortHeaderSize - 1) == file[AutoLayout::ShortHeaderSize - 1]) {
            std::free(block);
            return 0;
        }
        if (rk == AutoThick) {
            for (size_t s = 0; s < AutoLayout::Sensors; ++s)
                Require(AutoThickHeader.SensorOffsets[s] == W(body, length, O::SensorOffsets + 2 * s));
            Require(AutoThickHeader.Velocity == W(body, length, O::Velocity));
        }
        // The data part is what the writer put after the header.
        const size_t data = file.size() - AutoLayout::HeaderSize;
        Require(got <= data && std::memcmp(block, file.data() + AutoLayout::HeaderSize, got) == 0);
    }
    std::free(block);
    return 0;
}
