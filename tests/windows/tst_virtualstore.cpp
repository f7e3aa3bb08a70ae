// WINCMD.INI where Windows keeps the file manager's copy: the VirtualStore
// path of a file, the files a write goes to, and writes into both, on real
// files under Wine. Wine virtualizes nothing and lets the tests' user write
// everywhere, so where a rule turns on whether the process may write the
// file, the trials say so through the rule's own parameter; the one
// question put to the system itself, the access check, is tried only where
// Wine can answer it (a writable file, a missing one, one held open).

#include "FileManagerPath.h"
#include "IniEngine.h"
#include "Rows.h"
#include "TIniFile.h"
#include "TestFiles.h"
#include "VirtualStore.h"
#include "windows/SystemCalls.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

using testsupport::contentsOf;
using testsupport::nameOf;
using testsupport::put;
using testsupport::RowName;
using testsupport::sameBytes;
using testsupport::TemporaryFolder;
using virtualstore::Folders;
namespace fs = std::filesystem;

namespace {

// The mapping, on names alone.

const Folders windowsFolders{
    .virtualized = {"C:\\Windows", "C:\\Program Files", "C:\\Program Files (x86)",
                    "C:\\ProgramData"},
    .localAppData = "C:\\Users\\ann\\AppData\\Local",
};

struct MappingRow {
    const char* name;
    std::string file;
    std::optional<std::string> copy;
};

void PrintTo(const MappingRow& row, std::ostream* out) {
    testsupport::printRowName(row, out);
}

const std::string store = "C:\\Users\\ann\\AppData\\Local\\VirtualStore";

const MappingRow mappingRows[] = {
    {"the Windows folder", "C:\\Windows\\wincmd.ini", store + "\\Windows\\wincmd.ini"},
    {"Program Files", "C:\\Program Files\\Wincmd\\WINCMD.INI",
     store + "\\Program Files\\Wincmd\\WINCMD.INI"},
    {"Program Files (x86)", "C:\\Program Files (x86)\\Wincmd\\WINCMD.INI",
     store + "\\Program Files (x86)\\Wincmd\\WINCMD.INI"},
    {"ProgramData", "C:\\ProgramData\\Wincmd\\wincmd.ini",
     store + "\\ProgramData\\Wincmd\\wincmd.ini"},
    {"letter case is ignored and the path keeps its own", "c:\\WINDOWS\\WinCmd.Ini",
     store + "\\WINDOWS\\WinCmd.Ini"},
    {"forward slashes", "C:/Windows/wincmd.ini", store + "\\Windows\\wincmd.ini"},
    {"another drive", "D:\\Windows\\wincmd.ini", std::nullopt},
    {"a folder whose name only begins like the Windows folder", "C:\\Windows2\\wincmd.ini",
     std::nullopt},
    {"a folder whose name only begins like Program Files", "C:\\Program Files Extra\\wincmd.ini",
     std::nullopt},
    {"a network share", "\\\\server\\share\\Windows\\wincmd.ini", std::nullopt},
    {"a path already inside the VirtualStore", store + "\\Windows\\wincmd.ini", std::nullopt},
    {"the user's own folders", "C:\\Users\\ann\\wincmd.ini", std::nullopt},
    {"the Windows folder itself", "C:\\Windows", std::nullopt},
};

class Mapping : public ::testing::TestWithParam<MappingRow> {};

TEST_P(Mapping, GivesTheCopyWindowsKeeps) {
    EXPECT_EQ(virtualstore::copyPathOf(GetParam().file, windowsFolders), GetParam().copy);
}

INSTANTIATE_TEST_SUITE_P(Rows, Mapping, ::testing::ValuesIn(mappingRows), RowName());

TEST(Mapping, WindowsOnAnotherDriveMapsWithoutTheDrive) {
    const Folders onD{.virtualized = {"D:\\Windows"},
                      .localAppData = "C:\\Users\\ann\\AppData\\Local"};
    EXPECT_EQ(virtualstore::copyPathOf("d:\\windows\\wincmd.ini", onD),
              store + "\\windows\\wincmd.ini");
    EXPECT_EQ(virtualstore::copyPathOf("C:\\Windows\\wincmd.ini", onD), std::nullopt);
}

TEST(Mapping, TheSystemNamesItsFolders) {
    const Folders folders = virtualstore::systemFolders();
    ASSERT_FALSE(folders.localAppData.empty());
    ASSERT_GE(folders.virtualized.size(), 3u);
    std::array<wchar_t, MAX_PATH> windows{};
    ASSERT_NE(::GetSystemWindowsDirectoryW(windows.data(), MAX_PATH), 0u);
    const std::string file = nameOf(fs::path(windows.data()) / "wincmd.ini");
    const auto copy = virtualstore::copyPathOf(file, folders);
    ASSERT_TRUE(copy.has_value()) << file;
    EXPECT_EQ(*copy, nameOf(fs::path(folders.localAppData) / "VirtualStore" /
                            fs::path(windows.data()).relative_path() / "wincmd.ini"));
}

// The files a write goes to, on real files: the prefix's own ProgramData
// (a virtualized folder) holds a folder of the test's, and the user's real
// VirtualStore in the prefix's local application data takes its copies.

const std::string wincmd = "[Configuration]\r\nIconLib=C:\\old.icl\r\n[Layout]\r\nx=1\r\n";
const std::string installed =
    "[Configuration]\r\nIconLib=C:\\Icons\\red.icl\r\n[Layout]\r\nx=1\r\n";
const std::string inCopy = "[Configuration]\r\nIconLib=C:\\copy.icl\r\n";
const std::string installedInCopy = "[Configuration]\r\nIconLib=C:\\Icons\\red.icl\r\n";

// Makes a folder and those above it; true also when they are there already.
bool makeFolder(const fs::path& folder) {
    std::error_code error;
    fs::create_directories(folder, error);
    return fs::is_directory(folder, error);
}

class VirtualStoreTrial : public ::testing::Test {
protected:
    void SetUp() override {
        folders = virtualstore::systemFolders();
        ASSERT_FALSE(folders.localAppData.empty());
        const wchar_t* programData = ::_wgetenv(L"ProgramData");
        ASSERT_NE(programData, nullptr);
        std::random_device random;
        wcFolder = fs::path(programData) / ("tolvane-test-" + std::to_string(random()));
        ASSERT_TRUE(fs::create_directories(wcFolder));
    }

    void TearDown() override {
        std::error_code error;
        fs::remove_all(wcFolder, error);
        fs::remove_all(copy().parent_path(), error);
        // The VirtualStore folders above it, where nothing else is left in them.
        fs::remove(copy().parent_path().parent_path(), error);
        fs::remove(copy().parent_path().parent_path().parent_path(), error);
    }

    fs::path real() const { return wcFolder / "wincmd.ini"; }
    fs::path copy() const {
        return fs::path(folders.localAppData) / "VirtualStore" / real().relative_path();
    }

    // The files to write, with the process allowed to write the real file or not.
    std::vector<std::string> filesToWrite(bool mayWrite) const {
        return virtualstore::filesToWrite(nameOf(real()), folders,
                                          [mayWrite](const std::string&) { return mayWrite; });
    }

    // Writes IconLib into each, as the install does, up to the first that fails.
    static void install(const std::vector<std::string>& files) {
        for (const std::string& file : files)
            TIniFile(file).WriteString("Configuration", "IconLib", "C:\\Icons\\red.icl");
    }

    Folders folders;
    fs::path wcFolder;
};

TEST_F(VirtualStoreTrial, ACopyPresentAndTheFileWritableBothGetTheValue) {
    ASSERT_TRUE(put(real(), wincmd));
    ASSERT_TRUE(makeFolder(copy().parent_path()));
    ASSERT_TRUE(put(copy(), inCopy));
    const auto files = filesToWrite(true);
    EXPECT_EQ(files, (std::vector{nameOf(real()), nameOf(copy())}));
    install(files);
    EXPECT_TRUE(sameBytes(contentsOf(real()), installed));
    EXPECT_TRUE(sameBytes(contentsOf(copy()), installedInCopy));
}

TEST_F(VirtualStoreTrial, ACopyPresentAndTheFileNotWritableOnlyTheCopyGetsIt) {
    ASSERT_TRUE(put(real(), wincmd));
    ASSERT_TRUE(makeFolder(copy().parent_path()));
    ASSERT_TRUE(put(copy(), inCopy));
    const auto files = filesToWrite(false);
    EXPECT_EQ(files, std::vector{nameOf(copy())});
    install(files);
    EXPECT_TRUE(sameBytes(contentsOf(real()), wincmd));
    EXPECT_TRUE(sameBytes(contentsOf(copy()), installedInCopy));
}

TEST_F(VirtualStoreTrial, NoCopyAndTheFileNotWritableTheCopyIsMadeFromIt) {
    ASSERT_TRUE(put(real(), wincmd));
    const auto files = filesToWrite(false);
    EXPECT_EQ(files, std::vector{nameOf(copy())});
    // Made as Windows makes it: the file's bytes, before any change.
    EXPECT_TRUE(sameBytes(contentsOf(copy()), wincmd));
    install(files);
    EXPECT_TRUE(sameBytes(contentsOf(real()), wincmd));
    EXPECT_TRUE(sameBytes(contentsOf(copy()), installed));
}

TEST_F(VirtualStoreTrial, NoCopyAndNoFileANewCopyIsWrittenWhereWindowsWouldMakeIt) {
    const auto files = filesToWrite(false);
    EXPECT_EQ(files, std::vector{nameOf(copy())});
    install(files);
    EXPECT_FALSE(fs::exists(real()));
    EXPECT_TRUE(sameBytes(contentsOf(copy()), installedInCopy));
}

TEST_F(VirtualStoreTrial, NoCopyAndTheFileWritableOnlyTheFileGetsItAndNoCopyIsMade) {
    ASSERT_TRUE(put(real(), wincmd));
    const auto files = filesToWrite(true);
    EXPECT_EQ(files, std::vector{nameOf(real())});
    install(files);
    EXPECT_TRUE(sameBytes(contentsOf(real()), installed));
    EXPECT_FALSE(fs::exists(copy().parent_path()));
}

TEST_F(VirtualStoreTrial, ACopyThatCannotBeWrittenIsNamedByTheError) {
    ASSERT_TRUE(put(real(), wincmd));
    ASSERT_TRUE(makeFolder(copy().parent_path()));
    ASSERT_TRUE(put(copy(), inCopy));
    // Another program holds the copy open and shares it with no one.
    const HANDLE held = ::CreateFileW(copy().c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                      OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    try {
        install(filesToWrite(false));
        ADD_FAILURE() << "the write did not fail";
    } catch (const ini::WriteError& error) {
        EXPECT_EQ(std::string(error.what()), "Unable to write to " + nameOf(copy()));
    }
    ::CloseHandle(held);
    EXPECT_TRUE(sameBytes(contentsOf(copy()), inCopy));
}

TEST_F(VirtualStoreTrial, ACopyThatCannotBeMadeIsNamedByTheError) {
    ASSERT_TRUE(put(real(), wincmd));
    // A file where the copy's folder should be.
    ASSERT_TRUE(makeFolder(copy().parent_path().parent_path()));
    ASSERT_TRUE(put(copy().parent_path(), "not a folder"));
    try {
        filesToWrite(false);
        ADD_FAILURE() << "no error";
    } catch (const ini::WriteError& error) {
        EXPECT_EQ(std::string(error.what()), "Unable to write to " + nameOf(copy()));
    }
    EXPECT_TRUE(sameBytes(contentsOf(real()), wincmd));
}

// An 8.3 spelling of the file's folder names the same file, whose copy
// Windows keeps under its long name.
TEST_F(VirtualStoreTrial, TheCopyIsFoundFromTheFinalPathOfAShortSpelling) {
    ASSERT_TRUE(put(real(), wincmd));
    std::array<wchar_t, MAX_PATH> spelled{};
    const DWORD length = ::GetShortPathNameW(real().c_str(), spelled.data(), MAX_PATH);
    ASSERT_GT(length, 0u);
    ASSERT_LT(length, static_cast<DWORD>(MAX_PATH));
    const fs::path shortSpelling(spelled.data());
    if (shortSpelling.parent_path().filename() == real().parent_path().filename())
        GTEST_SKIP() << "this volume keeps no 8.3 names";
    const auto files = virtualstore::filesToWrite(nameOf(shortSpelling), folders,
                                                  [](const std::string&) { return false; });
    EXPECT_EQ(files, std::vector{nameOf(copy())});
    EXPECT_TRUE(sameBytes(contentsOf(copy()), wincmd));
}

// Tolvane started with "Run as administrator" under another account's
// credentials: the desktop's user, whose file manager reads the copies in
// that user's profile, is not the process's. The profile the system keeps
// for the desktop's user lies in a folder of the test's.
struct OtherAccountRow {
    const char* name;
    bool copyThere;     // the desktop user's copy exists
    bool fileWritable;  // the process may write WINCMD.INI itself
    bool copyReachable; // the process may write in the desktop user's profile
    bool profileKnown;  // the system keeps a profile for the desktop's user
    std::vector<std::string> written; // "file", "copy": what gets the value, in order
    bool refused;
};

void PrintTo(const OtherAccountRow& row, std::ostream* out) {
    testsupport::printRowName(row, out);
}

const OtherAccountRow otherAccountRows[] = {
    {"the desktop user's copy and the file, both reachable", true, true, true, true,
     {"file", "copy"}, false},
    {"no copy yet, the file writable", false, true, true, true, {"file"}, false},
    {"no copy yet, the file not writable: the desktop user's copy is made", false, false, true,
     true, {"copy"}, false},
    {"the desktop user's copy out of reach", true, true, false, true, {}, true},
    {"no copy, the file not writable, the profile out of reach", false, false, false, true, {},
     true},
    {"no profile known for the desktop's user", false, true, true, false, {}, true},
};

// Of no account of this system; each test its own, as the tests run side by
// side and each puts the profile of its desktop user into the one registry.
std::wstring someDesktopSid() {
    std::random_device random;
    return L"S-1-5-21-1111-2222-3333-" + std::to_wstring(1000 + random() % 1000000);
}
const std::wstring profileList = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList\\";

class OtherAccount : public VirtualStoreTrial,
                     public ::testing::WithParamInterface<OtherAccountRow> {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(VirtualStoreTrial::SetUp());
        ASSERT_TRUE(profile.isValid());
        ownCopy = copy();
        saved = sys::windows::systemCalls();
        auto& calls = sys::windows::systemCalls();
        calls.desktopUser = [sid = desktopSid] { return sid; };
        if (GetParam().profileKnown) {
            const std::wstring path = profile.root().wstring();
            ASSERT_EQ(::RegSetKeyValueW(HKEY_LOCAL_MACHINE, (profileList + desktopSid).c_str(),
                                        L"ProfileImagePath", REG_SZ, path.c_str(),
                                        static_cast<DWORD>((path.size() + 1) * sizeof(wchar_t))),
                      ERROR_SUCCESS);
        }
        folders = virtualstore::systemFolders();
    }
    void TearDown() override {
        ::RegDeleteKeyW(HKEY_LOCAL_MACHINE, (profileList + desktopSid).c_str());
        sys::windows::systemCalls() = saved;
        VirtualStoreTrial::TearDown();
    }

    fs::path desktopCopy() const {
        return profile.root() / "AppData" / "Local" / "VirtualStore" / real().relative_path();
    }

    TemporaryFolder profile;
    const std::wstring desktopSid = someDesktopSid();
    fs::path ownCopy; // where this process's own copy would be
    sys::windows::SystemCalls saved;
};

TEST_P(OtherAccount, TheDesktopsFileManagerReadsTheValueOrNothingIsWritten) {
    const OtherAccountRow& row = GetParam();
    ASSERT_TRUE(put(real(), wincmd));
    if (row.copyThere) {
        ASSERT_TRUE(makeFolder(desktopCopy().parent_path()));
        ASSERT_TRUE(put(desktopCopy(), inCopy));
    }
    const fs::path file = real();
    const std::string profileName = nameOf(profile.root());
    const auto mayWrite = [&](const std::string& name) {
        return name == nameOf(file) ? row.fileWritable
                                    : !name.starts_with(profileName) || row.copyReachable;
    };
    std::vector<std::string> files;
    try {
        files = virtualstore::filesToWrite(nameOf(file), folders, mayWrite);
        EXPECT_FALSE(row.refused) << "not refused";
    } catch (const ini::WriteError& error) {
        EXPECT_TRUE(row.refused) << error.reason();
        EXPECT_EQ(std::string(error.what()), "Unable to write to " + nameOf(file));
        // Both accounts are named: the process's as the system knows it,
        // the desktop's by its SID, which no account of this system has.
        std::array<wchar_t, 256> user{};
        auto size = static_cast<DWORD>(user.size());
        ASSERT_TRUE(::GetUserNameW(user.data(), &size));
        EXPECT_NE(error.reason().find(nameOf(fs::path(user.data()))), std::string::npos)
            << error.reason();
        EXPECT_NE(error.reason().find(nameOf(fs::path(desktopSid))), std::string::npos)
            << error.reason();
    }
    std::vector<std::string> expected;
    for (const std::string& which : row.written)
        expected.push_back(nameOf(which == "file" ? file : desktopCopy()));
    EXPECT_EQ(files, expected);
    install(files);
    const bool fileWritten = std::ranges::find(row.written, "file") != row.written.end();
    const bool copyWritten = std::ranges::find(row.written, "copy") != row.written.end();
    EXPECT_TRUE(sameBytes(contentsOf(file), fileWritten ? installed : wincmd));
    if (copyWritten)
        EXPECT_TRUE(sameBytes(contentsOf(desktopCopy()), row.copyThere ? installedInCopy : installed));
    else if (row.copyThere)
        EXPECT_TRUE(sameBytes(contentsOf(desktopCopy()), inCopy));
    else
        EXPECT_FALSE(fs::exists(desktopCopy()));
    // This process's own VirtualStore is no file the desktop's file manager reads.
    EXPECT_FALSE(fs::exists(ownCopy));
}

INSTANTIATE_TEST_SUITE_P(Rows, OtherAccount, ::testing::ValuesIn(otherAccountRows), RowName());

// Wine lets the tests' user write every file, the read-only ones too, so the
// access check is seen to answer only where no access rule is involved.
TEST_F(VirtualStoreTrial, AFileHeldOpenOrInAMissingFolderCountsAsWritable) {
    ASSERT_TRUE(put(real(), wincmd));
    EXPECT_TRUE(virtualstore::mayWrite(nameOf(real())));
    EXPECT_TRUE(virtualstore::mayWrite(nameOf(wcFolder / "missing.ini")));
    // A file another program holds open is the system's to deny for a
    // moment, not its rules: its write fails rather than going to a copy.
    const HANDLE held = ::CreateFileW(real().c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                      OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(virtualstore::mayWrite(nameOf(real())));
    ::CloseHandle(held);
    // Nor is a missing folder: the write fails, as the file manager's would.
    EXPECT_TRUE(virtualstore::mayWrite(nameOf(wcFolder / "Missing" / "wincmd.ini")));
}

// The install's own question, with the system's answer to whether the file
// may be written.
TEST_F(VirtualStoreTrial, TheInstallWritesTheCopyInTheUsersVirtualStoreAndTheFile) {
    ASSERT_TRUE(put(real(), wincmd));
    ASSERT_TRUE(makeFolder(copy().parent_path()));
    ASSERT_TRUE(put(copy(), inCopy));
    std::vector<std::string> names;
    for (const filemanager::WcIniFile& file : filemanager::wcIniFilesOf(nameOf(real()))) {
        names.push_back(file.fileName);
        EXPECT_EQ(file.codePage, ::GetACP());
    }
    EXPECT_EQ(names, (std::vector{nameOf(real()), nameOf(copy())}));
}

// Files and folders made beyond MAX_PATH, removed deepest first by the names
// they were given: Wine lists no folder whose path is that long, so the
// temporary folder around them could not find them to remove them.
class MadeBeyondMaxPath {
public:
    MadeBeyondMaxPath() = default;
    MadeBeyondMaxPath(const MadeBeyondMaxPath&) = delete;
    MadeBeyondMaxPath& operator=(const MadeBeyondMaxPath&) = delete;
    ~MadeBeyondMaxPath() {
        std::error_code error;
        for (auto path = made_.rbegin(); path != made_.rend(); ++path)
            fs::remove(fs::path(L"\\\\?\\" + path->wstring()), error);
    }

    const fs::path& add(fs::path path) { return made_.emplace_back(std::move(path)); }

private:
    std::vector<fs::path> made_;
};

// Whether the volume holding `folder` keeps 8.3 names, asked of a name
// that is surely too long for one, well within MAX_PATH.
bool keepsShortNames(const fs::path& folder) {
    const fs::path probe = folder / "a name too long for eight characters.txt";
    if (!put(probe, ""))
        return false;
    std::array<wchar_t, MAX_PATH> shortName{};
    const DWORD length = ::GetShortPathNameW(probe.c_str(), shortName.data(), MAX_PATH);
    const bool kept = length > 0 && length < MAX_PATH &&
                      fs::path(shortName.data()).filename() != probe.filename();
    fs::remove(probe);
    return kept;
}

// The short-name query as Windows answers it, or with the limit Windows
// documents for it and Wine lacks: MAX_PATH characters, unless the name has
// the "\\?\" form.
struct ShortNameRow {
    const char* name;
    bool limitedToMaxPath;
};

void PrintTo(const ShortNameRow& row, std::ostream* out) {
    testsupport::printRowName(row, out);
}

const ShortNameRow shortNameRows[] = {
    {"the system's own query", false},
    {"a query limited to MAX_PATH", true},
};

class LongIconLibPath : public ::testing::TestWithParam<ShortNameRow> {
protected:
    void SetUp() override {
        saved = sys::windows::systemCalls();
        if (!GetParam().limitedToMaxPath)
            return;
        sys::windows::systemCalls().shortPathName = [real = saved.shortPathName](
                                                        LPCWSTR longPath, LPWSTR shortPath,
                                                        DWORD size) -> DWORD {
            const std::wstring_view path = longPath;
            if (!path.starts_with(L"\\\\?\\") && path.size() >= MAX_PATH) {
                ::SetLastError(ERROR_FILENAME_EXCED_RANGE);
                return 0;
            }
            return real(longPath, shortPath, size);
        };
    }
    void TearDown() override { sys::windows::systemCalls() = saved; }

    sys::windows::SystemCalls saved;
};

// Icon library paths against the file manager's buffer of 260 bytes.
TEST_P(LongIconLibPath, TakesItsShortNameWhereTheVolumeHasOne) {
    TemporaryFolder folder;
    ASSERT_TRUE(folder.isValid());
    if (!keepsShortNames(folder.root()))
        GTEST_SKIP() << "the volume holding " << folder.root() << " keeps no 8.3 names";
    MadeBeyondMaxPath made;
    fs::path deep = folder.root();
    while (nameOf(deep).size() < 280) {
        deep /= std::string(40, 'L') + std::to_string(nameOf(deep).size());
        ASSERT_TRUE(fs::create_directory(made.add(deep)));
    }
    const fs::path library = made.add(deep / "a long icon library name.icl");
    ASSERT_TRUE(put(library, ""));
    const auto value = filemanager::iconLibPathOf(nameOf(library), "C:\\wincmd.ini");
    ASSERT_FALSE(value.refused()) << value.refusal;
    EXPECT_LT(value.path.size(), filemanager::profileBufferBytes);
    EXPECT_FALSE(value.path.starts_with("\\\\?\\")) << value.path;
    // The short name names the same file.
    std::array<wchar_t, 1024> longName{};
    const std::wstring shortName = fs::path(std::u8string(value.path.begin(), value.path.end()));
    ASSERT_NE(::GetLongPathNameW(shortName.c_str(), longName.data(), 1024), 0u);
    EXPECT_TRUE(fs::equivalent(fs::path(longName.data()), library));
}

INSTANTIATE_TEST_SUITE_P(Rows, LongIconLibPath, ::testing::ValuesIn(shortNameRows), RowName());

TEST(IconLibPath, ALongPathWithoutAShortNameIsRefused) {
    // A file that is not there has no short name either.
    const std::string path = "C:\\" + std::string(300, 'x') + ".icl";
    const auto value = filemanager::iconLibPathOf(path, "C:\\wincmd.ini");
    EXPECT_TRUE(value.path.empty());
    EXPECT_EQ(value.refusal, path + " cannot be installed: its path is too long for the file "
                                    "manager to read (259 bytes at most), and its drive keeps no "
                                    "short name that fits.");
}

TEST(IconLibPath, APathOf259BytesStandsAsItIs) {
    const std::string path = "C:\\" + std::string(252, 'x') + ".icl";
    ASSERT_EQ(path.size(), 259u);
    EXPECT_EQ(filemanager::iconLibPathOf(path, "C:\\wincmd.ini").path, path);
}

// A WINCMD.INI name the file manager cannot open in the ANSI code page.
TEST(WcIniName, ANameTheCodePageCannotHoldIsRefused) {
    if (::GetACP() != 1252)
        GTEST_SKIP() << "the names are chosen for code page 1252, this system uses " << ::GetACP();
    const std::string cyrillic = "C:\\\xD0\xA2\xD0\xB5\xD1\x81\xD1\x82\\WINCMD.INI";
    EXPECT_EQ(filemanager::wcIniRefusalOf(cyrillic),
              cyrillic + " cannot be chosen: its name holds characters that the file manager "
                         "cannot open.");
    EXPECT_EQ(filemanager::wcIniRefusalOf("C:\\caf\xC3\xA9\\WINCMD.INI"), "");
}

} // namespace
