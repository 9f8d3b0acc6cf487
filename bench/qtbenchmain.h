// The main of the benchmarks that draw with Qt: offscreen unless a platform is
// set, one application object, then the registered benchmarks (reported by
// `reporter` when one is given).
#pragma once

#include <QApplication>
#include <benchmark/benchmark.h>

#include <cstdlib>

inline int RunQtBenchmarks(int argc, char** argv, void (*setUp)() = nullptr,
                           benchmark::BenchmarkReporter* reporter = nullptr)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    if (setUp)
        setUp();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks(reporter);
    benchmark::Shutdown();
    return 0;
}
