// Download of automatic flaw-detector records from the simulated instrument,
// paced at the line's real speed: the time taken against the line's limit
// (bytes x 10 / 57600 s) and the processor time the fetcher spends waiting.
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <ctime>
#include <string>
#include <unistd.h>
#include <vector>

#include "fetcher/core/dorvfile.h"
#include "fetcher/core/resultwriters.h"
#include "platform/base/messages.h"
#include "support/instrumentsim.h"

namespace {
double ThreadCpuSeconds()
{
    timespec ts {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

std::vector<uint8_t> FlawBody(uint16_t length)
{
    std::vector<uint8_t> b(78 + 2 * size_t(length), 0);
    b[70] = uint8_t(length), b[71] = uint8_t(length >> 8);
    b[76] = 3;
    for (size_t i = 78; i + 1 < b.size(); i += 2)
        b[i] = uint8_t(i), b[i + 1] = uint8_t(0x5A ^ (i >> 3));
    return b;
}

// state.range(0): kilobytes of record bodies in all.
void BM_DownloadAt57600(benchmark::State& state)
{
    const size_t total = size_t(state.range(0)) * 1024;
    const size_t files = total > 64 * 1024 ? total / (64 * 1024) : 1;
    uint16_t length = uint16_t((total / files - 78) / 2);
    if ((78 + 2 * size_t(length)) % 256 == 0)
        --length;   // a body cannot end on a full block
    RecordingMessages quiet;
    char folder[] = "/tmp/fetchbenchXXXXXX";
    if (!mkdtemp(folder)) {
        state.SkipWithError("no temporary folder");
        return;
    }
    SaveDir = folder;
    double wall = 0, cpu = 0;
    uint64_t bodyBytes = 0, lineBytes = 0;
    for (auto _ : state) {
        InstrumentSim sim;
        sim.SetBaud(57600);
        for (size_t i = 0; i < files; ++i)
            sim.AddFile(2, FlawBody(length));
        if (!Device.OpenPort(sim.Path())) {
            state.SkipWithError("cannot open the simulated port");
            break;
        }
        const auto t0 = std::chrono::steady_clock::now();
        const double c0 = ThreadCpuSeconds();
        for (size_t i = 0; i < files; ++i)
            if (SaveAutoFile(2, uint16_t(i)) != 0)
                state.SkipWithError("a file was skipped");
        cpu += ThreadCpuSeconds() - c0;
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        bodyBytes += files * (78 + 2 * uint64_t(length));
        lineBytes += sim.BytesSent() + sim.Received().size();
        Device.Link.ClosePort();
    }
    const double bodyLimit = double(bodyBytes) * 10 / 57600;
    const double lineLimit = double(lineBytes) * 10 / 57600;
    state.counters["body_bytes"] = double(bodyBytes) / double(state.iterations());
    state.counters["ratio_to_body_limit"] = wall / bodyLimit;
    state.counters["ratio_to_line_limit"] = wall / lineLimit;
    state.counters["cpu_seconds"] = cpu / double(state.iterations());
    state.counters["cpu_share_of_wall"] = cpu / wall;
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    SaveDir.clear();
}
}   // namespace

BENCHMARK(BM_DownloadAt57600)->Arg(16)->Arg(256)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

BENCHMARK_MAIN();
