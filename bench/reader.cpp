// Reading and decoding the largest result file of each kind, and the
// thickness rule over a whole large file.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "platform/base/messages.h"
#include "support/fixtures/resultfixtures.h"
#include "viewer/reader/resultreader.h"

namespace {

class Folder {
public:
    Folder() : dir(MakeTempDir("bench")) {}
    ~Folder() { RemoveTempDir(dir); }
    std::string dir;
};

Folder& BenchFolder()
{
    static Folder folder;
    return folder;
}

std::string LargestFlawFile()
{
    AutoFileSpec desc;
    desc.length = 65535;
    desc.channels = 3;
    static const std::string path = WriteFixture(BenchFolder().dir, "flaw.dau", BuildAutoFile(desc));
    return path;
}

std::string LargestThickFile()
{
    AutoFileSpec desc;
    desc.kind = AutoThick;
    desc.length = 65535;
    static const std::string path = WriteFixture(BenchFolder().dir, "thick.dtm", BuildAutoFile(desc));
    return path;
}

// Extended format: a 255-point trace, the object block and the longest trailer.
std::string LargestHandFile()
{
    HandFileSpec desc;
    desc.format = HandFormat::Extended;
    desc.tracePoints = 255;
    desc.objectBlock = true;
    desc.trailerLength = HandLayout::MaxTrailerLength;
    desc.agcGateOn = 1;
    static const std::string path = WriteFixture(BenchFolder().dir, "hand.dhn", BuildHandFile(desc));
    return path;
}

// Normal format with the object block: 80 + 32 + 140 bytes.
std::string LargestNormalHandFile()
{
    HandFileSpec desc;
    desc.kind = HandThick;
    desc.objectBlock = true;
    desc.agcGateOn = 1;
    static const std::string path = WriteFixture(BenchFolder().dir, "normal.dht", BuildHandFile(desc));
    return path;
}

void ReadWhole(benchmark::State& state, const std::string& path)
{
    RecordingMessages messages;
    size_t bytes = 0;
    for (auto _ : state) {
        if (ReadResultFile(path) != 0) {
            state.SkipWithError("file refused");
            break;
        }
        size_t size = 0;
        uint8_t* block = ReadResultData(&size);
        benchmark::DoNotOptimize(block);
        bytes += size;
        std::free(block);
    }
    state.SetBytesProcessed(int64_t(bytes));
}

void BM_ReadAutoFlaw65535x3(benchmark::State& state) { ReadWhole(state, LargestFlawFile()); }
void BM_ReadAutoThick65535(benchmark::State& state) { ReadWhole(state, LargestThickFile()); }
void BM_ReadHandExtended255(benchmark::State& state) { ReadWhole(state, LargestHandFile()); }
void BM_ReadHandNormal(benchmark::State& state) { ReadWhole(state, LargestNormalHandFile()); }

void BM_ConvertThicknessFile65535(benchmark::State& state)
{
    RecordingMessages messages;
    if (ReadResultFile(LargestThickFile()) != 0) {
        state.SkipWithError("file refused");
        return;
    }
    size_t size = 0;
    uint8_t* block = ReadResultData(&size);
    if (!block) {
        state.SkipWithError("no data");
        return;
    }
    TAutoThickHeader header = AutoThickHeader;
    header.SensorOffsets[2] = 200;
    const uint16_t* rows = reinterpret_cast<const uint16_t*>(block);
    const size_t rowCount = size / AutoLayout::ThickRowBytes;
    int32_t out[4];
    for (auto _ : state) {
        for (size_t r = 0; r < rowCount; ++r) {
            ConvertThicknessRow(rows + 4 * r, out, header);
            benchmark::DoNotOptimize(out);
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(rowCount));
    std::free(block);
}

}   // namespace

BENCHMARK(BM_ReadAutoFlaw65535x3);
BENCHMARK(BM_ReadAutoThick65535);
BENCHMARK(BM_ReadHandExtended255);
BENCHMARK(BM_ReadHandNormal);
BENCHMARK(BM_ConvertThicknessFile65535);

BENCHMARK_MAIN();
