// The program as a whole process: the command line is not read, a missing
// display is said plainly, and each kind of copy finds its own settings file.

#include "Unprivileged.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

class ProgramTest : public QObject {
    Q_OBJECT

private slots:
    void argumentsChangeNothing_data();
    void argumentsChangeNothing();
    void withoutDisplaySaysSo_data();
    void withoutDisplaySaysSo();
    void eachCopyReadsItsOwnSettings_data();
    void eachCopyReadsItsOwnSettings();
};

void ProgramTest::argumentsChangeNothing_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("none") << QStringList{};
    // A toolkit that read these would refuse to start, or start elsewhere.
    QTest::newRow("a platform that does not exist") << QStringList{"-platform", "nowhere"};
    QTest::newRow("an unknown option and a file") << QStringList{"--help", "/etc/passwd"};
}

void ProgramTest::argumentsChangeNothing() {
    QFETCH(QStringList, arguments);
    QTemporaryDir home;
    QVERIFY(home.isValid());
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("XDG_CONFIG_HOME", home.path());
    program.setProcessEnvironment(environment);
    program.setWorkingDirectory(home.path());
    program.start(TOLVANE_PROGRAM, arguments);
    QVERIFY2(program.waitForStarted(), qPrintable(program.errorString()));
    // Still running a while later: it came up with its window (or its first-run dialog).
    QVERIFY2(!program.waitForFinished(1500), program.readAllStandardError().constData());
    program.kill();
    program.waitForFinished();
}

void ProgramTest::withoutDisplaySaysSo_data() {
    QTest::addColumn<QString>("display"); // empty: unset
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("no display") << "" << QStringList{};
    QTest::newRow("no display, --help") << "" << QStringList{"--help"};
    QTest::newRow("a display nobody answers") << ":9999" << QStringList{};
}

void ProgramTest::withoutDisplaySaysSo() {
    QFETCH(QString, display);
    QFETCH(QStringList, arguments);
    QTemporaryDir home;
    QVERIFY(home.isValid());
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(name);
    if (!display.isEmpty())
        environment.insert("DISPLAY", display);
    environment.insert("XDG_CONFIG_HOME", home.path());
    program.setProcessEnvironment(environment);
    program.start(TOLVANE_PROGRAM, arguments);
    QVERIFY(program.waitForFinished(30000));
    const QString errors = QString::fromLocal8Bit(program.readAllStandardError());
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 1);
    // The one line alone: not the toolkit's warnings about its plugins, nor
    // its advice to reinstall the program.
    QCOMPARE(errors, "tolvane: cannot open a display (DISPLAY or WAYLAND_DISPLAY is not set or not "
                     "reachable).\n");
}

// An installed copy is one whose prefix holds its desktop entry. Both copies
// find a tolv.ini beside them and one in the user's configuration folder; the
// first settings file the program opens tells which one it uses.
enum class Copy { Portable, Installed };

void ProgramTest::eachCopyReadsItsOwnSettings_data() {
    QTest::addColumn<Copy>("copy");
    QTest::addColumn<QString>("expected"); // relative to the prefix
    QTest::newRow("portable copy: the one beside it") << Copy::Portable << "bin/tolv.ini";
    QTest::newRow("installed copy: the user's, even beside a writable tolv.ini")
        << Copy::Installed << "home/.config/tolvane/tolv.ini";
}

void ProgramTest::eachCopyReadsItsOwnSettings() {
    QFETCH(Copy, copy);
    QFETCH(QString, expected);
    QTemporaryDir prefix;
    QVERIFY(prefix.isValid());
    const QDir root(prefix.path());
    const QStringList settingsFolders{"bin", "home/.config/tolvane"};
    for (const QString& folder : settingsFolders) {
        QVERIFY(root.mkpath(folder));
        QFile settings(root.filePath(folder + "/tolv.ini"));
        QVERIFY(settings.open(QIODevice::WriteOnly));
        settings.write("[main]\r\nwcini_path=/" + folder.toUtf8() + "/WINCMD.INI\r\n");
    }
    // A copy, not a link: the program finds itself through the resolved path.
    const QString executable = root.filePath("bin/tolvane");
    QVERIFY(QFile::copy(TOLVANE_PROGRAM, executable));
    QVERIFY(QFile::setPermissions(executable, QFile::ReadOwner | QFile::ExeOwner));
    if (copy == Copy::Installed) {
        QVERIFY(root.mkpath("share/applications"));
        QFile entry(root.filePath("share/applications/tolvane.desktop"));
        QVERIFY(entry.open(QIODevice::WriteOnly));
    }

    const int events = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    QVERIFY(events >= 0);
    const auto closeEvents = qScopeGuard([events] { ::close(events); });
    QHash<int, QString> folderOfWatch;
    for (const QString& folder : settingsFolders)
        folderOfWatch[::inotify_add_watch(events, QFile::encodeName(root.filePath(folder)),
                                          IN_OPEN)] = folder;
    QVERIFY(!folderOfWatch.contains(-1));

    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("HOME", root.filePath("home"));
    environment.remove("XDG_CONFIG_HOME");
    program.setProcessEnvironment(environment);
    program.start(executable);
    QVERIFY(program.waitForStarted());
    const auto stop = qScopeGuard([&program] {
        program.kill();
        program.waitForFinished();
    });

    QString opened;
    alignas(inotify_event) char buffer[4096];
    for (pollfd ready{events, POLLIN, 0}; opened.isEmpty() && ::poll(&ready, 1, 30000) == 1;) {
        const ssize_t length = ::read(events, buffer, sizeof buffer);
        for (ssize_t at = 0; at < length && opened.isEmpty();) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            if (event->len > 0 && qstrcmp(event->name, "tolv.ini") == 0)
                opened = folderOfWatch.value(event->wd) + "/tolv.ini";
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    QVERIFY2(!opened.isEmpty(), program.readAllStandardError().constData());
    QCOMPARE(opened, expected);
}

// The program is started from the build folder.
TOLVANE_CORE_TEST_MAIN_AS_STARTED(ProgramTest)
#include "tst_program.moc"
