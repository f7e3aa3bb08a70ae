#pragma once

#include <string>

// The message box routine: a modal box captioned with the application title,
// showing `text` with no icon and one "OK" button, centred on the screen. It
// returns when the user presses "OK" or closes the box. The text may carry
// file names, so its bytes are shown as displayName() shows a file name.
void ShowMessage(const std::string& text);

// The one way the browsers say that a folder cannot be opened: the folder
// and the system's reason (`error` is an errno value).
void ShowUnreadableFolder(const std::string& folder, int error);
