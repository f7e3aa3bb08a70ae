#pragma once

// What both start-up benchmarks keep of their runs and how they report them:
// the median time and peak memory of each program, started as fresh
// processes by turns, and each ratio on a line of its own with its target.

#include <algorithm>
#include <cstdio>
#include <functional>
#include <numeric>
#include <random>
#include <string>
#include <vector>

namespace startup {

// One fresh process: the time to its window, and its peak memory; for the
// program, also the time until its file list holds the folder's files, which
// it reads in the background once its window is on the way (0 when not told).
struct Sample {
    double milliseconds;
    double peakMegabytes;
    double listedMilliseconds = 0;
};

inline double median(std::vector<double> values) {
    std::ranges::sort(values);
    return values[values.size() / 2];
}

struct Series {
    std::vector<double> times;
    std::vector<double> memory;
    std::vector<double> listedTimes;

    void add(const Sample& sample) {
        times.push_back(sample.milliseconds);
        memory.push_back(sample.peakMegabytes);
        if (sample.listedMilliseconds > 0)
            listedTimes.push_back(sample.listedMilliseconds);
    }
    double time() const { return median(times); }
    double peak() const { return median(memory); }
    bool listed() const { return !listedTimes.empty() && listedTimes.size() == times.size(); }
    double listedTime() const { return median(listedTimes); }
};

// Calls each of `starts` once a round, in a new order each round, so that
// no program always follows the same one: what that one leaves behind in the
// caches, or a slow phase of the machine that began with it, would then
// weigh on the next alone.
inline void byTurns(int rounds, const std::vector<std::function<void()>>& starts) {
    std::vector<std::size_t> order(starts.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::mt19937 random(20261219);
    for (int round = 0; round < rounds; ++round) {
        std::ranges::shuffle(order, random);
        for (const std::size_t which : order)
            starts[which]();
    }
}

inline void printRatio(const char* name, double ratio, const char* goal = nullptr) {
    if (goal)
        std::printf("%s: %.2f (target: at most %s)\n", name, ratio, goal);
    else
        std::printf("%s: %.2f\n", name, ratio);
}

// How a system names the two baselines and the program in its report.
struct Names {
    const char* bare;    // "bare window with one label"
    const char* plain;   // "the same controls ..."
    const char* program; // "Tolvane window", "tolvane.exe"
};

// The four series side by side, then the ratios the targets speak of.
inline void report(const Names& names, const Series& bare, const Series& plain,
                   const Series& program, const Series& programFull) {
    const auto line = [](const std::string& what, const Series& series) {
        std::printf("  %-44s %8.1f ms  %6.2f MB peak\n", what.c_str(), series.time(),
                    series.peak());
    };
    const std::string programName(names.program);
    line(names.bare, bare);
    line(names.plain, plain);
    line(programName + ", empty folder", program);
    line(programName + ", folder of 20,000 .icl files", programFull);
    // The window is shown before a large folder is read: how long its files take to follow.
    if (program.listed())
        std::printf("  %-44s %8.1f ms\n", (programName + ", empty folder, files listed").c_str(),
                    program.listedTime());
    if (programFull.listed())
        std::printf("  %-44s %8.1f ms\n", (programName + ", 20,000 .icl files listed").c_str(),
                    programFull.listedTime());
    const std::string againstPlain = std::string(" against ") + names.plain;
    const std::string againstBare = std::string(" against a ") + names.bare;
    printRatio(("start-up" + againstPlain).c_str(), program.time() / plain.time(), "1.1");
    printRatio("start-up in a folder of 20,000 .icl files against an empty folder",
               programFull.time() / program.time(), "1.2");
    if (programFull.listed())
        printRatio("20,000 .icl files listed against start-up in an empty folder",
                   programFull.listedTime() / program.time());
    printRatio(("peak memory" + againstPlain).c_str(), program.peak() / plain.peak(), "1.2");
    // The bare window holds none of this window's controls, so it is no limit
    // for it: the figures against it have no target.
    printRatio(("start-up" + againstBare).c_str(), program.time() / bare.time());
    printRatio(("peak memory" + againstBare).c_str(), program.peak() / bare.peak());
}

} // namespace startup
