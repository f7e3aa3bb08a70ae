// What the Windows layer makes of the system's answers that Wine gives one
// way only: drives that are removable, remote or without a disc, a loader
// without its 2011 update, and the security of the writers' turn. The
// system's calls are scripted through the layer's table where Wine cannot
// give the answer.

#include "DriveQuestions.h"
#include "Folders.h"
#include "Rows.h"
#include "System.h"
#include "TestFiles.h"
#include "windows/SystemCalls.h"
#include "windows/SystemLibraries.h"

#include <gtest/gtest.h>

#include <aclapi.h>
#include <sddl.h>
#include <windows.h>

#include <algorithm>
#include <array>
#include <cwchar>
#include <filesystem>
#include <string>
#include <vector>

using testsupport::nameOf;
using testsupport::put;
using testsupport::RowName;
using testsupport::TemporaryFolder;
namespace fs = std::filesystem;

namespace {

// Each test scripts the entries it needs and gets the system's own back.
class SystemCallsTest : public ::testing::Test {
protected:
    void TearDown() override { sys::windows::systemCalls() = saved; }

    sys::windows::SystemCalls saved = sys::windows::systemCalls();
};

// A drive as the system describes it.
struct DriveRow {
    const char* name;
    UINT type;
    DWORD connectionResult; // what WNetGetConnectionW answers
    std::wstring connection;
    bool labelled; // whether GetVolumeInformationW answers
    std::wstring label;
    std::string expected; // the name the drive box shows beside the letter
};

void PrintTo(const DriveRow& row, std::ostream* out) {
    testsupport::printRowName(row, out);
}

const std::wstring longShare = L"\\\\server\\" + std::wstring(300, L's');

const DriveRow driveRows[] = {
    {"a fixed disk with a label", DRIVE_FIXED, ERROR_NOT_CONNECTED, L"", true, L"DATA", "DATA"},
    {"a fixed disk without a label", DRIVE_FIXED, ERROR_NOT_CONNECTED, L"", true, L"", ""},
    {"an optical drive without a disc", DRIVE_CDROM, ERROR_NOT_CONNECTED, L"", false, L"", ""},
    {"an optical drive with a disc", DRIVE_CDROM, ERROR_NOT_CONNECTED, L"", true, L"ICONS_CD",
     "ICONS_CD"},
    {"a removable drive, never asked", DRIVE_REMOVABLE, ERROR_NOT_CONNECTED, L"", true,
     L"FLOPPY", ""},
    {"a network drive", DRIVE_REMOTE, NO_ERROR, L"\\\\server\\icons", true, L"SHARE",
     "\\\\server\\icons"},
    {"a network drive whose server is gone", DRIVE_REMOTE, ERROR_CONNECTION_UNAVAIL,
     L"\\\\gone\\icons", false, L"", "\\\\gone\\icons"},
    {"a network drive with a name longer than MAX_PATH", DRIVE_REMOTE, NO_ERROR, longShare, true,
     L"", "\\\\server\\" + std::string(300, 's')},
    {"a network drive without the network's library", DRIVE_REMOTE, ERROR_NOT_SUPPORTED, L"",
     true, L"SHARE", ""},
    {"a network drive that is not connected", DRIVE_REMOTE, ERROR_NOT_CONNECTED, L"", true,
     L"SHARE", ""},
};

class DriveNames : public SystemCallsTest, public ::testing::WithParamInterface<DriveRow> {};

TEST_P(DriveNames, AreWhatTheUserKnowsTheDriveBy) {
    const DriveRow& row = GetParam();
    auto& calls = sys::windows::systemCalls();
    std::vector<std::wstring> asked;
    calls.driveType = [&](LPCWSTR root) {
        asked.push_back(L"type " + std::wstring(root));
        return row.type;
    };
    calls.networkConnection = [&](LPCWSTR drive, LPWSTR name, LPDWORD length) -> DWORD {
        asked.push_back(L"connection " + std::wstring(drive));
        if (row.connectionResult != NO_ERROR && row.connectionResult != ERROR_CONNECTION_UNAVAIL)
            return row.connectionResult;
        if (*length < row.connection.size() + 1) {
            *length = static_cast<DWORD>(row.connection.size() + 1);
            return ERROR_MORE_DATA;
        }
        std::wcscpy(name, row.connection.c_str());
        return row.connectionResult;
    };
    calls.volumeLabel = [&](LPCWSTR root, LPWSTR label, DWORD size) -> BOOL {
        asked.push_back(L"label " + std::wstring(root));
        if (!row.labelled) {
            ::SetLastError(ERROR_NOT_READY);
            return FALSE;
        }
        if (size < row.label.size() + 1) {
            ::SetLastError(ERROR_BAD_LENGTH);
            return FALSE;
        }
        std::wcscpy(label, row.label.c_str());
        return TRUE;
    };

    EXPECT_EQ(sys::systemDriveQuestions().name("N:\\"), row.expected);
    // A removable drive is never asked for its label, which would spin a
    // floppy disk up; a network drive is named from what the system remembers.
    const bool labelAsked = std::ranges::find(asked, L"label N:\\") != asked.end();
    EXPECT_EQ(labelAsked, row.type != DRIVE_REMOVABLE && row.type != DRIVE_REMOTE);
    const bool connectionAsked = std::ranges::find(asked, L"connection N:") != asked.end();
    EXPECT_EQ(connectionAsked, row.type == DRIVE_REMOTE);
}

INSTANTIATE_TEST_SUITE_P(Rows, DriveNames, ::testing::ValuesIn(driveRows), RowName());

TEST_F(SystemCallsTest, DriveRootsLeaveOutLettersWithoutARoot) {
    sys::windows::systemCalls().driveType = [](LPCWSTR root) -> UINT {
        return root[0] == L'C' ? DRIVE_FIXED : DRIVE_NO_ROOT_DIR;
    };
    const auto roots = sys::driveRoots();
    // Wine's prefix always has C:, which the scripted system keeps alone.
    EXPECT_EQ(roots, std::vector<std::string>{"C:\\"});
}

// Windows 7 without its 2011 loader update refuses LOAD_LIBRARY_SEARCH_SYSTEM32
// outright; the library is then loaded by its full path in the system folder.
TEST_F(SystemCallsTest, ALoaderWithoutTheSystemFolderSearchLoadsByFullPath) {
    std::vector<std::wstring> loaded;
    sys::windows::systemCalls().loadLibrary = [&, real = saved.loadLibrary](LPCWSTR name,
                                                                            DWORD flags) -> HMODULE {
        if ((flags & LOAD_LIBRARY_SEARCH_SYSTEM32) != 0) {
            ::SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        loaded.emplace_back(name);
        return real(name, flags);
    };
    const HMODULE module = sys::windows::systemLibrary(L"mpr.dll");
    ASSERT_NE(module, nullptr);
    std::array<wchar_t, MAX_PATH> system{};
    ASSERT_GT(::GetSystemDirectoryW(system.data(), MAX_PATH), 0u);
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_TRUE(fs::equivalent(fs::path(loaded.front()), fs::path(system.data()) / "mpr.dll"));
    EXPECT_NE(::GetProcAddress(module, "WNetGetConnectionW"), nullptr);
}

// The mutex by which writers of one file take turns, as another writer
// finds it: named after the file's path in upper case, "\" made "/".
std::wstring turnName(const fs::path& file) {
    std::wstring path = file.wstring();
    std::ranges::transform(path, path.begin(), [](wchar_t c) {
        return c == L'\\' ? L'/' : static_cast<wchar_t>(std::towupper(c));
    });
    return L"Local\\Tolvane write " + path;
}

// A kernel object's DACL and integrity label, as SDDL ("D:(…)S:(…)").
std::wstring securityOf(HANDLE object) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    constexpr SECURITY_INFORMATION asked = DACL_SECURITY_INFORMATION | LABEL_SECURITY_INFORMATION;
    if (::GetSecurityInfo(object, SE_KERNEL_OBJECT, asked, nullptr, nullptr, nullptr, nullptr,
                          &descriptor) != ERROR_SUCCESS)
        return L"<unreadable>";
    LPWSTR sddl = nullptr;
    std::wstring text = L"<unreadable>";
    if (::ConvertSecurityDescriptorToStringSecurityDescriptorW(descriptor, SDDL_REVISION_1, asked,
                                                               &sddl, nullptr))
        text = sddl;
    ::LocalFree(sddl);
    ::LocalFree(descriptor);
    return text;
}

// Whether this system keeps an integrity label given to a kernel object.
bool keepsLabels() {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(L"S:(ML;;NW;;;LW)", SDDL_REVISION_1,
                                                                &descriptor, nullptr))
        return false;
    SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor, FALSE};
    const HANDLE probe = ::CreateMutexW(&attributes, FALSE, nullptr);
    ::LocalFree(descriptor);
    const bool kept = probe && securityOf(probe).find(L"S:(ML;;NW;;;LW)") != std::wstring::npos;
    if (probe)
        ::CloseHandle(probe);
    return kept;
}

// The security of the turn's mutex while a writer holds it, as SDDL.
class Turn : public SystemCallsTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        const fs::path file = folder.path("WINCMD.INI");
        ASSERT_TRUE(put(file, "[Configuration]\r\n"));
        auto opening = sys::LockedFile::open(nameOf(file));
        ASSERT_TRUE(opening.file);
        const HANDLE mutex = ::OpenMutexW(READ_CONTROL, FALSE, turnName(file).c_str());
        ASSERT_NE(mutex, nullptr) << "no turn named " << nameOf(fs::path(turnName(file)))
                                  << ", error " << ::GetLastError();
        security = securityOf(mutex);
        ::CloseHandle(mutex);
        const std::size_t labelStart = security.find(L"S:");
        grants = security.substr(0, labelStart);
        label = labelStart == std::wstring::npos ? L"" : security.substr(labelStart);
    }

    std::string shown() const { return nameOf(fs::path(security)); }

    TemporaryFolder folder;
    std::wstring security;
    std::wstring grants;
    std::wstring label;
};

// One grant, to a logon session's SID (S-1-5-5-…), of SYNCHRONIZE and
// MUTEX_MODIFY_STATE alone: every writer of the session, elevated or not,
// may wait for the turn and release it.
TEST_F(Turn, IsGrantedToTheSessionForWaitingAndReleasingOnly) {
    EXPECT_TRUE(grants.starts_with(L"D:(A;;0x100001;;;S-1-5-5-")) << shown();
    EXPECT_EQ(std::ranges::count(grants, L'('), 1) << shown();
}

// Labelled medium: an elevated writer's turn would otherwise be labelled
// high, which refuses a normal writer the right to release it.
TEST_F(Turn, IsLabelledMediumIntegrity) {
    if (!keepsLabels())
        GTEST_SKIP() << "this system keeps no integrity labels on kernel objects";
    EXPECT_EQ(label, L"S:(ML;;NW;;;ME)") << shown();
}

} // namespace
