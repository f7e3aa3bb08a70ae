// The drive box with drives that answer slowly or never, through questions
// put in place of the system's: the window answers its user meanwhile, a
// drive silent past its bound is reported and the box goes back, and a box
// that goes away while a drive is still being asked leaves nothing behind.

#include "DriveQuestions.h"
#include "FileControls.h"
#include "Files.h"
#include "Folders.h"
#include "Gate.h"
#include "ModalScript.h"
#include "TemporaryFolder.h"
#include "TestMain.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QtTest>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

// The folder the browser stands in: its own, not the process's current directory.
std::string currentDirectory() {
    return sys::workingFolder();
}

using testsupport::Gate;

// Drives whose folders are named "slow" (answering after a while) and
// "silent" (answering when its gate opens); every other drive answers at once.
// The gate is shared with the threads asking, which may outlive the test.
sys::DriveQuestions questions(std::chrono::milliseconds slowness, std::shared_ptr<Gate> gate) {
    return {[](const std::string&) { return std::string(); },
            [slowness, gate](const std::string& root) {
                if (root.ends_with("/slow"))
                    std::this_thread::sleep_for(slowness);
                if (root.ends_with("/silent"))
                    gate->wait();
                struct stat status {};
                return ::stat(root.c_str(), &status) == 0 ? 0 : errno;
            }};
}

// Counts the turns of the event loop that a timer of its own gets: a loop
// blocked while a drive is asked would give it one at most.
class Heartbeat {
public:
    Heartbeat() {
        QObject::connect(&timer_, &QTimer::timeout, [this] { ++beats; });
        timer_.start(10);
    }
    int beats = 0;

private:
    QTimer timer_;
};

} // namespace

class TestDriveBox : public QObject {
    Q_OBJECT

    std::unique_ptr<testsupport::TemporaryFolder> folder_;
    std::string savedDirectory_;

    std::string path(const std::string& relative) const { return folder_->path(relative); }

private slots:
    void init() {
        const std::unique_ptr<char, decltype(&std::free)> saved(::getcwd(nullptr, 0), &std::free);
        savedDirectory_ = saved ? std::string(saved.get()) : std::string("/");
        folder_ = std::make_unique<testsupport::TemporaryFolder>();
        QVERIFY(folder_->isValid());
        for (const char* name : {"near", "slow", "silent"})
            QVERIFY(testsupport::makeFolder(path(name)));
        QVERIFY(::chdir(path("near").c_str()) == 0);
    }

    void cleanup() {
        QVERIFY(::chdir(savedDirectory_.c_str()) == 0);
        folder_.reset();
    }

    void slowDriveIsMovedOntoWhenItAnswers() {
        const auto gate = std::make_shared<Gate>();
        TDirectoryListBox folders;
        TDriveComboBox drives;
        drives.setDriveQuestions(questions(600ms, gate), 3000ms);
        drives.setDrives(
            {{"near", path("near"), path("near")}, {"slow", path("slow"), path("slow")}});
        drives.setDirList(&folders);
        Heartbeat heartbeat;

        QTest::keyClick(&drives, Qt::Key_Down);
        QCOMPARE(currentDirectory(), path("near"));
        QVERIFY(drives.Asking());

        QTRY_COMPARE_WITH_TIMEOUT(currentDirectory(), path("slow"), 5000);
        QCOMPARE(folders.Directory(), path("slow"));
        QCOMPARE(drives.DriveIndex(), 1);
        QVERIFY2(heartbeat.beats >= 5, "the window did not answer while the drive was asked");
        QVERIFY(!drives.Asking());
        gate->open();
    }

    void silentDriveIsReportedAndTheBoxGoesBack() {
        const auto gate = std::make_shared<Gate>();
        TDirectoryListBox folders;
        TDriveComboBox drives;
        drives.setDriveQuestions(questions(0ms, gate), 800ms);
        drives.setDrives(
            {{"near", path("near"), path("near")}, {"silent", path("silent"), path("silent")}});
        drives.setDirList(&folders);
        Heartbeat heartbeat;
        testsupport::ModalScript boxes;

        QTest::keyClick(&drives, Qt::Key_Down);
        QCOMPARE(drives.DriveIndex(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(boxes.messages().size(), std::size_t{1}, 5000);
        QVERIFY2(boxes.messages()[0].text.contains(QString::fromStdString(path("silent")) + "\""),
                 qPrintable(boxes.messages()[0].text));
        QVERIFY2(
            boxes.messages()[0].text.contains(QString::fromLocal8Bit(std::strerror(ETIMEDOUT))),
            qPrintable(boxes.messages()[0].text));
        QCOMPARE(drives.DriveIndex(), 0);
        QCOMPARE(currentDirectory(), path("near"));
        QCOMPARE(folders.Directory(), path("near"));
        QVERIFY2(heartbeat.beats >= 5, "the window did not answer while the drive was asked");

        // Still silent: asked again, it is reported again, without the window waiting.
        QTest::keyClick(&drives, Qt::Key_Down);
        QTRY_COMPARE_WITH_TIMEOUT(boxes.messages().size(), std::size_t{2}, 5000);
        QCOMPARE(drives.DriveIndex(), 0);
        // Its answer, when it comes at last, moves nothing.
        gate->open();
        QTest::qWait(200);
        QCOMPARE(currentDirectory(), path("near"));
        QCOMPARE(boxes.messages().size(), std::size_t{2});
    }

    void boxThatGoesAwayWhileADriveIsAskedLeavesNothingBehind() {
        const auto gate = std::make_shared<Gate>();
        auto window = std::make_unique<QWidget>();
        auto* folders = new TDirectoryListBox(window.get());
        auto* drives = new TDriveComboBox(window.get());
        drives->setDriveQuestions(questions(0ms, gate), 60000ms);
        drives->setDrives(
            {{"near", path("near"), path("near")}, {"silent", path("silent"), path("silent")}});
        drives->setDirList(folders);
        QTest::keyClick(drives, Qt::Key_Down);
        QVERIFY(drives->Asking());

        window.reset();
        QTest::qWait(100);
        // The drive answers after the box has gone: its thread ends alone.
        gate->open();
        QTest::qWait(200);
        QCOMPARE(currentDirectory(), path("near"));
    }

    void boxThatGoesAwayLeavesADriveThatNeverAnswers() {
        // The gate never opens: the process must still end, which this
        // program doing so after its last test shows.
        const auto gate = std::make_shared<Gate>();
        auto window = std::make_unique<QWidget>();
        auto* drives = new TDriveComboBox(window.get());
        auto* folders = new TDirectoryListBox(window.get());
        drives->setDriveQuestions(questions(0ms, gate), 60000ms);
        drives->setDrives(
            {{"near", path("near"), path("near")}, {"silent", path("silent"), path("silent")}});
        drives->setDirList(folders);
        QTest::keyClick(drives, Qt::Key_Down);
        QVERIFY(drives->Asking());
        window.reset();
        QTest::qWait(50);
        QCOMPARE(currentDirectory(), path("near"));
    }

    void mountPointsThatAreNoFoldersLeaveTheList() {
        // The system's own questions, on this machine's mount table.
        TDriveComboBox drives;
        drives.show();
        QVERIFY(!drives.Drives().empty());
        QCOMPARE(drives.Drives().front().root, std::string("/"));
        QTRY_VERIFY_WITH_TIMEOUT(!drives.Asking(), 10000);
        for (const TDrive& drive : drives.Drives()) {
            struct stat status {};
            QVERIFY2(::stat(drive.root.c_str(), &status) == 0 && S_ISDIR(status.st_mode),
                     drive.root.c_str());
        }
    }
};

TOLVANE_TEST_MAIN(TestDriveBox)
#include "tst_drivebox.moc"
