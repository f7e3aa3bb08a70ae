// Where the settings file lies, for portable and installed copies in made-up
// places of both systems: the one rule runs every row on either build.

#include "Folders.h"
#include "Rows.h"
#include "SettingsFile.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

using paths::Style;
using testsupport::RowName;

namespace {

// A made-up machine and the settings file it should lead to. The test turns the middle fields into
// a settings::Host, so a row can describe either system without touching the disk.
struct LocationRow {
    const char* name;
    Style style;
    std::string executable;
    // Compared letter for letter with the folder the rule asks about, so entries keep the closing
    // separator: "/opt/tolvane/", or "D:" for "D:x.exe". An entry spelled without it would count
    // as read-only.
    std::vector<std::string> writableFolders;
    // Full names, also matched exactly. A file listed here doesn't make its folder writable.
    std::vector<std::string> existingFiles;
    // An empty pair of braces in a row means the variable is unset, which is not the same as set
    // to an empty string.
    std::optional<std::string> xdgConfigHome; // Linux only
    std::string expected;
};

void PrintTo(const LocationRow& row, std::ostream* out) {
    testsupport::printRowName(row, out);
}

// Must stay above the Windows rows: they append to it while they are being initialized, and
// variables in one source file are initialized in the order they are defined.
const std::string appData = "C:\\Users\\ann\\AppData\\Roaming";
const std::vector<std::string> programFiles = {"C:\\Program Files", "C:\\Program Files (x86)"};

const LocationRow linuxRows[] = {
    // A portable copy: no desktop entry in its installation prefix.
    {"beside the executable in a writable folder",
     Style::posix,
     "/opt/tolvane/tolvane",
     {"/opt/tolvane/"},
     {},
     {},
     "/opt/tolvane/tolv.ini"},
    {"executable in the root folder", Style::posix, "/tolvane", {"/"}, {}, {}, "/tolv.ini"},
    {"read-only folder that holds a tolv.ini keeps it",
     Style::posix,
     "/usr/bin/tolvane",
     {},
     {"/usr/bin/tolv.ini"},
     {},
     "/usr/bin/tolv.ini"},
    {"read-only folder without tolv.ini, XDG_CONFIG_HOME set",
     Style::posix,
     "/usr/bin/tolvane",
     {},
     {},
     "/home/ann/conf",
     "/home/ann/conf/tolvane/tolv.ini"},
    {"read-only folder without tolv.ini, XDG_CONFIG_HOME unset",
     Style::posix,
     "/usr/bin/tolvane",
     {},
     {},
     {},
     "/home/ann/.config/tolvane/tolv.ini"},
    {"a tolv.ini elsewhere does not count",
     Style::posix,
     "/usr/bin/tolvane",
     {},
     {"/usr/tolv.ini"},
     {},
     "/home/ann/.config/tolvane/tolv.ini"},

    // An installed copy: its prefix holds its desktop entry.
    {"installed, folder read-only",
     Style::posix,
     "/usr/bin/tolvane",
     {},
     {"/usr/share/applications/tolvane.desktop"},
     {},
     "/home/ann/.config/tolvane/tolv.ini"},
    {"installed, folder writable (run by root)",
     Style::posix,
     "/usr/local/bin/tolvane",
     {"/usr/local/bin/"},
     {"/usr/local/share/applications/tolvane.desktop"},
     {},
     "/home/ann/.config/tolvane/tolv.ini"},
    {"installed, a tolv.ini beside it is not read",
     Style::posix,
     "/usr/local/bin/tolvane",
     {"/usr/local/bin/"},
     {"/usr/local/share/applications/tolvane.desktop", "/usr/local/bin/tolv.ini"},
     {},
     "/home/ann/.config/tolvane/tolv.ini"},
    {"installed, XDG_CONFIG_HOME set",
     Style::posix,
     "/usr/bin/tolvane",
     {},
     {"/usr/share/applications/tolvane.desktop"},
     "/home/ann/conf",
     "/home/ann/conf/tolvane/tolv.ini"},
    {"installed with the prefix in the root folder",
     Style::posix,
     "/bin/tolvane",
     {"/bin/"},
     {"/share/applications/tolvane.desktop"},
     {},
     "/home/ann/.config/tolvane/tolv.ini"},
    {"installed, executable in the root folder",
     Style::posix,
     "/tolvane",
     {"/"},
     {"/share/applications/tolvane.desktop"},
     {},
     "/home/ann/.config/tolvane/tolv.ini"},
    {"installed in a deep prefix",
     Style::posix,
     "/home/ann/.local/bin/tolvane",
     {"/home/ann/.local/bin/"},
     {"/home/ann/.local/share/applications/tolvane.desktop"},
     {},
     "/home/ann/.config/tolvane/tolv.ini"},

    // Only the desktop entry in the executable's own prefix makes a copy installed.
    {"portable, a desktop entry beside the executable does not count",
     Style::posix,
     "/opt/tolvane/bin/tolvane",
     {"/opt/tolvane/bin/"},
     {"/opt/tolvane/bin/share/applications/tolvane.desktop"},
     {},
     "/opt/tolvane/bin/tolv.ini"},
    {"portable, the user's own desktop entry does not count",
     Style::posix,
     "/opt/tolvane/bin/tolvane",
     {"/opt/tolvane/bin/"},
     {"/home/ann/.local/share/applications/tolvane.desktop"},
     {},
     "/opt/tolvane/bin/tolv.ini"},
    {"portable, another program's desktop entry does not count",
     Style::posix,
     "/opt/tolvane/bin/tolvane",
     {"/opt/tolvane/bin/"},
     {"/opt/tolvane/share/applications/other.desktop"},
     {},
     "/opt/tolvane/bin/tolv.ini"},
    // Windows' separator is a name's character on Linux.
    {"a backslash is part of a Linux name",
     Style::posix,
     "/opt/a\\b/tolvane",
     {"/opt/a\\b/"},
     {},
     {},
     "/opt/a\\b/tolv.ini"},
};

// The order of decisions is the same as for Linux, but a Program Files folder takes the place of
// the desktop entry and APPDATA that of the user's configuration folder. Program Files is matched
// by whole names and in any letter case, so "c:\PROGRAM FILES\Tolvane" is inside it and
// "C:\Program Files Tools" is not.
const LocationRow windowsRows[] = {
    // Cut after the last "\" or ":", which stays.
    {"beside the executable",
     Style::windows,
     "C:\\Tools\\x.exe",
     {"C:\\Tools\\"},
     {},
     {},
     "C:\\Tools\\tolv.ini"},
    {"executable in the root of a drive",
     Style::windows,
     "C:\\x.exe",
     {"C:\\"},
     {},
     {},
     "C:\\tolv.ini"},
    {"cut after a drive's colon", Style::windows, "D:x.exe", {"D:"}, {}, {}, "D:tolv.ini"},
    {"a slash separates too",
     Style::windows,
     "C:\\Tools/bin/x.exe",
     {"C:\\Tools/bin/"},
     {},
     {},
     "C:\\Tools/bin/tolv.ini"},
    {"network share",
     Style::windows,
     "\\\\server\\share\\tools\\x.exe",
     {"\\\\server\\share\\tools\\"},
     {},
     {},
     "\\\\server\\share\\tools\\tolv.ini"},

    // Mended: a folder that can hold no new file, and holds no tolv.ini.
    {"write-protected folder that holds a tolv.ini keeps it",
     Style::windows,
     "D:\\Apps\\Tolvane\\x.exe",
     {},
     {"D:\\Apps\\Tolvane\\tolv.ini"},
     {},
     "D:\\Apps\\Tolvane\\tolv.ini"},
    {"write-protected folder without tolv.ini: APPDATA",
     Style::windows,
     "D:\\Apps\\Tolvane\\x.exe",
     {},
     {},
     {},
     appData + "\\Tolvane\\tolv.ini"},

    // Installed: under a Program Files folder, whatever the user may write.
    {"installed under Program Files",
     Style::windows,
     "C:\\Program Files\\Tolvane\\x.exe",
     {},
     {},
     {},
     appData + "\\Tolvane\\tolv.ini"},
    {"installed under Program Files (x86), folder writable",
     Style::windows,
     "C:\\Program Files (x86)\\Tolvane\\x.exe",
     {"C:\\Program Files (x86)\\Tolvane\\"},
     {},
     {},
     appData + "\\Tolvane\\tolv.ini"},
    {"installed, a tolv.ini beside it is not read",
     Style::windows,
     "C:\\Program Files\\Tolvane\\x.exe",
     {"C:\\Program Files\\Tolvane\\"},
     {"C:\\Program Files\\Tolvane\\tolv.ini"},
     {},
     appData + "\\Tolvane\\tolv.ini"},
    {"installed, Program Files in another letter case",
     Style::windows,
     "c:\\PROGRAM FILES\\Tolvane\\x.exe",
     {"c:\\PROGRAM FILES\\Tolvane\\"},
     {},
     {},
     appData + "\\Tolvane\\tolv.ini"},
    {"a folder whose name starts like Program Files is not it",
     Style::windows,
     "C:\\Program Files Tools\\x.exe",
     {"C:\\Program Files Tools\\"},
     {},
     {},
     "C:\\Program Files Tools\\tolv.ini"},
    {"a desktop entry means nothing on Windows",
     Style::windows,
     "C:\\Tools\\bin\\x.exe",
     {"C:\\Tools\\bin\\"},
     {"C:\\Tools\\share\\applications\\tolvane.desktop"},
     {},
     "C:\\Tools\\bin\\tolv.ini"},
};

class SettingsLocation : public ::testing::TestWithParam<LocationRow> {};

TEST_P(SettingsLocation, IsFound) {
    const LocationRow& row = GetParam();
    // Exact comparison even for Windows rows, so a row must spell its folders in the same letter
    // case as its executable.
    const auto contains = [](const std::vector<std::string>& names, const std::string& name) {
        return std::ranges::find(names, name) != names.end();
    };
    // Stands in for the real system: the rule learns about files, rights and user folders only
    // through these members. The two callbacks hold references to the row and to the lambda above,
    // so the host must not outlive this test body.
    settings::Host host;
    host.style = row.style;
    host.exists = [&](const std::string& path) {
        return contains(row.existingFiles, path);
    };
    host.canCreateFilesIn = [&](const std::string& folder) {
        return contains(row.writableFolders, folder);
    };
    host.xdgConfigHome = row.xdgConfigHome;
    // The folders of both systems are set for every row, so a rule that picked the wrong system's
    // folder would show up as a wrong path and not as an empty one.
    host.home = "/home/ann";
    host.appData = appData;
    host.programFilesFolders = programFiles;

    EXPECT_EQ(settings::settingsFileNameFor(row.executable, host), row.expected);
}

INSTANTIATE_TEST_SUITE_P(Linux, SettingsLocation, ::testing::ValuesIn(linuxRows), RowName());
INSTANTIATE_TEST_SUITE_P(Windows, SettingsLocation, ::testing::ValuesIn(windowsRows), RowName());

// The user's settings folder is made, every missing level of it, before the
// first write; the file itself comes with that write.
TEST(SettingsFolder, MissingFoldersAreMade) {
    const testsupport::TemporaryFolder folder;
    ASSERT_TRUE(folder.isValid());
    // Two levels, "a" and "Tolvane", are missing at this point. The string from
    // testsupport::nameOf has to come first, so that each + appends to a std::string; a separator
    // added directly to a literal would be pointer arithmetic. This nameOf is not the one in paths
    // that cuts out the last name.
    const std::string settingsFile = testsupport::nameOf(folder.path("a")) + paths::separatorOf() +
                                     "Tolvane" + paths::separatorOf() + "tolv.ini";

    // Takes the name of the file, not of the folder: the last part is left off and what precedes
    // it is made.
    settings::createFolderOf(settingsFile);

    EXPECT_TRUE(sys::isFolder(testsupport::nameOf(folder.path("a/Tolvane"))));
    // Guards against the folder being made by creating the file, or a folder being made under the
    // file's name.
    EXPECT_FALSE(sys::exists(settingsFile));
}

// The real machine's answer lies beside the test program in its build tree,
// which is a portable copy in a folder this user may write.
TEST(SettingsFile, PortableCopyKeepsItBesideItself) {
    const std::string executable = sys::executablePath();
    // Stops here, since an empty path would reduce the expected name below to a bare "tolv.ini".
    ASSERT_FALSE(executable.empty());
    // In a read-only folder the rule may rightly choose the user's settings folder, so the
    // expectation below would not hold. GTEST_SKIP returns from the test.
    if (!sys::canCreateFilesIn(paths::folderOf(executable)))
        GTEST_SKIP() << "this user may not write beside the test program";
    // No host is passed, so this goes through the real system's answers. No separator is needed in
    // the sum, because folderOf keeps the closing one: "/build/tests/" and "tolv.ini" give
    // "/build/tests/tolv.ini".
    EXPECT_EQ(settings::settingsFileName(), paths::folderOf(executable) + "tolv.ini");
}

} // namespace
