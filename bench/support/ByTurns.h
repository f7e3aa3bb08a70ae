#pragma once

// What the Google Benchmark programs share: they run their benchmarks by
// turns, repeated, so that a slower moment of the machine falls on all
// alike, and keep the time of every repetition for the ratios at the end.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstddef>
#include <map>
#include <string>
#include <vector>

namespace bench {

// Initializes Google Benchmark to run by turns unless told otherwise: the
// command line's own flags come last and win.
inline void initializeByTurns(int argc, char** argv, const char* minTime) {
    const std::string minTimeFlag = std::string("--benchmark_min_time=") + minTime;
    std::vector<char*> arguments{argv[0], const_cast<char*>("--benchmark_repetitions=15"),
                                 const_cast<char*>("--benchmark_enable_random_interleaving=true"),
                                 const_cast<char*>(minTimeFlag.c_str())};
    arguments.insert(arguments.end(), argv + 1, argv + argc);
    int argumentCount = static_cast<int>(arguments.size());
    benchmark::Initialize(&argumentCount, arguments.data());
}

// Which of a repetition's times is kept.
enum class Timing {
    Process, // the process's own time, which other programs' load does not stretch
    Clock,   // the time on the clock, for work that waits for the disk
};

// Keeps the time of each repetition of each benchmark.
class RecordingReporter : public benchmark::ConsoleReporter {
public:
    explicit RecordingReporter(Timing timing)
        : timing_(timing) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                times_[run.run_name.function_name].push_back(timing_ == Timing::Process
                                                                 ? run.GetAdjustedCPUTime()
                                                                 : run.GetAdjustedRealTime());
        ConsoleReporter::ReportRuns(runs);
    }

    // Zero for a benchmark left out by the command line's filter.
    double medianTime(const std::string& name) const {
        const auto found = times_.find(name);
        if (found == times_.end() || found->second.empty())
            return 0.0;
        std::vector<double> times = found->second;
        const auto middle = times.begin() + static_cast<std::ptrdiff_t>(times.size() / 2);
        std::nth_element(times.begin(), middle, times.end());
        return *middle;
    }

private:
    Timing timing_;
    std::map<std::string, std::vector<double>> times_;
};

} // namespace bench
