// The file-name rules the file list and the open-file dialog share: which
// names a mask takes, the order of a listing, what reading a folder yields,
// how a filter splits into file types and which file a name typed in another
// letter case stands for.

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

class FileMaskTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void matches_data();
    void matches();
    void order_data();
    void order();
    void listing();
    void unreadableFolder_data();
    void unreadableFolder();
    void filter_data();
    void filter();
    void paths_data();
    void paths();
    void letterCase_data();
    void letterCase();
    void pathLetterCase_data();
    void pathLetterCase();

private:
    std::string path(const std::string& relative) const { return folder_->path(relative); }

    std::unique_ptr<testsupport::TemporaryFolder> folder_;
};

void FileMaskTest::init() {
    folder_ = std::make_unique<testsupport::TemporaryFolder>();
    QVERIFY(folder_->isValid());
}

void FileMaskTest::cleanup() {
    folder_.reset();
}

void FileMaskTest::matches_data() {
    QTest::addColumn<QByteArray>("mask");
    QTest::addColumn<QByteArrayList>("names");
    QTest::addColumn<QByteArrayList>("expected");

    // Letter case.
    QTest::newRow("suffix in any letter case")
        << QByteArray("*.icl")
        << QByteArrayList{"a.icl", "B.ICL", "c.Icl", "d.ico", "e.iclx", "icl", "f.icl.bak"}
        << QByteArrayList{"a.icl", "B.ICL", "c.Icl"};
    QTest::newRow("mask in capitals")
        << QByteArray("*.ICL") << QByteArrayList{"a.icl", "b.dll"} << QByteArrayList{"a.icl"};
    QTest::newRow("whole name, letter case ignored")
        << QByteArray("wincmd.ini") << QByteArrayList{"WINCMD.INI", "wincmd.ini.bak", "xwincmd.ini"}
        << QByteArrayList{"WINCMD.INI"};
    QTest::newRow("plain name matches in either letter case")
        << QByteArray("wincmd.ini")
        << QByteArrayList{"WINCMD.INI", "wincmd.ini", "wincmd.ini.bak", "xwincmd.ini", "other.ini"}
        << QByteArrayList{"WINCMD.INI", "wincmd.ini"};
    QTest::newRow("letters beyond ASCII keep their case")
        << QByteArray("é.icl") << QByteArrayList{"é.icl", "É.icl"} << QByteArrayList{"é.icl"};

    // Several patterns.
    QTest::newRow("several patterns, blanks around them")
        << QByteArray("*.icl ; *.dll") << QByteArrayList{"x.icl", "y.DLL", "z.exe"}
        << QByteArrayList{"x.icl", "y.DLL"};
    QTest::newRow("several patterns with blanks around them, second in capitals")
        << QByteArray("*.icl; *.ICO") << QByteArrayList{"a.ICL", "b.ico", "c.dll", "d.icl.bak"}
        << QByteArrayList{"a.ICL", "b.ico"};
    QTest::newRow("blanks inside a pattern count")
        << QByteArray("my *.icl") << QByteArrayList{"my a.icl", "mya.icl"}
        << QByteArrayList{"my a.icl"};

    // "?" is one character.
    QTest::newRow("question mark is exactly one character")
        << QByteArray("a?.icl") << QByteArrayList{"a.icl", "a1.icl", "A2.ICL", "a12.icl"}
        << QByteArrayList{"a1.icl", "A2.ICL"};
    QTest::newRow("question mark is exactly one character, letter case ignored")
        << QByteArray("x?.ini") << QByteArrayList{"x1.ini", "xA.INI", "x12.ini", "x.ini"}
        << QByteArrayList{"x1.ini", "xA.INI"};
    QTest::newRow("question mark is one UTF-8 character")
        << QByteArray("?.icl") << QByteArrayList{"é.icl", "ab.icl", "x.icl"}
        << QByteArrayList{"é.icl", "x.icl"};
    QTest::newRow("question mark is one character of a UTF-8 name")
        << QByteArray("caf?.ini") << QByteArrayList{"café.ini", "cafe.ini", "caf.ini"}
        << QByteArrayList{"café.ini", "cafe.ini"};
    QTest::newRow("question mark over three and four bytes")
        << QByteArray("x?y") << QByteArrayList{"x€y", "x😀y", "x€€y", "xy"}
        << QByteArrayList{"x€y", "x😀y"};
    QTest::newRow("a byte that is not UTF-8 is one character")
        << QByteArray("caf?.ini") << QByteArrayList{"caf\xE9.ini", "caf\xE9\xE9.ini"}
        << QByteArrayList{"caf\xE9.ini"};

    // "*" and going back.
    QTest::newRow("star in the middle")
        << QByteArray("lib*set.icl")
        << QByteArrayList{"libset.icl", "lib-big-set.icl", "libsets.icl", "xlibset.icl"}
        << QByteArrayList{"libset.icl", "lib-big-set.icl"};
    QTest::newRow("star has to go back over a false start")
        << QByteArray("*a*b") << QByteArrayList{"aab", "acb", "ba", "abab"}
        << QByteArrayList{"aab", "acb", "abab"};
    QTest::newRow("stars backtrack")
        << QByteArray("a*b*c.ini")
        << QByteArrayList{"aXbYc.ini", "abc.ini", "abbc.ini", "acb.ini", "abc.ini.x"}
        << QByteArrayList{"aXbYc.ini", "abc.ini", "abbc.ini"};
    // A Latin-1 "©" is the second byte of a UTF-8 "é": a star that stopped
    // inside a character would let it match.
    QTest::newRow("star never stops inside a character")
        << QByteArray("*\xA9*") << QByteArrayList{"caf\xC3\xA9.ini", "\xA9 notice.txt"}
        << QByteArrayList{"\xA9 notice.txt"};

    // Every file.
    QTest::newRow("star dot star takes names without a dot")
        << QByteArray("*.*") << QByteArrayList{"README", "a.b"} << QByteArrayList{"README", "a.b"};
    QTest::newRow("star dot star lists names without a dot")
        << QByteArray("*.*") << QByteArrayList{"README", "a.txt"}
        << QByteArrayList{"README", "a.txt"};
    QTest::newRow("star dot star among other patterns")
        << QByteArray("*.icl; *.*") << QByteArrayList{"README", "a.txt"}
        << QByteArrayList{"README", "a.txt"};
    QTest::newRow("star dot star is special only as a whole pattern")
        << QByteArray("a*.*") << QByteArrayList{"abc", "a.b", "b.c"} << QByteArrayList{"a.b"};
    QTest::newRow("empty mask lists every file")
        << QByteArray("") << QByteArrayList{"one", "two.icl"} << QByteArrayList{"one", "two.icl"};
    QTest::newRow("separators and blanks alone list every file")
        << QByteArray(" ; ;") << QByteArrayList{"one", "two.icl"}
        << QByteArrayList{"one", "two.icl"};
}

void FileMaskTest::matches() {
    QFETCH(QByteArray, mask);
    QFETCH(QByteArrayList, names);
    QFETCH(QByteArrayList, expected);
    const filenames::FileMask fileMask(mask.toStdString());

    QByteArrayList matched;
    for (const QByteArray& name : names)
        if (fileMask.matches(name.toStdString()))
            matched << name;

    QCOMPARE(matched, expected);
}

void FileMaskTest::order_data() {
    QTest::addColumn<QByteArray>("first");
    QTest::addColumn<QByteArray>("second");

    QTest::newRow("letter case ignored") << QByteArray("a") << QByteArray("B");
    QTest::newRow("a later letter beats an earlier case") << QByteArray("ab") << QByteArray("AC");
    QTest::newRow("punctuation between capitals and small letters goes first")
        << QByteArray("_.icl") << QByteArray("A.icl");
    QTest::newRow("equal but for case: by bytes") << QByteArray("A.icl") << QByteArray("a.icl");
    QTest::newRow("equal but for case: the first difference decides")
        << QByteArray("Ab.icl") << QByteArray("aB.icl");
    QTest::newRow("a shorter name first, whatever its case")
        << QByteArray("ab") << QByteArray("ABC");
    QTest::newRow("bytes beyond ASCII after every letter") << QByteArray("z") << QByteArray("é");
    // Were "É" and "é" folded together, "éa" would come before "Éb".
    QTest::newRow("letters beyond ASCII by their bytes") << QByteArray("Éb") << QByteArray("éa");
}

void FileMaskTest::order() {
    QFETCH(QByteArray, first);
    QFETCH(QByteArray, second);
    const std::string left = first.toStdString();
    const std::string right = second.toStdString();

    QVERIFY(filenames::lessIgnoringAsciiCase(left, right));
    QVERIFY(!filenames::lessIgnoringAsciiCase(right, left));
    QVERIFY(!filenames::lessIgnoringAsciiCase(left, left));
    QVERIFY(!filenames::lessIgnoringAsciiCase(right, right));
}

void FileMaskTest::listing() {
    for (const char* folder : {"Beta", ".hidden", "alpha"})
        QVERIFY(makeFolder(path(folder)));
    // Sorted ignoring case, ties by bytes; hidden, unmatched and non-regular
    // files left out; a name that is not UTF-8 kept byte for byte.
    for (const char* file :
         {"b.icl", "a.icl", "C.icl", "A.icl", "_.icl", ".x.icl", "notes.txt", "caf\xE9.icl"})
        QVERIFY(makeFile(path(file)));
    QVERIFY(makeLink(path("alpha"), path("link")));
    QVERIFY(makeLink(path("alpha"), path("folderlink.icl")));
    QVERIFY(makeLink(path("notes.txt"), path("tolink.icl")));
    QVERIFY(makeLink(path("missing"), path("gone.icl")));
    QCOMPARE(::mkfifo(path("pipe.icl").c_str(), 0644), 0);
    const QByteArrayList subfolders{".hidden", "alpha", "Beta", "folderlink.icl", "link"};

    const filenames::FolderListing withFiles =
        filenames::listFolder(folder_->root(), filenames::FileMask("*.icl"));
    QCOMPARE(withFiles.error, 0);
    QCOMPARE(toList(withFiles.subfolders), subfolders);
    QCOMPARE(toList(withFiles.files), (QByteArrayList{"_.icl", "A.icl", "a.icl", "b.icl", "C.icl",
                                                      "caf\xE9.icl", "tolink.icl"}));

    const filenames::FolderListing foldersOnly = filenames::listFolder(folder_->root());
    QCOMPARE(foldersOnly.error, 0);
    QCOMPARE(toList(foldersOnly.subfolders), subfolders);
    QCOMPARE(toList(foldersOnly.files), QByteArrayList{});
}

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
    QVERIFY(makeFolder(path("locked/inner")));
    QVERIFY(makeFile(path("locked/inside.icl")));
    QVERIFY(folder_->lock(path("locked"), 0100));
    if (error == EACCES && ::access(path("locked").c_str(), R_OK) == 0)
        QSKIP("this user reads every folder");

    const filenames::FolderListing listing =
        filenames::listFolder(path(name.toStdString()), filenames::FileMask());

    QCOMPARE(listing.error, error);
    QVERIFY(listing.subfolders.empty());
    QVERIFY(listing.files.empty());
}

void FileMaskTest::filter_data() {
    QTest::addColumn<QByteArray>("filter");
    QTest::addColumn<QByteArrayList>("descriptionsAndMasks");

    QTest::newRow("one file type") << QByteArray("Icon Libraries (*.icl)|*.icl")
                                   << QByteArrayList{"Icon Libraries (*.icl)", "*.icl"};
    QTest::newRow("several file types, several patterns")
        << QByteArray("Icons|*.icl;*.dll|All files|*")
        << QByteArrayList{"Icons", "*.icl;*.dll", "All files", "*"};
    QTest::newRow("empty filter") << QByteArray("") << QByteArrayList{};
    QTest::newRow("a description alone") << QByteArray("Orphan") << QByteArrayList{};
    QTest::newRow("empty mask kept: every file") << QByteArray("All|") << QByteArrayList{"All", ""};
    QTest::newRow("empty description kept") << QByteArray("|*.icl") << QByteArrayList{"", "*.icl"};
    QTest::newRow("blanks kept for the mask to ignore")
        << QByteArray(" Icons | *.icl ") << QByteArrayList{" Icons ", " *.icl "};
    QTest::newRow("UTF-8 description")
        << QByteArray("Bibliothèques|*.icl") << QByteArrayList{"Bibliothèques", "*.icl"};
}

void FileMaskTest::filter() {
    QFETCH(QByteArray, filter);
    QFETCH(QByteArrayList, descriptionsAndMasks);

    QByteArrayList split;
    for (const filenames::FileType& type : filenames::splitFilter(filter.toStdString()))
        split << QByteArray::fromStdString(type.description)
              << QByteArray::fromStdString(type.mask);

    QCOMPARE(split, descriptionsAndMasks);
}

void FileMaskTest::paths_data() {
    QTest::addColumn<QByteArray>("folder");
    QTest::addColumn<QByteArray>("child");  // the folder joined with "red.icl"
    QTest::addColumn<QByteArray>("parent"); // the folder that holds the folder
    QTest::newRow("root") << QByteArray("/") << QByteArray("/red.icl") << QByteArray("/");
    QTest::newRow("right under the root")
        << QByteArray("/icons") << QByteArray("/icons/red.icl") << QByteArray("/");
    QTest::newRow("deeper") << QByteArray("/home/ann/icons")
                            << QByteArray("/home/ann/icons/red.icl") << QByteArray("/home/ann");
    QTest::newRow("closing slash")
        << QByteArray("/icons/") << QByteArray("/icons/red.icl") << QByteArray("/icons");
}

void FileMaskTest::paths() {
    QFETCH(QByteArray, folder);
    QFETCH(QByteArray, child);
    QFETCH(QByteArray, parent);
    QCOMPARE(QByteArray::fromStdString(paths::childPath(folder.toStdString(), "red.icl")), child);
    QCOMPARE(QByteArray::fromStdString(paths::parentFolder(folder.toStdString())), parent);
}

void FileMaskTest::letterCase_data() {
    QTest::addColumn<QByteArrayList>("tree"); // "name/" is a folder, anything else a file
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("exact name") << QByteArrayList{"WINCMD.INI"} << QByteArray("WINCMD.INI")
                                << QByteArray("WINCMD.INI");
    QTest::newRow("one variant") << QByteArrayList{"WINCMD.INI", "wincmd.ini.bak", "xwincmd.ini"}
                                 << QByteArray("wincmd.ini") << QByteArray("WINCMD.INI");
    QTest::newRow("several variants, one spelled exactly")
        << QByteArrayList{"WINCMD.INI", "WinCmd.Ini", "wincmd.ini"} << QByteArray("WinCmd.Ini")
        << QByteArray("WinCmd.Ini");
    QTest::newRow("several variants, none spelled exactly: the name as typed")
        << QByteArrayList{"WINCMD.INI", "WinCmd.Ini"} << QByteArray("wincmd.ini")
        << QByteArray("wincmd.ini");
    QTest::newRow("no variant: the name as typed")
        << QByteArrayList{"other.ini"} << QByteArray("wincmd.ini") << QByteArray("wincmd.ini");
    QTest::newRow("missing folder: the name as typed")
        << QByteArrayList{} << QByteArray("missing/wincmd.ini") << QByteArray("wincmd.ini");
    // Windows keeps one name for a file or a folder.
    QTest::newRow("a folder is a variant too")
        << QByteArrayList{"WINCMD.INI/"} << QByteArray("wincmd.ini") << QByteArray("WINCMD.INI");
    QTest::newRow("a folder and a file are two variants")
        << QByteArrayList{"WINCMD.INI/", "WinCmd.Ini"} << QByteArray("wincmd.ini")
        << QByteArray("wincmd.ini");
    QTest::newRow("hidden name") << QByteArrayList{".Wine/"} << QByteArray(".wine")
                                 << QByteArray(".Wine");
    // As in the masks of file types.
    QTest::newRow("letters beyond ASCII keep their case")
        << QByteArrayList{"É.ini"} << QByteArray("é.ini") << QByteArray("é.ini");
    QTest::newRow("name that is not UTF-8")
        << QByteArrayList{"CAF\xE9.INI"} << QByteArray("caf\xE9.ini") << QByteArray("CAF\xE9.INI");
}

void FileMaskTest::letterCase() {
    QFETCH(QByteArrayList, tree);
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, expected);
    for (const QByteArray& entry : tree) {
        if (entry.endsWith('/'))
            QVERIFY(makeFolder(path(entry.chopped(1).toStdString())));
        else
            QVERIFY(makeFile(path(entry.toStdString())));
    }
    const std::string typed = path(name.toStdString());

    const std::string found = filenames::resolveLetterCase(paths::parentFolder(typed),
                                                           typed.substr(typed.rfind('/') + 1));

    QCOMPARE(QByteArray::fromStdString(found), expected);
}

void FileMaskTest::pathLetterCase_data() {
    QTest::addColumn<QByteArray>("typed"); // below the temporary folder
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("every component in another letter case")
        << QByteArray("/home/u/WC/wincmd.ini") << QByteArray("/Home/U/wc/WINCMD.INI");
    QTest::newRow("missing folder: the rest as typed")
        << QByteArray("/HOME/new/WC/wincmd.ini") << QByteArray("/Home/new/WC/wincmd.ini");
    QTest::newRow("missing file in a folder found")
        << QByteArray("/home/u/wc/New.ini") << QByteArray("/Home/U/wc/New.ini");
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
    QVERIFY(makeFile(path("Home/U/wc/other.ini")));

    const std::string found =
        filenames::resolvePathLetterCase(folder_->root() + typed.toStdString());

    QCOMPARE(QByteArray::fromStdString(found),
             QByteArray::fromStdString(folder_->root()) + expected);
}

TOLVANE_CORE_TEST_MAIN(FileMaskTest)

#include "tst_filemask.moc"
