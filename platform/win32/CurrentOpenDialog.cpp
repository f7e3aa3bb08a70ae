// The system's current open-file dialog (IFileOpenDialog, Windows Vista and
// later): the address bar, the search box and the shell's own views that
// users know from every other program.

#include "OpenDialogs.h"

#include "Screen.h"
#include "WideText.h"
#include "windows/SystemLibraries.h"

#include <shobjidl.h>

#include <cstdio>
#include <stdexcept>
#include <utility>

namespace win32 {
namespace {

// Holds one reference to a COM object and gives it back when it goes.
template <typename Interface> class ComReference {
public:
    ComReference() = default;
    ~ComReference() {
        if (object_)
            object_->Release();
    }
    ComReference(const ComReference&) = delete;
    ComReference& operator=(const ComReference&) = delete;

    Interface* operator->() const { return object_; }
    Interface* get() const { return object_; }
    explicit operator bool() const { return object_ != nullptr; }
    // Where a call that hands out a reference puts it (IID_PPV_ARGS).
    Interface** put() { return &object_; }

private:
    Interface* object_ = nullptr;
};

// COM for this thread, apartment-threaded as the window's thread needs it,
// for as long as the dialog runs; a thread that has it already keeps it.
class ComApartment {
public:
    ComApartment()
        : result_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE)) {}
    ~ComApartment() {
        if (SUCCEEDED(result_))
            CoUninitialize();
    }
    // False on a thread that already runs COM multithreaded, where the
    // shell's dialog cannot run.
    bool apartmentThreaded() const { return result_ != RPC_E_CHANGED_MODE; }
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;

private:
    HRESULT result_;
};

// The read-only box's ID among the dialog's added controls.
constexpr DWORD readOnlyBox = 1;

std::string dialogFailure(HRESULT result) {
    char code[16];
    std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(result));
    return std::string("The open-file dialog could not be shown (error ") + code + ")";
}

void check(HRESULT result) {
    if (FAILED(result))
        throw std::runtime_error(dialogFailure(result));
}

// A typed name is taken as it stands: no check that the file or its folder
// exists, and a name typed in another letter case finds its file. Only file
// system paths can come back, and the current directory stays put: the
// window's browser keeps it as the folder it shows.
void setOptions(IFileOpenDialog& dialog, bool multiSelect) {
    FILEOPENDIALOGOPTIONS options = 0;
    check(dialog.GetOptions(&options));
    options &= ~static_cast<FILEOPENDIALOGOPTIONS>(FOS_FILEMUSTEXIST | FOS_PATHMUSTEXIST);
    options |= FOS_NOVALIDATE | FOS_FORCEFILESYSTEM | FOS_NOCHANGEDIR;
    if (multiSelect)
        options |= FOS_ALLOWMULTISELECT;
    check(dialog.SetOptions(options));
}

void setFileTypes(IFileOpenDialog& dialog, const std::vector<filenames::FileType>& types) {
    if (types.empty())
        return;
    std::vector<std::wstring> texts;
    for (const filenames::FileType& type : types) {
        texts.push_back(wide(type.description));
        texts.push_back(wide(type.mask));
    }
    std::vector<COMDLG_FILTERSPEC> filters;
    for (std::size_t index = 0; index < texts.size(); index += 2)
        filters.push_back({texts[index].c_str(), texts[index + 1].c_str()});
    check(dialog.SetFileTypes(static_cast<UINT>(filters.size()), filters.data()));
    check(dialog.SetFileTypeIndex(1));
}

// The starting folder, which the dialog then shows whatever folder it showed
// last. A folder that does not exist leaves the dialog's own choice.
void setFolder(IFileOpenDialog& dialog, const std::wstring& folder) {
    using CreateItem = HRESULT(WINAPI*)(PCWSTR, IBindCtx*, REFIID, void**);
    static const auto createItem = sys::windows::systemFunction<CreateItem>(
        L"shell32.dll", "SHCreateItemFromParsingName");
    ComReference<IShellItem> item;
    if (createItem &&
        SUCCEEDED(createItem(folder.c_str(), nullptr, IID_PPV_ARGS(item.put()))))
        dialog.SetFolder(item.get());
}

void addReadOnlyBox(IFileOpenDialog& dialog) {
    ComReference<IFileDialogCustomize> customize;
    if (SUCCEEDED(dialog.QueryInterface(IID_PPV_ARGS(customize.put()))))
        customize->AddCheckButton(readOnlyBox, L"Open as &read-only", FALSE);
}

// The file system path of each file chosen, in the dialog's order.
std::vector<std::string> chosenFiles(IFileOpenDialog& dialog) {
    ComReference<IShellItemArray> items;
    check(dialog.GetResults(items.put()));
    DWORD count = 0;
    check(items->GetCount(&count));
    std::vector<std::string> files;
    for (DWORD index = 0; index < count; ++index) {
        ComReference<IShellItem> item;
        check(items->GetItemAt(index, item.put()));
        wchar_t* path = nullptr;
        check(item->GetDisplayName(SIGDN_FILESYSPATH, &path));
        files.push_back(utf8(path));
        CoTaskMemFree(path);
    }
    return files;
}

} // namespace

std::optional<std::vector<std::string>> runCurrentOpenDialog(const OpenRequest& request) {
    const ComApartment apartment;
    if (!apartment.apartmentThreaded())
        return std::nullopt;
    ComReference<IFileOpenDialog> dialog;
    if (FAILED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER,
                                IID_PPV_ARGS(dialog.put()))))
        return std::nullopt;
    if (!request.title.empty())
        check(dialog->SetTitle(request.title.c_str()));
    setOptions(*dialog.get(), request.multiSelect);
    setFileTypes(*dialog.get(), request.types);
    setFolder(*dialog.get(), request.folder);
    // Offered whole: the folder it names does not become the starting one.
    if (!request.startingName.empty())
        check(dialog->SetFileName(request.startingName.c_str()));
    addReadOnlyBox(*dialog.get());

    // As the program's message boxes: it may come up before the program has
    // a window to stand over, and the system would put it in a corner.
    const CentreWhenActivated centred;
    const HRESULT shown = dialog->Show(request.owner);
    if (shown == HRESULT_FROM_WIN32(ERROR_CANCELLED))
        return std::vector<std::string>{};
    check(shown);
    return chosenFiles(*dialog.get());
}

} // namespace win32
