// Start-up of the Tolvane window against a bare Qt window with one label:
// the time from entering main() to the window being shown, and the peak
// memory of the process. Each is measured in fresh processes, alternating,
// in the same run, and printed as medians and ratios.

#include "SettingsFile.h"
#include "TApplication.h"
#include "TIniFile.h"
#include "Unit1.h"

#include <QApplication>
#include <QLabel>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

template <typename Window>
long long microsecondsUntilShown(Window& window, Clock::time_point start) {
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        std::exit(2);
    return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count();
}

int runBareWindow(int argc, char** argv, Clock::time_point start) {
    QApplication application(argc, argv);
    QLabel label("Tolvane");
    std::printf("%lld\n", microsecondsUntilShown(label, start));
    return 0;
}

int runTolvane(int argc, char** argv, Clock::time_point start) {
    TApplication application(argc, argv);
    application.Initialize();
    application.setTitle("Tolvane");
    TForm1& form = application.CreateForm<TForm1>();
    std::printf("%lld\n", microsecondsUntilShown(form, start));
    return 0;
}

struct Sample {
    double milliseconds;
    double peakMegabytes;
};

Sample runChild(const char* kind) {
    int output[2];
    if (::pipe(output) != 0)
        std::abort();
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(output[1], STDOUT_FILENO);
        ::execl("/proc/self/exe", "bench_startup", kind, static_cast<char*>(nullptr));
        std::_Exit(127);
    }
    ::close(output[1]);
    char text[64] = {};
    const ssize_t length = ::read(output[0], text, sizeof text - 1);
    ::close(output[0]);
    int status = 0;
    rusage usage{};
    ::wait4(child, &status, 0, &usage);
    if (length <= 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "the %s child failed\n", kind);
        std::exit(1);
    }
    return {std::atof(text) / 1000.0, static_cast<double>(usage.ru_maxrss) / 1024.0};
}

double median(std::vector<double> values) {
    std::ranges::sort(values);
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    const auto start = Clock::now();
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    if (argc == 2 && std::string(argv[1]) == "bare")
        return runBareWindow(argc, argv, start);
    if (argc == 2 && std::string(argv[1]) == "tolvane")
        return runTolvane(argc, argv, start);

    // A remembered WINCMD.INI, so that the window starts without asking, and
    // an empty current folder, so that the lists start the same every time.
    // A settings file that is there already is the user's and stays untouched.
    const std::string settingsFile = settings::settingsFileName();
    const bool madeSettings = ::access(settingsFile.c_str(), F_OK) != 0;
    if (madeSettings) {
        settings::createFolderOf(settingsFile);
        TIniFile(settingsFile).WriteString("main", "wcini_path", "/nowhere/WINCMD.INI");
    }
    char folder[] = "/tmp/tolvane-startup-XXXXXX";
    if (!::mkdtemp(folder) || ::chdir(folder) != 0)
        return 1;

    constexpr int rounds = 15;
    std::vector<double> bareTime, bareMemory, tolvaneTime, tolvaneMemory;
    runChild("bare"); // the first start warms the file system caches for both
    for (int round = 0; round < rounds; ++round) {
        const Sample bare = runChild("bare");
        const Sample tolvane = runChild("tolvane");
        bareTime.push_back(bare.milliseconds);
        bareMemory.push_back(bare.peakMegabytes);
        tolvaneTime.push_back(tolvane.milliseconds);
        tolvaneMemory.push_back(tolvane.peakMegabytes);
    }
    ::rmdir(folder);
    if (madeSettings)
        ::unlink(settingsFile.c_str());

    std::printf("start-up until the window is shown, median of %d fresh processes each:\n", rounds);
    std::printf("  bare Qt window with one label: %7.1f ms  %6.1f MB peak\n", median(bareTime),
                median(bareMemory));
    std::printf("  Tolvane window:                %7.1f ms  %6.1f MB peak\n", median(tolvaneTime),
                median(tolvaneMemory));
    std::printf("  time ratio:   %.2f (target: at most 1.2)\n",
                median(tolvaneTime) / median(bareTime));
    std::printf("  memory ratio: %.2f (target: at most 1.2)\n",
                median(tolvaneMemory) / median(bareMemory));
}
