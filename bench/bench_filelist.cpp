// How much the file list adds to reading a large folder: TFileListBox filling
// its model from 100,000 entries of which 10,000 are "*.icl", against a bare
// readdir loop with a case-insensitive suffix test that sorts what it keeps.
// Both run in one process on the same warm folder, by turns (repetitions in
// random order), so that the state of the machine weighs on both alike; the
// ratio of their median times is printed last.

#include "ByTurns.h"
#include "FileControls.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int entryCount = 100'000;
constexpr int iconLibraryCount = 10'000;

std::string folder;

char lowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool endsWithIcl(std::string_view name) {
    if (name.size() < 4)
        return false;
    const std::string_view suffix = name.substr(name.size() - 4);
    return std::equal(suffix.begin(), suffix.end(), ".icl",
                      [](char a, char b) { return lowerAscii(a) == b; });
}

bool lessIgnoringCase(const std::string& left, const std::string& right) {
    return std::lexicographical_compare(
        left.begin(), left.end(), right.begin(), right.end(),
        [](char a, char b) { return lowerAscii(a) < lowerAscii(b); });
}

std::vector<std::string> readdirBaseline(const std::string& path) {
    std::vector<std::string> names;
    DIR* stream = ::opendir(path.c_str());
    if (!stream)
        return names;
    while (const dirent* entry = ::readdir(stream)) {
        const std::string_view name(entry->d_name);
        if (endsWithIcl(name))
            names.emplace_back(name);
    }
    ::closedir(stream);
    std::sort(names.begin(), names.end(), lessIgnoringCase);
    return names;
}

// Every tenth entry is an icon library, half of them with an upper-case suffix.
std::string makeFolder() {
    char pattern[] = "/tmp/bench_filelist.XXXXXX";
    if (!::mkdtemp(pattern))
        return {};
    const std::string path = pattern;
    for (int i = 0; i < entryCount; ++i) {
        const char* suffix = i % 10 != 0 ? ".dat" : (i % 20 == 0 ? ".ICL" : ".icl");
        const std::string name = path + "/library-" + std::to_string(i) + suffix;
        const int fd = ::open(name.c_str(), O_CREAT | O_WRONLY | O_EXCL, 0644);
        if (fd < 0)
            return path;
        ::close(fd);
    }
    return path;
}

void fileListBoxSetDirectory(benchmark::State& state) {
    TFileListBox list;
    list.setMask("*.icl");
    for (auto _ : state) {
        list.setDirectory(folder);
        benchmark::DoNotOptimize(list.Count());
    }
    if (list.Count() != iconLibraryCount)
        state.SkipWithError("the list does not hold every icon library");
}
// The list reads on a thread of its own: the process's time counts it.
BENCHMARK(fileListBoxSetDirectory)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

void readdirWithSuffixTest(benchmark::State& state) {
    std::size_t kept = 0;
    for (auto _ : state) {
        const std::vector<std::string> names = readdirBaseline(folder);
        kept = names.size();
        benchmark::DoNotOptimize(names.data());
    }
    if (kept != iconLibraryCount)
        state.SkipWithError("the baseline does not find every icon library");
}
BENCHMARK(readdirWithSuffixTest)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

} // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    int applicationArgc = 1;
    QApplication application(applicationArgc, argv);
    bench::initializeByTurns(argc, argv, "0.1");

    folder = makeFolder();
    if (folder.empty()) {
        std::perror("bench_filelist: cannot create the folder");
        return 1;
    }
    // Listing waits for nothing but the processor: its own time is steadier.
    bench::RecordingReporter reporter(bench::Timing::Process);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    benchmark::Shutdown();

    const double list = reporter.medianTime("fileListBoxSetDirectory");
    const double baseline = reporter.medianTime("readdirWithSuffixTest");
    if (list > 0 && baseline > 0)
        std::printf("file list of a 100,000-file folder / readdir with the mask: %.2f "
                    "(target: at most 1.1)\n",
                    list / baseline);
    return 0;
}
