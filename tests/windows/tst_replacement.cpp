// The write as a real Windows runs it: the system's replacement with each
// outcome its documentation gives, a folder whose ACL refuses what is asked
// by name, and what a failed or killed replacement leaves beside a missing
// file. Wine's replacement never fails this way, so the system's calls are
// scripted through the layer's table, each leaving the disk as the
// documented call would.

#include "IniEngine.h"
#include "Rows.h"
#include "TIniFile.h"
#include "TestFiles.h"
#include "windows/SystemCalls.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <windows.h>

using testsupport::contentsOf;
using testsupport::entriesOf;
using testsupport::nameOf;
using testsupport::put;
using testsupport::RowName;
using testsupport::sameBytes;
using testsupport::TemporaryFolder;
namespace fs = std::filesystem;

namespace {

const std::string wincmd = "[Configuration]\r\nIconLib=C:\\old.icl\r\n[Layout]\r\nx=1\r\n";
const std::string changed = "[Configuration]\r\nIconLib=C:\\new.icl\r\n[Layout]\r\nx=1\r\n";
const std::string made = "[Configuration]\r\nIconLib=C:\\new.icl\r\n";
const std::string torn = "[Configuration]\r\nIcon";

const std::string draft = ".WINCMD.INI.tolvane-draft";
const std::string wholeDraft = ".WINCMD.INI.tolvane-new";
const std::string backup = ".WINCMD.INI.tolvane-backup";

const char* const inUse = "Another program is using the file.";
const char* const notReplaced = "The system could not put the changed file in place of the old one.";

// What ReplaceFileW does, as its documentation gives each outcome.
enum class Replacement {
    Done,               // the system's own call (Wine's), which succeeds
    HeldForAMoment,     // ERROR_UNABLE_TO_REMOVE_REPLACED twice, then done
    ReplacedStaysHeld,  // ERROR_UNABLE_TO_REMOVE_REPLACED: both files keep their names
    ReplacementUnmoved, // ERROR_UNABLE_TO_MOVE_REPLACEMENT: without a backup name the replaced file is gone
    ReplacedMovedAside, // ERROR_UNABLE_TO_MOVE_REPLACEMENT_2: the replaced file lies under the backup name
    AccessDenied,       // the user may write the file but not delete it
    SharingViolation,   // another program keeps the file open
};

// What the folder's ACL grants to an opening by name; the handle that made
// a file keeps the rights it was made with.
enum class Folder {
    GrantsAll,
    RefusesDeleteByName, // create and write, but no delete and no second opening for it
};

struct ReplacementRow {
    const char* name;
    std::vector<std::pair<std::string, std::string>> before; // files in the folder and their bytes
    Replacement replacement;
    Folder folder;
    std::string after;                 // WINCMD.INI's bytes afterwards
    std::vector<std::string> remaining; // every name in the folder afterwards
    const char* reason;                 // the error's reason; none when the write succeeds
};

void PrintTo(const ReplacementRow& row, std::ostream* out) {
    testsupport::printRowName(row, out);
}

const ReplacementRow replacementRows[] = {
    {"replaced", {{"WINCMD.INI", wincmd}}, Replacement::Done, Folder::GrantsAll, changed,
     {"WINCMD.INI"}, nullptr},
    {"replaced once a scanner lets the old file go", {{"WINCMD.INI", wincmd}},
     Replacement::HeldForAMoment, Folder::GrantsAll, changed, {"WINCMD.INI"}, nullptr},
    {"1175, the old file stays held", {{"WINCMD.INI", wincmd}}, Replacement::ReplacedStaysHeld,
     Folder::GrantsAll, wincmd, {"WINCMD.INI"}, inUse},
    {"1176, the draft could not be moved", {{"WINCMD.INI", wincmd}},
     Replacement::ReplacementUnmoved, Folder::GrantsAll, wincmd, {"WINCMD.INI"}, notReplaced},
    {"1177, the old file was moved aside", {{"WINCMD.INI", wincmd}},
     Replacement::ReplacedMovedAside, Folder::GrantsAll, wincmd, {"WINCMD.INI"}, notReplaced},
    {"access denied, written in place", {{"WINCMD.INI", wincmd}}, Replacement::AccessDenied,
     Folder::GrantsAll, changed, {"WINCMD.INI"}, nullptr},
    {"sharing violation", {{"WINCMD.INI", wincmd}}, Replacement::SharingViolation,
     Folder::GrantsAll, wincmd, {"WINCMD.INI"}, inUse},
    // The replacement would be refused there too; it is never asked.
    {"a draft that cannot be opened or deleted by name", {{"WINCMD.INI", wincmd}},
     Replacement::AccessDenied, Folder::RefusesDeleteByName, changed, {"WINCMD.INI"}, nullptr},
    {"a leftover draft that cannot be removed", {{"WINCMD.INI", wincmd}, {draft, torn}},
     Replacement::Done, Folder::RefusesDeleteByName, changed, {draft, "WINCMD.INI"}, nullptr},
    {"a leftover backup that cannot be removed", {{"WINCMD.INI", wincmd}, {backup, wincmd}},
     Replacement::Done, Folder::RefusesDeleteByName, changed, {backup, "WINCMD.INI"}, nullptr},
    {"leftovers beside a whole file", {{"WINCMD.INI", wincmd}, {backup, wincmd}, {wholeDraft, made}},
     Replacement::Done, Folder::GrantsAll, changed, {"WINCMD.INI"}, nullptr},
    {"a backup with WINCMD.INI missing", {{backup, wincmd}}, Replacement::Done,
     Folder::GrantsAll, changed, {"WINCMD.INI"}, nullptr},
    {"a whole draft with WINCMD.INI missing", {{wholeDraft, wincmd}}, Replacement::Done,
     Folder::GrantsAll, changed, {"WINCMD.INI"}, nullptr},
    {"a backup and a whole draft with WINCMD.INI missing",
     {{backup, wincmd}, {wholeDraft, "[Configuration]\r\nIconLib=C:\\killed.icl\r\n"}},
     Replacement::Done, Folder::GrantsAll, changed, {"WINCMD.INI"}, nullptr},
    {"a torn draft with WINCMD.INI missing", {{draft, torn}}, Replacement::Done,
     Folder::GrantsAll, made, {"WINCMD.INI"}, nullptr},
};

bool exists(LPCWSTR name) {
    return ::GetFileAttributesW(name) != INVALID_FILE_ATTRIBUTES;
}

BOOL failWith(DWORD error) {
    ::SetLastError(error);
    return FALSE;
}

// The system's calls, with the row's outcomes in place of the system's own.
class ScriptedSystem : public ::testing::Test,
                       public ::testing::WithParamInterface<ReplacementRow> {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        saved = sys::windows::systemCalls();
        script(GetParam());
    }
    void TearDown() override { sys::windows::systemCalls() = saved; }

    void script(const ReplacementRow& row) {
        const sys::windows::SystemCalls real = sys::windows::theSystemsCalls();
        auto& calls = sys::windows::systemCalls();
        calls.replacementKeepsTheFile = [] { return true; };
        calls.replaceFile = [real, outcome = row.replacement,
                             refusals = 0](LPCWSTR replaced, LPCWSTR replacement,
                                           LPCWSTR backupName) mutable -> BOOL {
            switch (outcome) {
            case Replacement::Done:
                return real.replaceFile(replaced, replacement, backupName);
            case Replacement::HeldForAMoment:
                if (refusals++ < 2)
                    return failWith(ERROR_UNABLE_TO_REMOVE_REPLACED);
                return real.replaceFile(replaced, replacement, backupName);
            case Replacement::ReplacedStaysHeld:
                return failWith(ERROR_UNABLE_TO_REMOVE_REPLACED);
            case Replacement::ReplacementUnmoved:
                if (!backupName)
                    ::DeleteFileW(replaced);
                return failWith(ERROR_UNABLE_TO_MOVE_REPLACEMENT);
            case Replacement::ReplacedMovedAside: {
                const std::wstring aside =
                    backupName ? backupName : std::wstring(replaced) + L"~RF0001.TMP";
                ::MoveFileExW(replaced, aside.c_str(), MOVEFILE_REPLACE_EXISTING);
                return failWith(ERROR_UNABLE_TO_MOVE_REPLACEMENT_2);
            }
            case Replacement::AccessDenied:
                return failWith(ERROR_ACCESS_DENIED);
            case Replacement::SharingViolation:
                return failWith(ERROR_SHARING_VIOLATION);
            }
            return failWith(ERROR_INVALID_FUNCTION);
        };
        if (row.folder == Folder::RefusesDeleteByName) {
            calls.createFile = [real](LPCWSTR name, DWORD access, DWORD share, DWORD disposition,
                                      DWORD attributes) {
                if (disposition == OPEN_EXISTING && (access & DELETE) != 0 && exists(name)) {
                    ::SetLastError(ERROR_ACCESS_DENIED);
                    return INVALID_HANDLE_VALUE;
                }
                return real.createFile(name, access, share, disposition, attributes);
            };
            calls.deleteFile = [real](LPCWSTR name) {
                return exists(name) ? failWith(ERROR_ACCESS_DENIED) : real.deleteFile(name);
            };
        }
    }

    TemporaryFolder folder;
    sys::windows::SystemCalls saved;
};

TEST_P(ScriptedSystem, WincmdEndsWholeAndTheOutcomeIsTold) {
    const ReplacementRow& row = GetParam();
    for (const auto& [name, bytes] : row.before)
        ASSERT_TRUE(put(folder.path(name), bytes));
    const fs::path file = folder.path("WINCMD.INI");

    std::optional<std::string> reason;
    try {
        TIniFile(nameOf(file)).WriteString("Configuration", "IconLib", "C:\\new.icl");
    } catch (const ini::WriteError& error) {
        EXPECT_EQ(std::string(error.what()), "Unable to write to " + nameOf(file));
        reason = error.reason();
    }

    EXPECT_EQ(reason, row.reason ? std::optional<std::string>(row.reason) : std::nullopt);
    EXPECT_TRUE(sameBytes(contentsOf(file), row.after));
    std::vector<std::string> remaining = row.remaining;
    std::ranges::sort(remaining);
    EXPECT_EQ(entriesOf(folder.root()), remaining);
}

INSTANTIATE_TEST_SUITE_P(Rows, ScriptedSystem, ::testing::ValuesIn(replacementRows), RowName());

} // namespace
