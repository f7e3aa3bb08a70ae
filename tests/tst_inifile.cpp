// The INI engine on real files: what a read gives, what a write leaves on
// disk, and how a failed write leaves the file.

#include "Files.h"
#include "IniEngine.h"
#include "TIniFile.h"
#include "Unprivileged.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <string>

#include <sys/stat.h>
#include <unistd.h>

using testsupport::contentsOf;
using testsupport::link;
using testsupport::nameOf;
using testsupport::put;

namespace {

// lstat looks at a link itself and not at its target, which the symbolic link test relies on. A
// path that cannot be examined gives 0, a mode without a file type.
mode_t modeOf(const QString& path) {
    struct stat info {};
    return ::lstat(nameOf(path).c_str(), &info) == 0 ? info.st_mode : 0;
}

// The key stands between a header and a second section, so a write is checked for keeping the
// bytes on both sides of the changed value.
const QByteArray wincmd = "[Configuration]\r\nIconLib=C:\\old.icl\r\n[Layout]\r\nx=1\r\n";

} // namespace

class IniFileTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void readingGivesTheDefaultWhenNothingMatches_data();
    void readingGivesTheDefaultWhenNothingMatches();
    void writingCreatesAMissingFile();
    void writingReplacesTheValueAndLeavesNoTemporaryFile();
    void failedWriteLeavesTheFileAsItWas_data();
    void failedWriteLeavesTheFileAsItWas();
    void readOnlyFolderWithWritableFileIsRewrittenInPlace();
    void symbolicLinkStaysALink();
    void permissionsAreKept();
    void unchangedValueWritesNothing();

private:
    std::unique_ptr<QTemporaryDir> folder_;
    QString path(const QString& name) const { return folder_->filePath(name); }
};

// Runs before each test and each row. Replacing the pointer destroys the former QTemporaryDir,
// which removes its folder, so rows do not see each other's files.
void IniFileTest::init() {
    folder_ = std::make_unique<QTemporaryDir>();
    QVERIFY(folder_->isValid());
}

// The kind picks the set-up in the test. "missing" matches no branch there, so that file is never
// created.
void IniFileTest::readingGivesTheDefaultWhenNothingMatches_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("missing file") << "missing";
    QTest::newRow("missing folder") << "missing folder";
    QTest::newRow("a folder") << "folder";
    QTest::newRow("a FIFO, without waiting for a writer") << "fifo";
    QTest::newRow("a device") << "device";
    QTest::newRow("an unreadable file") << "unreadable";
    QTest::newRow("a UTF-16 file") << "utf16";
    QTest::newRow("missing section") << "other section";
}

void IniFileTest::readingGivesTheDefaultWhenNothingMatches() {
    QFETCH(QString, kind);
    QString file = path("WINCMD.INI");
    if (kind == "missing folder")
        file = path("nowhere/WINCMD.INI");
    else if (kind == "folder")
        QVERIFY(QDir(folder_->path()).mkdir("WINCMD.INI"));
    else if (kind == "fifo")
        QCOMPARE(::mkfifo(nameOf(file).c_str(), 0644), 0);
    else if (kind == "device")
        file = "/dev/zero";
    else if (kind == "unreadable") {
        // The content goes in first, since mode 0200 leaves the owner no read access. The file
        // does hold the key, so a read that got through would give the old value and not the
        // default.
        put(file, wincmd);
        QCOMPARE(::chmod(nameOf(file).c_str(), 0200), 0);
    } else if (kind == "utf16")
        put(file, QByteArray("\xFF\xFE[\0s\0]\0", 8));
    else if (kind == "other section")
        put(file, "[Other]\r\nIconLib=x\r\n");

    QCOMPARE(TIniFile(nameOf(file)).ReadString("Configuration", "IconLib", "default"),
             std::string("default"));
}

void IniFileTest::writingCreatesAMissingFile() {
    const QString file = path("tolv.ini");
    TIniFile(nameOf(file)).WriteString("main", "wcini_path", "/home/user/wc/WINCMD.INI");
    QCOMPARE(contentsOf(file), QByteArray("[main]\r\nwcini_path=/home/user/wc/WINCMD.INI\r\n"));
    // The umask can be read only by setting it, so it is 0 for a moment and then put back.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    // With a mask of 022 this expects 0666 & ~022, which is 0644. A temporary file renamed into
    // place with a private mode of 0600 would fail here.
    QCOMPARE(modeOf(file) & 0777, 0666 & ~mask);
}

void IniFileTest::writingReplacesTheValueAndLeavesNoTemporaryFile() {
    const QString file = path("WINCMD.INI");
    put(file, wincmd);
    TIniFile ini(nameOf(file));
    ini.WriteString("Configuration", "IconLib", "/icons/red.icl");
    QCOMPARE(contentsOf(file),
             QByteArray("[Configuration]\r\nIconLib=/icons/red.icl\r\n[Layout]\r\nx=1\r\n"));
    QCOMPARE(ini.ReadString("Configuration", "IconLib", ""), std::string("/icons/red.icl"));
    // Hidden entries are listed too, so a left-over temporary file is found even if its name
    // starts with a dot.
    QCOMPARE(
        QDir(folder_->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList{"WINCMD.INI"});
}

void IniFileTest::failedWriteLeavesTheFileAsItWas_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("missing folder") << "missing folder";
    QTest::newRow("read-only file") << "read-only file";
    QTest::newRow("read-only folder and read-only file") << "read-only folder";
    QTest::newRow("a folder where the file should be") << "folder";
    QTest::newRow("a FIFO") << "fifo";
    QTest::newRow("a UTF-16 file") << "utf16";
    QTest::newRow("value with a line feed") << "line feed";
    QTest::newRow("value with a carriage return") << "carriage return";
}

void IniFileTest::failedWriteLeavesTheFileAsItWas() {
    QFETCH(QString, kind);
    QString file = path("WINCMD.INI");
    QByteArray before = wincmd;
    std::string value = "/icons/red.icl";
    if (kind == "missing folder")
        file = path("nowhere/WINCMD.INI");
    else if (kind == "folder")
        QVERIFY(QDir(folder_->path()).mkdir("WINCMD.INI"));
    else if (kind == "fifo")
        QCOMPARE(::mkfifo(nameOf(file).c_str(), 0644), 0);
    else
        put(file, kind == "utf16" ? QByteArray("\xFF\xFE[\0s\0]\0", 8) : wincmd);
    if (kind == "read-only file" || kind == "read-only folder")
        QCOMPARE(::chmod(nameOf(file).c_str(), 0444), 0);
    // This comes after the file is created, because creating an entry needs the folder's write
    // bit. Without that bit no temporary file can be made beside the target, and mode 0444 bars
    // writing into the file itself.
    if (kind == "read-only folder")
        QCOMPARE(::chmod(nameOf(folder_->path()).c_str(), 0555), 0);
    // Written as it stands, this value would end its line early and add a section header and an
    // entry of its own.
    if (kind == "line feed")
        value = "/icons/red.icl\n[Injected]\nk=v";
    if (kind == "carriage return")
        value = "/icons/red.icl\r";
    // The length is given because the bytes hold NULs; without it QByteArray would stop after the
    // first three.
    if (kind == "utf16")
        before = QByteArray("\xFF\xFE[\0s\0]\0", 8);
    // Decided before the write. A missing file or a folder has no content to compare, and opening
    // a FIFO to read could wait for a writer.
    const bool isFile = QFileInfo(file).isFile();

    try {
        TIniFile(nameOf(file)).WriteString("Configuration", "IconLib", value);
        QFAIL("the write did not fail");
    } catch (const ini::WriteError& error) {
        QCOMPARE(QString::fromLocal8Bit(error.what()), "Unable to write to " + file);
    }
    ::chmod(nameOf(folder_->path()).c_str(), 0755);
    if (isFile)
        QCOMPARE(contentsOf(file), before);
    // WINCMD.INI itself is the one entry allowed; the missing folder leaves none. A second entry
    // would be a left-over temporary file.
    const QStringList left =
        QDir(folder_->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    QVERIFY2(left.size() <= 1, qPrintable(left.join(", ")));
}

void IniFileTest::readOnlyFolderWithWritableFileIsRewrittenInPlace() {
    const QString file = path("WINCMD.INI");
    put(file, wincmd);
    // The folder now takes no new entries, so the change has to go through the existing file.
    QCOMPARE(::chmod(nameOf(folder_->path()).c_str(), 0555), 0);
    TIniFile(nameOf(file)).WriteString("Configuration", "IconLib", "/x.icl");
    ::chmod(nameOf(folder_->path()).c_str(), 0755);
    // The new value has 6 bytes where the old one had 10, so a rewrite in place that did not
    // shorten the file would leave four stale bytes at its end.
    QCOMPARE(contentsOf(file),
             QByteArray("[Configuration]\r\nIconLib=/x.icl\r\n[Layout]\r\nx=1\r\n"));
}

void IniFileTest::symbolicLinkStaysALink() {
    QVERIFY(QDir(folder_->path()).mkdir("real"));
    const QString target = path("real/WINCMD.INI");
    put(target, wincmd);
    // A relative link, resolved from the link's own folder.
    link("real/WINCMD.INI", path("link.ini"));
    TIniFile(nameOf(path("link.ini"))).WriteString("Configuration", "IconLib", "/x.icl");
    // A new file renamed onto the link's path would make it a regular file and leave the target
    // with the old value.
    QVERIFY(S_ISLNK(modeOf(path("link.ini"))));
    QCOMPARE(contentsOf(target),
             QByteArray("[Configuration]\r\nIconLib=/x.icl\r\n[Layout]\r\nx=1\r\n"));
}

void IniFileTest::permissionsAreKept() {
    const QString file = path("WINCMD.INI");
    put(file, wincmd);
    QCOMPARE(::chmod(nameOf(file).c_str(), 0600), 0);
    TIniFile(nameOf(file)).WriteString("Configuration", "IconLib", "/x.icl");
    QCOMPARE(modeOf(file) & 07777, mode_t(0600));
}

void IniFileTest::unchangedValueWritesNothing() {
    // A read-only file that already holds the value is no failure: there is nothing to write.
    const QString file = path("WINCMD.INI");
    put(file, wincmd);
    QCOMPARE(::chmod(nameOf(file).c_str(), 0444), 0);
    // The names differ from the file's in letter case only, so the entry must be matched and its
    // value found equal before any attempt to write. An exception here would fail the test.
    TIniFile(nameOf(file)).WriteString("configuration", "iconlib", "C:\\old.icl");
    QCOMPARE(contentsOf(file), wincmd);
}

TOLVANE_CORE_TEST_MAIN(IniFileTest)
#include "tst_inifile.moc"
