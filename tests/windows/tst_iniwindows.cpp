// The INI engine's Windows half under faults: writers killed with
// TerminateProcess at random moments, writers racing, files other programs
// hold open, attributes, drafts left behind, names the system cannot take.
//
// TOLVANE_KILL_SEED repeats a run's kill moments; TOLVANE_KILL_TRIALS sets how
// many kills are tried.

#include "IniEngine.h"
#include "Rows.h"
#include "TIniFile.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <windows.h>

using namespace std::string_literals;
using testsupport::contentsOf;
using testsupport::entriesOf;
using testsupport::nameOf;
using testsupport::put;
using testsupport::RowName;
using testsupport::sameBytes;
using testsupport::TemporaryFolder;
namespace fs = std::filesystem;

namespace {

const std::string wincmd = "[Configuration]\r\nIconLib=C:\\old.icl\r\n[Layout]\r\nx=1\r\n";

std::uint64_t environmentNumber(const char* name, std::uint64_t fallback) {
    const char* text = std::getenv(name);
    char* end = nullptr;
    const std::uint64_t value = text ? std::strtoull(text, &end, 10) : 0;
    return text && *text && *end == '\0' ? value : fallback;
}

// The writer loop lies beside this program.
fs::path writerLoop() {
    std::wstring self(MAX_PATH, L'\0');
    const DWORD length = ::GetModuleFileNameW(nullptr, self.data(), MAX_PATH);
    self.resize(length);
    return fs::path(self).parent_path() / "ini_writer_loop.exe";
}

// One argument on a command line, as the C runtime splits it again.
std::wstring quotedArgument(const std::wstring& argument) {
    std::wstring quoted = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes before a quote are doubled, and the quote escaped.
        quoted.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(2 * backslashes, L'\\');
    return quoted + L"\"";
}

std::wstring wide(const std::string& utf8) {
    return testsupport::pathOf(utf8).wstring();
}

// The writer loop as a child process with its reports on a pipe; one left
// running by a failed check is killed on the way out.
class WriterProcess {
public:
    explicit WriterProcess(const std::vector<std::string>& arguments) {
        SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
        HANDLE reportsWritten = nullptr;
        if (!::CreatePipe(&reports_, &reportsWritten, &inherited, 0))
            return;
        ::SetHandleInformation(reports_, HANDLE_FLAG_INHERIT, 0);
        std::wstring commandLine = quotedArgument(writerLoop().wstring());
        for (const std::string& argument : arguments)
            commandLine += L" " + quotedArgument(wide(argument));
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdOutput = reportsWritten;
        startup.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
        // Under Wine a start now and then fails when many programs start at
        // once (other tests run beside this one); the trial is about the
        // writes, not the start, so a failed start is tried again.
        for (int attempt = 0; attempt < 5 && !process_; ++attempt) {
            PROCESS_INFORMATION process{};
            if (::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                 nullptr, &startup, &process)) {
                process_ = process.hProcess;
                ::CloseHandle(process.hThread);
            } else {
                startError_ = ::GetLastError();
                ::Sleep(200);
            }
        }
        ::CloseHandle(reportsWritten);
    }
    WriterProcess(const WriterProcess&) = delete;
    WriterProcess& operator=(const WriterProcess&) = delete;
    ~WriterProcess() {
        if (process_) {
            kill();
            ::CloseHandle(process_);
        }
        if (reports_)
            ::CloseHandle(reports_);
    }

    bool started() const { return process_ != nullptr; }
    // Why the last try to start it failed.
    DWORD startError() const { return startError_; }

    // True once the child has reported a finished write: it is past its
    // start-up, inside the loop where every moment is some step of a write.
    bool waitForFirstWrite() const {
        for (const ULONGLONG start = ::GetTickCount64(); ::GetTickCount64() - start < 30000;) {
            DWORD waiting = 0;
            if (!::PeekNamedPipe(reports_, nullptr, 0, nullptr, &waiting, nullptr))
                return false;
            if (waiting > 0)
                return true;
            ::Sleep(1);
        }
        return false;
    }

    // The exit code: the one TerminateProcess gave, unless the child had
    // ended by itself.
    DWORD kill() {
        ::TerminateProcess(process_, killed);
        return waitForExit();
    }

    DWORD waitForExit() {
        ::WaitForSingleObject(process_, INFINITE);
        DWORD code = 0;
        ::GetExitCodeProcess(process_, &code);
        return code;
    }

    // The number of writes the child finished, once it is dead.
    std::uint64_t finishedWrites() const {
        std::uint64_t count = 0;
        char buffer[4096];
        DWORD got = 0;
        while (::ReadFile(reports_, buffer, sizeof buffer, &got, nullptr) && got > 0)
            count += got;
        return count;
    }

    static constexpr DWORD killed = 0xDEAD;

private:
    HANDLE process_ = nullptr;
    DWORD startError_ = 0;
    HANDLE reports_ = nullptr;
};

// Waits `microseconds` exactly enough for kill moments inside one write:
// Sleep counts whole milliseconds at best.
void waitMicroseconds(std::int64_t microseconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(microseconds);
    while (std::chrono::steady_clock::now() < until) {
    }
}

// A WINCMD.INI of 256 KiB, built from its parts so that the content with
// either value is known without asking the engine: a few hundred sections,
// [Configuration] with IconLib in the middle.
struct Wincmd {
    std::string head; // everything before IconLib's value
    std::string tail; // everything after it

    std::string with(const std::string& iconLib) const { return head + iconLib + tail; }
};

std::string sections(int first, int count) {
    std::string text;
    for (int section = first; section < first + count; ++section) {
        text += "[Section" + std::to_string(section) + "]\r\n";
        for (int key = 0; key < 20; ++key)
            text += "Key" + std::to_string(key) + "=value " + std::to_string(key * section) +
                    " of a file manager's settings\r\n";
    }
    return text;
}

Wincmd makeWincmd() {
    return {"; Windows Commander settings\r\n" + sections(0, 170) +
                "[Configuration]\r\nInstallDir=c:\\totalcmd\r\n  IconLib=",
            "\r\nShowHiddenSystem=1\r\n\r\n" + sections(170, 170)};
}

// The draft a writer killed before its move leaves beside the file.
const std::string draftName = ".WINCMD.INI.tolvane-draft";

class IniWindows : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }

    TemporaryFolder folder;
};

TEST_F(IniWindows, KilledWriterLeavesOldOrNewContentAndTheNextWriteCollectsItsDraft) {
    const std::uint64_t seed = environmentNumber("TOLVANE_KILL_SEED", std::random_device()());
    const std::uint64_t trials = environmentNumber("TOLVANE_KILL_TRIALS", 200);
    std::printf("seed %llu (TOLVANE_KILL_SEED=%llu repeats it), %llu trials\n",
                static_cast<unsigned long long>(seed), static_cast<unsigned long long>(seed),
                static_cast<unsigned long long>(trials));
    std::mt19937_64 random(seed);

    const Wincmd wincmdParts = makeWincmd();
    // Of different lengths, so that a torn or truncated write cannot pass for either.
    const std::string red = "C:\\icons\\red.icl";
    const std::string green = "D:\\Program Files\\icons\\" + std::string(500, 'g') + ".icl";
    const std::string withRed = wincmdParts.with(red);
    const std::string withGreen = wincmdParts.with(green);
    ASSERT_GE(withRed.size(), 256u * 1024);
    const fs::path file = folder.path("WINCMD.INI");
    ASSERT_TRUE(put(file, withRed));

    // Kill moments spread over a few whole writes, however fast this machine writes.
    const auto startedAt = std::chrono::steady_clock::now();
    for (int write = 0; write < 10; ++write)
        ini::writeString(nameOf(file), "Configuration", "IconLib", write % 2 ? red : green);
    const auto oneWrite = (std::chrono::steady_clock::now() - startedAt) / 10;
    const auto longestDelay = std::chrono::duration_cast<std::chrono::microseconds>(3 * oneWrite);
    std::uniform_int_distribution<std::int64_t> delay(0, longestDelay.count());

    const std::vector<std::string> arguments{nameOf(file), "Configuration", "IconLib", red, green};
    std::uint64_t finishedWrites = 0;
    int leftOld = 0;
    int draftsLeft = 0;
    for (std::uint64_t trial = 0; trial < trials; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        const std::string before = contentsOf(file);
        WriterProcess writer(arguments);
        ASSERT_TRUE(writer.started())
            << "the writer could not be started: error " << writer.startError();
        ASSERT_TRUE(writer.waitForFirstWrite()) << "the writer never finished a write";
        waitMicroseconds(delay(random));
        ASSERT_EQ(writer.kill(), WriterProcess::killed)
            << "the writer ended by itself; its error is above";
        finishedWrites += writer.finishedWrites();

        const std::string after = contentsOf(file);
        ASSERT_TRUE(after == withRed || after == withGreen)
            << "the file is neither content (" << after.size() << " bytes)";
        leftOld += after == before;
        std::vector<std::string> others = entriesOf(folder.root());
        std::erase(others, "WINCMD.INI");
        // A killed writer may leave its draft, but never its turn: the lock
        // file goes with the writer's handles.
        ASSERT_LE(others.size(), 1u);
        for (const std::string& other : others)
            ASSERT_EQ(other, draftName);
        draftsLeft += static_cast<int>(others.size());

        // The next write works after the kill and collects what was left.
        const std::string next = after == withRed ? green : red;
        ini::writeString(nameOf(file), "Configuration", "IconLib", next);
        ASSERT_TRUE(sameBytes(contentsOf(file), wincmdParts.with(next)));
        ASSERT_EQ(entriesOf(folder.root()), std::vector<std::string>{"WINCMD.INI"});
    }
    std::printf("%llu kills at 0..%lld us into the writer's loop, %llu writes finished before "
                "them; the file was left old %d times and new %d times, every time whole; %d "
                "drafts left by a kill, all collected by the next write\n",
                static_cast<unsigned long long>(trials),
                static_cast<long long>(longestDelay.count()),
                static_cast<unsigned long long>(finishedWrites), leftOld,
                static_cast<int>(trials) - leftOld, draftsLeft);
}

// Writers that take turns lose none of each other's changes: each writes its
// own key many times, and every key ends with its writer's last value.
TEST_F(IniWindows, RacingWritersLoseNoChange) {
    const fs::path file = folder.path("WINCMD.INI");
    ASSERT_TRUE(put(file, wincmd));
    constexpr int writers = 4;
    constexpr int turns = 25; // odd: each ends with its first value
    std::vector<std::unique_ptr<WriterProcess>> running;
    for (int writer = 0; writer < writers; ++writer)
        running.push_back(std::make_unique<WriterProcess>(std::vector<std::string>{
            nameOf(file), "Racing", "Key" + std::to_string(writer),
            "last of " + std::to_string(writer), "earlier", std::to_string(turns)}));
    for (auto& writer : running) {
        ASSERT_TRUE(writer->started())
            << "a writer could not be started: error " << writer->startError();
        EXPECT_EQ(writer->waitForExit(), 0u) << "a writer failed; its error is above";
    }
    const TIniFile ini(nameOf(file));
    for (int writer = 0; writer < writers; ++writer)
        EXPECT_EQ(ini.ReadString("Racing", "Key" + std::to_string(writer), "<lost>"),
                  "last of " + std::to_string(writer));
    EXPECT_EQ(ini.ReadString("Configuration", "IconLib", ""), "C:\\old.icl");
    EXPECT_EQ(entriesOf(folder.root()), std::vector<std::string>{"WINCMD.INI"});
}

// The size of the disk that holds `folder`, or 0 when the system cannot tell.
std::uint64_t diskSizeOf(const fs::path& folder) {
    ULARGE_INTEGER total{};
    return ::GetDiskFreeSpaceExW(folder.c_str(), nullptr, &total, nullptr) ? total.QuadPart : 0;
}

// Fills the small disk that holds `folder` with a file of its own, never
// beyond `most` bytes whatever disk it is; the filler's size.
std::uint64_t fillDisk(const fs::path& folder, std::uint64_t most) {
    const HANDLE filler = ::CreateFileW((folder / "filler").c_str(), GENERIC_WRITE, 0, nullptr,
                                        CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (filler == INVALID_HANDLE_VALUE)
        return 0;
    const std::string block(4096, 'f');
    std::uint64_t size = 0;
    DWORD written = 0;
    while (size < most &&
           ::WriteFile(filler, block.data(), static_cast<DWORD>(block.size()), &written, nullptr) &&
           written > 0)
        size += written;
    ::CloseHandle(filler);
    return size;
}

// A full disk fails the write and leaves the file, and nothing else, behind;
// once there is room again, writing works. Run by scripts/wine-full-disk.sh,
// which gives Wine a small file system of its own.
TEST_F(IniWindows, FullDiskFailsTheWriteAndLeavesTheFileAsItWas) {
    const char* disk = std::getenv("TOLVANE_FULL_DISK");
    if (!disk)
        GTEST_SKIP() << "needs a small disk of its own: ctest runs it as tst_iniwindows.FullDisk";
    const fs::path root = testsupport::pathOf(disk);
    // Never a real disk: filling one would take the machine's space.
    constexpr std::uint64_t small = 4u << 20;
    const std::uint64_t size = diskSizeOf(root);
    ASSERT_TRUE(size > 0 && size <= small) << disk << " is on a disk of " << size << " bytes";
    const fs::path file = root / "WINCMD.INI";
    ASSERT_TRUE(put(file, wincmd));
    ASSERT_GT(fillDisk(root, small), 0u);

    try {
        TIniFile(nameOf(file)).WriteString("Configuration", "IconLib", "C:\\icons\\red.icl");
        ADD_FAILURE() << "the write did not fail";
    } catch (const ini::WriteError& error) {
        EXPECT_EQ(std::string(error.what()), "Unable to write to " + nameOf(file));
        EXPECT_EQ(error.reason(), "The disk is full.");
    }
    EXPECT_TRUE(sameBytes(contentsOf(file), wincmd));
    EXPECT_EQ(entriesOf(root), (std::vector<std::string>{"WINCMD.INI", "filler"}));

    ASSERT_TRUE(fs::remove(root / "filler"));
    TIniFile(nameOf(file)).WriteString("Configuration", "IconLib", "C:\\icons\\red.icl");
    EXPECT_EQ(TIniFile(nameOf(file)).ReadString("Configuration", "IconLib", ""),
              "C:\\icons\\red.icl");
    EXPECT_EQ(entriesOf(root), std::vector<std::string>{"WINCMD.INI"});
    fs::remove(file);
}

// Another program holding the file open, each row with the sharing it allows.
struct HeldOpenRow {
    const char* name;
    DWORD sharing;
    bool readable; // whether a read still gets through
};

void PrintTo(const HeldOpenRow& row, std::ostream* out) {
    testsupport::printRowName(row, out);
}

const HeldOpenRow heldOpenRows[] = {
    {"held open without sharing", 0, false},
    {"held open for writing, sharing reading only", FILE_SHARE_READ, true},
};

class HeldOpen : public IniWindows, public ::testing::WithParamInterface<HeldOpenRow> {};

TEST_P(HeldOpen, WriteFailsAndLeavesTheFileAsItWas) {
    const fs::path file = folder.path("WINCMD.INI");
    ASSERT_TRUE(put(file, wincmd));
    const HANDLE held = ::CreateFileW(file.c_str(), GENERIC_READ | GENERIC_WRITE,
                                      GetParam().sharing, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    const TIniFile ini(nameOf(file));
    EXPECT_EQ(ini.ReadString("Configuration", "IconLib", "default"),
              GetParam().readable ? "C:\\old.icl" : "default");
    try {
        TIniFile(nameOf(file)).WriteString("Configuration", "IconLib", "/x.icl");
        ADD_FAILURE() << "the write did not fail";
    } catch (const ini::WriteError& error) {
        EXPECT_EQ(std::string(error.what()), "Unable to write to " + nameOf(file));
        EXPECT_EQ(error.reason(), "Another program is using the file.");
    }
    ::CloseHandle(held);
    EXPECT_TRUE(sameBytes(contentsOf(file), wincmd));
    EXPECT_EQ(entriesOf(folder.root()), std::vector<std::string>{"WINCMD.INI"});
}

INSTANTIATE_TEST_SUITE_P(Rows, HeldOpen, ::testing::ValuesIn(heldOpenRows), RowName());

TEST_F(IniWindows, ReadOnlyAttributeRefusesTheWriteEvenWhereTheSystemWouldAllowIt) {
    const fs::path file = folder.path("WINCMD.INI");
    ASSERT_TRUE(put(file, wincmd));
    ASSERT_TRUE(::SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_THROW(TIniFile(nameOf(file)).WriteString("Configuration", "IconLib", "/x.icl"),
                 ini::WriteError);
    EXPECT_TRUE(sameBytes(contentsOf(file), wincmd));
    EXPECT_NE(::GetFileAttributesW(file.c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
}

TEST_F(IniWindows, AttributesAreKept) {
    const fs::path file = folder.path("WINCMD.INI");
    ASSERT_TRUE(put(file, wincmd));
    constexpr DWORD marked = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
    ASSERT_TRUE(::SetFileAttributesW(file.c_str(), marked));
    TIniFile(nameOf(file)).WriteString("Configuration", "IconLib", "/x.icl");
    EXPECT_EQ(TIniFile(nameOf(file)).ReadString("Configuration", "IconLib", ""), "/x.icl");
    EXPECT_EQ(::GetFileAttributesW(file.c_str()) & marked, marked);
}

// The turn among writers is a mutex named for the file's final path, its
// letter case folded as the system folds file names; any spelling of the
// path names the same turn.
std::wstring turnOf(const fs::path& file) {
    std::wstring name = fs::canonical(file).wstring();
    std::ranges::replace(name, L'\\', L'/');
    ::CharUpperBuffW(name.data(), static_cast<DWORD>(name.size()));
    return L"Local\\Tolvane write " + name;
}

// Holds the turn from a thread of its own, as another writer would, until
// told to let go, or until the thread ends without letting go.
class TurnHolder {
public:
    TurnHolder(std::wstring name, bool abandon)
        : name_(std::move(name))
        , abandon_(abandon)
        , taken_(::CreateEventW(nullptr, TRUE, FALSE, nullptr))
        , done_(::CreateEventW(nullptr, TRUE, FALSE, nullptr))
        , thread_(::CreateThread(nullptr, 0, &TurnHolder::hold, this, 0, nullptr)) {
        ::WaitForSingleObject(taken_, 10000);
    }
    TurnHolder(const TurnHolder&) = delete;
    TurnHolder& operator=(const TurnHolder&) = delete;
    ~TurnHolder() {
        letGo();
        ::CloseHandle(thread_);
        ::CloseHandle(done_);
        ::CloseHandle(taken_);
    }

    bool held() const { return held_; }
    void letGo() {
        ::SetEvent(done_);
        ::WaitForSingleObject(thread_, 10000);
    }

private:
    static DWORD WINAPI hold(void* self) {
        auto& holder = *static_cast<TurnHolder*>(self);
        const HANDLE mutex = ::CreateMutexW(nullptr, TRUE, holder.name_.c_str());
        holder.held_ = mutex && ::GetLastError() != ERROR_ALREADY_EXISTS;
        if (holder.abandon_) {
            ::SetEvent(holder.taken_);
            return 0; // ends owning the mutex: the system marks it abandoned
        }
        ::SetEvent(holder.taken_);
        ::WaitForSingleObject(holder.done_, INFINITE);
        ::ReleaseMutex(mutex);
        ::CloseHandle(mutex);
        return 0;
    }

    std::wstring name_;
    bool abandon_;
    bool held_ = false;
    HANDLE taken_;
    HANDLE done_;
    HANDLE thread_;
};

// A writer that keeps its turn (stopped in a debugger, hung) is waited for a
// few seconds, not for ever: the user is told another program is writing.
TEST_F(IniWindows, WriterKeepingItsTurnFailsTheWriteAfterAWhile) {
    const fs::path file = folder.path("WINCMD.INI");
    ASSERT_TRUE(put(file, wincmd));
    TurnHolder holder(turnOf(file), false);
    ASSERT_TRUE(holder.held());
    // Another spelling of the same file meets the same turn.
    std::string otherSpelling = nameOf(file);
    std::ranges::transform(otherSpelling, otherSpelling.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    try {
        TIniFile(otherSpelling).WriteString("Configuration", "IconLib", "/x.icl");
        ADD_FAILURE() << "the write did not wait for the turn";
    } catch (const ini::WriteError& error) {
        EXPECT_EQ(error.reason(), "Another program is writing the file.");
    }
    EXPECT_TRUE(sameBytes(contentsOf(file), wincmd));
    holder.letGo();
    TIniFile(nameOf(file)).WriteString("Configuration", "IconLib", "/x.icl");
    EXPECT_EQ(TIniFile(nameOf(file)).ReadString("Configuration", "IconLib", ""), "/x.icl");
}

// A writer that ends while it has the turn, killed or crashed, hands the
// turn on: the system marks its mutex abandoned, and the next writer takes it.
TEST_F(IniWindows, TurnOfAWriterThatEndedIsHandedOn) {
    const fs::path file = folder.path("WINCMD.INI");
    ASSERT_TRUE(put(file, wincmd));
    TurnHolder ended(turnOf(file), true);
    ASSERT_TRUE(ended.held());
    ended.letGo();
    TIniFile(nameOf(file)).WriteString("Configuration", "IconLib", "/x.icl");
    EXPECT_EQ(TIniFile(nameOf(file)).ReadString("Configuration", "IconLib", ""), "/x.icl");
}

// What the system keeps about a file goes on with it: here a stream of its
// own beside its content. Wine keeps no such streams, so there it is skipped.
TEST_F(IniWindows, AlternateDataStreamIsKept) {
    const fs::path file = folder.path("WINCMD.INI");
    ASSERT_TRUE(put(file, wincmd));
    const std::wstring stream = file.wstring() + L":Zone.Identifier";
    const HANDLE made = ::CreateFileW(stream.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (made == INVALID_HANDLE_VALUE)
        GTEST_SKIP() << "no alternate data streams here: error " << ::GetLastError();
    // Wine makes a file of the stream's name beside the file instead.
    if (entriesOf(folder.root()) != std::vector<std::string>{"WINCMD.INI"}) {
        ::CloseHandle(made);
        GTEST_SKIP() << "the stream became a file of its own: no alternate data streams here";
    }
    const std::string zone = "[ZoneTransfer]\r\nZoneId=3\r\n";
    DWORD written = 0;
    ::WriteFile(made, zone.data(), static_cast<DWORD>(zone.size()), &written, nullptr);
    ::CloseHandle(made);
    TIniFile(nameOf(file)).WriteString("Configuration", "IconLib", "/x.icl");
    EXPECT_EQ(TIniFile(nameOf(file)).ReadString("Configuration", "IconLib", ""), "/x.icl");
    EXPECT_TRUE(sameBytes(contentsOf(fs::path(stream)), zone));
}

// Values go into the file in the ANSI code page, as the file manager reads
// them, and come back as the program's UTF-8. A value the code page cannot
// hold is refused rather than written with "?" or a look-alike letter.
TEST_F(IniWindows, ValuesAreStoredInTheAnsiCodePage) {
    if (::GetACP() != 1252)
        GTEST_SKIP() << "the rows are written for code page 1252, this system uses " << ::GetACP();
    const fs::path file = folder.path("WINCMD.INI");
    ASSERT_TRUE(put(file, wincmd));
    TIniFile ini(nameOf(file));
    ini.WriteString("Configuration", "IconLib", "C:\\Icons\\caf\xC3\xA9.icl");
    EXPECT_TRUE(
        sameBytes(contentsOf(file),
                  "[Configuration]\r\nIconLib=C:\\Icons\\caf\xE9.icl\r\n[Layout]\r\nx=1\r\n"));
    EXPECT_EQ(ini.ReadString("Configuration", "IconLib", ""), "C:\\Icons\\caf\xC3\xA9.icl");

    const std::string before = contentsOf(file);
    for (const char* unheld : {"C:\\Icons\\\xE5\x9B\xBE.icl", // a CJK letter
                               "C:\\Icons\\\xC4\x81.icl",     // a-macron, whose best fit is "a"
                               "C:\\Icons\\\xFF.icl"}) {      // not UTF-8 at all
        EXPECT_THROW(ini.WriteString("Configuration", "IconLib", unheld), ini::WriteError)
            << unheld;
        EXPECT_TRUE(sameBytes(contentsOf(file), before)) << unheld;
    }
}

// Names the system cannot take: a write fails with the name as given, a read
// gives the default.
struct BadNameRow {
    const char* name;
    std::string fileName;
    const char* reason;
};

void PrintTo(const BadNameRow& row, std::ostream* out) {
    testsupport::printRowName(row, out);
}

const BadNameRow badNameRows[] = {
    {"not UTF-8", "C:\\users\\\xE9t\xE9.ini", "That is not a valid file name."},
    {"a device", "NUL", "A folder or a device has that name, not a file."},
    {"a device in a folder", "C:\\windows\\CON", "A folder or a device has that name, not a file."},
    {"a wildcard", "C:\\users\\*.ini", "That is not a valid file name."},
};

class BadName : public ::testing::TestWithParam<BadNameRow> {};

TEST_P(BadName, FailsTheWriteAndGivesTheDefault) {
    const std::string& name = GetParam().fileName;
    EXPECT_EQ(TIniFile(name).ReadString("Configuration", "IconLib", "default"), "default");
    try {
        TIniFile(name).WriteString("Configuration", "IconLib", "/x.icl");
        ADD_FAILURE() << "the write did not fail";
    } catch (const ini::WriteError& error) {
        EXPECT_EQ(std::string(error.what()), "Unable to write to " + name);
        EXPECT_EQ(error.reason(), GetParam().reason);
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, BadName, ::testing::ValuesIn(badNameRows), RowName());

// What a killed writer may leave beside the file, and what the next write
// removes: its draft, matched as the system matches names, ignoring case;
// nothing else. Writers take turns through a mutex now, which leaves
// nothing on the disk; a lock file of an earlier version is not ours to remove.
struct LeftoverRow {
    const char* name;
    std::string leftover;
    bool collected;
};

void PrintTo(const LeftoverRow& row, std::ostream* out) {
    testsupport::printRowName(row, out);
}

const LeftoverRow leftoverRows[] = {
    {"a draft of this file", ".WINCMD.INI.tolvane-draft", true},
    {"a draft in other letter case", ".wincmd.ini.tolvane-DRAFT", true},
    {"a lock file of an earlier version", ".WINCMD.INI.tolvane-lock", false},
    {"a draft of another file", ".TOLV.INI.tolvane-draft", false},
    {"a name of the Linux drafts", ".WINCMD.INI.tolvane-a1B2c3", false},
    {"without the leading dot", "WINCMD.INI.tolvane-draft", false},
};

class Leftover : public IniWindows, public ::testing::WithParamInterface<LeftoverRow> {};

TEST_P(Leftover, IsCollectedByTheNextWriteOnlyIfItIsOurs) {
    const LeftoverRow& row = GetParam();
    const fs::path file = folder.path("WINCMD.INI");
    ASSERT_TRUE(put(file, wincmd));
    ASSERT_TRUE(put(folder.path(row.leftover), "[Configuration]\r\nIconLib=half"));

    TIniFile(nameOf(file)).WriteString("Configuration", "IconLib", "/x.icl");
    EXPECT_EQ(TIniFile(nameOf(file)).ReadString("Configuration", "IconLib", ""), "/x.icl");
    std::vector<std::string> expected{"WINCMD.INI"};
    if (!row.collected)
        expected.push_back(row.leftover);
    std::ranges::sort(expected);
    EXPECT_EQ(entriesOf(folder.root()), expected);
}

INSTANTIATE_TEST_SUITE_P(Rows, Leftover, ::testing::ValuesIn(leftoverRows), RowName());

// Something of the draft's name that is no draft is not removed: the write
// fails instead, and the file stays as it was.
TEST_F(IniWindows, FolderInTheDraftsPlaceFailsTheWrite) {
    const fs::path file = folder.path("WINCMD.INI");
    ASSERT_TRUE(put(file, wincmd));
    ASSERT_TRUE(fs::create_directory(folder.path(draftName)));
    EXPECT_THROW(TIniFile(nameOf(file)).WriteString("Configuration", "IconLib", "/x.icl"),
                 ini::WriteError);
    EXPECT_TRUE(sameBytes(contentsOf(file), wincmd));
    EXPECT_TRUE(fs::is_directory(folder.path(draftName)));
}

} // namespace
