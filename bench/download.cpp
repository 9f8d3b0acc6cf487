// Download from the simulated instrument at the line's real speed, the
// fetcher beside an ideal host: the same protocol to the same simulator,
// waiting with poll() alone and writing nothing. Each is given as a ratio to
// the line time of all bytes on the line (bytes x 10 / 57600 s, both ways),
// so the gap to the limit reads off directly; fetcher_over_ideal is the gap
// between the two.
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <string>
#include <termios.h>
#include <unistd.h>
#include <vector>

#include "common/resultfile.h"
#include "fetcher/core/dorvfile.h"
#include "fetcher/core/resultwriters.h"
#include "fetcher/writertestbodies.h"
#include "platform/base/messages.h"
#include "support/instrumentsim.h"

namespace {
// Both the simulator's pacing and LineTime use this rate; at 10 bits per byte it carries 5760
// bytes a second.
constexpr unsigned Baud = 57600;

// CPU seconds of the calling thread only, so time spent blocked in poll() or read() is left out of
// the cpu share counters.
double ThreadCpuSeconds()
{
    timespec ts {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// A body of about `bytes` bytes of the kind, never ending on a full block.
std::vector<uint8_t> Body(uint8_t kind, size_t bytes)
{
    // Hand kinds get exactly the size asked for; only the auto kinds are trimmed.
    if (kind == DevHandFlaw || kind == DevHandThick)
        return HandBody().Make(uint32_t(bytes));
    AutoBody ab;
    // An auto flaw body is 78 bytes plus 2 per unit of length. For 32768 bytes, length 16345 gives
    // exactly 32768, a multiple of 256, so length drops to 16344 and the body to 32766.
    if (kind == DevAutoFlaw) {
        ab.length = uint16_t((bytes - 78) / 2);
        if ((78 + 2 * size_t(ab.length)) % 256 == 0)
            --ab.length;
        return ab.Make(kind, 78 + 2 * uint32_t(ab.length));
    }
    // Other auto kinds take 96 bytes plus 8 per two units, so length stays even. For 32768 bytes,
    // length 8168 gives L = 32768, a multiple of 256, so L becomes 32760 and length 8166.
    ab.length = uint16_t((bytes - 96) / 8 * 2);
    uint32_t L = 96 + 8 * uint32_t(ab.length / 2);
    if (L % 256 == 0)
        L -= 8, ab.length = uint16_t(ab.length - 2);
    return ab.Make(kind, L);
}

// The protocol spoken the plainest way: one byte out, poll() until the
// reply is in, nothing else.
class IdealHost {
public:
    // The port is opened non-blocking, so read() after poll() never waits, and is set to raw mode
    // at 57600 baud in both directions.
    explicit IdealHost(const std::string& path)
    {
        fd_ = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        termios t {};
        tcgetattr(fd_, &t);
        cfmakeraw(&t);
        cfsetispeed(&t, B57600);
        cfsetospeed(&t, B57600);
        tcsetattr(fd_, TCSANOW, &t);
    }
    ~IdealHost() { close(fd_); }
    IdealHost(const IdealHost&) = delete;
    IdealHost& operator=(const IdealHost&) = delete;

    bool Send(uint8_t b) { return write(fd_, &b, 1) == 1; }
    // Collects exactly n bytes over as many reads as needed; each wait lasts at most 4000 ms, and
    // a timeout or poll error returns false.
    bool Receive(uint8_t* dst, size_t n)
    {
        size_t got = 0;
        while (got < n) {
            pollfd p {fd_, POLLIN, 0};
            if (poll(&p, 1, 4000) <= 0)
                return false;
            const ssize_t r = read(fd_, dst + got, n - got);
            if (r > 0)
                got += size_t(r);
        }
        return true;
    }
    bool Exchange(uint8_t command, uint8_t* reply) { return Send(command) && Receive(reply, 1); }
    // Both bytes of a register write come back as echoes; it fails unless each echo matches what
    // was sent.
    bool Register(uint8_t reg, uint8_t value)
    {
        uint8_t echo = 0;
        return Exchange(reg, &echo) && echo == reg && Exchange(value, &echo) && echo == value;
    }
    // Takes the same steps as RunFetcher's connect path: ping, then the device number in two
    // bytes. For each kind it saves the file type, selects the kind, reads its two-byte count and
    // restores the type.
    bool Connect()
    {
        uint8_t b = 0, type = 0;
        if (!Exchange(CmdPing, &b) || !Exchange(CmdDevNumLo, &b) || !Exchange(CmdDevNumHi, &b))
            return false;
        for (uint8_t kind : {DevHandFlaw, DevHandThick, DevAutoThick, DevAutoFlaw})
            if (!Exchange(CmdGetFileType, &type) || !Register(RegFileType, kind) || !Exchange(CmdCountLo, &b) ||
                !Exchange(CmdCountHi, &b) || !Register(RegFileType, type))
                return false;
        return true;
    }
    // Selects a file by kind and a 16-bit index sent low byte then high, and needs a select status
    // of 0. It reads the directory as a length byte n plus n + 1 bytes into the 256-byte buffer,
    // then writes 0xFF to RegReadStart.
    bool Fetch(uint8_t kind, uint16_t index, std::vector<uint8_t>& body)
    {
        uint8_t status = 0, n = 0;
        uint8_t dir[256];
        if (!Register(RegFileType, kind) || !Register(RegFileIndexLo, uint8_t(index)) ||
            !Register(RegFileIndexHi, uint8_t(index >> 8)) || !Exchange(CmdSelectStatus, &status) || status != 0 ||
            !Exchange(CmdDirLength, &n) || !Send(CmdSend) || !Receive(dir, size_t(n) + 1) ||
            !Register(RegReadStart, 0xFF))
            return false;
        body.clear();
        // A block is a length byte n, then n + 1 bytes appended to body. A 256-byte block means
        // more follow and a shorter one ends the body, so 600 bytes arrive as 256, 256 and 88.
        do {
            if (!Exchange(CmdBlockLength, &n) || !Send(CmdSend))
                return false;
            const size_t at = body.size();
            body.resize(at + size_t(n) + 1);
            if (!Receive(body.data() + at, size_t(n) + 1))
                return false;
        } while (n == 0xFF);
        return Exchange(CmdCloseFile, &status) && status == 0;
    }

private:
    int fd_ = -1;
};

struct Figures {
    double wall = 0, cpu = 0, lineTime = 0;
};

// A simulator with `files` records of the kind, paced at the line's speed.
void Stock(InstrumentSim& sim, uint8_t kind, size_t files, size_t bodyBytes)
{
    sim.SetBaud(Baud);
    for (size_t i = 0; i < files; ++i)
        sim.AddFile(kind, Body(kind, bodyBytes), [&](SimFile& f) { f.day = uint8_t(i % 28 + 1); });
}

// Bytes both ways times 10 bits, over the rate: 5760 bytes in all makes one second.
double LineTime(InstrumentSim& sim) { return double(sim.BytesSent() + sim.Received().size()) * 10 / Baud; }

// A fresh simulator per run keeps its byte counts to this run, and stocking happens before the
// clock starts. With connectOnly, files is the number of Connect calls. The first failure ends the
// loop, and a nonzero EarlyBytes count also fails the run.
bool RunIdeal(uint8_t kind, size_t files, size_t bodyBytes, bool connectOnly, Figures& f)
{
    InstrumentSim sim;
    Stock(sim, kind, files, bodyBytes);
    IdealHost host(sim.Path());
    std::vector<uint8_t> body;
    const auto t0 = std::chrono::steady_clock::now();
    const double c0 = ThreadCpuSeconds();
    bool ok = true;
    for (size_t i = 0; i < files && ok; ++i)
        ok = connectOnly ? host.Connect() : host.Fetch(kind, uint16_t(i), body);
    f.cpu += ThreadCpuSeconds() - c0;
    f.wall += Seconds(t0);
    f.lineTime += LineTime(sim);
    return ok && sim.EarlyBytes() == 0;
}

bool RunFetcher(uint8_t kind, size_t files, size_t bodyBytes, bool connectOnly, Figures& f)
{
    InstrumentSim sim;
    Stock(sim, kind, files, bodyBytes);
    // Device is shared global state, opened on this run's simulator and closed only after the
    // figures are taken.
    if (!Device.OpenPort(sim.Path()))
        return false;
    const bool hand = kind == DevHandFlaw || kind == DevHandThick;
    const auto t0 = std::chrono::steady_clock::now();
    const double c0 = ThreadCpuSeconds();
    bool ok = true;
    // Any call of this callback marks the run failed, which also stops the loop.
    WriterRun run([&](uint16_t) { ok = false; });
    for (size_t i = 0; i < files && ok; ++i) {
        if (connectOnly) {
            uint16_t number = 0, count = 0;
            ok = Device.Ping() && Device.GetDeviceNumber(&number);
            for (uint8_t k : {DevHandFlaw, DevHandThick, DevAutoThick, DevAutoFlaw})
                ok = ok && Device.GetFileCount(k, &count);
        } else {
            ok = (hand ? SaveHandFile(kind, uint16_t(i)) : SaveAutoFile(kind, uint16_t(i))) == 0;
        }
    }
    run.Finish();   // the last file's check
    f.cpu += ThreadCpuSeconds() - c0;
    f.wall += Seconds(t0);
    f.lineTime += LineTime(sim);
    Device.Link.ClosePort();
    return ok && sim.EarlyBytes() == 0;
}

// Each ratio is wall time over line time, so 1.0 is the line's own speed. fetcher_over_ideal
// divides the two: 1.2 over 1.05 gives about 1.14.
void Report(benchmark::State& state, const Figures& fetcher, const Figures& ideal)
{
    const double fetcherRatio = fetcher.wall / fetcher.lineTime, idealRatio = ideal.wall / ideal.lineTime;
    state.counters["fetcher_to_line"] = fetcherRatio;
    state.counters["ideal_to_line"] = idealRatio;
    state.counters["fetcher_over_ideal"] = fetcherRatio / idealRatio;
    state.counters["fetcher_cpu_share"] = fetcher.cpu / fetcher.wall;
    state.counters["ideal_cpu_share"] = ideal.cpu / ideal.wall;
    state.counters["line_seconds"] = fetcher.lineTime / double(state.iterations());
}

// Args: DeviceFileType, number of files, body bytes of each. The files are
// written to a folder in memory where there is one, so that the figure is
// the line's and not the disk's.
void BM_Download(benchmark::State& state)
{
    const auto kind = uint8_t(state.range(0));
    const auto files = size_t(state.range(1)), bodyBytes = size_t(state.range(2));
    RecordingMessages quiet;
    // mkdtemp fills in the XXXXXX inside folder's own buffer, so folder then holds the created
    // path.
    std::string folder = access("/dev/shm", W_OK) == 0 ? "/dev/shm/fetchbenchXXXXXX" : "/tmp/fetchbenchXXXXXX";
    if (!mkdtemp(folder.data())) {
        state.SkipWithError("no temporary folder");
        return;
    }
    SaveDir = folder;
    Figures fetcher, ideal;
    for (auto _ : state) {
        // The ideal host runs first, then the fetcher, each on its own simulator; the first
        // failure skips with an error.
        if (!RunIdeal(kind, files, bodyBytes, false, ideal) || !RunFetcher(kind, files, bodyBytes, false, fetcher)) {
            state.SkipWithError("a file did not come through");
            break;
        }
    }
    Report(state, fetcher, ideal);
    // The bytes actually stocked: 2 auto flaw files asked for at 32768 bytes each give 65532.
    state.counters["body_bytes"] = double(files * Body(kind, bodyBytes).size());
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    SaveDir.clear();
}

// The connection steps: ping, number, and the four counts, `range(0)` times.
void BM_Connect(benchmark::State& state)
{
    // Each iteration stocks `times` empty hand flaw bodies and runs the connection steps that many
    // times; nothing is saved, so no folder is needed.
    Figures fetcher, ideal;
    for (auto _ : state) {
        const auto times = size_t(state.range(0));
        if (!RunIdeal(DevHandFlaw, times, 0, true, ideal) || !RunFetcher(DevHandFlaw, times, 0, true, fetcher)) {
            state.SkipWithError("the instrument did not answer");
            break;
        }
    }
    Report(state, fetcher, ideal);
}
}   // namespace

// One iteration per repetition and three repetitions, in real time, so each figure is one download
// of the whole set.
BENCHMARK(BM_Download)
    ->ArgNames({"kind", "files", "bytes"})
    ->Args({DevAutoFlaw, 2, 32 * 1024})
    ->Args({DevAutoThick, 2, 32 * 1024})
    ->Args({DevHandFlaw, 40, 316})
    ->Args({DevHandThick, 40, 193})
    ->Iterations(1)
    ->Repetitions(3)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();
BENCHMARK(BM_Connect)->Arg(20)->Iterations(1)->Repetitions(3)->Unit(benchmark::kSecond)->UseRealTime();

BENCHMARK_MAIN();
