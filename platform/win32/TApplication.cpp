#include "TApplication.h"

#include "IniEngine.h"
#include "MessageBox.h"
#include "TForm.h"
#include "Win32.h"

#include <commctrl.h>

namespace {

TApplication* theApplication = nullptr;

// A portable program runs from Downloads or a USB stick, and its file browser
// moves the current directory anywhere: a library named like one of the
// system's, left in either folder, would be loaded in the system's place by
// whatever asks for it by name. From here on libraries come from the system's
// folder only. (What the program imports itself are the system's own
// libraries, which Windows takes from there or from its side-by-side store.)
// SetDefaultDllDirectories came with Windows 8 and an update of Windows 7: it
// is looked up, so that the program still starts without it.
void loadLibrariesFromTheSystemOnly() {
    SetDllDirectoryW(L"");
    using SetDefaultDllDirectoriesFunction = BOOL(WINAPI*)(DWORD);
    const HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    if (const auto setDefaultDllDirectories = reinterpret_cast<SetDefaultDllDirectoriesFunction>(
            reinterpret_cast<void*>(GetProcAddress(kernel, "SetDefaultDllDirectories"))))
        setDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
}

// A drive without its disk, read on a paint of the browser or a click in it,
// would bring up the system's "There is no disk in the drive" box in the
// middle of it: the failure comes back to the caller instead, which reports it.
void failCriticalErrorsQuietly() {
    const UINT mode = SetErrorMode(SEM_FAILCRITICALERRORS);
    SetErrorMode(mode | SEM_FAILCRITICALERRORS);
}

} // namespace

TApplication::TApplication(int& /*argc*/, char** /*argv*/) {
    // Before anything else runs, and so before any library is loaded on demand.
    loadLibrariesFromTheSystemOnly();
    failCriticalErrorsQuietly();
    theApplication = this;
}

TApplication::~TApplication() {
    // The windows go before the application whose title their boxes show.
    forms_.clear();
    theApplication = nullptr;
}

TApplication* TApplication::instance() {
    return theApplication;
}

void TApplication::Initialize() {
    INITCOMMONCONTROLSEX controls{};
    controls.dwSize = sizeof controls;
    controls.dwICC = ICC_STANDARD_CLASSES;
    InitCommonControlsEx(&controls);
}

void TApplication::adoptForm(std::unique_ptr<TForm> form) {
    forms_.push_back(std::move(form));
}

int TApplication::Run() {
    TForm* main = MainForm();
    if (!main || !main->Handle())
        return 0;
    main->Show();
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        // Tab and the arrow keys move between the controls as in a dialog.
        const HWND window = main->Handle();
        if (window && IsDialogMessageW(window, &message))
            continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}

void TApplication::ShowException(const std::exception& error) {
    // A failed write says why on a line of its own, so that the first line
    // reads as it always has.
    std::string message = std::string(error.what()) + '.';
    if (const auto* writeError = dynamic_cast<const ini::WriteError*>(&error);
        writeError && !writeError->reason().empty())
        message += '\n' + writeError->reason();
    win32::messageBox(message, MB_OK | MB_ICONSTOP);
}
