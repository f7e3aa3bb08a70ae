#pragma once

// The system's two open-file dialogs, as TOpenDialog runs them: the current
// one (Windows Vista and later: address bar, search box, the shell's own
// views) and the classic one that older systems have. Both take the same
// request and give back the same answer, so that TOpenDialog's rules for
// FileName hold whichever runs.

#include "FileNames.h"
#include "Win32.h"

#include <optional>
#include <string>
#include <vector>

namespace win32 {

struct OpenRequest {
    // The window it belongs to; null while the program has no window on
    // screen. Either way it comes up in the middle of the screen.
    HWND owner = nullptr;
    std::wstring title;
    // The absolute folder it starts in.
    std::wstring folder;
    std::vector<filenames::FileType> types;
    bool multiSelect = false;
    // Offered whole in the name field; it does not move the starting folder.
    std::wstring startingName;
};

// The full paths chosen, in the order the dialog reports them; empty after a
// cancel. Neither checks that a typed file or its folder exists; both show a
// read-only check box, whose state is not used, and leave the process's
// current directory as it was. Both throw std::runtime_error when the dialog
// cannot be shown.

// Nothing (std::nullopt) where the system has no current dialog, or where
// the calling thread runs COM multithreaded, which the dialog cannot.
std::optional<std::vector<std::string>> runCurrentOpenDialog(const OpenRequest& request);
std::vector<std::string> runClassicOpenDialog(const OpenRequest& request);

} // namespace win32
