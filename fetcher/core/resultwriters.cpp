/*
 * Turns an instrument file's raw body into result-file bytes and saves them so that they can still
 * be dropped once the serial line shows whether the body arrived in step. SaveFile opens the file
 * on Device, reads the body, builds hand or automatic output, stages it, and closes with a watch
 * whose verdict goes to StepDecided. Outside a WriterRun the verdict is forced at once through
 * CheckStep. Inside a run it usually comes with the next file's first command, or with Finish, and
 * a file lost then is reported through the run's callback. At most one staged file waits at a
 * time, held in Waiting.
 */
#include "fetcher/core/resultwriters.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>

#include "common/beam.h"
#include "common/resultfile.h"
#include "fetcher/core/bodylayout.h"
#include "fetcher/core/pulkres.h"
#include "platform/base/messages.h"
#include "platform/base/safefile.h"

// SaveDir is the folder passed to ResultFilePath. SaveFile sets FilePath from the directory
// record's date before the body is read, and FilePath keeps that value afterwards.
std::string SaveDir;
std::string FilePath;

namespace {
// Body bytes by offset; past the end of the body they are 0.
class BodyView {
public:
    BodyView(const uint8_t* body, uint32_t length) : body_(body), length_(length) {}
    // Offsets past the body read 0, so a short body yields zero fields instead of reads beyond its
    // end.
    uint8_t B(size_t i) const { return i < length_ ? body_[i] : 0; }
    // Little-endian: bytes 0x34 then 0x12 give 0x1234.
    uint16_t W(size_t i) const { return uint16_t(B(i) | B(i + 1) << 8); }

private:
    const uint8_t* body_;
    uint32_t length_;
};

// A header filled at the layout's named offsets; the bytes not written stay 0.
struct Header {
    std::vector<uint8_t> bytes;
    explicit Header(size_t size) : bytes(size, 0) {}
    // at() makes an offset outside the header throw std::out_of_range instead of writing past it.
    void U8(size_t at, uint8_t b) { bytes.at(at) = b; }
    void U16(size_t at, uint16_t w)
    {
        U8(at, uint8_t(w));
        U8(at + 1, uint8_t(w >> 8));
    }
    // Body bytes past the body's end arrive as 0.
    void Copy(size_t at, const BodyView& body, size_t from, size_t n)
    {
        for (size_t i = 0; i < n; ++i)
            U8(at + i, body.B(from + i));
    }
    void Date(size_t day, const DosDateTime& d)
    {
        // Day, month, year, hour, minute, second follow each other.
        const uint8_t v[6] = {d.Day, d.Month, d.Year, d.Hour, d.Minute, d.Second};
        for (size_t i = 0; i < 6; ++i)
            U8(day + i, v[i]);
    }
};

// A non-zero status is shown through uint16_t, so -1 (no reply to the close) appears as 65535.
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

// Worked example: time 0x6C2F gives hour 13, minute 33 and second 30, because the field holds
// seconds halved. The year is the raw 7-bit field, with no base added.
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

// Integer scaling of a 0..254 level, capped at 100: 127 gives 50 and 254 gives 100.
uint8_t LevelPercent(uint8_t level) { return uint8_t(std::min(100u, unsigned(level) * 100u / 254u)); }

// Writes 2*c bytes to out, a size and a type for each channel, so out needs room for up to 6.
void UnpackAutoWord(uint16_t w, uint8_t* out, uint8_t c)
{
    // More than three channels are treated as three.
    c = std::min<uint8_t>(c, 3);
    // These two words flag the whole sample, so every written byte gets the same flag code.
    if (w == 0x8D00 || w == 0x8C00) {
        const uint8_t code = w == 0x8D00 ? FlawCode::ContactLoss : FlawCode::SpeedExceeded;
        std::fill(out, out + 2 * c, code);
        return;
    }
    // Size mask, size shift, type mask, type shift of channels A, B, C.
    static const uint16_t AutoWordLayout[12] = {0x7000, 0x0E00, 0x0070, 12, 9, 4, 0x0180, 0x000C, 0x0003, 7, 2, 0};
    // Example with one channel: w = 0x0052 gives channel C size (0x0050 >> 4) = 5 and type 2, so
    // out is {5, 2}.
    uint8_t pair[3][2];
    for (int ch = 0; ch < 3; ++ch) {
        pair[ch][0] = uint8_t((w & AutoWordLayout[ch]) >> AutoWordLayout[3 + ch]);
        pair[ch][1] = uint8_t((w & AutoWordLayout[6 + ch]) >> AutoWordLayout[9 + ch]);
    }
    // Which channels are written for c: one channel takes C, two take A and C, three take A, B and
    // C; zero writes nothing.
    static const int order[4][3] = {{}, {2}, {0, 2}, {0, 1, 2}};
    for (int i = 0; i < c; ++i) {
        out[2 * i] = pair[order[c][i]][0];
        out[2 * i + 1] = pair[order[c][i]][1];
    }
}

// Output order: header, then the optional object block, then the trace, then a trailer only for
// extended bodies.
std::vector<uint8_t> BuildHandFile(uint8_t kind, const uint8_t* bodyBytes, uint32_t L, const DirectoryRecord& dir,
                                   uint16_t deviceNumber)
{
    namespace B = HandBodyLayout;
    namespace H = HandLayout;
    const BodyView body(bodyBytes, L);
    const bool extended = L > B::NormalMax;
    size_t trace = B::ShortTrace, P = H::NormalTrace;
    const size_t E = extended ? H::ExtendedObjectBlock : H::NormalObjectBlock;
    // Past ExtendedShortMax the trace starts at LongTrace and holds 220 points when L - 96 exceeds
    // 144, otherwise 144. Example: L = 400 gives 304, so 220.
    if (L > B::ExtendedShortMax) {
        trace = B::LongTrace;
        P = L - 96 > 144 ? 220 : 144;
    }
    const uint8_t flags = body.B(B::Flags);
    const bool shortLayout = (flags & H::ShortLayoutFlag) != 0;
    const uint16_t sweepStart = body.W(B::SweepStart), gateStart = body.W(B::GateStart);
    const uint16_t gateLength = body.W(B::GateLength);

    BeamProbe probe;
    probe.PrismDelay = body.W(B::PrismDelay);
    probe.Velocity = body.W(B::Velocity);
    // Non-extended bodies hold the angle halved, so it is doubled here to match the extended ones.
    probe.ProbeAngle = extended ? body.B(B::ProbeAngle) : uint8_t(body.B(B::ProbeAngle) * 2);
    BeamComponents beam;
    uint16_t flawX = 0, flawY = 0;
    ComputeFlawPosition(flawX, flawY, probe, body.W(B::EchoWord), L != B::NormalMax, beam);

    Header h(H::HeaderSize);
    h.U8(H::Signature, 0x02);
    h.U8(H::Signature + 1, 0x02);
    h.U8(H::Kind, kind == DevHandFlaw ? HandFlaw : HandThick);
    h.Date(H::Day, UnpackDosDateTime(dir.FileDate, dir.FileTime));
    h.U16(H::ProbeNumber, body.W(B::ProbeNumber));
    h.U8(H::Temperature, body.B(B::Temperature));
    h.U16(H::DeviceNumber, deviceNumber);
    h.U8(H::Gain, body.B(B::Gain));
    h.U8(H::Flags, flags);
    h.U16(H::FlawX, flawX);
    h.U16(H::FlawY, flawY);
    h.U16(H::GateStart, gateStart);
    h.U16(H::GateLength, gateLength);
    h.U8(H::GateLevel, LevelPercent(body.B(B::GateLevel)));
    h.U8(H::ProbeAngle, probe.ProbeAngle / 2 > 90 ? 90 : probe.ProbeAngle);
    h.U16(H::Velocity, probe.Velocity);
    h.U16(H::PrismDelay, probe.PrismDelay);
    // Example: P = 144 and range code 3 give sweepStart + 4 * 72 = sweepStart + 288, wrapping at
    // 16 bits.
    const uint16_t sweepEnd = uint16_t(sweepStart + (body.B(B::RangeCode) + 1) * (P / 2));
    h.U16(H::SweepStart, sweepStart);
    h.U16(H::SweepEnd, sweepEnd);
    h.U16(H::Frequency, body.W(B::Frequency));
    h.U16(H::AgcGateStart, body.W(B::AgcGateStart));
    h.U16(H::AgcGateLength, body.W(B::AgcGateLength));
    h.U8(H::AgcGateLevel, LevelPercent(body.B(B::AgcGateLevel)));
    h.U8(H::AgcGateOn, body.B(B::AgcGateOn));
    // Only the long layout has the millimetre fields; in the short layout the later fields move,
    // through H::Moved.
    if (!shortLayout) {
        h.U16(H::GateStartMm, uint16_t(GateTimeToDepth(gateStart, probe, beam)));
        h.U16(H::GateLengthMm, uint16_t(GateWidthToDepth(gateLength, probe, beam)));
        h.U16(H::SweepStartMm, uint16_t(GateWidthToDepth(sweepStart, probe, beam)));
        h.U16(H::SweepEndMm, uint16_t(GateTimeToDepth(sweepEnd, probe, beam)));
    }
    auto at = [shortLayout](size_t longOffset) { return H::Moved(longOffset, shortLayout); };
    // An object block is taken only when the body reaches more than 62 bytes (extended) or 53
    // bytes past the trace and the first byte after the trace is non-zero. The block is then
    // placed before the trace in the file.
    const bool hasName = L > P + (extended ? 62 : 53) && body.B(trace + P) != 0;
    h.U8(at(H::ExtraBlockFlag), hasName ? 1 : 0);
    h.U16(at(H::EchoTime), uint16_t(body.W(B::EchoWord) >> 1));
    h.U8(at(H::TcgPoints), body.B(B::TcgPoints));
    // Both tables are copied at full size whatever TcgPoints says; bytes missing from the body
    // come in as 0.
    h.Copy(at(H::TcgGains), body, B::TcgGains, H::MaxTcgPoints);
    h.Copy(at(H::TcgTimes), body, B::TcgTimes, 2 * H::MaxTcgPoints);
    if (extended)
        h.U8(at(H::TracePoints), uint8_t(P));

    // Trailer layout: a length byte, then the additional gate's bytes with its level turned into a
    // percent (or zeros when the body is too short to carry them), then the body's last byte.
    std::vector<uint8_t> trailer;
    if (extended) {
        trailer.push_back(H::TrailerFieldBytes);
        if (L > B::ExtendedShortMax) {
            Append(trailer, body, B::AddGate, B::AddGateBytes);
            trailer[1 + TrailerLayout::AddGateLevel] = LevelPercent(trailer[1 + TrailerLayout::AddGateLevel]);
        } else {
            trailer.resize(1 + B::AddGateBytes, 0);
        }
        trailer.push_back(body.B(L - 1));
    }
    // The stored sum adds the trailer's ByteSum to the header's, kept to 8 bits by uint8_t. The
    // object block and the trace bytes are not included.
    uint8_t sum = ByteSum(h.bytes.data(), 0, H::HeaderSum);
    sum = uint8_t(sum + ByteSum(trailer.data(), 0, trailer.size()));
    h.bytes[H::HeaderSum] = sum;

    std::vector<uint8_t> file = h.bytes;
    if (hasName)
        Append(file, body, trace + P, E);
    Append(file, body, trace, P);
    file.insert(file.end(), trailer.begin(), trailer.end());
    return file;
}

// Builds a header and data rows. For DevAutoThick each row is a run of sensor words; for other
// kinds each data word is unpacked into channel pairs.
std::vector<uint8_t> BuildAutoFile(uint8_t kind, const uint8_t* bodyBytes, uint32_t L, const DirectoryRecord& dir,
                                   uint16_t deviceNumber)
{
    namespace B = AutoBodyLayout;
    namespace H = AutoLayout;
    const BodyView body(bodyBytes, L);
    const bool thick = kind == DevAutoThick;
    const uint16_t length = body.W(B::Length);
    const uint8_t channels = thick ? uint8_t(H::Sensors) : std::min<uint8_t>(body.B(B::Channels), H::MaxChannels);
    // rest is what the body holds beyond its fixed part and its data. It is computed in 64 bits,
    // so a short body gives a negative value instead of wrapping. Example: a flaw body with length
    // 100 and L = 280 gives 280 - 78 - 200 = 2, so x is 2, the trailer flag is set and byte 278 is
    // copied.
    const int64_t rest = thick ? int64_t(L) - 96 - 8 * (length / 2) : int64_t(L) - 78 - 2 * int64_t(length);
    const uint8_t x = uint8_t(rest & 0xFF);

    Header h(H::HeaderSize);
    h.U8(H::Signature, 0x02);
    h.U8(H::Signature + 1, 0x02);
    h.U8(H::Kind, thick ? AutoThick : AutoFlaw);
    h.Date(H::Day, UnpackDosDateTime(dir.FileDate, dir.FileTime));
    h.Date(H::EndDay, UnpackDosDateTime(body.W(B::EndDate), body.W(B::EndTime)));
    h.Copy(H::Place, body, B::Place, H::TextSize);
    h.Copy(H::Product, body, B::Product, H::TextSize);
    h.U16(H::Diameter, body.W(B::Diameter));
    h.U16(H::Thickness, body.W(B::Thickness));
    h.U8(H::Block, body.B(B::Block));
    h.U8(H::Temperature, body.B(B::Temperature));
    h.U8(H::Channels, channels);
    h.U16(H::Length, length);
    h.U16(H::DeviceNumber, deviceNumber);
    h.U8(H::TrailerFlag, x >= 2 ? 1 : 0);
    h.U8(H::TrailerByte, x >= 2 && L >= 2 ? body.B(L - 2) : 0);
    if (thick)
        h.Copy(H::SensorOffsets, body, B::SensorOffsets, B::SensorRecordBytes);   // and the velocity
    h.bytes[H::HeaderSum] = ByteSum(h.bytes.data(), 0, H::HeaderSum);

    std::vector<uint8_t> file = h.bytes;
    const size_t first = thick ? B::ThickWords : B::FlawWords;
    // The two trailing bytes are left out of the data only when x is exactly 2. n counts whole
    // words and is 0 when nothing is left.
    const int64_t dataBytes = int64_t(L) - int64_t(first) - (x == 2 ? 2 : 0);
    const size_t n = dataBytes > 0 ? size_t(dataBytes / 2) : 0;
    // One row of ThickRowBytes is taken every 4 words, that is every 8 bytes. Example: n = 10
    // gives rows at words 0, 4 and 8, the 3 rows that (n + 3) / 4 reserves.
    if (thick) {
        file.reserve(file.size() + (n + 3) / 4 * H::ThickRowBytes);
        for (size_t i = 0; i < n; i += 4)
            Append(file, body, first + 2 * i, H::ThickRowBytes);
    } else {
        file.reserve(file.size() + n * 2 * channels);
        uint8_t pairs[6];
        // Each word becomes 2 * channels bytes through UnpackAutoWord.
        for (size_t i = 0; i < n; ++i) {
            UnpackAutoWord(body.W(first + 2 * i), pairs, channels);
            file.insert(file.end(), pairs, pairs + 2 * channels);
        }
    }
    return file;
}

namespace {
// A file written beside its name, waiting for the line's verdict.
struct WaitingFile {
    StagedFile file;
    std::string path;
    uint16_t index = 0;
    bool automatic = false;
    bool closed = false;   // its writer has the close's status
    int closeStatus = 0;
    std::optional<bool> shifted;   // decided while its writer was still at work
};
// Waiting holds the one staged file awaiting a verdict. RunOpen is true from a WriterRun's
// construction until its Finish. RunSkipped reports files lost after their writer returned.
std::unique_ptr<WaitingFile> Waiting;
bool RunOpen = false;
std::function<void(uint16_t)> RunSkipped;

// In place with the close's message, or dropped; false when it is lost.
bool Settle(WaitingFile& w, bool shifted)
{
    using namespace Pulkres;
    // A shifted body is never committed, and only automatic files report it.
    if (shifted) {
        w.file.Discard();
        if (w.automatic)
            ShowMessage(_errlength);
        return false;
    }
    if (!w.file.Commit()) {
        ShowMessage(_notopen + w.path);
        return false;
    }
    // The file is committed before the close status is shown, so a failed close still leaves the
    // file in place, with a message.
    ShowCloseResult(w.closeStatus);
    return true;
}

void StepDecided(bool shifted)
{
    if (!Waiting)
        return;
    // Before the close is answered, the writer is still at work; outside a run, the writer forces
    // the verdict itself. In both cases the verdict is only recorded here, for SaveFile to settle.
    // Example: CloseFile with no reply decides "not shifted" here while closed is still false, and
    // SaveFile then commits the file and shows status 65535.
    if (!Waiting->closed || !RunOpen) {
        Waiting->shifted = shifted;   // its writer settles it before it returns
        return;
    }
    // Waiting is emptied before settling, so RunSkipped runs with no file pending.
    const std::unique_ptr<WaitingFile> w = std::move(Waiting);
    if (!Settle(*w, shifted) && RunSkipped)
        RunSkipped(w->index);
}

// The close of a file that is not saved after its directory block came: a
// late byte read for a reply may leave the instrument's own reply, and its
// close status behind it, still to come, so its close is checked as any
// other's and that status does not reach the next file.
void CloseUnsaved()
{
    // The no-op callback has nothing to keep or drop; the watch only checks the close's status
    // byte.
    Device.WatchStep([](bool) {});
    Device.CloseFile();
    // Outside a run nothing follows that could decide the watch, so it is decided now.
    if (!RunOpen)
        Device.CheckStep();
}

// Select, receive, write, close: the steps both writers share.
int SaveFile(uint8_t kind, uint16_t index, bool automatic)
{
    using namespace Pulkres;
    // Hand files fail here without a message; automatic files name the index.
    if (!Device.OpenFile(kind, index, 1)) {
        if (automatic)
            ShowMessage(_erropen + std::to_string(index));
        return -1;
    }
    const uint32_t L = Device.DirRecord.BodyLength;
    // A body longer than its kind's limit is refused.
    const uint32_t limit = !automatic ? MaxHandBody : kind == DevAutoThick ? MaxAutoThickBody : MaxAutoFlawBody;
    if (L > limit) {
        // Likely a directory block shifted by a stray byte, whose last byte
        // may still be on its way: the close waits for a quiet line.
        ShowMessage(_errlength);
        Device.Link.MarkUnsettled();
        CloseUnsaved();
        return -1;
    }
    std::vector<uint8_t> body;
    // On this path the file is closed without a watch.
    try {
        body.resize(L);
    } catch (const std::bad_alloc&) {
        ShowMessage("No mem for buf");
        Device.CloseFile();
        return -1;
    }
    const DosDateTime when = UnpackDosDateTime(Device.DirRecord.FileDate, Device.DirRecord.FileTime);
    FilePath = ResultFilePath(SaveDir, ResultKindOfDevice(kind), index, when.Day, when.Month, when.Year);
    // Any total other than L counts as a failed read, including L + 1 for a body that came longer
    // than announced.
    if (Device.ReadData(body.data(), L) != L) {
        if (automatic)
            ShowMessage(_errlength);
        CloseUnsaved();
        return -1;
    }
    const std::vector<uint8_t> file = automatic ? BuildAutoFile(kind, body.data(), L, Device.DirRecord, DeviceNumber)
                                                : BuildHandFile(kind, body.data(), L, Device.DirRecord, DeviceNumber);
    auto waiting = std::make_unique<WaitingFile>();
    if (!waiting->file.Stage(FilePath, file.data(), file.size())) {
        ShowMessage(_notopen + FilePath);
        CloseUnsaved();   // the body may still have been shifted
        return -1;
    }
    waiting->path = FilePath;
    waiting->index = index;
    waiting->automatic = automatic;
    Waiting = std::move(waiting);
    // The watch is set before the close, so the close's status byte is checked by whatever command
    // follows.
    Device.WatchStep(StepDecided);
    Waiting->closeStatus = Device.CloseFile();
    Waiting->closed = true;
    if (!RunOpen)
        Device.CheckStep();
    // With no verdict yet, 0 is returned now. StepDecided later commits or drops the file, and a
    // loss then goes to RunSkipped instead of to this return value.
    if (!Waiting->shifted)
        return 0;   // decided by what the run does next
    const std::unique_ptr<WaitingFile> w = std::move(Waiting);
    return Settle(*w, *w->shifted) ? 0 : -1;
}
}   // namespace

// The hand and automatic paths differ in the size limit, the builder, and which failures they
// show.
int SaveHandFile(uint8_t kind, uint16_t index) { return SaveFile(kind, index, false); }

int SaveAutoFile(uint8_t kind, uint16_t index) { return SaveFile(kind, index, true); }

// The run's state is global, so constructing a second WriterRun replaces the first one's callback.
WriterRun::WriterRun(std::function<void(uint16_t index)> skipped)
{
    RunSkipped = std::move(skipped);
    RunOpen = true;
}

WriterRun::~WriterRun() { Finish(); }

// Finish may be called early; the destructor's later call then does nothing.
void WriterRun::Finish()
{
    if (!RunOpen)
        return;
    // The last file's watch is decided while RunOpen is still true, so StepDecided settles it and
    // reports a loss. If RunOpen were cleared first, the verdict would only be recorded, and the
    // file would stay staged and never settled.
    Device.CheckStep();
    RunOpen = false;
    RunSkipped = nullptr;
}
