// Paths taken apart and put together by each system's rules. The rules of
// both systems are tried on either build; the native ones are the default.

#include "Paths.h"
#include "Rows.h"

#include <gtest/gtest.h>

#include <string>

using paths::Style;
using testsupport::RowName;

namespace {

// One path with the answers expected from all four splitting functions, so that they are held to
// the same idea of a separator. For "C:\Tools\x.exe" the folder is "C:\Tools\", the name "x.exe",
// the parent "C:\Tools" and the root "C:\".
struct SplitRow {
    const char* name;
    Style style;
    std::string path;
    std::string folder; // folderOf: up to the last separator, which stays
    // The underscore keeps it apart from the row's label. It is empty when the path ends in a
    // separator, as in "/icons/".
    std::string name_;  // nameOf
    // Unlike the folder, it loses its closing separator unless it is a root: "/home/ann/icons"
    // gives "/home/ann", but "/icons" gives "/". A closing separator is only dropped, so "/icons/"
    // gives "/icons".
    std::string parent; // parentFolder
    // Empty for a relative Linux name. On Windows it may be a drive with its separator, a bare
    // "C:", a whole network share or a lone backslash.
    std::string root;   // rootOf
};

// GoogleTest finds this overload through the row's own namespace, so it must stay beside the type.
// Without it, a failing row would be shown as raw bytes.
void PrintTo(const SplitRow& row, std::ostream* out) {
    testsupport::printRowName(row, out);
}

// Backslashes are doubled for C++ only: "/a\\b" is the four characters /a\b. As a Linux path it
// splits into "/" and "a\b", because only the slash separates there.
const SplitRow splitRows[] = {
    {"Linux root", Style::posix, "/", "/", "", "/", "/"},
    {"Linux name under the root", Style::posix, "/icons", "/", "icons", "/", "/"},
    {"Linux deeper", Style::posix, "/home/ann/icons", "/home/ann/", "icons", "/home/ann", "/"},
    {"Linux closing slash", Style::posix, "/icons/", "/icons/", "", "/icons", "/"},
    {"Linux backslash is a character", Style::posix, "/a\\b", "/", "a\\b", "/", "/"},
    {"Linux colon is a character", Style::posix, "/c:x", "/", "c:x", "/", "/"},
    {"Linux relative name", Style::posix, "tolv.ini", "", "tolv.ini", "/", ""},
    {"Windows drive root", Style::windows, "C:\\", "C:\\", "", "C:\\", "C:\\"},
    {"Windows file in the root", Style::windows, "C:\\x.exe", "C:\\", "x.exe", "C:\\", "C:\\"},
    {"Windows deeper", Style::windows, "C:\\Tools\\x.exe", "C:\\Tools\\", "x.exe", "C:\\Tools",
     "C:\\"},
    {"Windows slash separates", Style::windows, "C:/Tools/x.exe", "C:/Tools/", "x.exe", "C:/Tools",
     "C:/"},
    {"Windows drive-relative", Style::windows, "C:x.exe", "C:", "x.exe", "C:", "C:"},
    {"Windows closing backslash", Style::windows, "C:\\Tools\\", "C:\\Tools\\", "", "C:\\Tools",
     "C:\\"},
    {"Windows network share", Style::windows, "\\\\srv\\share\\x.ini", "\\\\srv\\share\\", "x.ini",
     "\\\\srv\\share\\", "\\\\srv\\share\\"},
    {"Windows root of the current drive", Style::windows, "\\x.ini", "\\", "x.ini", "\\", "\\"},
};

class PathSplit : public ::testing::TestWithParam<SplitRow> {};

// The checks are EXPECT and not ASSERT, so one wrong part doesn't hide the results of the others
// for the same row.
TEST_P(PathSplit, GivesItsParts) {
    const SplitRow& row = GetParam();
    EXPECT_EQ(paths::folderOf(row.path, row.style), row.folder);
    EXPECT_EQ(paths::nameOf(row.path, row.style), row.name_);
    EXPECT_EQ(paths::parentFolder(row.path, row.style), row.parent);
    EXPECT_EQ(paths::rootOf(row.path, row.style), row.root);
    // The two parts make the path again.
    if (!row.folder.empty() && !row.name_.empty()) {
        // The folder still has its closing separator, so the join must not add a second one:
        // "C:/Tools/" and "x.exe" give "C:/Tools/x.exe", with the slash kept as written. "C:" and
        // "x.exe" must likewise give "C:x.exe".
        EXPECT_EQ(paths::childPath(row.folder, row.name_, row.style), row.path);
    }
}

// RowName supplies the last part of each test's name. GoogleTest wants these names unique within
// one instantiation, so a new row needs a label of its own.
INSTANTIATE_TEST_SUITE_P(Rows, PathSplit, ::testing::ValuesIn(splitRows), RowName());

struct JoinRow {
    const char* name;
    Style style;
    std::string folder;
    std::string child; // the folder joined with "red.icl"
};

void PrintTo(const JoinRow& row, std::ostream* out) {
    testsupport::printRowName(row, out);
}

// A separator is added only where the folder doesn't end in one by its own style. "/a\" gets a
// slash, since its backslash belongs to the name, while "C:\Icons/" gets nothing. "C:" gets
// nothing either, because "C:\red.icl" would mean the drive's root and not its current folder.
const JoinRow joinRows[] = {
    {"Linux root", Style::posix, "/", "/red.icl"},
    {"Linux right under the root", Style::posix, "/icons", "/icons/red.icl"},
    {"Linux deeper", Style::posix, "/home/ann/icons", "/home/ann/icons/red.icl"},
    {"Linux closing slash", Style::posix, "/icons/", "/icons/red.icl"},
    {"Linux folder ending in a backslash", Style::posix, "/a\\", "/a\\/red.icl"},
    {"Windows drive root", Style::windows, "C:\\", "C:\\red.icl"},
    {"Windows folder", Style::windows, "C:\\Icons", "C:\\Icons\\red.icl"},
    {"Windows folder with a closing slash", Style::windows, "C:\\Icons/", "C:\\Icons/red.icl"},
    {"Windows drive-relative", Style::windows, "C:", "C:red.icl"},
};

class PathJoin : public ::testing::TestWithParam<JoinRow> {};

TEST_P(PathJoin, PutsOneSeparatorBetween) {
    const JoinRow& row = GetParam();
    EXPECT_EQ(paths::childPath(row.folder, "red.icl", row.style), row.child);
}

INSTANTIATE_TEST_SUITE_P(Rows, PathJoin, ::testing::ValuesIn(joinRows), RowName());

struct HoldsRow {
    const char* name;
    Style style;
    std::string folder;
    std::string path;
    // The expected answer; a folder also holds itself, with nothing after it.
    bool holds;
};

void PrintTo(const HoldsRow& row, std::ostream* out) {
    testsupport::printRowName(row, out);
}

// Plain prefix comparison would fail here: "/mnt/a" begins "/mnt/ab", yet the next character is no
// separator. Roots are the special case, as they already end in one. The two names in the last row
// differ only in a byte outside ASCII, which case folding must leave alone. In such literals a hex
// escape runs on over following hex digits, so split the string before a letter like "a".
const HoldsRow holdsRows[] = {
    {"Linux folder holds what is under it", Style::posix, "/mnt/a", "/mnt/a/b", true},
    {"Linux folder is itself", Style::posix, "/mnt/a", "/mnt/a", true},
    {"Linux whole names only", Style::posix, "/mnt/a", "/mnt/ab", false},
    {"Linux closing slash on the folder", Style::posix, "/mnt/a/", "/mnt/a/b", true},
    {"Linux root holds every absolute path", Style::posix, "/", "/x/y", true},
    {"Linux root holds no relative path", Style::posix, "/", "x", false},
    {"Linux letter case counts", Style::posix, "/Mnt", "/mnt/x", false},
    {"Linux backslash is no separator", Style::posix, "/mnt", "/mnt\\x", false},
    {"Linux empty folder holds nothing", Style::posix, "", "/x", false},
    {"Windows folder holds what is under it", Style::windows, "C:\\Tools", "C:\\Tools\\x.exe",
     true},
    {"Windows whole names only", Style::windows, "C:\\Program Files",
     "C:\\Program Files Tools\\x.exe", false},
    {"Windows letter case ignored", Style::windows, "C:\\Program Files",
     "c:\\PROGRAM FILES\\x\\y.exe", true},
    {"Windows either separator", Style::windows, "C:/Tools", "C:\\Tools\\x.exe", true},
    {"Windows drive root holds its drive", Style::windows, "C:\\", "C:\\x", true},
    {"Windows drive root holds no other drive", Style::windows, "C:\\", "D:\\x", false},
    {"Windows letters beyond ASCII keep their case", Style::windows, "C:\\\xC3\xA9",
     "C:\\\xC3\x89\\x", false},
};

class PathHolds : public ::testing::TestWithParam<HoldsRow> {};

TEST_P(PathHolds, ByWholeNames) {
    const HoldsRow& row = GetParam();
    EXPECT_EQ(paths::holdsPath(row.folder, row.path, row.style), row.holds);
}

INSTANTIATE_TEST_SUITE_P(Rows, PathHolds, ::testing::ValuesIn(holdsRows), RowName());

// What this build writes by default.
// A path taken from a folder: the rule by which a relative WINCMD.INI path
// in a hand-edited settings file means the file beside the settings file.
struct ResolveRow {
    const char* name;
    Style style;
    std::string folder;
    std::string path;
    // Joined but not simplified: "." and ".." stay in the result.
    std::string resolved;
};

void PrintTo(const ResolveRow& row, std::ostream* out) {
    testsupport::printRowName(row, out);
}

// On Windows a path can be partly absolute, and the folder fills in what is missing. "\wincmd.ini"
// takes the root of "D:\Tools" and gives "D:\wincmd.ini". "C:wincmd.ini" joins "c:\Tools", as
// drive letters match in either case and the folder's spelling wins. "D:wincmd.ini" against
// "C:\Tools" falls back to the root of D, since the folder says nothing about that drive.
const ResolveRow resolveRows[] = {
    {"Linux plain name", Style::posix, "/opt/t", "wincmd.ini", "/opt/t/wincmd.ini"},
    {"Linux name with a folder", Style::posix, "/opt/t", "wc/wincmd.ini", "/opt/t/wc/wincmd.ini"},
    {"Linux dot folder kept for the system", Style::posix, "/opt/t/", "./wincmd.ini",
     "/opt/t/./wincmd.ini"},
    {"Linux from the root", Style::posix, "/", "wincmd.ini", "/wincmd.ini"},
    {"Linux absolute stands", Style::posix, "/opt/t", "/home/u/wincmd.ini", "/home/u/wincmd.ini"},
    {"Linux empty stays empty", Style::posix, "/opt/t", "", ""},
    {"Windows plain name", Style::windows, "C:\\Tools", "wincmd.ini", "C:\\Tools\\wincmd.ini"},
    {"Windows name with a parent folder", Style::windows, "C:\\Tools\\", "..\\wc\\wincmd.ini",
     "C:\\Tools\\..\\wc\\wincmd.ini"},
    {"Windows absolute stands", Style::windows, "C:\\Tools", "D:\\wc\\wincmd.ini",
     "D:\\wc\\wincmd.ini"},
    {"Windows network path stands", Style::windows, "C:\\Tools", "\\\\srv\\wc\\wincmd.ini",
     "\\\\srv\\wc\\wincmd.ini"},
    {"Windows root of the folder's drive", Style::windows, "D:\\Tools", "\\wincmd.ini",
     "D:\\wincmd.ini"},
    {"Windows root of the folder's network share", Style::windows, "\\\\srv\\share\\Tools",
     "\\wincmd.ini", "\\\\srv\\share\\wincmd.ini"},
    {"Windows drive-relative on the folder's drive", Style::windows, "c:\\Tools", "C:wincmd.ini",
     "c:\\Tools\\wincmd.ini"},
    {"Windows drive-relative on another drive", Style::windows, "C:\\Tools", "D:wincmd.ini",
     "D:\\wincmd.ini"},
    {"Windows empty stays empty", Style::windows, "C:\\Tools", "", ""},
};

class PathResolve : public ::testing::TestWithParam<ResolveRow> {};

TEST_P(PathResolve, TakesARelativePathFromTheFolder) {
    const ResolveRow& row = GetParam();
    EXPECT_EQ(paths::resolvedIn(row.folder, row.path, row.style), row.resolved);
}

INSTANTIATE_TEST_SUITE_P(Rows, PathResolve, ::testing::ValuesIn(resolveRows), RowName());

// The style argument is left out on purpose, as the default itself is under test; the table-driven
// tests above pass a style in each call.
TEST(NativePaths, SeparatorIsTheSystems) {
#ifdef _WIN32
    EXPECT_EQ(paths::separatorOf(), '\\');
    EXPECT_EQ(paths::childPath("C:\\Icons", "red.icl"), "C:\\Icons\\red.icl");
#else
    EXPECT_EQ(paths::separatorOf(), '/');
    EXPECT_EQ(paths::childPath("/icons", "red.icl"), "/icons/red.icl");
#endif
}

} // namespace
