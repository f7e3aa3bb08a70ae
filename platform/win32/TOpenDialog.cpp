#include "TOpenDialog.h"

#include "OpenDialogs.h"

#include "FileNames.h"
#include "Folders.h"
#include "Paths.h"
#include "TForm.h"
#include "WideText.h"
#include "Win32.h"
#include "windows/WholeAnswer.h"

namespace {

// The absolute folder `initialDir` names at this moment: a relative one
// (".\") lies in the working folder (the folder the browser shows), and
// "." and ".." are resolved. The one place where InitialDir is read.
std::wstring startingFolder(const std::string& initialDir) {
    const std::string folder = paths::rootOf(initialDir).empty()
                                   ? paths::childPath(sys::workingFolder(), initialDir)
                                   : initialDir;
    const std::wstring given = win32::wide(folder);
    const std::wstring full = sys::windows::wholeAnswer([&](wchar_t* buffer, DWORD size) {
        return GetFullPathNameW(given.c_str(), size, buffer, nullptr);
    });
    return full.empty() ? given : full;
}

} // namespace

bool TOpenDialog::Execute() {
    return Execute(SystemDialog::current);
}

bool TOpenDialog::Execute(SystemDialog which) {
    win32::OpenRequest request;
    // Before the window is first shown the dialog stands on its own: one
    // owned by a hidden window has no taskbar entry and is easily lost.
    const HWND owner = owner_.Handle();
    request.owner = owner && IsWindowVisible(owner) ? owner : nullptr;
    request.title = win32::wide(title_);
    request.folder = startingFolder(initialDir_);
    request.types = filenames::splitFilter(filter_);
    request.multiSelect = (options_ & ofAllowMultiSelect) != 0;
    request.startingName = win32::wide(fileName_);

    std::optional<std::vector<std::string>> files;
    if (which == SystemDialog::current)
        files = win32::runCurrentOpenDialog(request);
    if (!files)
        files = win32::runClassicOpenDialog(request);
    if (files->empty())
        return false;
    files_ = std::move(*files);
    fileName_ = files_.front();
    return true;
}
