// The INI engine on hostile and odd files: random bytes, NUL bytes, huge
// lines, a hundred thousand sections, FIFOs, devices and sockets, and a file
// that another program keeps appending to. A read never hangs or crashes and
// gives the default where nothing matches; a write either succeeds with
// every other byte kept or fails cleanly. A file holding NUL bytes is no text
// file: it is read, but never written.

#include "ChildProcess.h"
#include "Files.h"
#include "IniEditCheck.h"
#include "IniEngine.h"
#include "Unprivileged.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>
#include <random>
#include <string>

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace std::string_literals;
using testsupport::ChildProcess;
using testsupport::contentsOf;
using testsupport::entriesOf;
using testsupport::nameOf;
using testsupport::put;

namespace {

// The size is passed along because the text may hold NUL bytes, at which a conversion from a plain
// C string would stop.
QByteArray bytes(const std::string& text) {
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

// Seeded, so that a failure shows the same bytes again.
std::string randomBytes(std::size_t size, unsigned seed) {
    // The size must be at least 1, since the first byte is overwritten below. The distribution
    // works on int because the standard does not allow a char type there.
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> byte(0, 255);
    std::string text(size, '\0');
    for (char& c : text)
        c = static_cast<char>(byte(random));
    text[0] = 'x'; // not by chance a UTF-16 byte-order mark, which makes the file refused
    return text;
}

// Random bytes of every value but NUL: a text file's worst, still text.
std::string randomTextBytes(std::size_t size, unsigned seed) {
    // Line feeds and carriage returns stay in, so the text still breaks into lines at random
    // places.
    std::string text = randomBytes(size, seed);
    std::ranges::replace(text, '\0', '0');
    return text;
}

// A count of 2 with different names gives [Section0] with Key=0 and [Section1] with Key=1. With
// sameName each header is [Configuration]. No section made here holds IconLib, so a row adds that
// key itself where it wants one.
std::string sections(int count, bool sameName) {
    std::string text;
    for (int section = 0; section < count; ++section)
        text += "[" + (sameName ? "Configuration"s : "Section" + std::to_string(section)) +
                "]\r\nKey=" + std::to_string(section) + "\r\n";
    return text;
}

constexpr std::size_t tenMiB = 10u << 20;
// Handed to the read as its default. A row that expects this text back expects that no entry was
// found.
const QByteArray absent = "<default>";

// Uses lstat, so a link counts as a link whatever it points to. A missing path gives -1, which
// equals no real file type.
int fileTypeOf(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 ? static_cast<int>(info.st_mode & S_IFMT) : -1;
}

// Stops a child for as long as it lives, so that the file it writes can be
// looked at between two of its writes.
class Paused {
public:
    // The pid must be a running child of this process. kill only sends the signal; the wait with
    // WUNTRACED returns once the child has really stopped, and without it the child could still
    // append while the file is being read.
    explicit Paused(pid_t pid)
        : pid_(pid) {
        ::kill(pid_, SIGSTOP);
        int status = 0;
        ::waitpid(pid_, &status, WUNTRACED);
    }
    // A copy would send SIGCONT when it is destroyed and wake the child while the other object
    // still counts on the stop.
    Paused(const Paused&) = delete;
    Paused& operator=(const Paused&) = delete;
    ~Paused() { ::kill(pid_, SIGCONT); }

private:
    pid_t pid_;
};

// At 35 bytes for each line, the number of lines follows from the file size alone, which the
// growing file test uses.
const std::string appendedLine = "entry=appended by another program\r\n";

// Another program's logger: opens the file anew for every line it appends,
// in bursts with pauses between, until told to stop through `stop`.
std::string appendInBursts(const std::string& file, int stop, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> burst(1, 100);
    std::uniform_int_distribution<int> pauseUs(0, 8000);
    pollfd stopped{stop, POLLIN, 0};
    // poll with a timeout of 0 only looks: it gives 0 while the pipe is empty, and a byte in the
    // pipe ends the loop. The limit of 64 MiB ends it too if no byte comes. Both are checked
    // between bursts, so a burst under way is finished first.
    for (std::size_t total = 0; ::poll(&stopped, 1, 0) == 0 && total < (64u << 20);) {
        for (int line = burst(random); line > 0; --line, total += appendedLine.size()) {
            // Without O_CREAT a missing file is an error and is not quietly made anew. Opening by
            // name for each line means that, after a rename onto this path, the next line goes to
            // the new file. O_APPEND puts each write at the current end.
            const int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
            if (fd < 0 || ::write(fd, appendedLine.data(), appendedLine.size()) !=
                              static_cast<ssize_t>(appendedLine.size()))
                return "cannot append to the file";
            ::close(fd);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(pauseUs(random)));
    }
    return "";
}

// How many appended lines follow `head` in `file`, or -1 when the file is
// not `head` and whole appended lines.
long appendedLinesAfter(const std::string& head, const std::string& file) {
    // starts_with comes first and so keeps the subtraction from wrapping when the file is shorter
    // than the head. With a head of 36 bytes, a file of 106 holds 70 more, which is two lines; one
    // of 107 leaves a remainder of 1 and gives -1.
    if (!file.starts_with(head) || (file.size() - head.size()) % appendedLine.size() != 0)
        return -1;
    for (std::size_t at = head.size(); at < file.size(); at += appendedLine.size())
        if (file.compare(at, appendedLine.size(), appendedLine) != 0)
            return -1;
    return static_cast<long>((file.size() - head.size()) / appendedLine.size());
}

} // namespace

class IniHostileTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void hostileContentIsReadAndWritten_data();
    void hostileContentIsReadAndWritten();
    void specialFilesNeitherHangNorTakeWrites_data();
    void specialFilesNeitherHangNorTakeWrites();
    void fileGrowingWhileReadAndWritten();

private:
    std::unique_ptr<QTemporaryDir> folder_;
    std::string path(const char* name) const { return nameOf(folder_->filePath(name)); }
};

// A fresh folder for each row lets the tests demand that WINCMD.INI is its one entry at the end.
void IniHostileTest::init() {
    folder_ = std::make_unique<QTemporaryDir>();
    QVERIFY(folder_->isValid());
}

void IniHostileTest::hostileContentIsReadAndWritten_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QByteArray>("iconLib"); // what a read gives
    QTest::addColumn<bool>("isText");        // whether a write is taken
    // isText is worked out from the content itself: a single NUL byte anywhere makes the row
    // expect a refused write.
    auto row = [](const char* name, const std::string& content, const std::string& iconLib) {
        QTest::newRow(name) << bytes(content) << bytes(iconLib)
                            << (content.find('\0') == std::string::npos);
    };
    // The leading line feed ends whatever random line comes before, so that the header starts a
    // line of its own.
    const std::string section = "\n[Configuration]\nIconLib=old\n";
    row("random bytes around the section",
        randomBytes(64 * 1024, 1) + section + randomBytes(64 * 1024, 2), "old");
    row("random bytes only", randomBytes(256 * 1024, 3), absent.toStdString());
    row("random bytes but NUL around the section",
        randomTextBytes(64 * 1024, 4) + section + randomTextBytes(64 * 1024, 5), "old");
    // The s suffix keeps the bytes after each NUL. A NUL is an ordinary byte to the reader:
    // "Icon\0Lib" is a different key, while "ok\0tail" comes back whole.
    row("NUL bytes inside lines",
        "[Configuration]\0junk\r\nIcon\0Lib=nul\r\nIconLib=ok\0tail\r\n\0[Configuration]\0\r\n"s,
        "ok\0tail"s);
    row("a 10 MiB line before the key",
        "[Configuration]\r\nx=" + std::string(tenMiB, 'x') + "\r\nIconLib=old\r\n", "old");
    row("a 10 MiB line and no line ending", std::string(tenMiB, '='), absent.toStdString());
    row("a 10 MiB value", "[Configuration]\r\nIconLib=" + std::string(tenMiB, 'v') + "\r\n",
        std::string(tenMiB, 'v'));
    row("100,000 sections, the key in the last",
        sections(100000, false) + "[Configuration]\r\nIconLib=old\r\n", "old");
    // The first section of a name is the one that counts, and it lacks the key. The entry in the
    // last section must therefore not be found, and the write must still read back afterwards.
    row("100,000 sections of the same name, the key in a later one",
        sections(100000, true) + "[Configuration]\r\nIconLib=late\r\n", absent.toStdString());
    // LF, CR and CRLF each end a line, and blank lines do not end a section, so the key still
    // belongs to the header a million lines above.
    row("a million blank lines of every ending before the key",
        "[Configuration]" + std::string(500000, '\n') + std::string(500000, '\r') +
            "\r\n\r\nIconLib=old",
        "old");
    // No closing bracket follows, so the line is no header, however many opening ones it has.
    row("byte-order mark then brackets without end", "\xEF\xBB\xBF" + std::string(100000, '['),
        absent.toStdString());
}

void IniHostileTest::hostileContentIsReadAndWritten() {
    QFETCH(QByteArray, content);
    QFETCH(QByteArray, iconLib);
    QFETCH(bool, isText);
    const std::string file = path("WINCMD.INI");
    const std::string before = content.toStdString();
    put(file, before);

    // The read comes before the write, which changes the file. QVERIFY reports just the
    // expression, so a failure does not carry a value of 10 MiB into its message.
    QVERIFY(bytes(ini::readString(file, "Configuration", "IconLib", absent.toStdString())) ==
            iconLib);
    if (!isText) {
        try {
            ini::writeString(file, "Configuration", "IconLib", "/new.icl");
            QFAIL("a file holding NUL bytes was written");
        } catch (const ini::WriteError& error) {
            QCOMPARE(error.reason(), std::string("The file is not a text file."));
        }
        // A refusal has to leave both the bytes and the folder as they were, without a temporary
        // file.
        QVERIFY(contentsOf(file) == before);
        QCOMPARE(entriesOf(folder_->path()), QStringList{"WINCMD.INI"});
        return;
    }
    // No try here: a WriteError for a text file leaves the function and fails the test.
    ini::writeString(file, "Configuration", "IconLib", "/new.icl");
    const std::string after = contentsOf(file);
    // An empty result is what passes; any other text says what was damaged and becomes the failure
    // message.
    const std::string damage = testsupport::whatElseChanged(before, after);
    QVERIFY2(damage.empty(), damage.c_str());
    QCOMPARE(ini::readString(file, "Configuration", "IconLib", ""), std::string("/new.icl"));
    QCOMPARE(entriesOf(folder_->path()), QStringList{"WINCMD.INI"});
}

void IniHostileTest::specialFilesNeitherHangNorTakeWrites_data() {
    QTest::addColumn<QString>("kind");
    // Each string is both the row's name and the set-up the test picks by comparing it or its
    // beginning.
    for (const char* kind :
         {"FIFO without a writer", "FIFO with content and a writer that stays", "link to /dev/zero",
          "link to /dev/urandom", "link to /dev/null", "Unix socket", "link to itself", "folder"})
        QTest::newRow(kind) << kind;
}

void IniHostileTest::specialFilesNeitherHangNorTakeWrites() {
    QFETCH(QString, kind);
    const std::string file = path("WINCMD.INI");
    int heldOpen = -1;
    if (kind.startsWith("FIFO"))
        QCOMPARE(::mkfifo(file.c_str(), 0600), 0);
    if (kind.startsWith("FIFO with")) {
        // Both ends held here: a reader would get the content and then wait
        // for more that never ends.
        heldOpen = ::open(file.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        const std::string content = "[Configuration]\r\nIconLib=from the FIFO\r\n";
        QCOMPARE(::write(heldOpen, content.data(), content.size()),
                 static_cast<ssize_t>(content.size()));
    }
    // "link to " has 8 characters, so mid(8) leaves the device path as the link's target.
    if (kind.startsWith("link to /dev"))
        QCOMPARE(::symlink(kind.mid(8).toLatin1().constData(), file.c_str()), 0);
    // The target is the link's own name, so following it never arrives and opening it fails.
    if (kind == "link to itself")
        QCOMPARE(::symlink("WINCMD.INI", file.c_str()), 0);
    if (kind == "folder")
        QVERIFY(QDir(folder_->path()).mkdir("WINCMD.INI"));
    if (kind == "Unix socket") {
        heldOpen = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // The path must fit with room for a closing NUL, which the zeroed address supplies after
        // the copy.
        QVERIFY(file.size() < sizeof address.sun_path);
        file.copy(address.sun_path, file.size());
        // bind is what creates the socket's entry in the folder; nobody has to listen on it.
        QCOMPARE(::bind(heldOpen, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    }
    const int type = fileTypeOf(file);

    // Where a set-up puts content behind the path, it is not "default", so a read that took it
    // would show here.
    QCOMPARE(ini::readString(file, "Configuration", "IconLib", "default"), std::string("default"));
    try {
        ini::writeString(file, "Configuration", "IconLib", "/new.icl");
        QFAIL("the write was taken");
    } catch (const ini::WriteError& error) {
        // For a link the message names the path that was asked for, not the target.
        QCOMPARE(error.what(), "Unable to write to " + file);
    }
    // Held until both calls are over, because closing the last descriptor of a FIFO throws away
    // what it still contains.
    if (heldOpen >= 0)
        ::close(heldOpen);
    // A write that renamed a regular file over the link, socket or FIFO would change the type.
    QCOMPARE(fileTypeOf(file), type);
    QCOMPARE(entriesOf(folder_->path()), QStringList{"WINCMD.INI"});
}

void IniHostileTest::fileGrowingWhileReadAndWritten() {
    const std::string file = path("WINCMD.INI");
    // [Log] is the last section, so the lines appended after this head fall into it and never
    // touch the key under test.
    auto head = [](const std::string& iconLib) {
        return "[Configuration]\r\nIconLib=" + iconLib + "\r\n[Log]\r\n";
    };
    std::string current = "v0";
    put(file, head(current));
    int stop[2] = {-1, -1};
    QCOMPARE(::pipe2(stop, O_CLOEXEC), 0);
    // Started after the file is in place, since the appender treats a missing file as an error.
    // Its seed is fixed, but the timing between the two processes is not.
    ChildProcess appender([&] { return appendInBursts(file, stop[0], 7); });

    int written = 0;
    int refused = 0;
    for (int round = 1; round <= 60; ++round) {
        struct stat beforeWrite {};
        QCOMPARE(::stat(file.c_str(), &beforeWrite), 0);
        // A lower bound, as the appender goes on running after the stat. The head must be built
        // from the value now in the file, because "v10" is a byte longer than "v9". With "v0" the
        // head has 36 bytes, so a size of 176 gives 140 / 35 = 4 lines.
        const auto linesBefore = static_cast<long>(
            (static_cast<std::size_t>(beforeWrite.st_size) - head(current).size()) /
            appendedLine.size());
        QCOMPARE(ini::readString(file, "Configuration", "IconLib", "missing"), current);

        // A new value in each round, so that no write can be skipped as changing nothing.
        const std::string value = "v" + std::to_string(round);
        bool taken = true;
        try {
            ini::writeString(file, "Configuration", "IconLib", value);
        } catch (const ini::WriteError& error) {
            // The file kept changing under each try: it must be the same file, untouched.
            QCOMPARE(error.what(), "Unable to write to " + file);
            struct stat afterWrite {};
            QCOMPARE(::stat(file.c_str(), &afterWrite), 0);
            // The inode number tells the same file from a new one renamed into its place.
            QCOMPARE(afterWrite.st_ino, beforeWrite.st_ino);
            taken = false;
        }
        if (taken)
            current = value;
        (taken ? written : refused) += 1;
        // Lasts to the end of the round, so the content and the folder are both looked at while
        // the appender stands still; the destructor then lets it run on.
        const Paused paused(appender.pid());
        const long lines = appendedLinesAfter(head(current), contentsOf(file));
        // Fewer lines than before means that one was lost. The -1 for a damaged file fails as
        // well, since linesBefore is not negative.
        QVERIFY2(lines >= linesBefore,
                 qPrintable(QStringLiteral("round %1: %2 lines where %3 were before the write")
                                .arg(round)
                                .arg(lines)
                                .arg(linesBefore)));
        QCOMPARE(entriesOf(folder_->path()), QStringList{"WINCMD.INI"});
    }
    // One byte makes the appender's poll report the pipe as readable, which ends its loop.
    QCOMPARE(::write(stop[1], "s", 1), 1);
    QCOMPARE(appender.finish(), QString());
    ::close(stop[0]);
    ::close(stop[1]);
    // How many writes are taken depends on timing, so the split is reported and not checked.
    qInfo("60 writes while another program appended: %d taken with every line kept, %d refused "
          "with the file untouched",
          written, refused);
}

TOLVANE_CORE_TEST_MAIN(IniHostileTest)
#include "tst_inihostile.moc"
