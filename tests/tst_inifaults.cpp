// The INI engine under faults: a disk that fills up or a file size limit
// reached mid-write, a read-only file system, a folder or file that changes
// between two calls, and writers racing each other. A failed write raises
// "Unable to write to <file>" and leaves the file and its folder exactly as
// they were; racing writers lose no update and never show half a write.

#include "ChildProcess.h"
#include "Files.h"
#include "IniEngine.h"
#include "OwnNamespace.h"
#include "TIniFile.h"
#include "Unprivileged.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using testsupport::ChildProcess;
using testsupport::nameOf;

namespace {

// Plain C++ file helpers, for use inside a forked child as well.
std::optional<std::string> contentsOf(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(file), {});
}

bool put(const std::string& path, const std::string& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    return static_cast<bool>(file.write(bytes.data(), static_cast<std::streamsize>(bytes.size())));
}

std::vector<std::string> entriesOf(const std::string& folder) {
    std::vector<std::string> names;
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), ::closedir);
    while (const dirent* entry = dir ? ::readdir(dir.get()) : nullptr)
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            names.emplace_back(entry->d_name);
    std::ranges::sort(names);
    return names;
}

std::string joined(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names)
        text += (text.empty() ? "" : ", ") + name;
    return text;
}

bool isFolder(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string errorText() {
    return std::strerror(errno);
}

// A WINCMD.INI of about `size` bytes with IconLib near its end.
std::string wincmdOf(std::size_t size) {
    std::string text = "; Windows Commander settings\r\n[Layout]\r\n";
    for (int key = 0; text.size() < size; ++key)
        text += "Key" + std::to_string(key) + "=a value of the file manager's layout\r\n";
    return text + "[Configuration]\r\nIconLib=C:\\old.icl\r\n";
}

// Empty when the write raised exactly the write error for `file`, with `reason`.
std::string expectWriteError(TIniFile& ini, const std::string& value, const std::string& reason) {
    try {
        ini.WriteString("Configuration", "IconLib", value);
    } catch (const ini::WriteError& error) {
        const std::string expected = "Unable to write to " + ini.FileName();
        if (error.what() != expected)
            return "wrong message: " + std::string(error.what());
        return error.reason() == reason ? "" : "wrong reason: " + error.reason();
    }
    return "the write did not fail";
}

// Fills a file system to the last byte.
void fillUp(const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    const std::string block(4096, 'f');
    while (fd >= 0 && ::write(fd, block.data(), block.size()) > 0) {
    }
    const char byte = 'f';
    while (fd >= 0 && ::write(fd, &byte, 1) > 0) {
    }
    ::close(fd);
}

enum class Fault { FileSizeLimit, FullDisk, ReadOnlyDisk, FolderVanished, FileBecameFolder };

// What stands at the file's name after the failed write.
enum class Left { FileAsItWas, NoFolder, FolderInTheFilesPlace };

struct FaultRow {
    const char* name;
    Fault fault;
    bool folderClosed; // no new file may be made in the folder: the file is rewritten in place
    bool hardLinked;   // the file has a second name: it is rewritten in place
    const char* reason; // why the write fails, as the user is told
    Left left;
};

const char* const notAllowed = "The system did not allow the change."; // a limit users do not set
const char* const diskFull = "The disk is full.";

const FaultRow faultRows[] = {
    {"file size limit", Fault::FileSizeLimit, false, false, notAllowed, Left::FileAsItWas},
    {"file size limit, folder closed", Fault::FileSizeLimit, true, false, notAllowed,
     Left::FileAsItWas},
    {"file size limit, file hard-linked", Fault::FileSizeLimit, false, true, notAllowed,
     Left::FileAsItWas},
    {"full file system", Fault::FullDisk, false, false, diskFull, Left::FileAsItWas},
    {"full file system, folder closed", Fault::FullDisk, true, false, diskFull, Left::FileAsItWas},
    {"full file system, file hard-linked", Fault::FullDisk, false, true, diskFull,
     Left::FileAsItWas},
    {"read-only file system", Fault::ReadOnlyDisk, false, false,
     "The disk holding the file is read-only.", Left::FileAsItWas},
    {"folder vanished between calls", Fault::FolderVanished, false, false,
     "The folder for the file does not exist.", Left::NoFolder},
    {"file replaced by a folder between calls", Fault::FileBecameFolder, false, false,
     "A folder or a device has that name, not a file.", Left::FolderInTheFilesPlace},
};

// Where a fault trial works: a folder of its own, on a small file system of
// its own for the faults of a whole disk.
struct FaultSite {
    std::string disk;
    std::string folder;
    std::string file;
    std::string otherName; // the file's second name, beside the folder
};

bool needsItsOwnDisk(Fault fault) {
    return fault == Fault::FullDisk || fault == Fault::ReadOnlyDisk;
}

// Room for the old file and a little more, but never for a second copy.
std::string mountOwnDisk(const std::string& disk, Fault fault) {
    if (std::string inside = testsupport::enterOwnNamespace(); !inside.empty())
        return inside;
    return testsupport::mountTmpfs(disk, fault == Fault::ReadOnlyDisk ? "" : "size=512k");
}

// The fault itself, made between a write that worked and the one that must fail.
std::string inject(Fault fault, const FaultSite& site, std::size_t fileSize) {
    switch (fault) {
    case Fault::FileSizeLimit: {
        ::signal(SIGXFSZ, SIG_IGN); // so that write() fails with EFBIG instead
        const auto limit = static_cast<rlim_t>(fileSize + 16);
        const rlimit fileSizeLimit{limit, limit};
        return ::setrlimit(RLIMIT_FSIZE, &fileSizeLimit) == 0
                   ? ""
                   : "cannot limit the file size: " + errorText();
    }
    case Fault::FullDisk:
        fillUp(site.disk + "/filler");
        return "";
    case Fault::ReadOnlyDisk:
        return ::mount(nullptr, site.disk.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY,
                       nullptr) == 0
                   ? ""
                   : "skip: the tmpfs cannot be made read-only (" + errorText() + ")";
    case Fault::FolderVanished:
        return ::unlink(site.file.c_str()) == 0 && ::rmdir(site.folder.c_str()) == 0
                   ? ""
                   : "cannot remove the folder";
    case Fault::FileBecameFolder:
        return ::unlink(site.file.c_str()) == 0 && ::mkdir(site.file.c_str(), 0700) == 0 &&
                       put(site.file + "/inside", "kept")
                   ? ""
                   : "cannot replace the file by a folder";
    }
    return "unknown fault";
}

// Empty when what stands at the file's name is what the row expects.
std::string checkLeft(Left left, const FaultSite& site, const std::string& before, TIniFile& ini) {
    switch (left) {
    case Left::FileAsItWas: {
        if (contentsOf(site.file) != before)
            return "the file changed";
        if (ini.ReadString("Configuration", "IconLib", "default") != "/first.icl")
            return "the old value no longer reads back";
        const std::vector<std::string> entries = entriesOf(site.folder);
        return entries == std::vector<std::string>{"WINCMD.INI"}
                   ? ""
                   : "left in the folder: " + joined(entries);
    }
    case Left::NoFolder:
        if (ini.ReadString("Configuration", "IconLib", "default") != "default")
            return "a read of what is no file gave no default";
        return isFolder(site.folder) ? "the folder was made again" : "";
    case Left::FolderInTheFilesPlace:
        if (ini.ReadString("Configuration", "IconLib", "default") != "default")
            return "a read of what is no file gave no default";
        return isFolder(site.file) && contentsOf(site.file + "/inside") == "kept"
                   ? ""
                   : "the folder in the file's place changed";
    }
    return "unknown outcome";
}

// One row's fault, set up and injected in a forked child, then the checks
// that the failed write left everything as the row says.
std::string injectFaultAndWrite(const FaultRow& row, const std::string& root) {
    const std::string disk = root + "/disk";
    if (::mkdir(disk.c_str(), 0700) != 0)
        return "cannot make " + disk;
    const bool ownDisk = needsItsOwnDisk(row.fault);
    if (ownDisk)
        if (std::string mounted = mountOwnDisk(disk, row.fault); !mounted.empty())
            return mounted;
    const std::string folder = (ownDisk ? disk : root) + "/settings";
    const FaultSite site{disk, folder, folder + "/WINCMD.INI", disk + "/other name.ini"};
    if (::mkdir(folder.c_str(), 0700) != 0 || !put(site.file, wincmdOf(200 * 1024)))
        return "cannot make " + site.file;
    if (row.hardLinked && ::link(site.file.c_str(), site.otherName.c_str()) != 0)
        return "cannot link " + site.otherName + ": " + errorText();
    // Before the fault, a write works: the fault is what makes the next one fail.
    TIniFile ini(site.file);
    ini.WriteString("Configuration", "IconLib", "/first.icl");
    const std::string before = contentsOf(site.file).value_or("");
    // Longer than a page, so that the new content needs room the old did not.
    const std::string value = "/home/user/icons/" + std::string(5000, 'i') + ".icl";

    if (std::string injected = inject(row.fault, site, before.size()); !injected.empty())
        return injected;
    if (row.folderClosed && ::chmod(folder.c_str(), 0500) != 0)
        return "cannot close the folder";
    if (ownDisk && !testsupport::dropCapabilities())
        return "cannot drop the namespace's capabilities: " + errorText();

    if (std::string error = expectWriteError(ini, value, row.reason); !error.empty())
        return error;
    ::chmod(folder.c_str(), 0700);
    if (row.hardLinked && contentsOf(site.otherName) != before)
        return "the file's other name changed";
    return checkLeft(row.left, site, before, ini);
}

// One of two racing writers: writes its own key `rounds` times and after
// each write reads back its own value, and the other writer's, which may
// only grow; a lost update would take it back to an older value.
std::string writeRounds(const std::string& file, const std::string& key,
                        const std::string& otherKey, int rounds) {
    long lastOther = -1;
    for (int round = 0; round < rounds; ++round) {
        try {
            ini::writeString(file, "Configuration", key, std::to_string(round));
        } catch (const ini::WriteError&) {
            return key + ": the write of round " + std::to_string(round) + " failed";
        }
        const std::string mine = ini::readString(file, "Configuration", key, "missing");
        if (mine != std::to_string(round))
            return key + ": round " + std::to_string(round) + " reads back as " + mine;
        const long other = std::stol(ini::readString(file, "Configuration", otherKey, "-1"));
        if (other < lastOther)
            return key + ": " + otherKey + " went back from " + std::to_string(lastOther) + " to " +
                   std::to_string(other);
        lastOther = other;
    }
    return "";
}

// Runs a writer's `work`, in a namespace where it must name its drafts from
// the start when asked to.
std::string asWriter(bool namedDrafts, const std::function<std::string()>& work) {
    if (namedDrafts) {
        std::string hidden = testsupport::enterOwnNamespace();
        if (hidden.empty())
            hidden = testsupport::hideProcSelfFd();
        if (hidden.empty() && !testsupport::dropCapabilities())
            hidden = "cannot drop the namespace's capabilities";
        if (!hidden.empty())
            return hidden;
    }
    return work();
}

// Holds children at the start until all exist, then lets them go at once.
class StartingGate {
public:
    StartingGate() {
        if (::pipe2(ends_, O_CLOEXEC) != 0)
            ends_[0] = ends_[1] = -1;
    }
    StartingGate(const StartingGate&) = delete;
    StartingGate& operator=(const StartingGate&) = delete;
    ~StartingGate() {
        ::close(ends_[0]);
        ::close(ends_[1]);
    }
    int waitingEnd() const { return ends_[0]; }
    // One byte for each child: closing would not do, as every child holds
    // the pipe's write end as well.
    void open(int children) {
        const std::string go(static_cast<std::size_t>(children), 'g');
        if (::write(ends_[1], go.data(), go.size()) != static_cast<ssize_t>(go.size()))
            qFatal("the starting gate is broken");
    }

private:
    int ends_[2];
};

// A writer with every privilege over the file, as root has: the file grants
// no one write permission, and is refused all the same, as Windows refuses a
// read-only file to an administrator. A user namespace gives an unprivileged
// test that privilege over its own files, so the test means the same as root
// and as a user.
std::string refuseReadOnlyFileToAPrivilegedWriter(const std::string& root) {
    const std::string file = root + "/WINCMD.INI";
    const std::string before = wincmdOf(1024);
    if (!put(file, before) || ::chmod(file.c_str(), 0444) != 0)
        return "cannot make " + file;
    if (std::string inside = testsupport::enterOwnNamespace(); !inside.empty())
        return inside;
    if (::faccessat(AT_FDCWD, file.c_str(), W_OK, AT_EACCESS) != 0)
        return "the writer has no privilege over the file: " + errorText();
    TIniFile ini(file);
    if (std::string error = expectWriteError(ini, "/new.icl", "The file is read-only.");
        !error.empty())
        return error;
    return contentsOf(file) == before ? "" : "the file changed";
}

} // namespace

class IniFaultsTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void readOnlyFileIsRefusedToAPrivilegedWriter();
    void failedWriteLeavesEverythingAsItWas_data();
    void failedWriteLeavesEverythingAsItWas();
    void concurrentWritersKeepEveryUpdate_data();
    void concurrentWritersKeepEveryUpdate();

private:
    std::unique_ptr<QTemporaryDir> folder_;
    std::string path(const char* name) const { return nameOf(folder_->filePath(name)); }
};

void IniFaultsTest::init() {
    folder_ = std::make_unique<QTemporaryDir>();
    QVERIFY(folder_->isValid());
}

void IniFaultsTest::readOnlyFileIsRefusedToAPrivilegedWriter() {
    const std::string root = nameOf(folder_->path());
    ChildProcess child([&] { return refuseReadOnlyFileToAPrivilegedWriter(root); });
    TOLVANE_CHECK_CHILD_REPORT(child.finish());
}

void IniFaultsTest::failedWriteLeavesEverythingAsItWas_data() {
    QTest::addColumn<int>("row"); // into faultRows
    for (std::size_t row = 0; row < std::size(faultRows); ++row)
        QTest::newRow(faultRows[row].name) << static_cast<int>(row);
}

void IniFaultsTest::failedWriteLeavesEverythingAsItWas() {
    QFETCH(int, row);
    const std::string root = nameOf(folder_->path());
    ChildProcess child([&] {
        return injectFaultAndWrite(faultRows[static_cast<std::size_t>(row)], root);
    });
    TOLVANE_CHECK_CHILD_REPORT(child.finish());
}

void IniFaultsTest::concurrentWritersKeepEveryUpdate_data() {
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<int>("rounds");
    QTest::addColumn<int>("races");
    QTest::addColumn<bool>("namedDrafts");
    // Many short races for the moment two writers both find no file and
    // create it, one long race over an existing file.
    const QByteArray existing =
        "; settings\r\n[Configuration]\r\nIconLib=x\r\n[Layout]\r\nButtonBar=1\r\n";
    for (const bool named : {false, true}) {
        const char* drafts = named ? ", drafts named from the start" : "";
        QTest::addRow("creating a missing file%s", drafts) << QByteArray() << 1 << 40 << named;
        QTest::addRow("rewriting an existing file%s", drafts) << existing << 200 << 1 << named;
    }
}

void IniFaultsTest::concurrentWritersKeepEveryUpdate() {
    QFETCH(QByteArray, before);
    QFETCH(int, rounds);
    QFETCH(int, races);
    QFETCH(bool, namedDrafts);
    const std::string file = path("WINCMD.INI");
    const std::string last = std::to_string(rounds - 1);
    // What any reader may see at any moment: the old file, or it with either
    // key or both, each holding a whole number.
    const QString head = QRegularExpression::escape(
        QString::fromLatin1(before.isEmpty() ? QByteArray("[Configuration]\r\n")
                                             : before.left(before.indexOf("[Layout]"))));
    const QString tail =
        QRegularExpression::escape(QString::fromLatin1(before.mid(before.indexOf("[Layout]"))));
    const QRegularExpression whole("^(" + QString(before.isEmpty() ? "|" : "") + head +
                                   "((Alpha|Beta)=\\d+\r\n){0,2}" + (before.isEmpty() ? "" : tail) +
                                   ")$");
    int snapshots = 0;
    for (int race = 0; race < races; ++race) {
        ::unlink(file.c_str());
        if (!before.isEmpty())
            QVERIFY(put(file, before.toStdString()));
        StartingGate gate;
        ChildProcess alpha(
            [&] {
                return asWriter(namedDrafts,
                                [&] { return writeRounds(file, "Alpha", "Beta", rounds); });
            },
            gate.waitingEnd());
        ChildProcess beta(
            [&] {
                return asWriter(namedDrafts,
                                [&] { return writeRounds(file, "Beta", "Alpha", rounds); });
            },
            gate.waitingEnd());
        gate.open(2);
        while (!alpha.hasEnded() || !beta.hasEnded()) {
            const QString seen = QString::fromLatin1(contentsOf(file).value_or("").c_str());
            QVERIFY2(whole.match(seen).hasMatch(), qPrintable("half a write seen: " + seen));
            ++snapshots;
        }
        for (ChildProcess* writer : {&alpha, &beta})
            TOLVANE_CHECK_CHILD_REPORT(writer->finish());
        QCOMPARE(ini::readString(file, "Configuration", "Alpha", "lost"), last);
        QCOMPARE(ini::readString(file, "Configuration", "Beta", "lost"), last);
        QVERIFY(whole.match(QString::fromLatin1(contentsOf(file).value_or("").c_str())).hasMatch());
        QCOMPARE(entriesOf(nameOf(folder_->path())), std::vector<std::string>{"WINCMD.INI"});
    }
    qInfo("%d races of two writers, %d rounds each, %d snapshots read meanwhile, none torn", races,
          rounds, snapshots);
}

TOLVANE_CORE_TEST_MAIN(IniFaultsTest)
#include "tst_inifaults.moc"
