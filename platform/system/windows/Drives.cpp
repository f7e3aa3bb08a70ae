// The questions the drive box asks of Windows drives, each on a thread of its
// own (DriveQuestions.h): any of them may wait on a disk or a network.

#include "DriveQuestions.h"

#include "SystemCalls.h"
#include "Utf8Names.h"
#include "WideNames.h"

#include <array>
#include <cwchar>

#include <windows.h>

namespace sys {
namespace {

using windows::systemCalls;
using windows::utf8NameOf;
using windows::wideNameOf;

// A drive without a disc would have the system show its own "There is no
// disk in the drive" box; the browser reports such a drive itself. Only the
// asking thread is told, so the rest of the program keeps its own mode.
class QuietDriveErrors {
public:
    QuietDriveErrors() { SetThreadErrorMode(SEM_FAILCRITICALERRORS, &previous_); }
    QuietDriveErrors(const QuietDriveErrors&) = delete;
    QuietDriveErrors& operator=(const QuietDriveErrors&) = delete;
    ~QuietDriveErrors() { SetThreadErrorMode(previous_, nullptr); }

private:
    DWORD previous_ = 0;
};

// The connection a network drive ("N:") was made from, as the system
// remembers it: answered without asking the server, also while it is gone.
std::string connectionName(const std::wstring& drive) {
    std::wstring name(MAX_PATH, L'\0');
    for (int attempt = 0; attempt < 2; ++attempt) {
        auto length = static_cast<DWORD>(name.size());
        const DWORD result = systemCalls().networkConnection(drive.c_str(), name.data(), &length);
        if (result == ERROR_MORE_DATA) {
            name.assign(length, L'\0');
            continue;
        }
        // A connection that is not made now is still named.
        if (result != NO_ERROR && result != ERROR_CONNECTION_UNAVAIL)
            return {};
        name.resize(std::wcslen(name.c_str()));
        return utf8NameOf(name);
    }
    return {};
}

std::string driveName(const std::string& root) {
    const auto wideRoot = wideNameOf(root);
    if (!wideRoot || wideRoot->size() < 2)
        return {};
    switch (systemCalls().driveType(wideRoot->c_str())) {
    case DRIVE_REMOVABLE:
        return {};
    case DRIVE_REMOTE:
        return connectionName(wideRoot->substr(0, 2));
    default:
        break;
    }
    const QuietDriveErrors quiet;
    std::array<wchar_t, MAX_PATH + 1> name{};
    if (!systemCalls().volumeLabel(wideRoot->c_str(), name.data(), static_cast<DWORD>(name.size())))
        return {};
    return utf8NameOf(name.data());
}

int reachDrive(const std::string& root) {
    const auto wideRoot = wideNameOf(root);
    if (!wideRoot)
        return ERROR_INVALID_NAME;
    const QuietDriveErrors quiet;
    const DWORD attributes = GetFileAttributesW(wideRoot->c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return static_cast<int>(GetLastError());
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? 0 : ERROR_DIRECTORY;
}

} // namespace

DriveQuestions systemDriveQuestions() {
    return {driveName, reachDrive};
}

int driveTimedOut() {
    return ERROR_TIMEOUT;
}

} // namespace sys
