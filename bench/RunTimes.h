#pragma once
// A console reporter that also keeps the real time of every run of each
// benchmark, so that a program can print ratios after the runs: the median of
// the repetitions (--benchmark_repetitions; one run without it) and their spread.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

class RunTimes : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration) continue;
            std::string name = run.benchmark_name();
            name = name.substr(0, name.find("/repeats:"));
            seconds_[name].push_back(run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit));
        }
        ConsoleReporter::ReportRuns(runs);
    }

    bool Has(const std::string& name) const { return seconds_.count(name) != 0; }

    // Median of the runs, in seconds (0 when the benchmark did not run).
    double Median(const std::string& name) const {
        const auto it = seconds_.find(name);
        if (it == seconds_.end()) return 0;
        std::vector<double> v = it->second;
        std::sort(v.begin(), v.end());
        const size_t n = v.size();
        return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    }

    // Prints `what`: the ratio of the medians of two benchmarks, and the lowest
    // and highest run over the reference's median; `percent` shows it in %.
    void PrintRatio(const char* what, const std::string& name, const std::string& reference, const char* target,
                    bool percent = false) const {
        if (!Has(name) || !Has(reference) || Median(reference) <= 0) return;
        const double ref = Median(reference) / (percent ? 100 : 1);
        const auto& runs = seconds_.at(name);
        const auto [low, high] = std::minmax_element(runs.begin(), runs.end());
        const char* unit = percent ? "%" : " x";
        std::printf("%s: %.2f%s (%zu runs: %.2f to %.2f)%s\n", what, Median(name) / ref, unit, runs.size(), *low / ref,
                    *high / ref, target);
    }

private:
    std::map<std::string, std::vector<double>> seconds_;
};
