// Writing IconLib into a 1 MiB WINCMD.INI against copying the same file,
// measured in the same run, and the peak extra memory of one write.

#include "IniEngine.h"
#include "WincmdIni.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <new>
#include <string>

#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

// Every allocation through operator new is counted, so the peak memory of one
// write can be read off directly.
namespace {
std::size_t liveBytes = 0;
std::size_t peakBytes = 0;
} // namespace

void* operator new(std::size_t size) {
    void* block = std::malloc(size == 0 ? 1 : size);
    if (!block)
        throw std::bad_alloc();
    liveBytes += malloc_usable_size(block);
    peakBytes = std::max(peakBytes, liveBytes);
    return block;
}

// The replacement pairs malloc with free itself; the compiler only sees `new` and free.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* block) noexcept {
    if (block)
        liveBytes -= malloc_usable_size(block);
    std::free(block);
}

#pragma GCC diagnostic pop

void operator delete(void* block, std::size_t) noexcept {
    operator delete(block);
}

namespace {

struct Fixture {
    std::string folder;
    std::string original;
    std::string copy;
    std::string contents;

    Fixture() {
        char name[] = "/tmp/tolvane-bench-XXXXXX";
        folder = ::mkdtemp(name);
        original = folder + "/WINCMD.INI";
        copy = folder + "/copy.ini";
        contents = makeWincmdIni();
        std::ofstream(original, std::ios::binary) << contents;
    }
    ~Fixture() {
        std::remove(original.c_str());
        std::remove(copy.c_str());
        ::rmdir(folder.c_str());
    }
};

Fixture& fixture() {
    static Fixture instance;
    return instance;
}

// The baseline: the least any program does to put a new copy of the file on
// the disk. One read of the whole file into a buffer of its size, one write,
// one flush: no stream and no copying byte by byte, so that the engine is
// held to the disk's own cost and not to a slow library's.
void copyFile(const std::string& from, const std::string& to) {
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat facts {};
    if (in < 0 || ::fstat(in, &facts) != 0)
        std::abort();
    std::string bytes(static_cast<std::size_t>(facts.st_size), '\0');
    if (::read(in, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) ||
        ::close(in) != 0)
        std::abort();
    const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out < 0 || ::write(out, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) ||
        ::fsync(out) != 0 || ::close(out) != 0)
        std::abort();
}

void BM_CopyFile(benchmark::State& state) {
    for (auto _ : state)
        copyFile(fixture().original, fixture().copy);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(fixture().contents.size()));
}

void BM_WriteIconLib(benchmark::State& state) {
    bool red = false;
    for (auto _ : state) {
        // Alternating values, so that every write changes the file.
        red = !red;
        ini::writeString(fixture().original, "Configuration", "IconLib",
                         red ? "/home/user/icons/red.icl" : "/home/user/icons/blue.icl");
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(fixture().contents.size()));
}

BENCHMARK(BM_CopyFile)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_WriteIconLib)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Collects each benchmark's time per iteration, to print the ratio at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            seconds_[run.benchmark_name()] = run.GetAdjustedRealTime();
    }
    double seconds(const std::string& name) const { return seconds_.at(name); }

private:
    std::map<std::string, double> seconds_;
};

// Peak heap in use during one write beyond what was in use before it, from
// the counting allocator below.
std::size_t peakExtraMemoryOfOneWrite() {
    peakBytes = liveBytes;
    const std::size_t before = liveBytes;
    ini::writeString(fixture().original, "Configuration", "IconLib", "/home/user/icons/green.icl");
    return peakBytes - before;
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double ratio = reporter.seconds("BM_WriteIconLib/min_time:2.000") /
                         reporter.seconds("BM_CopyFile/min_time:2.000");
    std::cout << "\nwrite IconLib / copy of the same " << fixture().contents.size()
              << "-byte WINCMD.INI: " << ratio << " (target: at most 1.0)\n";
    const double extra = static_cast<double>(peakExtraMemoryOfOneWrite());
    std::cout << "peak extra memory of one write / file size: "
              << extra / static_cast<double>(fixture().contents.size())
              << " (target: at most 2)\n";
    benchmark::Shutdown();
}
