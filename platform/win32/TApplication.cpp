#include "TApplication.h"

#include "IniEngine.h"
#include "MessageBox.h"
#include "TForm.h"
#include "Win32.h"

#include <commctrl.h>

namespace {

TApplication* theApplication = nullptr;

} // namespace

TApplication::TApplication(int& /*argc*/, char** /*argv*/) {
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
