// Start-up of the program against a bare Win32 window with one label: each
// started as a fresh process, by turns, until its window is shown and it
// waits for input; then its peak memory is read and it is ended. Prints the
// median time and peak memory of each and their ratios.
//
//   bench_startup PROGRAM BARE_WINDOW [RUNS]
//
// PROGRAM is started from a folder of its own whose tolv.ini already names a
// WINCMD.INI, so that no first-run question comes up.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <windows.h>

// After windows.h, whose types it uses.
#include <psapi.h>

namespace {

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "bench_startup: %s failed (error %lu)\n", what, GetLastError());
    std::exit(1);
}

struct Sample {
    double milliseconds;
    double peakMegabytes;
};

Sample start(const std::wstring& program) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    std::wstring commandLine = L"\"" + program + L"\"";
    const auto begin = std::chrono::steady_clock::now();
    if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &process))
        fail("starting a program");
    if (WaitForInputIdle(process.hProcess, 20000) != 0)
        fail("waiting for the window");
    const auto end = std::chrono::steady_clock::now();
    PROCESS_MEMORY_COUNTERS memory{};
    memory.cb = sizeof memory;
    if (!GetProcessMemoryInfo(process.hProcess, &memory, sizeof memory))
        fail("reading the memory used");
    TerminateProcess(process.hProcess, 0);
    WaitForSingleObject(process.hProcess, INFINITE);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return {std::chrono::duration<double, std::milli>(end - begin).count(),
            static_cast<double>(memory.PeakWorkingSetSize) / (1024.0 * 1024.0)};
}

double median(std::vector<double> samples) {
    std::ranges::sort(samples);
    return samples[samples.size() / 2];
}

std::wstring wideArgument(const char* argument) {
    const int length = MultiByteToWideChar(CP_UTF8, 0, argument, -1, nullptr, 0);
    std::wstring text(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, argument, -1, text.data(), length);
    text.resize(static_cast<std::size_t>(length - 1));
    wchar_t full[MAX_PATH];
    if (!GetFullPathNameW(text.c_str(), MAX_PATH, full, nullptr))
        fail("naming a program");
    return full;
}

// A copy of the program in a folder of its own, with its settings file.
std::wstring preparedCopy(const std::wstring& program) {
    wchar_t temporary[MAX_PATH];
    GetTempPathW(MAX_PATH, temporary);
    const std::wstring folder = std::wstring(temporary) + L"tolvane-bench-startup";
    CreateDirectoryW(folder.c_str(), nullptr);
    const std::wstring copy = folder + L"\\tolvane.exe";
    if (!CopyFileW(program.c_str(), copy.c_str(), FALSE))
        fail("copying the program");
    const std::wstring wincmdIni = folder + L"\\WINCMD.INI";
    if (!WritePrivateProfileStringW(L"main", L"wcini_path", wincmdIni.c_str(),
                                    (folder + L"\\tolv.ini").c_str()))
        fail("writing the settings file");
    return copy;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_startup PROGRAM BARE_WINDOW [RUNS]\n");
        return 2;
    }
    const std::wstring program = preparedCopy(wideArgument(argv[1]));
    const std::wstring bare = wideArgument(argv[2]);
    const int runs = argc > 3 ? std::max(20, std::atoi(argv[3])) : 25;

    // One start of each first, not counted: it brings the files into the cache.
    start(program);
    start(bare);
    std::vector<double> programTimes, bareTimes, programMemory, bareMemory;
    for (int run = 0; run < runs; ++run) {
        const Sample ours = start(program);
        const Sample baseline = start(bare);
        programTimes.push_back(ours.milliseconds);
        programMemory.push_back(ours.peakMegabytes);
        bareTimes.push_back(baseline.milliseconds);
        bareMemory.push_back(baseline.peakMegabytes);
    }
    const double time = median(programTimes), bareTime = median(bareTimes);
    const double memory = median(programMemory), bareMemoryMedian = median(bareMemory);
    std::printf("start-up until the window waits for input, median of %d fresh processes each\n",
                runs);
    std::printf("  tolvane.exe   %8.1f ms   peak %6.2f MB\n", time, memory);
    std::printf("  bare window   %8.1f ms   peak %6.2f MB\n", bareTime, bareMemoryMedian);
    std::printf("  ratio         %8.2fx        %6.2fx   (target: at most 1.20x each)\n",
                time / bareTime, memory / bareMemoryMedian);
    return 0;
}
