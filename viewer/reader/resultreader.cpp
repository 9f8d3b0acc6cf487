#include "viewer/reader/resultreader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "common/beam.h"
#include "platform/base/messages.h"
#include "viewer/res/dorvres.h"

bool IsAutoThick = false, IsAutoFlaw = false, IsHandFlaw = false, IsHandThick = false;
bool IsExtendedFormat = false;
bool HasObjectBlock = false;
int Temperature = 0;
THandHeader HandHeader;
TAutoFlawHeader AutoFlawHeader;
TAutoThickHeader AutoThickHeader;
uint32_t VelocitySin = 0, VelocityCos = 0;
uint8_t* DataBuffer = nullptr;
size_t DataBufferSize = 0;

namespace {

// Descriptor of the accepted file, between ReadResultFile and ReadResultData.
int ReaderFile = -1;
uint64_t ReaderFileSize = 0;
uint8_t AutoHeaderLength = 0;

// Header and trailer bytes; indexes and the header length with its trailer
// are 8-bit, so 255 bytes at most.
constexpr size_t RawHeaderSize = 256;

// Furthest byte the header tests look at: an 80-byte header, the 34-byte
// object block, a 255-byte trace, the length byte and a 174-byte trailer.
// It is also the largest manual file, so an accepted one is whole in it.
constexpr size_t PrefixSize = HandLayout::HeaderSize + HandLayout::ExtendedObjectBlock + 255 + 1 +
                              HandLayout::MaxTrailerLength;

// The first bytes of the file, read once; the file position is at `count`.
// A byte the file does not hold reads as 0xFF, as the end-of-file value of a
// byte read cut to 8 bits.
struct FilePrefix {
    uint8_t bytes[PrefixSize];
    size_t count = 0;
    uint64_t fileSize = 0;

    uint8_t At(size_t i) const { return i < count ? bytes[i] : 0xFF; }
    void CopyTo(uint8_t* raw, size_t to, size_t from, size_t n) const
    {
        const size_t held = from < count ? (count - from < n ? count - from : n) : 0;
        std::memcpy(raw + to, bytes + from, held);
        std::memset(raw + to + held, 0xFF, n - held);
    }
};

// Everything an accepted file replaces; built on the side, committed at once.
struct Decoded {
    ResultKind kind = ResultKind(0);
    THandHeader hand;
    TAutoFlawHeader flaw;
    TAutoThickHeader thick;
    bool extended = false;
    bool objectBlock = false;
    int temperature = 0;
    BeamComponents beam;
    uint8_t autoHeaderLength = 0;
};

enum class Check { Ok, Checksum, Length };

void Fail(const char* text, const std::string& name) { ShowMessage(std::string(text) + name); }

// Text from the last dot of the file name on; empty when the name has none.
std::string FileExtension(const std::string& name)
{
    const size_t slash = name.find_last_of('/');
    const size_t dot = name.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return std::string();
    return name.substr(dot);
}

bool CheckHeaderSum(const uint8_t* raw, size_t l, size_t h)
{
    return uint8_t(ByteSum(raw, 0, h - 1) + ByteSum(raw, h, l)) == raw[h - 1];
}

uint16_t U16(const uint8_t* raw, size_t at) { return GetU16(raw + at); }

// Manual form found by the header tests.
struct HandForm {
    size_t h = 0;          // 80 or 64
    size_t l = 0;          // h plus the trailer bytes in the sum
    bool extended = false;
    uint8_t blockSize = HandLayout::NormalObjectBlock;
    uint8_t tracePoints = HandLayout::NormalTrace;
    size_t trailer = 0;    // first trailer field in raw, 0: none
};

// Fills the record from raw (cleared beyond what the form holds) and
// returns the expected file size; 0 when SweepEnd is 0.
uint64_t DecodeHandHeader(const uint8_t* raw, const HandForm& form, Decoded& out)
{
    using namespace HandLayout;
    THandHeader& r = out.hand;
    r = THandHeader{};
    r.Year = raw[Year];
    r.Month = raw[Month];
    r.Day = raw[Day];
    r.Hour = raw[Hour];
    r.Minute = raw[Minute];
    r.Second = raw[Second];
    r.ProbeNumber = U16(raw, ProbeNumber);
    r.DeviceNumber = U16(raw, DeviceNumber);
    r.Gain = raw[Gain];
    r.Flags = raw[Flags];
    r.FlawX = U16(raw, FlawX);
    r.FlawY = U16(raw, FlawY);
    r.GateStart = U16(raw, GateStart);
    r.GateLength = U16(raw, GateLength);
    r.GateLevel = raw[GateLevel];
    r.ProbeAngle = raw[ProbeAngle];
    r.Velocity = U16(raw, Velocity);
    r.PrismDelay = U16(raw, PrismDelay);
    r.Temperature = raw[HandLayout::Temperature];
    r.SweepStart = U16(raw, SweepStart);
    r.SweepEnd = U16(raw, SweepEnd);
    r.Frequency = U16(raw, Frequency);
    r.AgcGateStart = U16(raw, AgcGateStart);
    r.AgcGateLength = U16(raw, AgcGateLength);
    r.AgcGateLevel = raw[AgcGateLevel];
    r.AgcGateOn = raw[AgcGateOn];
    r.HeaderLength = uint8_t(form.h);
    r.ObjectBlockSize = form.blockSize;
    r.TracePoints = form.tracePoints;
    if (form.trailer) {
        const uint8_t* t = raw + form.trailer;
        r.AddGateStart = GetU16(t + TrailerLayout::AddGateStart);
        r.AddGateLength = GetU16(t + TrailerLayout::AddGateLength);
        r.AddGateLevel = t[TrailerLayout::AddGateLevel];
        r.AddGateOn = t[TrailerLayout::AddGateOn];
        r.Reserved[0] = t[TrailerLayout::Reserved];
        r.Reserved[1] = t[TrailerLayout::Reserved + 1];
        r.TrailerLast = t[TrailerLayout::Last];
    }

    const bool shortLayout = (r.Flags & ShortLayoutFlag) != 0;
    out.beam = BeamComponents{};
    if (!shortLayout) {
        r.GateStartMm = U16(raw, GateStartMm);
        r.GateLengthMm = U16(raw, GateLengthMm);
        r.SweepStartMm = U16(raw, SweepStartMm);
        r.SweepEndMm = uint16_t(U16(raw, SweepEndMm) / 10 * 10);
        BeamProbe probe;
        probe.ProbeAngle = r.ProbeAngle;
        probe.Velocity = r.Velocity;
        probe.PrismDelay = r.PrismDelay;
        ComputeBeamComponents(probe, form.extended, out.beam);
        r.ProbeAngle = probe.ProbeAngle;
        if (r.AgcGateOn != 0) {
            r.AgcGateStartMm = uint16_t(GateTimeToDepth(r.AgcGateStart, probe, out.beam));
            r.AgcGateLengthMm = uint16_t(GateWidthToDepth(r.AgcGateLength, probe, out.beam));
        }
        if (r.AddGateOn != 0) {
            r.AddGateStartMm = uint16_t(GateTimeToDepth(r.AddGateStart, probe, out.beam));
            r.AddGateLengthMm = uint16_t(GateWidthToDepth(r.AddGateLength, probe, out.beam));
        }
    }
    const size_t o = Moved(ExtraBlockFlag, shortLayout);
    r.EchoTime = U16(raw, o + 1);
    r.TcgPoints = uint8_t(raw[o + 3] + 1);
    if (r.TcgPoints != 0) {
        for (size_t i = 0; i < MaxTcgPoints; ++i) {
            r.TcgGains[i] = uint8_t(raw[o + 4 + i] / 3);
            r.TcgTimes[i] = U16(raw, o + 12 + 2 * i);
        }
    }
    out.objectBlock = raw[o] == 1;
    out.extended = form.extended;
    out.temperature = DecodeTemperature(r.Temperature);
    if (r.SweepEnd == 0)
        return 0;
    return uint64_t(form.l) + form.tracePoints + (out.objectBlock ? form.blockSize : 0);
}

// The 80-byte form: header, and in the extended format the trailer.
Check TryHand80(const FilePrefix& file, uint8_t* raw, Decoded& out)
{
    using namespace HandLayout;
    std::memset(raw, 0, RawHeaderSize);
    file.CopyTo(raw, 0, 0, HeaderSize);
    const bool shortLayout = (raw[Flags] & ShortLayoutFlag) != 0;
    const size_t o = Moved(ExtraBlockFlag, shortLayout);
    const uint8_t n = raw[o + 28];   // TracePoints byte: 78, or 70 in the short layout
    HandForm form;
    form.h = HeaderSize;
    form.l = HeaderSize;
    if (n != 0) {
        form.extended = true;
        form.blockSize = ExtendedObjectBlock;
        const size_t block = raw[o] == 1 ? ExtendedObjectBlock : 0;
        if (n >= 10) {
            form.tracePoints = n;
            const size_t t = HeaderSize + block + n;
            const uint8_t c = file.At(t);
            // Shorter, the fields lie outside the trailer; longer, outside the buffer.
            if (c < TrailerFieldBytes || c > MaxTrailerLength)
                return Check::Checksum;
            raw[HeaderSize] = c;
            file.CopyTo(raw, HeaderSize + 1, t + 1, c);
            form.l = HeaderSize + 1 + c;
            form.trailer = HeaderSize + 1;
        } else if (n == OlderTrailerMark) {
            form.tracePoints = NormalTrace;
            file.CopyTo(raw, HeaderSize, HeaderSize + block + NormalTrace, TrailerFieldBytes);
            form.l = HeaderSize + TrailerFieldBytes;
            form.trailer = HeaderSize;
        } else {
            return Check::Checksum;   // 1..8 matches neither trailer form
        }
    }
    if (!CheckHeaderSum(raw, form.l, form.h))
        return Check::Checksum;
    const uint64_t expected = DecodeHandHeader(raw, form, out);
    return expected == file.fileSize ? Check::Ok : Check::Length;
}

Check ReadHandHeader(const FilePrefix& file, uint8_t* raw, Decoded& out)
{
    using namespace HandLayout;
    const bool shortLayout = (file.At(Flags) & ShortLayoutFlag) != 0;
    const size_t o = Moved(ExtraBlockFlag, shortLayout);
    if (file.At(o + 3) != 0)
        return TryHand80(file, raw, out);

    // TcgPoints byte 0: the older 64-byte header, or an 80-byte one with a
    // single TCG point. The 64-byte form wins when its sum and its size hold.
    std::memset(raw, 0, RawHeaderSize);
    file.CopyTo(raw, 0, 0, ShortHeaderSize);
    const bool sum64 = CheckHeaderSum(raw, ShortHeaderSize, ShortHeaderSize);
    const uint64_t size64 = ShortHeaderSize + NormalTrace + (raw[o] == 1 ? NormalObjectBlock : 0);
    if (sum64 && size64 == file.fileSize) {
        raw[ShortHeaderSize - 1] = 0;   // the sum byte is no field
        HandForm form;
        form.h = ShortHeaderSize;
        form.l = ShortHeaderSize;
        const uint64_t expected = DecodeHandHeader(raw, form, out);
        return expected == file.fileSize ? Check::Ok : Check::Length;
    }
    const Check c80 = TryHand80(file, raw, out);
    if (c80 == Check::Checksum && sum64)
        return Check::Length;   // a 64-byte header of the wrong size
    return c80;
}

void DecodeAutoHeader(const uint8_t* raw, TAutoFlawHeader& r)
{
    using namespace AutoLayout;
    r = TAutoFlawHeader{};
    r.Year = raw[Year];
    r.Month = raw[Month];
    r.Day = raw[Day];
    r.Hour = raw[Hour];
    r.Minute = raw[Minute];
    r.Second = raw[Second];
    r.EndDay = raw[EndDay];
    r.EndMonth = raw[EndMonth];
    r.EndYear = raw[EndYear];
    r.EndHour = raw[EndHour];
    r.EndMinute = raw[EndMinute];
    r.EndSecond = raw[EndSecond];
    std::memcpy(r.Place, raw + Place, TextSize);
    std::memcpy(r.Product, raw + Product, TextSize);
    r.Diameter = U16(raw, Diameter);
    r.Thickness = U16(raw, AutoLayout::Thickness);
    r.Block = raw[Block];
    r.Temperature = raw[AutoLayout::Temperature];
    r.Channels = raw[Channels];
    r.Length = U16(raw, Length);
    r.DeviceNumber = U16(raw, DeviceNumber);
    r.TrailerByte = raw[TrailerFlag] == 1 ? raw[TrailerByte] : 0;
}

uint64_t Distance(uint64_t a, uint64_t b) { return a > b ? a - b : b - a; }

// Header length of an automatic file (96 or 128), 0 when neither sum holds.
// Where both hold, the form whose data part fits Length (and Channels) wins.
size_t AutoHeaderForm(const FilePrefix& file, const uint8_t* raw, ResultKind kind)
{
    using namespace AutoLayout;
    const bool ok96 = file.fileSize >= ShortHeaderSize && CheckHeaderSum(raw, ShortHeaderSize, ShortHeaderSize);
    const bool ok128 = file.fileSize >= HeaderSize && CheckHeaderSum(raw, HeaderSize, HeaderSize);
    if (ok96 != ok128)
        return ok96 ? ShortHeaderSize : HeaderSize;
    if (!ok96)
        return 0;
    const uint16_t length = U16(raw, Length);
    const uint64_t expected =
        kind == AutoFlaw ? ExpectedFlawDataBytes(length, raw[Channels]) : ExpectedThickDataBytes(length);
    const uint64_t d96 = Distance(file.fileSize - ShortHeaderSize, expected);
    const uint64_t d128 = Distance(file.fileSize - HeaderSize, expected);
    return d96 < d128 ? ShortHeaderSize : HeaderSize;
}

Check ReadAutoHeader(const FilePrefix& file, uint8_t* raw, ResultKind kind, Decoded& out)
{
    using namespace AutoLayout;
    std::memset(raw, 0, RawHeaderSize);
    file.CopyTo(raw, 0, 0, HeaderSize);
    const size_t h = AutoHeaderForm(file, raw, kind);
    if (h == 0)
        return Check::Checksum;
    // Bytes 92 on are no fields of a 96-byte header: SensorOffsets and
    // Velocity stay 0.
    if (h == ShortHeaderSize)
        std::memset(raw + SensorOffsets, 0, HeaderSize - SensorOffsets);
    out.autoHeaderLength = uint8_t(h);
    if (kind == AutoFlaw) {
        DecodeAutoHeader(raw, out.flaw);
        out.temperature = DecodeTemperature(out.flaw.Temperature);
    } else {
        out.thick = TAutoThickHeader{};
        DecodeAutoHeader(raw, out.thick);
        for (size_t s = 0; s < Sensors; ++s)
            out.thick.SensorOffsets[s] = U16(raw, SensorOffsets + 2 * s);
        out.thick.Velocity = U16(raw, AutoLayout::Velocity);
        out.temperature = DecodeTemperature(out.thick.Temperature);
    }
    return Check::Ok;
}

void CloseReaderFile()
{
    if (ReaderFile >= 0)
        close(ReaderFile);
    ReaderFile = -1;
}

// The prefix of the accepted file: its manual data and the start of its
// automatic data part.
FilePrefix ReaderPrefix;

void Commit(const Decoded& d, int fd, const FilePrefix& file)
{
    CloseReaderFile();
    ReaderFile = fd;
    ReaderFileSize = file.fileSize;
    std::memcpy(ReaderPrefix.bytes, file.bytes, file.count);
    ReaderPrefix.count = file.count;
    ReaderPrefix.fileSize = file.fileSize;
    IsAutoThick = d.kind == AutoThick;
    IsAutoFlaw = d.kind == AutoFlaw;
    IsHandFlaw = d.kind == HandFlaw;
    IsHandThick = d.kind == HandThick;
    Temperature = d.temperature;
    switch (d.kind) {
    case AutoThick:
        AutoThickHeader = d.thick;
        AutoHeaderLength = d.autoHeaderLength;
        break;
    case AutoFlaw:
        AutoFlawHeader = d.flaw;
        AutoHeaderLength = d.autoHeaderLength;
        break;
    case HandFlaw:
    case HandThick:
        HandHeader = d.hand;
        IsExtendedFormat = d.extended;
        HasObjectBlock = d.objectBlock;
        VelocitySin = d.beam.VelocitySin;
        VelocityCos = d.beam.VelocityCos;
        break;
    }
}

// Opens a regular file for reading; -1 when it cannot be opened.
int OpenResultFile(const std::string& name, uint64_t& size)
{
    // Only a regular file is opened: opening a pipe would wait for a writer,
    // opening a device may act on it. Should the name change to either
    // after the look, the open does not wait and the reads stay bounded.
    struct stat named;
    if (stat(name.c_str(), &named) != 0 || !S_ISREG(named.st_mode) || named.st_size < 0)
        return -1;
    const int fd = open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd >= 0)
        size = uint64_t(named.st_size);
    return fd;
}

// Reads up to n bytes; fewer only at the end of the file or on an error.
size_t ReadUpTo(int fd, uint8_t* to, size_t n)
{
    size_t got = 0;
    while (got < n) {
        const ssize_t r = read(fd, to + got, n - got);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            break;
        got += size_t(r);
    }
    return got;
}

// The thickness words are stored as the file holds them, little-endian.
constexpr bool LittleEndianHost = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__;

uint8_t* DataFailure(uint8_t* block)
{
    std::free(block);
    CloseReaderFile();
    DataBufferSize = 0;
    ShowMessage(Dorvres::_errread);
    return nullptr;
}

}   // namespace

int ReadResultFile(const std::string& name)
{
    if (name.empty() || name == "0")
        return -1;
    uint64_t size = 0;
    const int f = OpenResultFile(name, size);
    if (f < 0) {
        ShowMessage(std::string(Dorvres::_fil) + "\n" + name + Dorvres::_notopen);
        return -1;
    }
    FilePrefix file;
    file.fileSize = size;
    file.count = ReadUpTo(f, file.bytes, size < PrefixSize ? size_t(size) : PrefixSize);

    const uint8_t kindByte = file.At(HandLayout::Kind);
    if (!IsResultKind(kindByte)) {
        close(f);
        return -1;
    }
    const ResultKind kind = ResultKind(kindByte);
    if (!ExtensionMatchesKind(FileExtension(name), kind)) {
        close(f);
        Fail(Dorvres::_errorext, name);
        return -1;
    }

    Decoded decoded;
    decoded.kind = kind;
    uint8_t raw[RawHeaderSize];
    const Check check = IsHandKind(kind) ? ReadHandHeader(file, raw, decoded) : ReadAutoHeader(file, raw, kind, decoded);
    if (check != Check::Ok) {
        close(f);
        Fail(check == Check::Checksum ? Dorvres::_errchecksum : Dorvres::_errlength, name);
        return -1;
    }
    Commit(decoded, f, file);
    return 0;
}

uint8_t* ReadResultData(size_t* size)
{
    if (size)
        *size = 0;
    DataBufferSize = 0;
    if (ReaderFile < 0)
        return DataFailure(nullptr);

    const FilePrefix& file = ReaderPrefix;
    uint8_t* block = nullptr;
    size_t got = 0;
    if (IsHandFlaw || IsHandThick) {
        // The header test took the whole file into the prefix.
        THandHeader& h = HandHeader;
        std::memset(h.ObjectName, 0, h.ObjectBlockSize);
        block = static_cast<uint8_t*>(std::calloc(size_t(h.TracePoints) + 1, 1));
        if (!block)
            return DataFailure(block);
        size_t at = h.HeaderLength;
        if (HasObjectBlock) {
            if (at + h.ObjectBlockSize > file.count)
                return DataFailure(block);
            std::memcpy(h.ObjectName, file.bytes + at, h.ObjectBlockSize);
            at += h.ObjectBlockSize;
            HasObjectBlock = false;
        }
        got = at < file.count ? file.count - at : 0;
        if (got > h.TracePoints)
            got = h.TracePoints;
        std::memcpy(block, file.bytes + at, got);
        h.PointsRead = uint8_t(got);
        if (got < h.TracePoints)
            return DataFailure(block);
    } else if (IsAutoFlaw || IsAutoThick) {
        const uint64_t part = ReaderFileSize - AutoHeaderLength;
        const uint64_t wanted64 = IsAutoFlaw ? part : part / 2 * 2;
        if (wanted64 > MaxDataPartBytes)
            return DataFailure(nullptr);
        const size_t wanted = size_t(wanted64);
        // Not cleared up front: every byte past those read is cleared below.
        block = static_cast<uint8_t*>(std::malloc(wanted + 2));
        if (!block)
            return DataFailure(block);
        // The part begins in the prefix; the file position is right after it.
        if (file.count >= AutoHeaderLength) {
            got = file.count - AutoHeaderLength;
            if (got > wanted)
                got = wanted;
            std::memcpy(block, file.bytes + AutoHeaderLength, got);
            if (got < wanted)
                got += ReadUpTo(ReaderFile, block + got, wanted - got);
        }
        std::memset(block + got, 0, wanted + 2 - got);
        if (got < wanted)
            return DataFailure(block);
        if (IsAutoFlaw) {
            AutoFlawHeader.ItemsRead = uint32_t(got);
        } else {
            if (!LittleEndianHost) {
                for (size_t i = 0; i < got; i += 2) {
                    const uint16_t w = GetU16(block + i);
                    std::memcpy(block + i, &w, 2);
                }
            }
            AutoThickHeader.ItemsRead = uint32_t(got / 2);
        }
    } else {
        return DataFailure(nullptr);
    }
    CloseReaderFile();
    DataBufferSize = got;
    if (size)
        *size = got;
    return block;
}

void ConvertThicknessRow(const uint16_t* row, int32_t* results, const TAutoThickHeader& header)
{
    for (size_t s = 0; s < AutoLayout::Sensors; ++s) {
        const uint16_t w = row[s];
        if (w == ThickCode::NoReading || w == ThickCode::SpeedExceeded) {
            results[s] = w;
            continue;
        }
        int64_t d = 5 * int64_t(w) - header.SensorOffsets[s];
        if (d < 0)
            d = 0;
        results[s] = int32_t(d * header.Velocity / 200);
    }
}
