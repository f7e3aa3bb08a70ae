// Writing IconLib into a 64 KiB and a 1 MiB WINCMD.INI with the engine's Windows half,
// against copying the same file with the Windows API (read it, write it,
// flush it), against the least atomic replace of it, and against the
// system's own WritePrivateProfileStringA, which the file manager itself
// writes with, changing the same key in a file of the same content.
// Measured by turns in the same run so that all meet the same machine.
// Prints the median time of each and the ratios.

#include "IniEngine.h"
#include "WincmdIni.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <windows.h>

namespace {

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "bench_iniwrite: %s failed (error %lu)\n", what, ::GetLastError());
    std::exit(1);
}

void writeWhole(const std::wstring& name, const std::string& bytes) {
    const HANDLE file = ::CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    if (file == INVALID_HANDLE_VALUE ||
        !::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) ||
        written != bytes.size() || !::FlushFileBuffers(file) || !::CloseHandle(file))
        fail("writing");
}

// The baseline: what any program must do at least to put a new copy of the
// file on the disk.
void copyFile(const std::wstring& from, const std::wstring& to) {
    const HANDLE file = ::CreateFileW(from.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    LARGE_INTEGER size{};
    if (file == INVALID_HANDLE_VALUE || !::GetFileSizeEx(file, &size))
        fail("opening");
    std::string bytes(static_cast<std::size_t>(size.QuadPart), '\0');
    DWORD read = 0;
    if (!::ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) ||
        read != bytes.size() || !::CloseHandle(file))
        fail("reading");
    writeWhole(to, bytes);
}

// The second: the least any program does to replace the file so that a
// crash leaves the old content or the new one: the copy goes to a file
// beside it, reaches the disk, and takes the file's name in one move.
void replaceFile(const std::wstring& from, const std::wstring& to) {
    const std::wstring draft = to + L".draft";
    copyFile(from, draft);
    if (!::MoveFileExW(draft.c_str(), to.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        fail("MoveFileExW");
}

void flush(const std::wstring& name) {
    const HANDLE file = ::CreateFileW(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE || !::FlushFileBuffers(file) || !::CloseHandle(file))
        fail("flushing");
}

template <typename Work> double millisecondsOf(Work&& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

double median(std::vector<double> samples) {
    std::ranges::sort(samples);
    return samples[samples.size() / 2];
}

std::string utf8Of(const std::wstring& wide) {
    const int size =
        ::WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, utf8.data(), size, nullptr, nullptr);
    utf8.resize(utf8.size() - 1);
    return utf8;
}

// Times each of the four by turns on a file of one size, and prints them
// and the ratios with their goals.
void measure(const std::wstring& folder, const WincmdIniSize& size) {
    const std::wstring original = folder + L"\\WINCMD.INI";
    const std::wstring copy = folder + L"\\copy.ini";
    const std::wstring replaced = folder + L"\\replaced.ini";
    const std::wstring profile = folder + L"\\profile.ini";
    const std::string contents = makeWincmdIni(size.bytes);
    writeWhole(original, contents);
    writeWhole(replaced, contents);
    writeWhole(profile, contents);
    const std::string name = utf8Of(original);
    const std::string profileName = utf8Of(profile); // ASCII: the path of a temporary folder

    // By turns, so that a slower moment of the machine falls on all alike.
    constexpr int rounds = 200;
    std::vector<double> copies;
    std::vector<double> replaces;
    std::vector<double> writes;
    std::vector<double> profileWrites;
    bool red = false;
    for (int round = 0; round < rounds; ++round) {
        copies.push_back(millisecondsOf([&] { copyFile(original, copy); }));
        replaces.push_back(millisecondsOf([&] { replaceFile(original, replaced); }));
        // Alternating values, so that every write changes the file.
        red = !red;
        const char* value =
            red ? "C:\\Users\\user\\icons\\red.icl" : "C:\\Users\\user\\icons\\blue.icl";
        writes.push_back(
            millisecondsOf([&] { ini::writeString(name, "Configuration", "IconLib", value); }));
        profileWrites.push_back(millisecondsOf([&] {
            if (!::WritePrivateProfileStringA("Configuration", "IconLib", value,
                                              profileName.c_str()))
                fail("WritePrivateProfileStringA");
        }));
        // The system's function leaves its file to be written out later; it
        // is flushed here, outside the times, so that the next copy does not
        // pay for it.
        flush(profile);
    }
    ::DeleteFileW(copy.c_str());
    ::DeleteFileW(replaced.c_str());
    ::DeleteFileW(profile.c_str());
    ::DeleteFileW(original.c_str());

    const double copyMs = median(copies);
    const double replaceMs = median(replaces);
    const double writeMs = median(writes);
    const double profileMs = median(profileWrites);
    std::printf("%d rounds on a %s (%zu-byte) WINCMD.INI, medians:\n", rounds, size.name,
                contents.size());
    std::printf("  copy of the file (read, write, flush):  %8.3f ms\n", copyMs);
    std::printf("  least atomic replace (copy beside, move):%7.3f ms\n", replaceMs);
    std::printf("  write IconLib into it:                  %8.3f ms\n", writeMs);
    std::printf("  WritePrivateProfileStringA, same key:   %8.3f ms\n", profileMs);
    // An atomic write waits for two flushes where a copy waits for one: this
    // one has no goal.
    std::printf("write IconLib / copy of the same %s WINCMD.INI: %.2f\n", size.name,
                writeMs / copyMs);
    std::printf("write IconLib / the least atomic replace of the same %s WINCMD.INI: %.2f "
                "(target: at most %s)\n",
                size.name, writeMs / replaceMs, size.replaceGoal);
    std::printf("write IconLib / WritePrivateProfileStringA changing the same key of a %s "
                "WINCMD.INI: %.2f (target: at most 1.0)\n",
                size.name, writeMs / profileMs);
}

} // namespace

int main() {
    wchar_t temporary[MAX_PATH + 1];
    if (::GetTempPathW(MAX_PATH + 1, temporary) == 0)
        fail("GetTempPathW");
    const std::wstring folder =
        std::wstring(temporary) + L"tolvane-bench-" + std::to_wstring(::GetCurrentProcessId());
    if (!::CreateDirectoryW(folder.c_str(), nullptr))
        fail("CreateDirectoryW");
    for (const WincmdIniSize& size : wincmdIniSizes)
        measure(folder, size);
    ::RemoveDirectoryW(folder.c_str());
}
