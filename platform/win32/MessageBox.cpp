#include "MessageBox.h"

#include "Screen.h"

#include "TApplication.h"
#include "WideText.h"

namespace {

std::string systemReason(int error) {
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, static_cast<DWORD>(error), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring reason = length ? std::wstring(text, length) : std::wstring();
    LocalFree(text);
    while (!reason.empty() &&
           (reason.back() == L'\n' || reason.back() == L'\r' || reason.back() == L'.'))
        reason.pop_back();
    return reason.empty() ? "error " + std::to_string(error) : win32::utf8(reason);
}

} // namespace

namespace win32 {

int messageBox(const std::string& text, UINT type) {
    const TApplication* application = TApplication::instance();
    const std::string title = application ? application->Title() : std::string();
    // Owned by the window the user works in, so that it stays modal to it;
    // none while the main window is not yet shown.
    HWND owner = GetActiveWindow();
    // Centred on the screen, not near its owner.
    const CentreWhenActivated centred;
    return MessageBoxW(owner, wide(text).c_str(), wide(title).c_str(), type);
}

} // namespace win32

void ShowMessage(const std::string& text) {
    win32::messageBox(text, MB_OK);
}

void ShowUnreadableFolder(const std::string& folder, int error) {
    win32::messageBox("Cannot open the folder \"" + folder + "\":\n" + systemReason(error) + '.',
                      MB_OK);
}
