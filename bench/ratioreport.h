// A console reporter that also prints, at the end, how a benchmark compares
// with its baseline measured in the same run: the ratio of the medians of
// their repetitions (real and CPU time), and of the medians of counters both
// report. Run with --benchmark_repetitions=N and
// --benchmark_enable_random_interleaving=true for a fair ratio. Under
// --benchmark_display_aggregates_only (or _report_) the repetitions do not
// reach the console: the medians are then those of the "median" aggregates.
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
    explicit RatioReporter(std::vector<BenchRatio> ratios = {}) : ratios_(std::move(ratios)) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.error_occurred || r.iterations <= 0)
                continue;
            Samples* s = nullptr;
            if (r.run_type == Run::RT_Iteration)
                s = &repetitions_[r.run_name.str()];
            else if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median")
                s = &medians_[r.run_name.str()];
            if (!s)
                continue;
            s->Real.push_back(r.real_accumulated_time / double(r.iterations));
            s->Cpu.push_back(r.cpu_accumulated_time / double(r.iterations));
            s->Count = r.run_type == Run::RT_Iteration ? s->Real.size() : size_t(r.repetitions);
            for (const auto& [name, counter] : r.counters)
                s->Counters[name].push_back(counter.value);
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        for (const BenchRatio& ratio : ratios_) {
            const Samples *m = Of(ratio.Measured), *b = Of(ratio.Baseline);
            if (!m || !b) {
                std::printf("RATIO %s: not run\n", ratio.Label.c_str());
                continue;
            }
            char goal[32] = "";
            if (ratio.Goal > 0)
                std::snprintf(goal, sizeof goal, "; goal <= %.2fx", ratio.Goal);
            std::printf("RATIO %s: %.2fx the baseline's time (real, median of %zu), %.2fx (cpu)%s\n",
                        ratio.Label.c_str(), Median(m->Real) / Median(b->Real), m->Count,
                        Median(m->Cpu) / Median(b->Cpu), goal);
            for (const auto& [name, values] : m->Counters) {
                auto other = b->Counters.find(name);
                if (other == b->Counters.end())
                    continue;
                const double ours = Median(values), base = Median(other->second);
                std::printf("RATIO %s: %s %.6g against the baseline's %.6g: %.2fx\n", ratio.Label.c_str(),
                            name.c_str(), ours, base, base != 0 ? ours / base : 0.0);
            }
        }
        std::fflush(stdout);
    }

    // Median real time per iteration of a benchmark in seconds, 0 when it
    // did not run.
    double MedianRealTime(const std::string& name) const
    {
        const Samples* s = Of(name);
        return s ? Median(s->Real) : 0;
    }

private:
    struct Samples {
        std::vector<double> Real, Cpu;   // seconds per iteration
        std::map<std::string, std::vector<double>> Counters;
        size_t Count = 0;   // repetitions
    };

    // The repetitions of a benchmark, else its median aggregate.
    const Samples* Of(const std::string& name) const
    {
        for (const auto* runs : {&repetitions_, &medians_}) {
            auto found = runs->find(name);
            if (found != runs->end())
                return &found->second;
        }
        return nullptr;
    }

    static double Median(std::vector<double> v)
    {
        if (v.empty())
            return 0;
        std::sort(v.begin(), v.end());
        const size_t n = v.size();
        return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    }

    std::vector<BenchRatio> ratios_;
    std::map<std::string, Samples> repetitions_, medians_;
};
