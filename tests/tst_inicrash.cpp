// Crash trials: a writer process is killed with SIGKILL at random moments
// while it rewrites a 256 KiB WINCMD.INI, and the file must always be
// exactly the old or the new content. What a killed writer leaves beside the
// file is collected by the next write.
//
// TOLVANE_CRASH_SEED repeats a run's kill moments; TOLVANE_CRASH_TRIALS sets
// how many kills are tried.

#include "Files.h"
#include "IniEngine.h"
#include "OwnNamespace.h"
#include "Unprivileged.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

using testsupport::contentsOf;
using testsupport::entriesOf;
using testsupport::link;
using testsupport::nameOf;
using testsupport::put;

namespace {

const QRegularExpression draftName(QStringLiteral(R"(^\.WINCMD\.INI\.tolvane-[A-Za-z0-9]{6}$)"));

// A WINCMD.INI of 256 KiB, built from its parts so that the content with
// either value is known without asking the engine: a few hundred sections,
// [Configuration] with IconLib in the middle.
struct Wincmd {
    QByteArray head; // everything before IconLib's value
    QByteArray tail; // everything after it

    QByteArray with(const QByteArray& iconLib) const { return head + iconLib + tail; }
};

QByteArray sections(int first, int count) {
    QByteArray text;
    for (int section = first; section < first + count; ++section) {
        text += "[Section" + QByteArray::number(section) + "]\r\n";
        for (int key = 0; key < 20; ++key)
            text += "Key" + QByteArray::number(key) + "=value " +
                    QByteArray::number(key * section) + " of a file manager's settings\r\n";
    }
    return text;
}

Wincmd makeWincmd() {
    Wincmd file;
    file.head = "; Windows Commander settings\r\n" + sections(0, 170) +
                "[Configuration]\r\nInstallDir=c:\\totalcmd\r\n  IconLib=";
    file.tail = "\r\nShowHiddenSystem=1\r\n\r\n" + sections(170, 170);
    return file;
}

quint64 environmentNumber(const char* name, quint64 fallback) {
    bool ok = false;
    const quint64 value = qEnvironmentVariable(name).toULongLong(&ok);
    return ok ? value : fallback;
}

// Fewer trials where the sanitizers slow every write down.
#if defined(__SANITIZE_ADDRESS__)
constexpr quint64 defaultTrials = 60;
#else
constexpr quint64 defaultTrials = 200;
#endif

// The exit status of a writer that could not hide /proc/self/fd from itself.
constexpr int noNamespace = 3;

// The writer loop as a child process with its reports on a pipe; one left
// running by a failed check is killed and reaped on the way out.
class WriterProcess {
public:
    WriterProcess(const std::vector<std::string>& arguments, bool namedDrafts) {
        int ends[2] = {-1, -1};
        if (::pipe2(ends, O_CLOEXEC) != 0)
            return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(ends[1], STDOUT_FILENO);
            if (namedDrafts &&
                (!testsupport::enterOwnNamespace().empty() ||
                 !testsupport::hideProcSelfFd().empty() || !testsupport::dropCapabilities()))
                ::_exit(noNamespace);
            std::vector<char*> argv;
            for (const std::string& argument : arguments)
                argv.push_back(const_cast<char*>(argument.c_str()));
            argv.push_back(nullptr);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        ::close(ends[1]);
        reports_ = ends[0];
    }
    WriterProcess(const WriterProcess&) = delete;
    WriterProcess& operator=(const WriterProcess&) = delete;
    ~WriterProcess() {
        if (pid_ > 0)
            killAndReap();
        if (reports_ >= 0)
            ::close(reports_);
    }

    bool started() const { return pid_ > 0 && reports_ >= 0; }

    // True once the child has reported a finished write: it is past its
    // start-up, inside the loop where every moment is some step of a write.
    bool waitForFirstWrite() {
        pollfd ready{reports_, POLLIN, 0};
        constexpr int patienceMs = 30000;
        return ::poll(&ready, 1, patienceMs) == 1 && (ready.revents & POLLIN) != 0;
    }

    int killAndReap() {
        ::kill(pid_, SIGKILL);
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        pid_ = -1;
        return status;
    }

    // The number of writes the child finished, once it is dead.
    qint64 finishedWrites() {
        qint64 count = 0;
        char buffer[4096];
        for (ssize_t got; (got = ::read(reports_, buffer, sizeof buffer)) != 0;)
            if (got > 0)
                count += got;
            else if (errno != EINTR)
                break;
        return count;
    }

private:
    pid_t pid_ = -1;
    int reports_ = -1;
};

} // namespace

class IniCrashTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void killedWriterLeavesOldOrNewContent_data();
    void killedWriterLeavesOldOrNewContent();
    void staleDraftsAreCollectedByTheNextWrite_data();
    void staleDraftsAreCollectedByTheNextWrite();

private:
    std::unique_ptr<QTemporaryDir> folder_;
    QString path(const QString& name) const { return folder_->filePath(name); }
};

void IniCrashTest::init() {
    folder_ = std::make_unique<QTemporaryDir>();
    QVERIFY(folder_->isValid());
}

void IniCrashTest::killedWriterLeavesOldOrNewContent_data() {
    QTest::addColumn<bool>("namedDrafts");
    QTest::newRow("drafts without a name until complete") << false;
    QTest::newRow("drafts named from the start, as without O_TMPFILE") << true;
}

void IniCrashTest::killedWriterLeavesOldOrNewContent() {
    QFETCH(bool, namedDrafts);
    const quint64 seed = environmentNumber("TOLVANE_CRASH_SEED", std::random_device()());
    const quint64 trials = environmentNumber("TOLVANE_CRASH_TRIALS", defaultTrials);
    qInfo("seed %llu (TOLVANE_CRASH_SEED=%llu repeats it), %llu trials", seed, seed, trials);
    std::mt19937_64 random(seed);

    const Wincmd wincmd = makeWincmd();
    // Of different lengths, so that a torn or truncated write cannot pass for either.
    const QByteArray red = "C:\\icons\\red.icl";
    const QByteArray green = "/home/user/.local/share/icons/" + QByteArray(500, 'g') + ".icl";
    const QByteArray withRed = wincmd.with(red);
    const QByteArray withGreen = wincmd.with(green);
    QVERIFY(withRed.size() >= 256 * 1024);
    const QString file = path("WINCMD.INI");
    put(file, withRed);

    // Kill moments spread over a few whole writes, however fast this machine writes.
    const auto startedAt = std::chrono::steady_clock::now();
    for (int write = 0; write < 10; ++write)
        ini::writeString(nameOf(file), "Configuration", "IconLib",
                         (write % 2 ? red : green).toStdString());
    const auto oneWrite = (std::chrono::steady_clock::now() - startedAt) / 10;
    const auto longestDelay = std::chrono::duration_cast<std::chrono::microseconds>(3 * oneWrite);
    std::uniform_int_distribution<qint64> delay(0, longestDelay.count());

    const std::vector<std::string> arguments{INI_WRITER_LOOP,   nameOf(file),
                                             "Configuration",   "IconLib",
                                             red.toStdString(), green.toStdString()};
    qint64 finishedWrites = 0;
    int kills = 0;
    int leftOld = 0;
    int draftsLeft = 0;
    for (quint64 trial = 0; trial < trials; ++trial) {
        const QByteArray before = contentsOf(file);
        WriterProcess writer(arguments, namedDrafts);
        QVERIFY(writer.started());
        if (!writer.waitForFirstWrite()) {
            const int status = writer.killAndReap();
            if (WIFEXITED(status) && WEXITSTATUS(status) == noNamespace)
                QSKIP("no user namespace here in which to hide /proc/self/fd");
            if (WIFEXITED(status) && WEXITSTATUS(status) == 127)
                QFAIL("the writer could not be started: " INI_WRITER_LOOP);
            QFAIL("the writer never finished a write");
        }
        std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
        const int status = writer.killAndReap();
        QVERIFY2(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL,
                 "the writer ended by itself; its error is above");
        ++kills;
        finishedWrites += writer.finishedWrites();

        const QByteArray after = contentsOf(file);
        QVERIFY2(after == withRed || after == withGreen,
                 qPrintable(QStringLiteral("trial %1: the file is neither content (%2 bytes)")
                                .arg(trial)
                                .arg(after.size())));
        leftOld += after == before;
        QStringList others = entriesOf(folder_->path());
        others.removeOne("WINCMD.INI");
        // Only a writer killed while its draft has a name leaves it behind: for
        // a draft without a name until complete, between naming and renaming.
        QVERIFY2(others.size() <= 1 && others.filter(draftName).size() == others.size(),
                 qPrintable(others.join(", ")));
        draftsLeft += static_cast<int>(others.size());

        // The next write works after the crash and collects what was left.
        const QByteArray next = after == withRed ? green : red;
        ini::writeString(nameOf(file), "Configuration", "IconLib", next.toStdString());
        QVERIFY(contentsOf(file) == wincmd.with(next));
        QCOMPARE(entriesOf(folder_->path()), QStringList{"WINCMD.INI"});
    }
    qInfo("%llu trials, %d kills at 0..%lld us into the writer's loop, %lld writes finished "
          "before them; the file was left old %d times and new %d times, every time whole; "
          "%d drafts left by a kill, all collected by the next write",
          trials, kills, static_cast<long long>(longestDelay.count()),
          static_cast<long long>(finishedWrites), leftOld, kills - leftOld, draftsLeft);
}

void IniCrashTest::staleDraftsAreCollectedByTheNextWrite_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("collected");
    QTest::newRow("a draft of this file") << ".WINCMD.INI.tolvane-a1B2c3"
                                          << "file" << true;
    QTest::newRow("an empty draft") << ".WINCMD.INI.tolvane-ZZZZZZ"
                                    << "empty file" << true;
    QTest::newRow("a draft of another file") << ".TOLV.INI.tolvane-a1B2c3"
                                             << "file" << false;
    QTest::newRow("other letter case") << ".wincmd.ini.tolvane-a1B2c3"
                                       << "file" << false;
    QTest::newRow("five characters") << ".WINCMD.INI.tolvane-a1B2c"
                                     << "file" << false;
    QTest::newRow("seven characters") << ".WINCMD.INI.tolvane-a1B2c3d"
                                      << "file" << false;
    QTest::newRow("not a letter or digit") << ".WINCMD.INI.tolvane-a1-2c3"
                                           << "file" << false;
    QTest::newRow("a backup of six letters") << ".WINCMD.INI.backup"
                                             << "file" << false;
    QTest::newRow("without the leading dot") << "WINCMD.INI.tolvane-a1B2c3"
                                             << "file" << false;
    QTest::newRow("a folder of a draft's name") << ".WINCMD.INI.tolvane-a1B2c3"
                                                << "folder" << false;
    QTest::newRow("a link of a draft's name") << ".WINCMD.INI.tolvane-a1B2c3"
                                              << "link" << false;
}

void IniCrashTest::staleDraftsAreCollectedByTheNextWrite() {
    QFETCH(QString, name);
    QFETCH(QString, kind);
    QFETCH(bool, collected);
    const QString file = path("WINCMD.INI");
    put(file, "[Configuration]\r\nIconLib=C:\\old.icl\r\n");
    if (kind == "folder")
        QVERIFY(QDir(folder_->path()).mkdir(name));
    else if (kind == "link")
        link("WINCMD.INI", path(name));
    else
        put(path(name), kind == "empty file" ? QByteArray() : "[Configuration]\r\nIconLib=half");

    ini::writeString(nameOf(file), "Configuration", "IconLib", "/x.icl");
    QCOMPARE(contentsOf(file), QByteArray("[Configuration]\r\nIconLib=/x.icl\r\n"));
    QStringList expected{"WINCMD.INI"};
    if (!collected)
        expected << name;
    expected.sort();
    QStringList left = entriesOf(folder_->path());
    left.sort();
    QCOMPARE(left, expected);
}

// The writer is started from the build folder.
TOLVANE_CORE_TEST_MAIN_AS_STARTED(IniCrashTest)
#include "tst_inicrash.moc"
