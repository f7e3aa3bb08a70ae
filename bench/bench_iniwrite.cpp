// Writing IconLib into a 64 KiB and a 1 MiB WINCMD.INI against copying the
// same file and against the least atomic replace of it, measured by turns in
// the same run, and the peak extra memory of one write.

#include "ByTurns.h"
#include "IniEngine.h"
#include "WincmdIni.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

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
    std::string replaced;
    std::string contents;

    explicit Fixture(std::size_t size) {
        char name[] = "/tmp/tolvane-bench-XXXXXX";
        folder = ::mkdtemp(name);
        original = folder + "/WINCMD.INI";
        copy = folder + "/copy.ini";
        replaced = folder + "/replaced.ini";
        contents = makeWincmdIni(size);
        std::ofstream(original, std::ios::binary) << contents;
        std::ofstream(replaced, std::ios::binary) << contents;
    }
    ~Fixture() {
        std::remove(original.c_str());
        std::remove(copy.c_str());
        std::remove(replaced.c_str());
        ::rmdir(folder.c_str());
    }
    Fixture(const Fixture&) = delete;
    Fixture& operator=(const Fixture&) = delete;
};

std::string readWhole(const std::string& from) {
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat facts {};
    if (in < 0 || ::fstat(in, &facts) != 0)
        std::abort();
    std::string bytes(static_cast<std::size_t>(facts.st_size), '\0');
    if (::read(in, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) ||
        ::close(in) != 0)
        std::abort();
    return bytes;
}

void writeWhole(const std::string& to, const std::string& bytes) {
    const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out < 0 || ::write(out, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) ||
        ::fsync(out) != 0 || ::close(out) != 0)
        std::abort();
}

// The first baseline: the least any program does to put a new copy of the
// file on the disk. One read of the whole file into a buffer of its size, one
// write, one flush: no stream and no copying byte by byte, so that the engine
// is held to the disk's own cost and not to a slow library's. A crash during
// it leaves a half-written file.
void copyFile(benchmark::State& state, const Fixture& fixture) {
    for (auto _ : state)
        writeWhole(fixture.copy, readWhole(fixture.original));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(fixture.contents.size()));
}

// The second: the least a program does to replace the file so that a crash
// leaves the old content or the new one, and the new one once it is done:
// the copy goes to a file beside it, reaches the disk, takes the file's name,
// and the folder's new entry reaches the disk too.
void replaceByCopy(benchmark::State& state, const Fixture& fixture, bool flushFolder) {
    const std::string draft = fixture.replaced + ".draft";
    for (auto _ : state) {
        writeWhole(draft, readWhole(fixture.original));
        if (::rename(draft.c_str(), fixture.replaced.c_str()) != 0)
            std::abort();
        if (!flushFolder)
            continue;
        const int folder = ::open(fixture.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folder < 0 || ::fsync(folder) != 0 || ::close(folder) != 0)
            std::abort();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(fixture.contents.size()));
}

void leastAtomicReplace(benchmark::State& state, const Fixture& fixture) {
    replaceByCopy(state, fixture, true);
}

// Not a baseline but a measure of one step: the same replace with the new
// name left to reach the disk whenever the system writes it back. Without the
// folder's flush a power cut may leave the old name standing for blocks that
// were freed when the old file went, so the write cannot leave it out; this
// shows what the step costs against the copy.
void replaceLeavingTheFolderUnflushed(benchmark::State& state, const Fixture& fixture) {
    replaceByCopy(state, fixture, false);
}

void writeIconLib(benchmark::State& state, const Fixture& fixture) {
    bool red = false;
    for (auto _ : state) {
        // Alternating values, so that every write changes the file.
        red = !red;
        ini::writeString(fixture.original, "Configuration", "IconLib",
                         red ? "/home/user/icons/red.icl" : "/home/user/icons/blue.icl");
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(fixture.contents.size()));
}

// Peak heap in use during one write beyond what was in use before it, from
// the counting allocator above.
std::size_t peakExtraMemoryOfOneWrite(const Fixture& fixture) {
    peakBytes = liveBytes;
    const std::size_t before = liveBytes;
    ini::writeString(fixture.original, "Configuration", "IconLib", "/home/user/icons/green.icl");
    return peakBytes - before;
}

std::string nameOf(const char* benchmark, const WincmdIniSize& size) {
    std::string name = std::string(benchmark) + "/" + size.name;
    std::erase(name, ' ');
    return name;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::unique_ptr<Fixture>> fixtures;
    using Measure = void (*)(benchmark::State&, const Fixture&);
    const std::pair<const char*, Measure> measures[] = {
        {"BM_CopyFile", copyFile},
        {"BM_LeastAtomicReplace", leastAtomicReplace},
        {"BM_ReplaceLeavingTheFolderUnflushed", replaceLeavingTheFolderUnflushed},
        {"BM_WriteIconLib", writeIconLib},
    };
    for (const WincmdIniSize& size : wincmdIniSizes) {
        const Fixture& fixture = *fixtures.emplace_back(std::make_unique<Fixture>(size.bytes));
        for (const auto& [name, measure] : measures)
            benchmark::RegisterBenchmark(nameOf(name, size).c_str(),
                                         [measure, &fixture](benchmark::State& state) {
                                             measure(state, fixture);
                                         })
                ->Unit(benchmark::kMillisecond);
    }
    bench::initializeByTurns(argc, argv, "0.15");
    // A write waits for the disk, which the process's own time would leave out.
    bench::RecordingReporter reporter(bench::Timing::Clock);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::cout << '\n';
    for (std::size_t which = 0; which < fixtures.size(); ++which) {
        const WincmdIniSize& size = wincmdIniSizes[which];
        const Fixture& fixture = *fixtures[which];
        const double write = reporter.medianTime(nameOf("BM_WriteIconLib", size));
        const double copy = reporter.medianTime(nameOf("BM_CopyFile", size));
        const double replace = reporter.medianTime(nameOf("BM_LeastAtomicReplace", size));
        const double unflushed =
            reporter.medianTime(nameOf("BM_ReplaceLeavingTheFolderUnflushed", size));
        // An atomic write waits for two flushes where a copy waits for one:
        // this one has no goal.
        if (write > 0 && copy > 0)
            std::cout << "write IconLib / copy of the same " << size.name
                      << " WINCMD.INI: " << write / copy << "\n";
        if (write > 0 && replace > 0)
            std::cout << "write IconLib / the least atomic replace of the same " << size.name
                      << " WINCMD.INI: " << write / replace << " (target: at most "
                      << size.replaceGoal << ")\n";
        if (unflushed > 0 && copy > 0)
            std::cout << "the least atomic replace of a " << size.name
                      << " WINCMD.INI with its folder left unflushed / copy: "
                      << unflushed / copy << "\n";
        const double extra = static_cast<double>(peakExtraMemoryOfOneWrite(fixture));
        std::cout << "peak extra memory of one write of a " << size.name
                  << " WINCMD.INI / file size: "
                  << extra / static_cast<double>(fixture.contents.size()) << "\n";
    }
    benchmark::Shutdown();
}
