// How much the Windows build's file list adds to reading a large folder:
// TFileListBox taking a folder of 100,000 entries of which 10,000 are
// "*.icl", against FindFirstFileExW searching the folder with the mask itself
// (FindExInfoBasic, FIND_FIRST_EX_LARGE_FETCH) and sorting what it finds,
// letter case ignored. The list is measured as the window holds it before it
// is shown: reading, matching, sorting and keeping the names. Both run by
// turns on the same warm folder; prints the median time of each and their
// ratio.
//
//   bench_filelist.exe [FOLDER]
//
// FOLDER, when given, is a folder made beforehand with the same entries
// (library-0.ICL, library-1.dat, ... library-99999.dat: every tenth an icon
// library, every twentieth with the suffix in capitals), which is left in
// place. Wine makes a file in a large folder slowly, as it looks for the new
// name in any letter case by reading the whole folder: making 100,000 there
// takes the better part of an hour, while a shell makes them in seconds
// (scripts/make-bench-folder.sh). Without it the program makes its own on
// Windows, and under Wine says what to do instead of taking that hour.

#include "FileControls.h"
#include "TForm.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <windows.h>

namespace {

constexpr int entryCount = 100'000;
constexpr int iconLibraryCount = 10'000;
constexpr int turns = 15;

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "bench_filelist: %s failed (error %lu)\n", what, ::GetLastError());
    std::exit(1);
}

// Every tenth entry is an icon library, half of them with an upper-case suffix.
std::wstring makeFolder() {
    wchar_t temporary[MAX_PATH + 1];
    if (::GetTempPathW(MAX_PATH + 1, temporary) == 0)
        fail("finding the temporary folder");
    const std::wstring folder = std::wstring(temporary) + L"bench_filelist." +
                                std::to_wstring(::GetCurrentProcessId());
    if (!::CreateDirectoryW(folder.c_str(), nullptr))
        fail("making the folder");
    for (int i = 0; i < entryCount; ++i) {
        const wchar_t* suffix = i % 10 != 0 ? L".dat" : (i % 20 == 0 ? L".ICL" : L".icl");
        const std::wstring name = folder + L"\\library-" + std::to_wstring(i) + suffix;
        const HANDLE file = ::CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                          FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE)
            fail("making a file");
        ::CloseHandle(file);
    }
    return folder;
}

void removeFolder(const std::wstring& folder) {
    WIN32_FIND_DATAW entry{};
    const HANDLE search = ::FindFirstFileExW((folder + L"\\*").c_str(), FindExInfoBasic, &entry,
                                             FindExSearchNameMatch, nullptr,
                                             FIND_FIRST_EX_LARGE_FETCH);
    if (search != INVALID_HANDLE_VALUE) {
        do
            ::DeleteFileW((folder + L"\\" + entry.cFileName).c_str());
        while (::FindNextFileW(search, &entry));
        ::FindClose(search);
    }
    ::RemoveDirectoryW(folder.c_str());
}

wchar_t lowerAscii(wchar_t c) {
    return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c;
}

bool lessIgnoringCase(const std::wstring& left, const std::wstring& right) {
    return std::lexicographical_compare(
        left.begin(), left.end(), right.begin(), right.end(),
        [](wchar_t a, wchar_t b) { return lowerAscii(a) < lowerAscii(b); });
}

// The baseline: the system matches the mask, and the names found are sorted.
std::vector<std::wstring> findWithMask(const std::wstring& folder) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW entry{};
    const HANDLE search = ::FindFirstFileExW((folder + L"\\*.icl").c_str(), FindExInfoBasic,
                                             &entry, FindExSearchNameMatch, nullptr,
                                             FIND_FIRST_EX_LARGE_FETCH);
    if (search == INVALID_HANDLE_VALUE)
        return names;
    do
        if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
            names.emplace_back(entry.cFileName);
    while (::FindNextFileW(search, &entry));
    ::FindClose(search);
    std::sort(names.begin(), names.end(), lessIgnoringCase);
    return names;
}

std::string utf8(const std::wstring& text) {
    const int length = ::WideCharToMultiByte(CP_UTF8, 0, text.data(),
                                             static_cast<int>(text.size()), nullptr, 0, nullptr,
                                             nullptr);
    std::string bytes(static_cast<std::size_t>(length), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(),
                          length, nullptr, nullptr);
    return bytes;
}

template <typename Work> double millisecondsOf(Work&& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

bool underWine() {
    const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
    return ntdll && ::GetProcAddress(ntdll, "wine_get_version");
}

double median(std::vector<double> samples) {
    std::ranges::sort(samples);
    return samples[samples.size() / 2];
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    const bool given = argc > 1;
    if (!given && underWine()) {
        std::fprintf(stderr, "bench_filelist: under Wine, give the folder to read, made by "
                             "scripts/make-bench-folder.sh: making it here takes most of an hour\n");
        return 2;
    }
    const std::wstring folder = given ? std::wstring(argv[1]) : makeFolder();
    const std::string folderName = utf8(folder);
    TForm form;
    TFileListBox list(form);
    list.setMask("*.icl");

    std::vector<double> listTimes;
    std::vector<double> baselineTimes;
    std::size_t listed = 0;
    std::size_t found = 0;
    // One turn of each first, unmeasured, so that both meet a warm folder.
    for (int turn = -1; turn < turns; ++turn) {
        const double listTime = millisecondsOf([&] {
            list.setDirectory(folderName);
            listed = static_cast<std::size_t>(list.Count());
        });
        const double baselineTime = millisecondsOf([&] { found = findWithMask(folder).size(); });
        if (turn < 0)
            continue;
        listTimes.push_back(listTime);
        baselineTimes.push_back(baselineTime);
    }
    if (!given)
        removeFolder(folder);
    if (listed != iconLibraryCount || found != iconLibraryCount) {
        std::fprintf(stderr, "bench_filelist: the list holds %zu icon libraries, the search %zu\n",
                     listed, found);
        return 1;
    }

    const double listTime = median(listTimes);
    const double baseline = median(baselineTimes);
    std::printf("TFileListBox: %.1f ms, median of %d\n", listTime, turns);
    std::printf("FindFirstFileExW with the mask: %.1f ms, median of %d\n", baseline, turns);
    std::printf("file list of a 100,000-file folder / FindFirstFileExW with the mask: %.2f "
                "(target: at most 1.1)\n",
                listTime / baseline);
    return 0;
}
