// Start-up of the program against its baselines, each started as a fresh
// process, by turns in an order drawn anew each round, until its window is
// shown and it waits for input; then its peak memory is read and it is ended:
//
//   - the same window and controls made by plain CreateWindowExW calls
//     (plain_window.exe): the limit the program is held to;
//   - a bare window with one label (bare_window.exe);
//   - the program once more, started in a folder of 20,000 .icl files
//     instead of an empty one.
//
// Prints the medians, and each ratio on a line of its own.
//
//   bench_startup PROGRAM BARE_WINDOW PLAIN_WINDOW [RUNS [ICON_FOLDER]]
//
// PROGRAM is run as a copy in a folder of its own whose tolv.ini already
// names a WINCMD.INI, so that no first-run question comes up. The folders
// the programs start in are made under the temporary folder and removed.
// ICON_FOLDER, when given, is a folder that already holds the 20,000 .icl
// files: under Wine each new file costs a search of its folder for a name
// that differs in letter case alone, so that making them here takes minutes,
// while the script that runs the benchmark makes them on the Linux side in a
// moment (and removes them after).

#include "StartupReport.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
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

using startup::Sample;
using startup::Series;

// What a search of a process's windows for its fullest list box keeps.
struct ListSearch {
    DWORD process;
    LRESULT most = 0;
};

BOOL CALLBACK countListRows(HWND child, LPARAM context) {
    wchar_t className[16] = {};
    GetClassNameW(child, className, 16);
    DWORD_PTR rows = 0;
    if (lstrcmpiW(className, L"ListBox") == 0 &&
        SendMessageTimeoutW(child, LB_GETCOUNT, 0, 0, SMTO_NORMAL, 1000, &rows)) {
        auto& search = *reinterpret_cast<ListSearch*>(context);
        search.most = std::max(search.most, static_cast<LRESULT>(rows));
    }
    return TRUE;
}

BOOL CALLBACK searchWindow(HWND window, LPARAM context) {
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == reinterpret_cast<ListSearch*>(context)->process)
        EnumChildWindows(window, countListRows, context);
    return TRUE;
}

// The number of rows of the list box of `process` that holds the most, found
// among its windows' children: the file list, once it holds the folder's files.
LRESULT mostListed(DWORD process) {
    ListSearch search{process};
    EnumWindows(searchWindow, reinterpret_cast<LPARAM>(&search));
    return search.most;
}

// What a search of a process's windows for their captions keeps.
struct CaptionSearch {
    DWORD process;
    std::wstring captions;
};

BOOL CALLBACK addCaption(HWND window, LPARAM context) {
    auto& search = *reinterpret_cast<CaptionSearch*>(context);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    wchar_t caption[256] = {};
    wchar_t className[64] = {};
    if (owner == search.process && IsWindowVisible(window) &&
        GetWindowTextW(window, caption, 256) > 0 && GetClassNameW(window, className, 64) > 0)
        search.captions += L" \"" + std::wstring(caption) + L"\" (" + className + L")";
    return TRUE;
}

// The captions of the visible windows of `process`, each with its class: a
// message box (#32770) that stands in the way of the file list tells why.
std::wstring windowCaptions(DWORD process) {
    CaptionSearch search{process, {}};
    EnumWindows(addCaption, reinterpret_cast<LPARAM>(&search));
    return search.captions;
}

// Starts `program` in `folder` and measures it until its window waits for
// input; when `files` is given, then also until its file list holds that many
// files, which it reads in the background once its window is on the way.
Sample start(const std::wstring& program, const std::wstring& folder, LRESULT files = 0) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    std::wstring commandLine = L"\"" + program + L"\"";
    auto begin = std::chrono::steady_clock::now();
    // Wine now and then fails to make a process at all (ERROR_INTERNAL_ERROR),
    // which times nothing: it is started again, and said so.
    for (int attempt = 1; !CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr,
                                          FALSE, 0, nullptr, folder.c_str(), &startup, &process);
         ++attempt) {
        if (GetLastError() != ERROR_INTERNAL_ERROR || attempt == 3)
            fail("starting a program");
        std::fprintf(stderr, "bench_startup: Wine did not start %ls; starting it again\n",
                     program.c_str());
        begin = std::chrono::steady_clock::now();
    }
    if (WaitForInputIdle(process.hProcess, 20000) != 0)
        fail("waiting for the window");
    const auto end = std::chrono::steady_clock::now();
    auto listed = end;
    if (files > 0) {
        const auto giveUp = end + std::chrono::seconds(20);
        while (mostListed(process.dwProcessId) < files) {
            if (std::chrono::steady_clock::now() > giveUp) {
                // Ended, so that no copy of it holds its file for the next run.
                std::fprintf(stderr,
                             "bench_startup: the file list held %ld of %ld files after 20 s;"
                             " its windows:%ls\n",
                             static_cast<long>(mostListed(process.dwProcessId)),
                             static_cast<long>(files), windowCaptions(process.dwProcessId).c_str());
                TerminateProcess(process.hProcess, 1);
                WaitForSingleObject(process.hProcess, INFINITE);
                std::exit(1);
            }
            Sleep(2);
        }
        listed = std::chrono::steady_clock::now();
    }
    PROCESS_MEMORY_COUNTERS memory{};
    memory.cb = sizeof memory;
    if (!GetProcessMemoryInfo(process.hProcess, &memory, sizeof memory))
        fail("reading the memory used");
    TerminateProcess(process.hProcess, 0);
    WaitForSingleObject(process.hProcess, INFINITE);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return {std::chrono::duration<double, std::milli>(end - begin).count(),
            static_cast<double>(memory.PeakWorkingSetSize) / (1024.0 * 1024.0),
            files > 0 ? std::chrono::duration<double, std::milli>(listed - begin).count() : 0.0};
}

std::wstring wideArgument(const char* argument) {
    const int length = MultiByteToWideChar(CP_UTF8, 0, argument, -1, nullptr, 0);
    std::wstring text(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, argument, -1, text.data(), length);
    text.resize(static_cast<std::size_t>(length - 1));
    wchar_t full[MAX_PATH];
    if (!GetFullPathNameW(text.c_str(), MAX_PATH, full, nullptr))
        fail("naming a file");
    return full;
}

// A folder under the temporary folder, removed with the files in it at the
// end. Only files are ever put in it.
class TemporaryFolder {
public:
    explicit TemporaryFolder(const wchar_t* name) {
        wchar_t temporary[MAX_PATH];
        GetTempPathW(MAX_PATH, temporary);
        path_ = std::wstring(temporary) + name;
        removeFiles();
        if (!CreateDirectoryW(path_.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
            fail("making a folder");
    }
    ~TemporaryFolder() {
        removeFiles();
        RemoveDirectoryW(path_.c_str());
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::wstring& path() const { return path_; }

    void makeFile(const std::wstring& name) const {
        const HANDLE file = CreateFileW((path_ + L"\\" + name).c_str(), GENERIC_WRITE, 0, nullptr,
                                        CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE)
            fail("making a file");
        CloseHandle(file);
    }

private:
    void removeFiles() const {
        WIN32_FIND_DATAW entry;
        const HANDLE search = FindFirstFileW((path_ + L"\\*").c_str(), &entry);
        if (search == INVALID_HANDLE_VALUE)
            return;
        do {
            if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                DeleteFileW((path_ + L"\\" + entry.cFileName).c_str());
        } while (FindNextFileW(search, &entry));
        FindClose(search);
    }

    std::wstring path_;
};

} // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: bench_startup PROGRAM BARE_WINDOW PLAIN_WINDOW [RUNS]\n");
        return 2;
    }
    // A copy of the program in a folder of its own, with its settings file.
    const TemporaryFolder programFolder(L"tolvane-bench-startup");
    const std::wstring program = programFolder.path() + L"\\tolvane.exe";
    if (!CopyFileW(wideArgument(argv[1]).c_str(), program.c_str(), FALSE))
        fail("copying the program");
    if (!WritePrivateProfileStringW(L"main", L"wcini_path",
                                    (programFolder.path() + L"\\WINCMD.INI").c_str(),
                                    (programFolder.path() + L"\\tolv.ini").c_str()))
        fail("writing the settings file");
    const std::wstring bare = wideArgument(argv[2]);
    const std::wstring plain = wideArgument(argv[3]);
    const int runs = argc > 4 ? std::max(5, std::atoi(argv[4])) : 31;

    constexpr int iconLibraries = 20000;
    const TemporaryFolder empty(L"tolvane-bench-empty");
    std::optional<TemporaryFolder> madeHere;
    std::wstring iconFolder;
    if (argc > 5) {
        iconFolder = wideArgument(argv[5]);
    } else {
        madeHere.emplace(L"tolvane-bench-icons");
        for (int number = 0; number < iconLibraries; ++number) {
            wchar_t name[32];
            swprintf(name, 32, L"icons%05d.icl", number);
            madeHere->makeFile(name);
        }
        iconFolder = madeHere->path();
    }

    // One start of each first, not counted: it brings the files into the cache.
    start(program, empty.path());
    start(program, iconFolder);
    start(bare, empty.path());
    start(plain, empty.path());
    Series ours, oursFull, bareSeries, plainSeries;
    startup::byTurns(runs, {
                               [&] { ours.add(start(program, empty.path())); },
                               [&] { plainSeries.add(start(plain, empty.path())); },
                               [&] { oursFull.add(start(program, iconFolder, iconLibraries)); },
                               [&] { bareSeries.add(start(bare, empty.path())); },
                           });

    std::printf("start-up until the window waits for input, median of %d fresh processes each\n",
                runs);
    startup::report({.bare = "bare window with one label",
                     .plain = "the same controls by plain CreateWindowExW",
                     .program = "tolvane.exe"},
                    bareSeries, plainSeries, ours, oursFull);
    return 0;
}
