// The console report of a benchmark run that compares each case with a
// baseline measured in the same run: after the runs, the median real time
// per iteration of each case over the median of its baseline, taken over the
// repetitions (run with --benchmark_repetitions=N
// --benchmark_enable_random_interleaving=true so the two alternate).
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

struct RatioPair {
    std::string label;
    std::string measured;   // benchmark names
    std::string baseline;
    double goal = 0;        // printed beside the ratio; 0: none
};

class PairedRatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.error_occurred)
                continue;
            const std::string name = run.run_name.function_name;
            if (run.run_type == Run::RT_Iteration) {
                times_[name].push_back(run.GetAdjustedRealTime());
                for (const auto& [key, counter] : run.counters)
                    counters_[name][key] = counter.value;
            } else if (run.aggregate_name == "median") {
                medians_[name] = run.GetAdjustedRealTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // Median real time of a benchmark in its own time unit; 0 when it did not run.
    double Median(const std::string& name)
    {
        std::vector<double>& v = times_[name];
        if (v.empty())
            return medians_.count(name) ? medians_[name] : 0;
        std::sort(v.begin(), v.end());
        const size_t n = v.size();
        return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    }
    size_t Repetitions(const std::string& name) { return times_[name].size(); }
    // A counter of the last run of a benchmark; `fallback` when it has none.
    double Counter(const std::string& name, const std::string& key, double fallback = 0)
    {
        const auto b = counters_.find(name);
        if (b == counters_.end())
            return fallback;
        const auto c = b->second.find(key);
        return c == b->second.end() ? fallback : c->second;
    }

    void PrintRatios(const std::vector<RatioPair>& pairs)
    {
        std::printf("\n%-40s %8s %14s %14s %8s %6s\n", "ratio (median real time)", "reps", "measured", "baseline",
                    "ratio", "goal");
        for (const RatioPair& p : pairs) {
            const double m = Median(p.measured), b = Median(p.baseline);
            if (m <= 0 || b <= 0) {
                std::printf("%-40s %8s\n", p.label.c_str(), "not run");
                continue;
            }
            char goal[16] = "";
            if (p.goal > 0)
                std::snprintf(goal, sizeof goal, "%.2f", p.goal);
            std::printf("%-40s %8zu %14.3f %14.3f %8.2f %6s\n", p.label.c_str(),
                        std::min(Repetitions(p.measured), Repetitions(p.baseline)), m, b, m / b, goal);
        }
    }

private:
    std::map<std::string, std::vector<double>> times_;
    std::map<std::string, double> medians_;
    std::map<std::string, std::map<std::string, double>> counters_;
};
