// Opening the longest thickness file (65 535 mm: 32 768 table rows) through
// the open command of the shown main window, up to the window painted, beside
// the same file with 100 rows; then showing its table of all values. The
// ratio long / short is printed after the runs, with the resident memory the
// long file adds to the idle window (read from /proc/self/statm before
// anything is opened and after the long file and its table are on show).
//
//   bench_thickopen --benchmark_repetitions=9 --benchmark_enable_random_interleaving=true
#include <QAction>
#include <QApplication>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "ratioreport.h"
#include "platform/base/messages.h"
#include "platform/base/process.h"
#include "support/fixtures/resultfixtures.h"
#include "viewer/forms/appforms.h"
#include "viewer/forms/mainform.h"

namespace {

std::string longFile, shortFile;
double idleMb = 0, openMb = 0, tableMb = 0;

double ResidentMb()
{
    FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f)
        return 0;
    long size = 0, resident = 0;
    const int got = std::fscanf(f, "%ld %ld", &size, &resident);
    std::fclose(f);
    return got == 2 ? double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0) : 0;
}

std::string WriteThick(const std::string& dir, const std::string& name, uint16_t length)
{
    AutoFileSpec desc;
    desc.kind = AutoThick;
    desc.channels = 4;
    desc.length = length;   // odd: every row of the data part is shown
    return WriteFixture(dir, name, BuildAutoFile(desc));
}

void Settle()
{
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

void Open(const std::string& path)
{
    MainForm->RunOpenDialog = [path](const QString&) { return QStringList{QString::fromStdString(path)}; };
    MainForm->AFileOpen->trigger();
    Settle();
}

void BM_Open(benchmark::State& state, const std::string* path)
{
    for (auto _ : state)
        Open(*path);
    if (path == &longFile) {
        state.counters["rss_idle_MB"] = idleMb;
        state.counters["rss_open_MB"] = openMb;
        state.counters["rss_table_MB"] = tableMb;
    }
}

void BM_OpenAndShowTable(benchmark::State& state, const std::string* path)
{
    for (auto _ : state) {
        Open(*path);
        MainForm->AShowTable->trigger();
        Settle();
    }
}

}   // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    RecordingMessages messages;
    const std::string dir = MakeTempDir("thickopen");
    ChangeDirectory(dir);   // dorv.ini goes there
    longFile = WriteThick(dir, "long.dtm", 65535);
    shortFile = WriteThick(dir, "short.dtm", 199);

    CreateForms();
    MainForm->resize(1200, 800);
    MainForm->show();
    Settle();
    idleMb = ResidentMb();
    Open(longFile);
    openMb = ResidentMb();
    MainForm->AShowTable->trigger();
    Settle();
    tableMb = ResidentMb();

    benchmark::RegisterBenchmark("Open/32768rows", BM_Open, &longFile)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Open/100rows", BM_Open, &shortFile)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("OpenTable/32768rows", BM_OpenAndShowTable, &longFile)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("OpenTable/100rows", BM_OpenAndShowTable, &shortFile)
        ->Unit(benchmark::kMillisecond);

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter({{"open 32768 rows / 100 rows", "Open/32768rows", "Open/100rows", 3},
                            {"open + table 32768 rows / 100 rows", "OpenTable/32768rows", "OpenTable/100rows", 3}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nresident memory: idle %.1f MB, long file open %.1f MB (+%.1f), its table shown %.1f MB (+%.1f); "
                "goal +15 MB\n",
                idleMb, openMb, openMb - idleMb, tableMb, tableMb - idleMb);
    benchmark::Shutdown();
    DestroyForms();
    ChangeDirectory("/");
    RemoveTempDir(dir);
    return 0;
}
