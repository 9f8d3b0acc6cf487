#include "fetcher/core/resultwriters.h"

#include <algorithm>
#include <cstring>

#include "common/beam.h"
#include "common/resultfile.h"
#include "fetcher/core/pulkres.h"
#include "platform/base/messages.h"
#include "platform/base/safefile.h"

std::string SaveDir;
std::string FilePath;

namespace {
// Body bytes by offset; past the end of the body they are 0.
class BodyView {
public:
    BodyView(const uint8_t* body, uint32_t length) : body_(body), length_(length) {}
    uint8_t B(size_t i) const { return i < length_ ? body_[i] : 0; }
    uint16_t W(size_t i) const { return uint16_t(B(i) | B(i + 1) << 8); }

private:
    const uint8_t* body_;
    uint32_t length_;
};

// Header bytes written in order, with the running sum.
struct HeaderWriter {
    std::vector<uint8_t> bytes;
    explicit HeaderWriter(size_t size) : bytes(size, 0) {}
    size_t pos = 0;
    void Byte(uint8_t b) { bytes.at(pos++) = b; }
    void Word(uint16_t w)
    {
        Byte(uint8_t(w));
        Byte(uint8_t(w >> 8));
    }
    void Copy(const BodyView& body, size_t from, size_t n)
    {
        for (size_t i = 0; i < n; ++i)
            Byte(body.B(from + i));
    }
};

void ShowCloseResult(int s)
{
    if (s != 0)
        ShowMessage("Can`t close file rez= " + std::to_string(uint16_t(s)));
}

void Append(std::vector<uint8_t>& out, const BodyView& body, size_t from, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        out.push_back(body.B(from + i));
}
}   // namespace

DosDateTime UnpackDosDateTime(uint16_t date, uint16_t time)
{
    DosDateTime d;
    d.Day = uint8_t(date & 0x1F);
    d.Month = uint8_t((date >> 5) & 0x0F);
    d.Year = uint8_t(date >> 9);
    d.Hour = uint8_t(time >> 11);
    d.Minute = uint8_t((time >> 5) & 0x3F);
    d.Second = uint8_t((time & 0x1F) * 2);
    return d;
}

uint8_t LevelPercent(uint8_t level) { return uint8_t(std::min(100u, unsigned(level) * 100u / 254u)); }

void UnpackAutoWord(uint16_t w, uint8_t* out, uint8_t c)
{
    c = std::min<uint8_t>(c, 3);
    if (w == 0x8D00 || w == 0x8C00) {
        const uint8_t code = w == 0x8D00 ? FlawCode::ContactLoss : FlawCode::SpeedExceeded;
        std::fill(out, out + 2 * c, code);
        return;
    }
    // Size mask, size shift, type mask, type shift of channels A, B, C.
    static const uint16_t AutoWordLayout[12] = {0x7000, 0x0E00, 0x0070, 12, 9, 4, 0x0180, 0x000C, 0x0003, 7, 2, 0};
    uint8_t pair[3][2];
    for (int ch = 0; ch < 3; ++ch) {
        pair[ch][0] = uint8_t((w & AutoWordLayout[ch]) >> AutoWordLayout[3 + ch]);
        pair[ch][1] = uint8_t((w & AutoWordLayout[6 + ch]) >> AutoWordLayout[9 + ch]);
    }
    static const int order[4][3] = {{}, {2}, {0, 2}, {0, 1, 2}};
    for (int i = 0; i < c; ++i) {
        out[2 * i] = pair[order[c][i]][0];
        out[2 * i + 1] = pair[order[c][i]][1];
    }
}

std::vector<uint8_t> BuildHandFile(uint8_t kind, const uint8_t* bodyBytes, uint32_t L, const DirectoryRecord& dir,
                                   uint16_t deviceNumber)
{
    const BodyView body(bodyBytes, L);
    const bool extended = L > 225;
    size_t trace = 53, P = 140;
    const size_t E = extended ? 34 : 32;
    if (L > 228) {
        trace = 61;
        P = L - 96 > 144 ? 220 : 144;
    }
    const DosDateTime when = UnpackDosDateTime(dir.FileDate, dir.FileTime);
    const uint8_t flags = body.B(9);
    const uint16_t sweepStart = body.W(0), gateStart = body.W(2), gateLength = body.W(4);

    BeamProbe probe;
    probe.PrismDelay = body.W(37);
    probe.Velocity = body.W(41);
    probe.ProbeAngle = extended ? body.B(43) : uint8_t(body.B(43) * 2);
    BeamComponents beam;
    uint16_t flawX = 0, flawY = 0;
    ComputeFlawPosition(flawX, flawY, probe, body.W(34), L != 225, beam);

    HeaderWriter h(HandLayout::HeaderSize);
    h.Byte(0x02);
    h.Byte(0x02);
    h.Byte(kind == DevHandFlaw ? HandFlaw : HandThick);
    h.Byte(when.Day), h.Byte(when.Month), h.Byte(when.Year);
    h.Byte(when.Hour), h.Byte(when.Minute), h.Byte(when.Second);
    h.Word(body.W(44));   // probe number
    h.Byte(body.B(46));   // temperature
    h.Word(deviceNumber);
    h.Byte(body.B(7));    // gain
    h.Byte(flags);
    h.Word(flawX), h.Word(flawY);
    h.Word(gateStart), h.Word(gateLength);
    h.Byte(LevelPercent(body.B(8)));
    h.Byte(probe.ProbeAngle / 2 > 90 ? 90 : probe.ProbeAngle);
    h.Word(probe.Velocity), h.Word(probe.PrismDelay);
    const uint16_t sweepEnd = uint16_t(sweepStart + (body.B(6) + 1) * (P / 2));
    h.Word(sweepStart), h.Word(sweepEnd);
    h.Word(body.W(39));   // frequency
    h.Word(body.W(47)), h.Word(body.W(49));
    h.Byte(LevelPercent(body.B(51)));
    h.Byte(body.B(52));
    if (!(flags & HandLayout::ShortLayoutFlag)) {
        h.Word(uint16_t(GateTimeToDepth(gateStart, probe, beam)));
        h.Word(uint16_t(GateWidthToDepth(gateLength, probe, beam)));
        h.Word(uint16_t(GateWidthToDepth(sweepStart, probe, beam)));
        h.Word(uint16_t(GateTimeToDepth(sweepEnd, probe, beam)));
    }
    const bool hasName = L > P + (extended ? 62 : 53) && body.B(trace + P) != 0;
    h.Byte(hasName ? 1 : 0);
    h.Word(uint16_t(body.W(34) >> 1));
    h.Byte(body.B(36));          // TCG points
    h.Copy(body, 10, 8);         // TCG gains
    h.Copy(body, 18, 16);        // TCG times
    if (extended)
        h.Byte(uint8_t(P));

    std::vector<uint8_t> trailer;
    if (extended) {
        trailer.push_back(HandLayout::TrailerFieldBytes);
        if (L > 228) {
            Append(trailer, body, 53, 8);
            trailer[1 + TrailerLayout::AddGateLevel] = LevelPercent(trailer[1 + TrailerLayout::AddGateLevel]);
        } else {
            trailer.resize(9, 0);
        }
        trailer.push_back(body.B(L - 1));
    }
    uint8_t sum = ByteSum(h.bytes.data(), 0, HandLayout::HeaderSum);
    sum = uint8_t(sum + ByteSum(trailer.data(), 0, trailer.size()));
    h.bytes[HandLayout::HeaderSum] = sum;

    std::vector<uint8_t> file = h.bytes;
    if (hasName)
        Append(file, body, trace + P, E);
    Append(file, body, trace, P);
    file.insert(file.end(), trailer.begin(), trailer.end());
    return file;
}

std::vector<uint8_t> BuildAutoFile(uint8_t kind, const uint8_t* bodyBytes, uint32_t L, const DirectoryRecord& dir,
                                   uint16_t deviceNumber)
{
    const BodyView body(bodyBytes, L);
    const bool thick = kind == DevAutoThick;
    const DosDateTime start = UnpackDosDateTime(dir.FileDate, dir.FileTime);
    const DosDateTime end = UnpackDosDateTime(body.W(74), body.W(72));
    const uint16_t length = body.W(70);
    const uint8_t channels = thick ? uint8_t(AutoLayout::Sensors)
                                   : std::min<uint8_t>(body.B(76), AutoLayout::MaxChannels);
    const int64_t rest = thick ? int64_t(L) - 96 - 8 * (length / 2) : int64_t(L) - 78 - 2 * int64_t(length);
    const uint8_t x = uint8_t(rest & 0xFF);

    HeaderWriter h(AutoLayout::HeaderSize);
    h.Byte(0x02);
    h.Byte(0x02);
    h.Byte(thick ? AutoThick : AutoFlaw);
    h.Byte(start.Day), h.Byte(start.Month), h.Byte(start.Year);
    h.Byte(start.Hour), h.Byte(start.Minute), h.Byte(start.Second);
    h.Byte(end.Day), h.Byte(end.Month), h.Byte(end.Year);
    h.Byte(end.Hour), h.Byte(end.Minute), h.Byte(end.Second);
    h.Copy(body, 5, AutoLayout::TextSize);    // place
    h.Copy(body, 37, AutoLayout::TextSize);   // product
    h.Word(body.W(0));   // diameter
    h.Word(body.W(2));   // thickness
    h.Byte(body.B(4));   // block
    h.Byte(body.B(69));  // temperature
    h.Byte(channels);
    h.Word(length);
    h.Word(deviceNumber);
    h.Byte(x >= 2 ? 1 : 0);
    h.Byte(x >= 2 && L >= 2 ? body.B(L - 2) : 0);
    if (thick)
        h.Copy(body, 78, 10);   // sensor offsets and velocity
    h.bytes[AutoLayout::HeaderSum] = ByteSum(h.bytes.data(), 0, AutoLayout::HeaderSum);

    std::vector<uint8_t> file = h.bytes;
    const size_t first = thick ? 88 : 78;
    const int64_t dataBytes = int64_t(L) - int64_t(first) - (x == 2 ? 2 : 0);
    const size_t n = dataBytes > 0 ? size_t(dataBytes / 2) : 0;
    if (thick) {
        file.reserve(file.size() + (n + 3) / 4 * 8);
        for (size_t i = 0; i < n; i += 4)
            Append(file, body, first + 2 * i, 8);
    } else {
        file.reserve(file.size() + n * 2 * channels);
        uint8_t pairs[6];
        for (size_t i = 0; i < n; ++i) {
            UnpackAutoWord(body.W(first + 2 * i), pairs, channels);
            file.insert(file.end(), pairs, pairs + 2 * channels);
        }
    }
    return file;
}

namespace {
// Select, receive, write, close: the steps both writers share.
int SaveFile(uint8_t kind, uint16_t index, bool automatic)
{
    using namespace Pulkres;
    if (!Device.OpenFile(kind, index, 1)) {
        if (automatic)
            ShowMessage(_erropen + std::to_string(index));
        return -1;
    }
    const uint32_t L = Device.DirRecord.BodyLength;
    const uint32_t limit = !automatic ? MaxHandBody : kind == DevAutoThick ? MaxAutoThickBody : MaxAutoFlawBody;
    if (L > limit) {
        ShowMessage(_errlength);
        Device.CloseFile();
        return -1;
    }
    std::vector<uint8_t> body;
    try {
        body.resize(L);
    } catch (const std::bad_alloc&) {
        ShowMessage("No mem for buf");
        Device.CloseFile();
        return -1;
    }
    const DosDateTime when = UnpackDosDateTime(Device.DirRecord.FileDate, Device.DirRecord.FileTime);
    FilePath = ResultFilePath(SaveDir, ResultKindOfDevice(kind), index, when.Day, when.Month, when.Year);
    if (Device.ReadData(body.data(), L) != L) {
        if (automatic)
            ShowMessage(_errlength);
        Device.CloseFile();
        return -1;
    }
    const std::vector<uint8_t> file = automatic ? BuildAutoFile(kind, body.data(), L, Device.DirRecord, DeviceNumber)
                                                : BuildHandFile(kind, body.data(), L, Device.DirRecord, DeviceNumber);
    if (!WriteWholeFile(FilePath, file)) {
        ShowMessage(_notopen + FilePath);
        Device.CloseFile();
        return -1;
    }
    ShowCloseResult(Device.CloseFile());
    return 0;
}
}   // namespace

int SaveHandFile(uint8_t kind, uint16_t index) { return SaveFile(kind, index, false); }

int SaveAutoFile(uint8_t kind, uint16_t index) { return SaveFile(kind, index, true); }
