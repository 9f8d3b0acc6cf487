// Start of viewdorv to its first mapped window, beside a bare QMainWindow
// shown the same way (maximised): two programs beside this one
// (startup/viewer.cpp starts as viewdorv does, startup/bare.cpp), each timed
// from its spawn to the first expose of its window, read on the monotonic
// clock that all processes share. The two starts alternate within one run;
// the ratio is that of their medians. Offscreen unless QT_QPA_PLATFORM says
// otherwise (QT_QPA_PLATFORM=xcb with a DISPLAY for a real X server).
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {
std::string g_folder;   // where the started programs lie: beside this one

double Now()
{
    timespec t {};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Seconds from the spawn of a program to the first expose of its window;
// negative on failure.
double Start(const char* program, const std::string& folder)
{
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return -1;
    const std::string path = g_folder + "/" + program;
    const double t0 = Now();
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(pipeFds[1], 3);
        if (chdir(folder.c_str()) != 0)
            _exit(3);
        execl(path.c_str(), path.c_str(), static_cast<char*>(nullptr));
        _exit(4);
    }
    close(pipeFds[1]);
    double t1 = 0;
    const bool got = pid > 0 && read(pipeFds[0], &t1, sizeof t1) == sizeof t1;
    close(pipeFds[0]);
    int status = 0;
    if (pid > 0)
        waitpid(pid, &status, 0);
    return got && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? t1 - t0 : -1;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void BM_StartToFirstMappedWindow(benchmark::State& state)
{
    QTemporaryDir folder;   // the viewer's start-up folder: its dorv.ini
    std::vector<double> viewer, bare;
    bool first = true;
    for (auto _ : state) {
        double v = 0, b = 0;
        // Alternating which starts first, so that neither gains from the other.
        if (first) {
            v = Start("startup_viewer", folder.path().toStdString());
            b = Start("startup_bare", folder.path().toStdString());
        } else {
            b = Start("startup_bare", folder.path().toStdString());
            v = Start("startup_viewer", folder.path().toStdString());
        }
        first = !first;
        if (v < 0 || b < 0) {
            state.SkipWithError("a started process did not show its window");
            return;
        }
        viewer.push_back(v);
        bare.push_back(b);
        state.SetIterationTime(v);
    }
    const double mv = Median(viewer), mb = Median(bare);
    state.counters["viewer_ms"] = mv * 1e3;
    state.counters["bare_ms"] = mb * 1e3;
    state.counters["viewer_over_bare"] = mv / mb;
}
BENCHMARK(BM_StartToFirstMappedWindow)->Iterations(21)->UseManualTime()->Unit(benchmark::kMillisecond);
}   // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    char path[4096];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    const std::string self = n > 0 ? std::string(path, size_t(n)) : std::string(argv[0]);
    g_folder = self.substr(0, self.rfind('/'));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
