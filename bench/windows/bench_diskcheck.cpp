// What the folder list's following of the disk costs: one check of the last-write
// times of the folder shown and its parent (two GetFileAttributesExW, no handle
// kept), made every 1.5 s while the window is not minimized, against one reading
// of the folder shown as the browser makes it (its subfolders and its "*.icl"
// files, 200 entries), which a change costs either way, and against arming the
// two change notifications the lists used to hold. Each is measured by turns
// in the same run; prints the median of each, their ratios, and the share of a
// period the checks take.

#include "Browser.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <windows.h>

namespace {

constexpr int turns = 9;
constexpr int repeats = 100;
constexpr double periodSeconds = 1.5;

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "bench_diskcheck: %s failed (error %lu)\n", what, ::GetLastError());
    std::exit(1);
}

using Clock = std::chrono::steady_clock;

template <typename Work> double microsecondsEach(Work work) {
    const auto start = Clock::now();
    for (int repeat = 0; repeat < repeats; ++repeat)
        work();
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count() / repeats;
}

double median(std::vector<double> values) {
    std::ranges::sort(values);
    return values[values.size() / 2];
}

} // namespace

int main() {
    wchar_t temporary[MAX_PATH + 1];
    if (::GetTempPathW(MAX_PATH + 1, temporary) == 0)
        fail("finding the temporary folder");
    const std::filesystem::path parent =
        std::filesystem::path(temporary) /
        (L"bench_diskcheck." + std::to_wstring(::GetCurrentProcessId()));
    const std::filesystem::path shown = parent / L"Set1";
    std::error_code left;
    std::filesystem::remove_all(parent, left);
    std::filesystem::create_directories(shown / L"sub");
    for (int i = 0; i < 200; ++i) {
        const std::wstring name =
            (shown / (L"icons-" + std::to_wstring(i) + (i % 2 ? L".icl" : L".dat"))).wstring();
        const HANDLE file = ::CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                          FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE)
            fail("making a file");
        ::CloseHandle(file);
    }
    const std::wstring folders[] = {shown.wstring(), parent.wstring()};
    const std::string shownName = shown.string();
    const browser::Reader reader = browser::systemReader();
    const filenames::FileMask mask("*.icl");

    std::vector<double> checks;
    std::vector<double> readings;
    std::vector<double> notifications;
    long long sum = 0;
    for (int turn = 0; turn < turns; ++turn) {
        checks.push_back(microsecondsEach([&] {
            for (const std::wstring& folder : folders) {
                WIN32_FILE_ATTRIBUTE_DATA data{};
                if (!::GetFileAttributesExW(folder.c_str(), GetFileExInfoStandard, &data))
                    fail("GetFileAttributesExW");
                sum += data.ftLastWriteTime.dwLowDateTime;
            }
        }));
        readings.push_back(microsecondsEach(
            [&] { sum += static_cast<long long>(reader.folder(shownName, mask).files.size()); }));
        notifications.push_back(microsecondsEach([&] {
            for (const std::wstring& folder : folders) {
                const HANDLE change = ::FindFirstChangeNotificationW(
                    folder.c_str(), FALSE,
                    FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME |
                        FILE_NOTIFY_CHANGE_ATTRIBUTES);
                if (change == INVALID_HANDLE_VALUE)
                    fail("FindFirstChangeNotificationW");
                ::FindCloseChangeNotification(change);
            }
        }));
    }
    std::error_code ignored;
    std::filesystem::remove_all(parent, ignored);

    const double check = median(checks);
    const double reading = median(readings);
    const double notification = median(notifications);
    std::printf("one check of the two last-write times: %.2f us\n", check);
    std::printf("one reading of the folder shown (200 entries): %.2f us (check/reading = %.4f)\n",
                reading, check / reading);
    std::printf("arming and closing the two change notifications: %.2f us (check/arming = %.3f)\n",
                notification, check / notification);
    std::printf("share of each %.1f s period the checks take: %.6f%%\n", periodSeconds,
                check / (periodSeconds * 1e6) * 100);
    return sum == -1 ? 1 : 0;
}
