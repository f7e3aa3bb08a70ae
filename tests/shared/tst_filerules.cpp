// The file-name rules the file list and the open-file dialog share, on both
// systems: which names a mask takes, the order of a listing, how a filter
// splits into file types, what the system layer lists of a folder, and which
// file a name typed in another letter case stands for.

#include "FileNames.h"
#include "Folders.h"
#include "Paths.h"
#include "Rows.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

using testsupport::RowName;
using testsupport::TemporaryFolder;
using Names = std::vector<std::string>;

namespace {

struct MaskRow {
    const char* name;
    std::string mask;
    Names names;
    Names expected;
};

void PrintTo(const MaskRow& row, std::ostream* out) {
    testsupport::printRowName(row, out);
}

const MaskRow maskRows[] = {
    // Letter case.
    {"suffix in any letter case",
     "*.icl",
     {"a.icl", "B.ICL", "c.Icl", "d.ico", "e.iclx", "icl", "f.icl.bak"},
     {"a.icl", "B.ICL", "c.Icl"}},
    {"mask in capitals", "*.ICL", {"a.icl", "b.dll"}, {"a.icl"}},
    {"whole name, letter case ignored",
     "wincmd.ini",
     {"WINCMD.INI", "wincmd.ini.bak", "xwincmd.ini"},
     {"WINCMD.INI"}},
    {"plain name matches in either letter case",
     "wincmd.ini",
     {"WINCMD.INI", "wincmd.ini", "wincmd.ini.bak", "xwincmd.ini", "other.ini"},
     {"WINCMD.INI", "wincmd.ini"}},
    {"letters beyond ASCII keep their case", "é.icl", {"é.icl", "É.icl"}, {"é.icl"}},
    // Several patterns.
    {"several patterns, blanks around them",
     "*.icl ; *.dll",
     {"x.icl", "y.DLL", "z.exe"},
     {"x.icl", "y.DLL"}},
    {"several patterns with blanks around them, second in capitals",
     "*.icl; *.ICO",
     {"a.ICL", "b.ico", "c.dll", "d.icl.bak"},
     {"a.ICL", "b.ico"}},
    {"blanks inside a pattern count", "my *.icl", {"my a.icl", "mya.icl"}, {"my a.icl"}},
    // "?" is one character.
    {"question mark is exactly one character",
     "a?.icl",
     {"a.icl", "a1.icl", "A2.ICL", "a12.icl"},
     {"a1.icl", "A2.ICL"}},
    {"question mark is exactly one character, letter case ignored",
     "x?.ini",
     {"x1.ini", "xA.INI", "x12.ini", "x.ini"},
     {"x1.ini", "xA.INI"}},
    {"question mark is one UTF-8 character",
     "?.icl",
     {"é.icl", "ab.icl", "x.icl"},
     {"é.icl", "x.icl"}},
    {"question mark is one character of a UTF-8 name",
     "caf?.ini",
     {"café.ini", "cafe.ini", "caf.ini"},
     {"café.ini", "cafe.ini"}},
    {"question mark over three and four bytes",
     "x?y",
     {"x€y", "x😀y", "x€€y", "xy"},
     {"x€y", "x😀y"}},
    {"a byte that is not UTF-8 is one character",
     "caf?.ini",
     {"caf\xE9.ini", "caf\xE9\xE9.ini"},
     {"caf\xE9.ini"}},
    // "*" and going back.
    {"star in the middle",
     "lib*set.icl",
     {"libset.icl", "lib-big-set.icl", "libsets.icl", "xlibset.icl"},
     {"libset.icl", "lib-big-set.icl"}},
    {"star has to go back over a false start",
     "*a*b",
     {"aab", "acb", "ba", "abab"},
     {"aab", "acb", "abab"}},
    {"stars backtrack",
     "a*b*c.ini",
     {"aXbYc.ini", "abc.ini", "abbc.ini", "acb.ini", "abc.ini.x"},
     {"aXbYc.ini", "abc.ini", "abbc.ini"}},
    // A Latin-1 "©" is the second byte of a UTF-8 "é": a star that stopped
    // inside a character would let it match.
    {"star never stops inside a character",
     "*\xA9*",
     {"caf\xC3\xA9.ini", "\xA9 notice.txt"},
     {"\xA9 notice.txt"}},
    {"star then an ending never starts the ending inside a character",
     "*\xA9",
     {"caf\xC3\xA9", "notice \xA9", "\xA9"},
     {"\xA9"}},
    {"star then an ending: the name's end, in any letter case",
     "*.IcL",
     {".icl", "a.ICL", "icl", "a.icl ", "a.iclicl", "\xC3\xA9.icl"},
     {".icl", "a.ICL", "\xC3\xA9.icl"}},
    {"star alone takes every name", "*", {"a", "\xC3\xA9"}, {"a", "\xC3\xA9"}},
    // Every file.
    {"star dot star takes names without a dot", "*.*", {"README", "a.b"}, {"README", "a.b"}},
    {"star dot star lists names without a dot", "*.*", {"README", "a.txt"}, {"README", "a.txt"}},
    {"star dot star among other patterns", "*.icl; *.*", {"README", "a.txt"}, {"README", "a.txt"}},
    {"star dot star is special only as a whole pattern", "a*.*", {"abc", "a.b", "b.c"}, {"a.b"}},
    {"empty mask lists every file", "", {"one", "two.icl"}, {"one", "two.icl"}},
};

class FileMaskMatches : public ::testing::TestWithParam<MaskRow> {};

TEST_P(FileMaskMatches, TakesTheNamesItShould) {
    const MaskRow& row = GetParam();
    const filenames::FileMask mask(row.mask);
    Names matched;
    std::ranges::copy_if(row.names, std::back_inserter(matched),
                         [&mask](const std::string& name) { return mask.matches(name); });
    EXPECT_EQ(matched, row.expected);
}

INSTANTIATE_TEST_SUITE_P(Rows, FileMaskMatches, ::testing::ValuesIn(maskRows), RowName());

struct OrderRow {
    const char* name;
    std::string first;
    std::string second;
};

void PrintTo(const OrderRow& row, std::ostream* out) {
    testsupport::printRowName(row, out);
}

const OrderRow orderRows[] = {
    {"letter case ignored", "a", "B"},
    {"a later letter beats an earlier case", "ab", "AC"},
    {"punctuation between capitals and small letters goes first", "_.icl", "A.icl"},
    {"equal but for case: by bytes", "A.icl", "a.icl"},
    {"equal but for case: the first difference decides", "Ab.icl", "aB.icl"},
    {"a shorter name first, whatever its case", "ab", "ABC"},
    {"bytes beyond ASCII after every letter", "z", "é"},
};

class NameOrder : public ::testing::TestWithParam<OrderRow> {};

TEST_P(NameOrder, FirstComesBeforeSecond) {
    const OrderRow& row = GetParam();
    EXPECT_TRUE(filenames::lessIgnoringAsciiCase(row.first, row.second));
    EXPECT_FALSE(filenames::lessIgnoringAsciiCase(row.second, row.first));
    EXPECT_FALSE(filenames::lessIgnoringAsciiCase(row.first, row.first));
    EXPECT_FALSE(filenames::lessIgnoringAsciiCase(row.second, row.second));
}

INSTANTIATE_TEST_SUITE_P(Rows, NameOrder, ::testing::ValuesIn(orderRows), RowName());

struct FilterRow {
    const char* name;
    std::string filter;
    Names descriptionsAndMasks;
};

void PrintTo(const FilterRow& row, std::ostream* out) {
    testsupport::printRowName(row, out);
}

const FilterRow filterRows[] = {
    {"one file type", "Icon Libraries (*.icl)|*.icl", {"Icon Libraries (*.icl)", "*.icl"}},
    {"several file types, several patterns",
     "Icons|*.icl;*.dll|All files|*",
     {"Icons", "*.icl;*.dll", "All files", "*"}},
    {"empty filter", "", {}},
    {"a description alone", "Orphan", {}},
    {"empty mask kept: every file", "All|", {"All", ""}},
    {"empty description kept", "|*.icl", {"", "*.icl"}},
    {"blanks kept for the mask to ignore", " Icons | *.icl ", {" Icons ", " *.icl "}},
};

class FilterSplit : public ::testing::TestWithParam<FilterRow> {};

TEST_P(FilterSplit, GivesFileTypes) {
    const FilterRow& row = GetParam();
    Names split;
    for (const filenames::FileType& type : filenames::splitFilter(row.filter)) {
        split.push_back(type.description);
        split.push_back(type.mask);
    }
    EXPECT_EQ(split, row.descriptionsAndMasks);
}

INSTANTIATE_TEST_SUITE_P(Rows, FilterSplit, ::testing::ValuesIn(filterRows), RowName());

// A folder made of `tree`: "name/" is a folder, anything else an empty file.
::testing::AssertionResult make(const TemporaryFolder& folder, const Names& tree) {
    for (const std::string& entry : tree) {
        std::error_code error;
        if (entry.ends_with('/'))
            std::filesystem::create_directories(folder.path(entry.substr(0, entry.size() - 1)),
                                                error);
        else if (auto made = testsupport::put(folder.path(entry), ""); !made)
            return made;
        if (error)
            return ::testing::AssertionFailure() << "cannot make " << entry;
    }
    return ::testing::AssertionSuccess();
}

// Windows finds a name in any letter case by itself, so only the rows where
// the typed name stands ask the same of both systems.
enum class Systems { both, linux };

struct LetterCaseRow {
    const char* name;
    Systems systems;
    Names tree;
    std::string typed; // below the temporary folder, "/" between names
    std::string expected;
};

void PrintTo(const LetterCaseRow& row, std::ostream* out) {
    testsupport::printRowName(row, out);
}

const LetterCaseRow letterCaseRows[] = {
    {"exact name", Systems::both, {"WINCMD.INI"}, "WINCMD.INI", "WINCMD.INI"},
    {"one variant",
     Systems::linux,
     {"WINCMD.INI", "wincmd.ini.bak", "xwincmd.ini"},
     "wincmd.ini",
     "WINCMD.INI"},
    {"several variants, one spelled exactly",
     Systems::linux,
     {"WINCMD.INI", "WinCmd.Ini", "wincmd.ini"},
     "WinCmd.Ini",
     "WinCmd.Ini"},
    {"several variants, none spelled exactly: the name as typed",
     Systems::linux,
     {"WINCMD.INI", "WinCmd.Ini"},
     "wincmd.ini",
     "wincmd.ini"},
    {"no variant: the name as typed", Systems::both, {"other.ini"}, "wincmd.ini", "wincmd.ini"},
    {"missing folder: the name as typed", Systems::both, {}, "missing/wincmd.ini", "wincmd.ini"},
    // Windows keeps one name for a file or a folder.
    {"a folder is a variant too", Systems::linux, {"WINCMD.INI/"}, "wincmd.ini", "WINCMD.INI"},
    {"a folder and a file are two variants",
     Systems::linux,
     {"WINCMD.INI/", "WinCmd.Ini"},
     "wincmd.ini",
     "wincmd.ini"},
    {"hidden name", Systems::linux, {".Wine/"}, ".wine", ".Wine"},
    // As in the masks of file types.
    {"letters beyond ASCII keep their case", Systems::both, {"É.ini"}, "é.ini", "é.ini"},
};

class LetterCase : public ::testing::TestWithParam<LetterCaseRow> {};

TEST_P(LetterCase, FindsTheSpellingWindowsWould) {
    const LetterCaseRow& row = GetParam();
#ifdef _WIN32
    if (row.systems == Systems::linux)
        GTEST_SKIP() << "the file system of Windows resolves letter case itself";
#endif
    const TemporaryFolder folder;
    ASSERT_TRUE(folder.isValid());
    ASSERT_TRUE(make(folder, row.tree));
    const std::string typed = testsupport::nameOf(folder.path(row.typed));

    EXPECT_EQ(filenames::resolveLetterCase(paths::parentFolder(typed), paths::nameOf(typed)),
              row.expected);
}

INSTANTIATE_TEST_SUITE_P(Rows, LetterCase, ::testing::ValuesIn(letterCaseRows), RowName());

// What the system layer lists: every subfolder, hidden ones too (on Linux
// every one); the ordinary files, hidden ones left out as each system hides
// them.
TEST(FolderListing, OrdinaryFilesAndEveryFolder) {
    const TemporaryFolder folder;
    ASSERT_TRUE(folder.isValid());
    ASSERT_TRUE(make(folder, {"Beta/", ".hidden/", "alpha/", "b.icl", "A.icl", "notes.txt"}));
#ifdef _WIN32
    ASSERT_TRUE(make(folder, {"hidden.icl", "system.icl"}));
    ASSERT_TRUE(::SetFileAttributesW(folder.path("hidden.icl").c_str(), FILE_ATTRIBUTE_HIDDEN));
    ASSERT_TRUE(::SetFileAttributesW(folder.path("system.icl").c_str(), FILE_ATTRIBUTE_SYSTEM));
#else
    ASSERT_TRUE(make(folder, {".x.icl"}));
#endif
    const std::string root = testsupport::nameOf(folder.root());

    const filenames::FolderListing withFiles =
        filenames::listFolder(root, filenames::FileMask("*.icl"));
    EXPECT_EQ(withFiles.error, 0);
    EXPECT_EQ(withFiles.subfolders, (Names{".hidden", "alpha", "Beta"}));
    EXPECT_EQ(withFiles.files, (Names{"A.icl", "b.icl"}));

    const filenames::FolderListing foldersOnly = filenames::listFolder(root);
    EXPECT_EQ(foldersOnly.error, 0);
    EXPECT_EQ(foldersOnly.subfolders, (Names{".hidden", "alpha", "Beta"}));
    EXPECT_TRUE(foldersOnly.files.empty());
}

// A listing comes in the order of lessIgnoringAsciiCase, for names that
// tell the rule's cases apart and for a run that differs only near the end.
// (No two names differ in letter case alone: Windows keeps one of them.)
TEST(FolderListing, ComesInTheOrderOfNamesIgnoringAsciiCase) {
    const TemporaryFolder folder;
    ASSERT_TRUE(folder.isValid());
    Names files{"b.icl",  "A.icl",   "_.icl",        "ab.icl",        "ABC.icl",
                "aC.icl", "Ab1.icl", "aB2.icl",      "\xC3\xA9.icl", "z.icl",
                "Z1.icl", "a.icl.x", "icons10.icl", "icons09.icl",    "ICONS1.icl"};
    for (int number = 0; number < 300; number += 7)
        files.push_back("icons" + std::to_string(1000 + number) + (number % 2 ? ".ICL" : ".icl"));
    Names folders{"sub", "Sub2", "_sub", "SUB1"};
    Names tree = files;
    for (const std::string& name : folders)
        tree.push_back(name + "/");
    ASSERT_TRUE(make(folder, tree));

    const filenames::FolderListing listing =
        filenames::listFolder(testsupport::nameOf(folder.root()), filenames::FileMask("*"));
    std::ranges::sort(files, filenames::lessIgnoringAsciiCase);
    std::ranges::sort(folders, filenames::lessIgnoringAsciiCase);
    EXPECT_EQ(listing.files, files);
    EXPECT_EQ(listing.subfolders, folders);
}

// The sort agrees with the order itself on names built to meet its hard
// cases: long runs of bytes alike past eight and sixteen of them, names that
// end where another goes on, names equal but for case, bytes beyond ASCII.
TEST(SortingNames, AgreesWithTheOrderOfNamesIgnoringAsciiCase) {
    const char* const pieces[] = {"a",     "A",     "b",        "_", "0",    "9",
                                  "icons", "ICONS", "\xC3\xA9", "~", ".icl", "libraries-"};
    std::mt19937 random(20261219);
    std::uniform_int_distribution<std::size_t> pieceCount(0, 9);
    std::uniform_int_distribution<std::size_t> piece(0, std::size(pieces) - 1);
    Names names;
    for (int i = 0; i < 4000; ++i) {
        std::string name;
        for (std::size_t count = pieceCount(random); count > 0; --count)
            name += pieces[piece(random)];
        names.push_back(name);
    }
    for (Names sample : {Names{}, Names{"only"}, names}) {
        Names expected = sample;
        std::ranges::sort(expected, filenames::lessIgnoringAsciiCase);
        filenames::sortNames(sample);
        EXPECT_EQ(sample, expected);
    }
}

// Which subfolders a folder list shows, by the marks Windows gives them, as
// the system's own file dialogs show them by default.
struct MarkRow {
    const char* name;
    bool hidden;
    bool system;
    bool listed;
};

void PrintTo(const MarkRow& row, std::ostream* out) {
    testsupport::printRowName(row, out);
}

const MarkRow markRows[] = {
    {"plain folder", false, false, true},
    {"hidden alone, as AppData", true, false, true},
    {"system alone, as a customised folder", false, true, true},
    {"hidden and system, as Documents and Settings", true, true, false},
};

class FolderMarks : public ::testing::TestWithParam<MarkRow> {};

TEST_P(FolderMarks, DecideWhetherTheFolderIsListed) {
    const MarkRow& row = GetParam();
    EXPECT_EQ(sys::listsFolder(row.hidden, row.system), row.listed);
#ifdef _WIN32
    // The same rule on a real folder with those attributes.
    const TemporaryFolder folder;
    ASSERT_TRUE(folder.isValid());
    ASSERT_TRUE(make(folder, {"marked/", "plain/"}));
    const DWORD marks = (row.hidden ? FILE_ATTRIBUTE_HIDDEN : 0) |
                        (row.system ? FILE_ATTRIBUTE_SYSTEM : 0) | FILE_ATTRIBUTE_DIRECTORY;
    ASSERT_TRUE(::SetFileAttributesW(folder.path("marked").c_str(), marks));
    if (::GetFileAttributesW(folder.path("marked").c_str()) != marks)
        GTEST_SKIP() << "this file system keeps no such attributes";
    const Names expected = row.listed ? Names{"marked", "plain"} : Names{"plain"};
    EXPECT_EQ(filenames::listFolder(testsupport::nameOf(folder.root())).subfolders, expected);
#endif
}

INSTANTIATE_TEST_SUITE_P(Rows, FolderMarks, ::testing::ValuesIn(markRows), RowName());

TEST(FolderListing, MissingFolderReportsItsError) {
    const TemporaryFolder folder;
    ASSERT_TRUE(folder.isValid());
#ifdef _WIN32
    const int missing = ERROR_PATH_NOT_FOUND;
#else
    const int missing = ENOENT;
#endif
    const filenames::FolderListing listing =
        filenames::listFolder(testsupport::nameOf(folder.path("missing")), filenames::FileMask());
    EXPECT_EQ(listing.error, missing);
    EXPECT_TRUE(listing.subfolders.empty());
    EXPECT_TRUE(listing.files.empty());
}

} // namespace

// What a folder list shows: the root, each folder on the way down, open and
// a step further in each time, then the subfolders, closed, one step deeper.
TEST(FolderRows, TheWayDownOpenThenTheSubfoldersClosed) {
    using filenames::FolderRow;
#ifdef _WIN32
    const std::string folder = "C:\\Tools\\Icons", root = "C:\\";
    const std::string tools = "C:\\Tools", sub = "C:\\Tools\\Icons\\";
#else
    const std::string folder = "/Tools/Icons", root = "/";
    const std::string tools = "/Tools", sub = "/Tools/Icons/";
#endif
    EXPECT_EQ(filenames::folderRows(folder, {"Classic", "Crystal"}),
              (std::vector<FolderRow>{{root, root, 0, true},
                                      {tools, "Tools", 1, true},
                                      {folder, "Icons", 2, true},
                                      {sub + "Classic", "Classic", 3, false},
                                      {sub + "Crystal", "Crystal", 3, false}}));
    // At the root itself there is no way down: the root row, then its folders.
    EXPECT_EQ(filenames::folderRows(root, {"Tools"}),
              (std::vector<FolderRow>{{root, root, 0, true}, {root + "Tools", "Tools", 1, false}}));
}
