#pragma once

#include "Win32.h"

#include <string>

// The message box routine: a modal box captioned with the application title,
// showing `text` with no icon and one "OK" button, centred on the screen. It
// returns when the user presses "OK" or closes the box.
void ShowMessage(const std::string& text);

// The one way the browsers say that a folder cannot be opened: the folder
// and the system's reason (`error` is a GetLastError() code).
void ShowUnreadableFolder(const std::string& folder, int error);

namespace win32 {

// A system message box of `type` (MB_OK | MB_ICONSTOP, ...) with the
// application title as caption, owned by the program's active window and
// centred on the screen; its answer.
int messageBox(const std::string& text, UINT type);

} // namespace win32
