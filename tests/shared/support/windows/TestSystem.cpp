#include "TestSystem.h"

#include "windows/SystemCalls.h"

#include <exception>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include <windows.h>

namespace testsupport {
namespace {

bool nameExists(const std::filesystem::path& name) {
    return ::GetFileAttributesW(name.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Wine's own functions, present only when running under Wine.
using UnixNameFunction = char*(CDECL*)(const wchar_t*);
using DosNameFunction = wchar_t*(CDECL*)(const char*);

template <typename Function> Function wineFunction(const char* name) {
    const HMODULE kernel = ::GetModuleHandleW(L"kernel32.dll");
    return reinterpret_cast<Function>(
        reinterpret_cast<void*>(kernel ? ::GetProcAddress(kernel, name) : nullptr));
}

bool runsUnderWine() {
    return wineFunction<UnixNameFunction>("wine_get_unix_file_name") != nullptr;
}

std::wstring wide(const std::string& utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end())).wstring();
}

// The Unix name of a Windows one, under Wine.
std::string unixNameOf(const std::filesystem::path& name) {
    char* unixName = wineFunction<UnixNameFunction>("wine_get_unix_file_name")(name.c_str());
    if (!unixName)
        return {};
    std::string result = unixName;
    ::HeapFree(::GetProcessHeap(), 0, unixName);
    return result;
}

// Runs a Unix program of /bin through Wine until `done` holds, for ten
// seconds at most. Wine neither waits for the program nor hands back its exit
// code, so the caller judges by what it did.
bool runUnixProgram(const char* program, const std::wstring& arguments,
                    const std::function<bool()>& done) {
    wchar_t* dosName = wineFunction<DosNameFunction>("wine_get_dos_file_name")(program);
    if (!dosName)
        return false;
    std::wstring commandLine = wide(program) + L" " + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    const bool started = ::CreateProcessW(dosName, commandLine.data(), nullptr, nullptr, FALSE, 0,
                                          nullptr, nullptr, &startup, &process);
    ::HeapFree(::GetProcessHeap(), 0, dosName);
    if (!started)
        return false;
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    for (const ULONGLONG start = ::GetTickCount64(); ::GetTickCount64() - start < 10000;
         ::Sleep(10))
        if (done())
            return true;
    return false;
}

std::wstring inQuotes(const std::string& text) {
    return L"\"" + wide(text) + L"\"";
}

} // namespace

// Wine 8 answers CreateSymbolicLinkW with success but makes no link; and its
// DeleteFileW on a link deletes the target and keeps the link. A Unix link
// in a folder that Wine shows is a link for the Windows side too, and Wine can
// start the Unix `ln` and `rm` that make and remove one.
SymbolicLink::SymbolicLink(const std::string& target, std::filesystem::path name)
    : name_(std::move(name)) {
    if (runsUnderWine()) {
        std::string unixTarget = target;
        for (char& c : unixTarget)
            if (c == '\\')
                c = '/';
        if (!runUnixProgram("/bin/ln",
                            L"-s " + inQuotes(unixTarget) + L" " + inQuotes(unixNameOf(name_)),
                            [this] { return nameExists(name_); }))
            failure_ = "Wine's ln made no link";
        return;
    }
    std::wstring windowsTarget = wide(target);
    for (wchar_t& c : windowsTarget)
        if (c == L'/')
            c = L'\\';
    if (!::CreateSymbolicLinkW(name_.c_str(), windowsTarget.c_str(),
                               SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE))
        failure_ = "this user may not make symbolic links (error " +
                   std::to_string(::GetLastError()) + ")";
}

SymbolicLink::~SymbolicLink() {
    if (!failure_.empty())
        return;
    if (runsUnderWine())
        runUnixProgram("/bin/rm", L"-f " + inQuotes(unixNameOf(name_)),
                       [this] { return !nameExists(name_); });
    else
        ::DeleteFileW(name_.c_str());
}

void dropRootPrivileges() {}

int threadPriority() {
    return ::GetThreadPriority(::GetCurrentThread());
}

int lowestThreadPriority() {
    return THREAD_PRIORITY_IDLE;
}

std::string writeWhileAnotherProgramActs(const std::function<void()>& write,
                                         const std::function<void()>& meanwhile) {
    auto& calls = sys::windows::systemCalls();
    const auto making = calls.createFile;
    bool acted = false;
    // The draft is made once the file is read, and put in its place only
    // after the file has been looked at again.
    calls.createFile = [&](LPCWSTR name, DWORD access, DWORD share, DWORD disposition,
                           DWORD attributes) {
        if (!acted && std::wstring_view(name).ends_with(L".tolvane-draft")) {
            acted = true;
            meanwhile();
        }
        return making(name, access, share, disposition, attributes);
    };
    std::string failure;
    try {
        write();
    } catch (const std::exception& error) {
        failure = std::string("the write failed: ") + error.what();
    }
    calls.createFile = making;
    if (!acted && failure.empty())
        return "the writer made no draft";
    return failure;
}

} // namespace testsupport
