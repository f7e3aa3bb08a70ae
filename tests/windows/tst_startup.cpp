// What the program does first, before anything else runs: libraries are
// loaded from the system's folder only, never from the program's folder or
// the current directory, where a portable program's download folder or USB
// stick may hold a library named like one of the system's; and a drive
// without its disk fails the call that reads it instead of bringing up the
// system's box.
//
// TOLVANE_PROGRAM is the program's path relative to this test's folder;
// TOLVANE_PLANTED the name of a library that does nothing, built beside this
// test.

#include "TApplication.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <windows.h>

#include <knownfolders.h>
#include <psapi.h>
#include <shlobj.h>

using testsupport::nameOf;
using testsupport::TemporaryFolder;
namespace fs = std::filesystem;

namespace {

fs::path ownFolder() {
    std::wstring path(MAX_PATH, L'\0');
    path.resize(GetModuleFileNameW(nullptr, path.data(), MAX_PATH));
    return fs::path(path).parent_path();
}

fs::path plantedLibrary() {
    return ownFolder() / TOLVANE_PLANTED;
}

// Names of the system's libraries that the program, its dialog, the visual
// styles and the shell load on demand, by name, on some version of Windows;
// none of them is one the program imports itself. Not among them: msimg32,
// which Wine 8's common controls load when they first draw, through a path
// that does not follow the process's choice of folders (measured: it comes
// from the program's folder whatever the program sets).
const wchar_t* const systemNames[] = {
    L"comdlg32.dll",      L"uxtheme.dll",  L"dwmapi.dll",     L"propsys.dll",
    L"version.dll",       L"oleacc.dll",   L"shcore.dll",     L"profapi.dll",
    L"cryptbase.dll",     L"windowscodecs.dll", L"explorerframe.dll", L"ntmarta.dll",
    L"textshaping.dll"};

// Whether the loader brings in library `name` with the system's libraries
// that the program imports, before any of its code runs: this test imports
// the same ones, and carries the program's manifest, which chooses the
// version of the common controls. No call of the program can choose where those come from
// (Wine takes them from the program's folder first); on Windows the
// program's imports are known system libraries or come from the side-by-side
// store. Only the libraries loaded on demand are the program's to guard.
bool loadedWithTheImports(const wchar_t* name) {
    return GetModuleHandleW(name) != nullptr;
}

::testing::AssertionResult plantIn(const fs::path& folder) {
    for (const wchar_t* name : systemNames) {
        if (loadedWithTheImports(name))
            continue;
        std::error_code error;
        fs::copy_file(plantedLibrary(), folder / name, fs::copy_options::overwrite_existing, error);
        if (error)
            return ::testing::AssertionFailure()
                   << "cannot plant " << nameOf(folder / name) << ": " << error.message();
    }
    return ::testing::AssertionSuccess();
}

// Wine may load its own version of a system library even where a file of
// that name lies first on the search path; told to prefer the file, it
// searches as Windows does, so that a planted one would be found. Windows
// ignores this.
std::wstring wineLoadsFilesFirst() {
    std::wstring names;
    for (const wchar_t* name : systemNames) {
        if (loadedWithTheImports(name))
            continue;
        std::wstring stem(name);
        stem.resize(stem.size() - 4);
        names += (names.empty() ? L"" : L",") + stem;
    }
    return L"WINEDLLOVERRIDES=" + names + L"=n,b";
}

// This process's environment with `variable` ("NAME=value") in place of its
// own, as CreateProcessW takes it.
std::wstring environmentWith(const std::wstring& variable) {
    const std::wstring name = variable.substr(0, variable.find(L'=') + 1);
    std::wstring block;
    wchar_t* const strings = GetEnvironmentStringsW();
    for (const wchar_t* entry = strings; *entry; entry += wcslen(entry) + 1)
        if (_wcsnicmp(entry, name.c_str(), name.size()) != 0)
            block.append(entry).push_back(L'\0');
    FreeEnvironmentStringsW(strings);
    block.append(variable).push_back(L'\0');
    block.push_back(L'\0');
    return block;
}

struct Found {
    DWORD process;
    const wchar_t* caption;
    HWND window = nullptr;
};

BOOL CALLBACK findWindowOf(HWND window, LPARAM found) {
    auto& wanted = *reinterpret_cast<Found*>(found);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    wchar_t text[128] = {};
    GetWindowTextW(window, text, 128);
    if (process == wanted.process && IsWindowVisible(window) &&
        std::wstring_view(text) == wanted.caption) {
        wanted.window = window;
        return FALSE;
    }
    return TRUE;
}

// The visible top-level window of `process` captioned `caption`, waited for.
HWND waitForWindow(DWORD process, const wchar_t* caption, std::chrono::seconds patience) {
    const auto end = std::chrono::steady_clock::now() + patience;
    do {
        Found found{process, caption};
        EnumWindows(&findWindowOf, reinterpret_cast<LPARAM>(&found));
        if (found.window)
            return found.window;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    } while (std::chrono::steady_clock::now() < end);
    return nullptr;
}

// The files of every module loaded in `process`.
std::vector<std::wstring> modulesOf(HANDLE process) {
    std::vector<HMODULE> modules(512);
    DWORD needed = 0;
    if (!EnumProcessModulesEx(process, modules.data(),
                              static_cast<DWORD>(modules.size() * sizeof(HMODULE)), &needed,
                              LIST_MODULES_ALL))
        return {};
    modules.resize(std::min<std::size_t>(modules.size(), needed / sizeof(HMODULE)));
    std::vector<std::wstring> files;
    for (const HMODULE module : modules) {
        std::wstring file(MAX_PATH * 4, L'\0');
        file.resize(GetModuleFileNameExW(process, module, file.data(),
                                         static_cast<DWORD>(file.size())));
        files.push_back(file);
    }
    return files;
}

std::wstring lower(std::wstring text) {
    std::transform(text.begin(), text.end(), text.begin(), towlower);
    return text;
}

// The folders the system's libraries come from: the Windows folder and the
// folders below it (System32, SysWOW64, the side-by-side store).
std::wstring windowsFolder() {
    wchar_t* known = nullptr;
    std::wstring folder;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Windows, 0, nullptr, &known)))
        folder = lower(known) + L"\\";
    CoTaskMemFree(known);
    return folder;
}

// A process that is ended, however the test ends.
struct Child {
    PROCESS_INFORMATION info{};
    ~Child() {
        if (info.hProcess) {
            if (WaitForSingleObject(info.hProcess, 0) == WAIT_TIMEOUT)
                TerminateProcess(info.hProcess, 1);
            WaitForSingleObject(info.hProcess, 5000);
            CloseHandle(info.hProcess);
            CloseHandle(info.hThread);
        }
    }
};

// The program as a user runs it from a download folder that holds libraries
// named like the system's, its first-run dialog showing a folder that holds
// them too: every module it has loaded while the dialog is up is the
// system's, and it still works.
TEST(StartUp, ProgramInADownloadFolderLoadsOnlyTheSystemsLibraries) {
    TemporaryFolder folder;
    ASSERT_TRUE(folder.isValid());
    const fs::path downloads = folder.path("Downloads");
    const fs::path shown = folder.path("Shown");
    fs::create_directory(downloads);
    fs::create_directory(shown);
    const fs::path program = downloads / "tolvane.exe";
    fs::copy_file(ownFolder() / TOLVANE_PROGRAM, program);
    ASSERT_TRUE(plantIn(downloads));
    ASSERT_TRUE(plantIn(shown));

    std::wstring environment = environmentWith(wineLoadsFilesFirst());
    std::wstring commandLine = L"\"" + program.wstring() + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    Child child;
    ASSERT_TRUE(CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE,
                               CREATE_UNICODE_ENVIRONMENT, environment.data(),
                               shown.c_str(), &startup, &child.info))
        << "error " << GetLastError();

    // No tolv.ini beside it: the first run asks for WINCMD.INI.
    const HWND dialog = waitForWindow(child.info.dwProcessId, L"Select the location of WINCMD.INI",
                                      std::chrono::seconds(20));
    ASSERT_NE(dialog, nullptr) << "the program's dialog did not come up";
    const std::vector<std::wstring> modules = modulesOf(child.info.hProcess);
    ASSERT_FALSE(modules.empty()) << "cannot list the program's modules, error " << GetLastError();
    const std::wstring system = windowsFolder();
    ASSERT_FALSE(system.empty());
    for (const std::wstring& module : modules) {
        if (lower(module) == lower(program.wstring()))
            continue;
        EXPECT_TRUE(lower(module).starts_with(system))
            << nameOf(fs::path(module)) << " is not the system's";
    }

    PostMessageW(dialog, WM_CLOSE, 0, 0);
    const HWND window = waitForWindow(child.info.dwProcessId, L"Tolvane", std::chrono::seconds(20));
    ASSERT_NE(window, nullptr) << "the program's window did not come up after the dialog";
    PostMessageW(window, WM_CLOSE, 0, 0);
    ASSERT_EQ(WaitForSingleObject(child.info.hProcess, 20000), WAIT_OBJECT_0);
    DWORD exitCode = 1;
    GetExitCodeProcess(child.info.hProcess, &exitCode);
    EXPECT_EQ(exitCode, 0u);
}

// The same promises inside one process, by name: a library beside the program
// or in the current directory is not found, the system's still are, and the
// error mode fails critical errors quietly.
TEST(StartUp, ApplicationObjectSearchesTheSystemsFolderOnlyAndFailsCriticalErrorsQuietly) {
    TemporaryFolder folder;
    ASSERT_TRUE(folder.isValid());
    fs::copy_file(plantedLibrary(), folder.path("tolvane_planted_here.dll"));
    wchar_t saved[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, saved);
    ASSERT_TRUE(SetCurrentDirectoryW(folder.root().c_str()));

    // Wine starts its programs with this mode already; Windows does not.
    SetErrorMode(0);
    static int argc = 1;
    static char name[] = "tst_startup";
    static char* argv[] = {name, nullptr};
    TApplication application(argc, argv);

    EXPECT_TRUE(GetErrorMode() & SEM_FAILCRITICALERRORS);
    for (const wchar_t* planted : {TOLVANE_PLANTED, L"tolvane_planted_here.dll"}) {
        const HMODULE loaded = LoadLibraryW(planted);
        EXPECT_EQ(loaded, nullptr) << nameOf(fs::path(planted)) << " was loaded by its bare name";
        if (loaded)
            FreeLibrary(loaded);
    }
    const HMODULE system = LoadLibraryW(L"version.dll");
    EXPECT_NE(system, nullptr) << "a library of the system's folder is not found by its name";
    if (system)
        FreeLibrary(system);
    SetCurrentDirectoryW(saved);
}

} // namespace
