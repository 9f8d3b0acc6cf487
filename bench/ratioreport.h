// A console reporter that also prints, at the end, how a benchmark compares
// with its baseline measured in the same run: the ratio of the medians of
// their repetitions (real and CPU time), and of the medians of counters both
// report. Run with --benchmark_repetitions=N and
// --benchmark_enable_random_interleaving=true for a fair ratio.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

struct BenchRatio {
    std::string Label;
    std::string Measured;   // full benchmark names, e.g. "BM_Print/65535"
    std::string Baseline;
    double Goal = 0;   // printed beside the ratio; 0: none
};

class RatioReporter : public benchmark::ConsoleReporter {
public:
    explicit RatioReporter(std::vector<BenchRatio> ratios) : ratios_(std::move(ratios)) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.run_type != Run::RT_Iteration || r.error_occurred || r.iterations <= 0)
                continue;
            Samples& s = samples_[r.run_name.str()];
            s.Real.push_back(r.real_accumulated_time / double(r.iterations));
            s.Cpu.push_back(r.cpu_accumulated_time / double(r.iterations));
            for (const auto& [name, counter] : r.counters)
                s.Counters[name].push_back(counter.value);
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        for (const BenchRatio& ratio : ratios_) {
            auto m = samples_.find(ratio.Measured), b = samples_.find(ratio.Baseline);
            if (m == samples_.end() || b == samples_.end()) {
                std::printf("RATIO %s: not run\n", ratio.Label.c_str());
                continue;
            }
            char goal[32] = "";
            if (ratio.Goal > 0)
                std::snprintf(goal, sizeof goal, "; goal <= %.2fx", ratio.Goal);
            std::printf("RATIO %s: %.2fx the baseline's time (real, median of %zu), %.2fx (cpu)%s\n",
                        ratio.Label.c_str(), Median(m->second.Real) / Median(b->second.Real), m->second.Real.size(),
                        Median(m->second.Cpu) / Median(b->second.Cpu), goal);
            for (const auto& [name, values] : m->second.Counters) {
                auto other = b->second.Counters.find(name);
                if (other == b->second.Counters.end())
                    continue;
                const double ours = Median(values), base = Median(other->second);
                std::printf("RATIO %s: %s %.6g against the baseline's %.6g: %.2fx\n", ratio.Label.c_str(),
                            name.c_str(), ours, base, base != 0 ? ours / base : 0.0);
            }
        }
        std::fflush(stdout);
    }

private:
    struct Samples {
        std::vector<double> Real, Cpu;
        std::map<std::string, std::vector<double>> Counters;
    };

    static double Median(std::vector<double> v)
    {
        if (v.empty())
            return 0;
        std::sort(v.begin(), v.end());
        const size_t n = v.size();
        return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    }

    std::vector<BenchRatio> ratios_;
    std::map<std::string, Samples> samples_;
};
