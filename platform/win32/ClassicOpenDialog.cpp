// The classic open-file dialog (GetOpenFileNameW, Explorer style), for the
// systems that have no current one. The current one is preferred: this one
// has no address bar and no search box.

#include "OpenDialogs.h"

#include "Paths.h"
#include "Screen.h"
#include "WideText.h"
#include "windows/SystemLibraries.h"

#include <cderr.h>
#include <commdlg.h>
#include <dlgs.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace win32 {
namespace {

// Room for the names of many files at once, grown while the user picks
// more. The system writes the whole choice here or, when it does not fit,
// none of it: only the size it needed.
constexpr std::size_t initialNameBuffer = std::size_t{1} << 16;

// What the dialog's hook works with while the dialog runs.
struct DialogRun {
    std::wstring startingName;
    std::wstring names;
};

// The file types as the system takes them: each description and pattern
// closed by a NUL, and the whole by one more. Empty for no file types.
std::wstring systemFilter(const std::vector<filenames::FileType>& fileTypes) {
    std::wstring types;
    for (const filenames::FileType& type : fileTypes) {
        types += wide(type.description);
        types += L'\0';
        types += wide(type.mask);
        types += L'\0';
    }
    if (!types.empty())
        types += L'\0';
    return types;
}

// The whole of the previous name goes into the name field once the dialog
// stands. Handed to the system in the name buffer instead, a name with a
// folder would make the dialog start in that folder rather than in
// InitialDir, and show the bare name.
void offerStartingName(HWND dialog, const std::wstring& name) {
    if (name.empty())
        return;
    // The name field is a combo box since Windows 2000, an edit box before;
    // the message to the one the dialog lacks does nothing.
    for (const int field : {cmb13, edt1})
        SendMessageW(dialog, CDM_SETCONTROLTEXT, static_cast<WPARAM>(field),
                     reinterpret_cast<LPARAM>(name.c_str()));
}

// Makes the name buffer hold what the files picked so far need: their folder
// and the names as the name field lists them (quoted, which is longer than
// the buffer's form). Growing it before OK is pressed is the only way a
// large choice is not lost: after a too small buffer the system gives back
// no name at all (and Wine writes past the buffer).
void makeRoomForSelection(HWND dialog, OPENFILENAMEW& request, std::wstring& names) {
    const LRESULT listed = SendMessageW(dialog, CDM_GETSPEC, 0, 0);
    const LRESULT folder = SendMessageW(dialog, CDM_GETFOLDERPATH, 0, 0);
    if (listed <= 0 || folder <= 0)
        return;
    const auto needed = static_cast<std::size_t>(listed) + static_cast<std::size_t>(folder) + 1;
    if (needed <= names.size())
        return;
    names.assign(std::max(needed, 2 * names.size()), L'\0');
    request.lpstrFile = names.data();
    request.nMaxFile = static_cast<DWORD>(names.size());
}

// The system's library of common dialogs, loaded when a dialog first runs:
// loaded with the program, it and what it pulls in cost every start a fifth
// of the program's memory and a tenth of its time (measured under Wine), for
// a dialog most starts never show.
struct CommonDialogs {
    BOOL(WINAPI* getOpenFileName)(LPOPENFILENAMEW) = nullptr;
    DWORD(WINAPI* extendedError)() = nullptr;
};

const CommonDialogs& commonDialogs() {
    static const CommonDialogs dialogs{
        sys::windows::systemFunction<decltype(CommonDialogs::getOpenFileName)>(L"comdlg32.dll",
                                                                              "GetOpenFileNameW"),
        sys::windows::systemFunction<decltype(CommonDialogs::extendedError)>(
            L"comdlg32.dll", "CommDlgExtendedError")};
    if (!dialogs.getOpenFileName || !dialogs.extendedError)
        throw std::runtime_error(
            "The open-file dialog could not be shown (comdlg32.dll cannot be loaded)");
    return dialogs;
}

UINT_PTR CALLBACK dialogHook(HWND hookDialog, UINT message, WPARAM /*wParam*/, LPARAM lParam) {
    if (message != WM_NOTIFY)
        return 0;
    const auto& notice = *reinterpret_cast<const OFNOTIFYW*>(lParam);
    auto& run = *reinterpret_cast<DialogRun*>(notice.lpOFN->lCustData);
    const HWND dialog = GetParent(hookDialog);
    if (notice.hdr.code == CDN_INITDONE) {
        offerStartingName(dialog, run.startingName);
        // As the program's message boxes: it may come up before the program
        // has a window to stand over, and the system would put it in a corner.
        centreOnScreen(dialog);
    } else if (notice.hdr.code == CDN_SELCHANGE)
        makeRoomForSelection(dialog, *notice.lpOFN, run.names);
    return 0;
}

// The entries the dialog wrote: each closed by a NUL, the last by two.
std::vector<std::wstring> entriesOf(const std::wstring& buffer) {
    std::vector<std::wstring> entries;
    std::size_t start = 0;
    while (start < buffer.size() && buffer[start] != L'\0') {
        const std::size_t end = buffer.find(L'\0', start);
        entries.emplace_back(buffer, start, end - start);
        start = end + 1;
    }
    return entries;
}

// A name that holds its drive or server and needs no folder: "C:\..." or
// "\\server\share\...".
bool isFullPath(const std::string& name) {
    const std::string root = paths::rootOf(name);
    return root.size() >= 3 && paths::isSeparator(root.back());
}

// The full paths of a choice. One entry is the full path of the one file
// chosen; with several, the first is their folder and the others their
// names. Typed full paths come after the folder too, and stand as they are.
std::vector<std::string> chosenFiles(const std::vector<std::wstring>& entries) {
    std::vector<std::string> files;
    if (entries.size() == 1) {
        files.push_back(utf8(entries.front()));
        return files;
    }
    const std::string folder = entries.empty() ? std::string() : utf8(entries.front());
    for (std::size_t index = 1; index < entries.size(); ++index) {
        const std::string name = utf8(entries[index]);
        files.push_back(isFullPath(name) ? name : paths::childPath(folder, name));
    }
    return files;
}

std::string dialogFailure(DWORD error) {
    char code[16];
    std::snprintf(code, sizeof code, "0x%04lX", static_cast<unsigned long>(error));
    return std::string("The open-file dialog could not be shown (error ") + code + ")";
}

} // namespace

std::vector<std::string> runClassicOpenDialog(const OpenRequest& request) {
    const std::wstring types = systemFilter(request.types);
    DialogRun run{request.startingName, std::wstring(initialNameBuffer, L'\0')};

    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = request.owner;
    dialog.lpstrFilter = types.empty() ? nullptr : types.c_str();
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = run.names.data();
    dialog.nMaxFile = static_cast<DWORD>(run.names.size());
    dialog.lpstrInitialDir = request.folder.c_str();
    dialog.lpstrTitle = request.title.empty() ? nullptr : request.title.c_str();
    // No check that the file or its folder exists, and the read-only box
    // shown. The window's file browser keeps the process's current directory
    // as the folder it shows, so the dialog must leave it where it was.
    dialog.Flags = OFN_EXPLORER | OFN_NOCHANGEDIR | OFN_ENABLEHOOK | OFN_ENABLESIZING;
    if (request.multiSelect)
        dialog.Flags |= OFN_ALLOWMULTISELECT;
    // The hook offers the starting name and grows the name room; with it
    // every Windows version shows the Explorer-style dialog.
    dialog.lCustData = reinterpret_cast<LPARAM>(&run);
    dialog.lpfnHook = &dialogHook;

    const CommonDialogs& dialogs = commonDialogs();
    if (!dialogs.getOpenFileName(&dialog)) {
        switch (const DWORD error = dialogs.extendedError()) {
        case 0:
            return {};
        case FNERR_BUFFERTOOSMALL:
            // Typed names beyond the room made for the picked ones: the
            // system hands back none of them, not even the first, and the
            // dialog is closed, so nothing of the choice can be kept.
            throw std::runtime_error(
                "Too many files were chosen at once to be read back; choose fewer files");
        default:
            throw std::runtime_error(dialogFailure(error));
        }
    }
    return chosenFiles(entriesOf(run.names));
}

} // namespace win32
