// The program as a whole process: the command line is not read.

#include "Unprivileged.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

class ProgramTest : public QObject {
    Q_OBJECT

private slots:
    void argumentsChangeNothing_data();
    void argumentsChangeNothing();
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

// The program is started from the build folder.
TOLVANE_CORE_TEST_MAIN_AS_STARTED(ProgramTest)
#include "tst_program.moc"
