// The file-name rules on Linux's own kinds of entries: what reading a folder
// yields of links, pipes and names that are not UTF-8, folders that cannot be
// read, and paths typed in another letter case. (The rules both systems share
// are tried on both, in shared/tst_filerules.cpp.)

#include "FileNames.h"
#include "Files.h"
#include "Paths.h"
#include "TemporaryFolder.h"
#include "Unprivileged.h"

#include <QByteArrayList>
#include <QTest>

#include <cerrno>
#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Bytes are carried over without decoding, so a name that is not UTF-8 still compares exactly.
QByteArrayList toList(const std::vector<std::string>& names) {
    QByteArrayList list;
    for (const std::string& name : names)
        list << QByteArray::fromStdString(name);
    return list;
}

} // namespace

using testsupport::makeFile;
using testsupport::makeFolder;
using testsupport::makeLink;

// Qt Test calls init() and cleanup() around each test function and each data row, so no row sees
// entries or permissions left by another.
class FileMaskTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void listing();
    void unreadableFolder_data();
    void unreadableFolder();
    void pathLetterCase_data();
    void pathLetterCase();

private:
    std::string path(const std::string& relative) const { return folder_->path(relative); }

    std::unique_ptr<testsupport::TemporaryFolder> folder_;
};

// A failed check here keeps the test function from running, so the tests may use folder_ without a
// null check.
void FileMaskTest::init() {
    folder_ = std::make_unique<testsupport::TemporaryFolder>();
    QVERIFY(folder_->isValid());
}

// Runs even when a failed check has returned early from the test.
void FileMaskTest::cleanup() {
    folder_.reset();
}

void FileMaskTest::listing() {
    for (const char* folder : {"Beta", ".hidden", "alpha"})
        QVERIFY(makeFolder(path(folder)));
    // Sorted ignoring case, ties by bytes; hidden, unmatched and non-regular
    // files left out; a name that is not UTF-8 kept byte for byte.
    for (const char* file :
         {"b.icl", "a.icl", "C.icl", "A.icl", "_.icl", ".x.icl", "notes.txt", "caf\xE9.icl"})
        QVERIFY(makeFile(path(file)));
    // A link is judged by its target: both links to alpha count as subfolders, the one named like
    // a matching file included.
    QVERIFY(makeLink(path("alpha"), path("link")));
    QVERIFY(makeLink(path("alpha"), path("folderlink.icl")));
    // A link to a regular file is listed as a file under its own name, while the dangling gone.icl
    // below belongs in neither list.
    QVERIFY(makeLink(path("notes.txt"), path("tolink.icl")));
    QVERIFY(makeLink(path("missing"), path("gone.icl")));
    QCOMPARE(::mkfifo(path("pipe.icl").c_str(), 0644), 0);
    // The mask does not apply to folders, and hidden ones stay, unlike hidden files. Plain byte
    // order would put Beta (B is 0x42) before alpha (a is 0x61).
    const QByteArrayList subfolders{".hidden", "alpha", "Beta", "folderlink.icl", "link"};

    const filenames::FolderListing withFiles =
        filenames::listFolder(folder_->root(), filenames::FileMask("*.icl"));
    QCOMPARE(withFiles.error, 0);
    QCOMPARE(toList(withFiles.subfolders), subfolders);
    // The underscore (0x5F) sorts before a (0x61) but after A (0x41), so its first place shows
    // that letters are compared in lower case. A.icl and a.icl then tie, and the bytes put the
    // capital first.
    QCOMPARE(toList(withFiles.files), (QByteArrayList{"_.icl", "A.icl", "a.icl", "b.icl", "C.icl",
                                                      "caf\xE9.icl", "tolink.icl"}));

    // With no mask given, files are not collected at all, yet the subfolders stay the same.
    const filenames::FolderListing foldersOnly = filenames::listFolder(folder_->root());
    QCOMPARE(foldersOnly.error, 0);
    QCOMPARE(toList(foldersOnly.subfolders), subfolders);
    QCOMPARE(toList(foldersOnly.files), QByteArrayList{});
}

// The error column holds the errno value that the listing must report.
void FileMaskTest::unreadableFolder_data() {
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<int>("error");

    QTest::newRow("missing") << QByteArray("missing") << ENOENT;
    QTest::newRow("may enter, may not read") << QByteArray("locked") << EACCES;
    QTest::newRow("a file, not a folder") << QByteArray("file.icl") << ENOTDIR;
}

void FileMaskTest::unreadableFolder() {
    QFETCH(QByteArray, name);
    QFETCH(int, error);
    QVERIFY(makeFile(path("file.icl")));
    QVERIFY(makeFolder(path("locked")));
    // The contents must exist before the lock, because mode 0100 leaves the owner no write
    // permission to add them.
    QVERIFY(makeFolder(path("locked/inner")));
    QVERIFY(makeFile(path("locked/inside.icl")));
    QVERIFY(folder_->lock(path("locked"), 0100));
    // Root bypasses permission bits, so EACCES would never come up; only this row is skipped.
    if (error == EACCES && ::access(path("locked").c_str(), R_OK) == 0)
        QSKIP("this user reads every folder");

    const filenames::FolderListing listing =
        filenames::listFolder(path(name.toStdString()), filenames::FileMask());

    // A failed listing must carry the error and no partial results.
    QCOMPARE(listing.error, error);
    QVERIFY(listing.subfolders.empty());
    QVERIFY(listing.files.empty());
}

void FileMaskTest::pathLetterCase_data() {
    QTest::addColumn<QByteArray>("typed"); // below the temporary folder
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("every component in another letter case")
        << QByteArray("/home/u/WC/wincmd.ini") << QByteArray("/Home/U/wc/WINCMD.INI");
    // HOME is found as Home, but new does not exist there, so WC keeps its capitals even though a
    // wc exists under Home/U.
    QTest::newRow("missing folder: the rest as typed")
        << QByteArray("/HOME/new/WC/wincmd.ini") << QByteArray("/Home/new/WC/wincmd.ini");
    QTest::newRow("missing file in a folder found")
        << QByteArray("/home/u/wc/New.ini") << QByteArray("/Home/U/wc/New.ini");
    // WINCMD.INI is still corrected, being found in its folder; x cannot be looked up inside a
    // file.
    QTest::newRow("through a file: the rest as typed")
        << QByteArray("/home/u/wc/wincmd.ini/x") << QByteArray("/Home/U/wc/WINCMD.INI/x");
    QTest::newRow("closing slash dropped") << QByteArray("/home/u/") << QByteArray("/Home/U");
}

void FileMaskTest::pathLetterCase() {
    QFETCH(QByteArray, typed);
    QFETCH(QByteArray, expected);
    for (const char* folder : {"Home", "Home/U", "Home/U/wc"})
        QVERIFY(makeFolder(path(folder)));
    QVERIFY(makeFile(path("Home/U/wc/WINCMD.INI")));
    // A second file makes the lookup choose by name instead of taking the only entry.
    QVERIFY(makeFile(path("Home/U/wc/other.ini")));

    // Each typed value begins with a slash, so it joins the root directly.
    const std::string found =
        filenames::resolvePathLetterCase(folder_->root() + typed.toStdString());

    QCOMPARE(QByteArray::fromStdString(found),
             QByteArray::fromStdString(folder_->root()) + expected);
}

TOLVANE_CORE_TEST_MAIN(FileMaskTest)

#include "tst_filemask.moc"
