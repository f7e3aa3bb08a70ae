// Start-up of the Tolvane window against its baselines: the time from
// starting a fresh process to its window's first painting being done, and
// the peak memory of the process.
//
//   - the same controls made straight with Qt: the program startup_plainform,
//     whose widgets uic makes from the same ui/Unit1.ui on plain Qt classes;
//     this is the limit the window is held to;
//   - a bare Qt window with one label, the least a Qt program with a window
//     does;
//   - the Tolvane window once more, started in a folder of 20,000 .icl files
//     instead of an empty one.
//
// Every program is started as a fresh process, by turns in an order drawn
// anew each round, in the same run; medians are printed, and each ratio on a
// line of its own.

#include "FileControls.h"
#include "FirstPaint.h"
#include "SettingsFile.h"
#include "StartupReport.h"
#include "TApplication.h"
#include "TIniFile.h"
#include "Unit1.h"

#include <QApplication>
#include <QLabel>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// --- The programs started, each in a process of its own ---------------------

int runBareWindow(int argc, char** argv) {
    QApplication application(argc, argv);
    QLabel label("Tolvane");
    bench::showAndWaitForFirstPaint(label);
    bench::printShownTime();
    return 0;
}

// The program's own start-up (app/main.cpp), with the event loop's first
// showing of the window waited for here.
int runTolvane(int argc, char** argv) {
    TApplication application(argc, argv);
    application.Initialize();
    application.setTitle("Tolvane");
    application.CreateForm<TForm1>();
    bench::showAndWaitForFirstPaint(*application.MainForm());
    bench::printShownTime();
    // Then the moment the file list holds the folder's files: a question
    // about them waits for the reading in the background.
    if (const auto* files = application.MainForm()->findChild<TFileListBox*>())
        files->Count();
    bench::printShownTime();
    return 0;
}

// --- The benchmark -----------------------------------------------------------

using startup::Sample;
using startup::Series;

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "bench_startup: %s\n", what.c_str());
    std::exit(1);
}

// Starts `program` with `argument` in `folder` and waits for it to end.
Sample start(const std::string& program, const char* argument, const std::string& folder) {
    int output[2];
    if (::pipe(output) != 0)
        fail("no pipe");
    const auto started = Clock::now();
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(output[1], STDOUT_FILENO);
        ::close(output[0]);
        ::close(output[1]);
        if (::chdir(folder.c_str()) == 0)
            ::execl(program.c_str(), program.c_str(), argument, static_cast<char*>(nullptr));
        std::_Exit(127);
    }
    ::close(output[1]);
    // The child's line: the moment its window was painted, and for the
    // program a second one, the moment its files were listed.
    char text[128] = {};
    std::size_t length = 0;
    while (length < sizeof text - 1) {
        const ssize_t got = ::read(output[0], text + length, sizeof text - 1 - length);
        if (got <= 0)
            break;
        length += static_cast<std::size_t>(got);
    }
    ::close(output[0]);
    int status = 0;
    rusage usage{};
    ::wait4(child, &status, 0, &usage);
    if (length == 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        fail(program + " " + (argument ? argument : "") + " failed");
    const auto since = [started](long long nanoseconds) {
        const Clock::time_point then{
            std::chrono::duration_cast<Clock::duration>(std::chrono::nanoseconds{nanoseconds})};
        return std::chrono::duration<double, std::milli>(then - started).count();
    };
    char* rest = nullptr;
    const long long shown = std::strtoll(text, &rest, 10);
    const long long listed = std::strtoll(rest, nullptr, 10);
    return {since(shown), static_cast<double>(usage.ru_maxrss) / 1024.0,
            listed > 0 ? since(listed) : 0.0};
}

// A folder of its own under /tmp, removed with everything in it at the end.
class TemporaryFolder {
public:
    explicit TemporaryFolder(const char* purpose) {
        std::string name = std::string("/tmp/tolvane-") + purpose + "-XXXXXX";
        if (!::mkdtemp(name.data()))
            fail("cannot make a folder under /tmp");
        path_ = name;
    }
    ~TemporaryFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::string& path() const { return path_; }

    void fillWithIconLibraries(int count) const {
        char name[32];
        for (int number = 0; number < count; ++number) {
            std::snprintf(name, sizeof name, "/icons%05d.icl", number);
            const int file = ::open((path_ + name).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
            if (file < 0)
                fail("cannot make " + path_ + name);
            ::close(file);
        }
    }

private:
    std::string path_;
};

// A remembered WINCMD.INI, so that the window starts without asking. A
// settings file that is there already is the user's and stays untouched.
class RememberedWincmdIni {
public:
    RememberedWincmdIni()
        : file_(settings::settingsFileName())
        , made_(::access(file_.c_str(), F_OK) != 0) {
        if (made_) {
            settings::createFolderOf(file_);
            TIniFile(file_).WriteString("main", "wcini_path", "/nowhere/WINCMD.INI");
        }
    }
    ~RememberedWincmdIni() {
        if (made_)
            ::unlink(file_.c_str());
    }
    RememberedWincmdIni(const RememberedWincmdIni&) = delete;
    RememberedWincmdIni& operator=(const RememberedWincmdIni&) = delete;

private:
    std::string file_;
    bool made_;
};

} // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    if (argc == 2 && std::strcmp(argv[1], "bare") == 0)
        return runBareWindow(argc, argv);
    if (argc == 2 && std::strcmp(argv[1], "tolvane") == 0)
        return runTolvane(argc, argv);

    const std::string self = std::filesystem::read_symlink("/proc/self/exe");
    const std::string plainForm =
        (std::filesystem::path(self).parent_path() / "startup_plainform").string();
    const RememberedWincmdIni settings;
    // Qt wants a private runtime folder (mkdtemp makes it 0700) and warns in
    // every process without one.
    const TemporaryFolder runtime("runtime");
    ::setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 0);

    constexpr int iconLibraries = 20000;
    const TemporaryFolder empty("startup-empty");
    const TemporaryFolder full("startup-icons");
    full.fillWithIconLibraries(iconLibraries);

    constexpr int rounds = 31;
    Series bare, plain, tolvane, tolvaneFull;
    // The first start of each, not counted, brings its files into the caches.
    start(self, "bare", empty.path());
    start(plainForm, nullptr, empty.path());
    start(self, "tolvane", empty.path());
    start(self, "tolvane", full.path());
    startup::byTurns(rounds, {
                                 [&] { bare.add(start(self, "bare", empty.path())); },
                                 [&] { plain.add(start(plainForm, nullptr, empty.path())); },
                                 [&] { tolvane.add(start(self, "tolvane", empty.path())); },
                                 [&] { tolvaneFull.add(start(self, "tolvane", full.path())); },
                             });

    std::printf("start-up until the window is first painted, from a fresh process,"
                " median of %d each:\n",
                rounds);
    startup::report({.bare = "bare Qt window with one label",
                     .plain = "the same controls on plain Qt widgets",
                     .program = "Tolvane window"},
                    bare, plain, tolvane, tolvaneFull);
}
