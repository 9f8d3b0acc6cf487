// Reading and decoding result files of every kind and size, each beside a
// plain fread of the same file into a new heap block, and the thickness rule
// over a whole large file. After the runs a table gives the reader's
// throughput as a share of fread's (median of the repetitions, real time).
//
//   bench_reader --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/base/messages.h"
#include "ratioreport.h"
#include "support/fixtures/resultfixtures.h"
#include "viewer/reader/resultreader.h"

namespace {

// Owns one temporary directory, made when constructed and handed to RemoveTempDir when destroyed.
class Folder {
public:
    Folder() : dir(MakeTempDir("bench")) {}
    ~Folder() { RemoveTempDir(dir); }
    std::string dir;
};

// A function-local static, so the directory is made when the first fixture is written and removed
// only at program exit, after every benchmark has read its file.
Folder& BenchFolder()
{
    static Folder folder;
    return folder;
}

// size is the byte count of the built file; the fread case allocates and reads exactly that many
// bytes, and the share table prints it.
struct BenchFile {
    std::string name;   // case name in the report
    std::string path;
    size_t size = 0;
};

// Builds the bytes in memory, writes them under the shared folder and keeps their count as the
// file's size.
BenchFile Hand(const std::string& name, const HandFileSpec& desc)
{
    const Bytes bytes = BuildHandFile(desc);
    return {name, WriteFixture(BenchFolder().dir, FixtureName(name, desc.kind), bytes), bytes.size()};
}

BenchFile Auto(const std::string& name, const AutoFileSpec& desc)
{
    const Bytes bytes = BuildAutoFile(desc);
    return {name, WriteFixture(BenchFolder().dir, FixtureName(name, desc.kind), bytes), bytes.size()};
}

// The list order is the order of the share table's rows. Specs are reused from one case to the
// next, so each later case keeps the fields set before it.
std::vector<BenchFile> BenchFiles()
{
    std::vector<BenchFile> files;
    HandFileSpec normal;
    normal.agcGateOn = 1;
    files.push_back(Hand("HandNormal80", normal));
    // Still has agcGateOn set, so this case differs from the one above only by the object block.
    normal.objectBlock = true;
    files.push_back(Hand("HandNormal80Block", normal));
    HandFileSpec short64;
    short64.headerSize = HandLayout::ShortHeaderSize;
    short64.shortLayout = true;
    files.push_back(Hand("HandShort64", short64));
    HandFileSpec older;
    older.kind = HandThick;
    older.format = HandFormat::OlderTrailer;
    files.push_back(Hand("HandThickOlderTrailer", older));
    HandFileSpec extended;
    extended.kind = HandThick;
    extended.format = HandFormat::Extended;
    extended.tracePoints = 144;
    files.push_back(Hand("HandThickExtended144", extended));
    // The largest manual file: a 255-point trace, the object block and the
    // longest trailer, 544 bytes.
    extended.kind = HandFlaw;
    // extended keeps format Extended from the case above; only kind, points, object block and
    // trailer change.
    extended.tracePoints = 255;
    extended.objectBlock = true;
    extended.trailerLength = HandLayout::MaxTrailerLength;
    files.push_back(Hand("HandExtended255Max", extended));

    // Each length gives a flaw and a thickness file, named e.g. AutoFlaw1000x3 and AutoThick1000;
    // main looks for AutoThick65535 by name.
    for (uint16_t length : {uint16_t(10), uint16_t(1000), uint16_t(65535)}) {
        AutoFileSpec flaw;
        flaw.length = length;
        files.push_back(Auto("AutoFlaw" + std::to_string(length) + "x3", flaw));
        AutoFileSpec thick;
        thick.kind = AutoThick;
        thick.length = length;
        files.push_back(Auto("AutoThick" + std::to_string(length), thick));
    }
    AutoFileSpec flaw96;
    flaw96.headerSize = AutoLayout::ShortHeaderSize;
    flaw96.length = 1000;
    files.push_back(Auto("AutoFlaw1000x3Header96", flaw96));
    return files;
}

// Times the whole path: ReadResultFile, then ReadResultData handing back a block that the loop
// frees with std::free. Bytes processed counts the size ReadResultData reports, not the file size.
void ReadWithReader(benchmark::State& state, const BenchFile& file)
{
    RecordingMessages messages;
    size_t bytes = 0;
    for (auto _ : state) {
        // A nonzero result is taken as refusal and ends the run with an error rather than timing a
        // failed read.
        if (ReadResultFile(file.path) != 0) {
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

// The least any reader of the file does: open it, read its bytes into a new
// block, close it.
void ReadWithFread(benchmark::State& state, const BenchFile& file)
{
    size_t bytes = 0;
    for (auto _ : state) {
        FILE* f = std::fopen(file.path.c_str(), "rb");
        // Allocated inside the timed loop, as the reader's own block is, so both sides pay for a
        // fresh heap block.
        uint8_t* block = static_cast<uint8_t*>(std::malloc(file.size));
        if (!f || !block) {
            std::free(block);
            if (f)
                std::fclose(f);
            state.SkipWithError("cannot read");
            break;
        }
        // Adds what fread returned, so a short read lowers the reported throughput.
        bytes += std::fread(block, 1, file.size, f);
        benchmark::DoNotOptimize(block);
        std::fclose(f);
        std::free(block);
    }
    state.SetBytesProcessed(int64_t(bytes));
}

// The file is read and decoded once before the loop; only the conversion is timed, iterations
// times rowCount rows in all.
void BM_ConvertThicknessFile65535(benchmark::State& state, const BenchFile& file)
{
    RecordingMessages messages;
    if (ReadResultFile(file.path) != 0) {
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
    // The data block is taken as rows of four 16-bit words; the integer division drops a trailing
    // partial row.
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

// Names are registered as prefix plus case name and looked up the same way by PrintShares, so both
// places must use these constants.
const char ReaderPrefix[] = "Reader/";
const char FreadPrefix[] = "Fread/";

// The reader's throughput as a share of fread's, file by file.
void PrintShares(const RatioReporter& reporter, const std::vector<BenchFile>& files)
{
    // The share is fread's time over the reader's: reader 2000 ns against fread 1000 ns prints
    // 0.50. A case missing either median gives 0 and is left out.
    std::printf("\n%-24s %8s %12s %12s %14s\n", "file", "bytes", "reader ns", "fread ns", "reader/fread");
    for (const BenchFile& file : files) {
        const double reader = reporter.MedianRealTime(ReaderPrefix + file.name) * 1e9;
        const double fread = reporter.MedianRealTime(FreadPrefix + file.name) * 1e9;
        if (reader <= 0 || fread <= 0)
            continue;
        std::printf("%-24s %8zu %12.0f %12.0f %14.2f\n", file.name.c_str(), file.size, reader, fread, fread / reader);
    }
}

}   // namespace

int main(int argc, char** argv)
{
    const std::vector<BenchFile> files = BenchFiles();
    for (const BenchFile& file : files) {
        benchmark::RegisterBenchmark((ReaderPrefix + file.name).c_str(), ReadWithReader, file);
        benchmark::RegisterBenchmark((FreadPrefix + file.name).c_str(), ReadWithFread, file);
    }
    for (const BenchFile& file : files)
        if (file.name == "AutoThick65535")
            benchmark::RegisterBenchmark("BM_ConvertThicknessFile65535", BM_ConvertThicknessFile65535, file);

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // No ratios are given: this reporter only collects the medians that PrintShares reads once
    // every run has reported.
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintShares(reporter, files);
    benchmark::Shutdown();
    return 0;
}
