// Installing an icon library: its path becomes the file manager's IconLib
// setting in WINCMD.INI.

#include "FileManagerPath.h"
#include "MessageBox.h"
#include "Unit1.h"

void TForm1::FileListBox1DblClick(TObject* /*Sender*/) {
    if (WcIniPath.empty()) {
        ShowMessage("Error! Select WINCMD.INI first!");
        return;
    }
    // The entry is taken and checked before WINCMD.INI is opened, so that a
    // file that cannot be installed is refused for its own reason.
    const std::string iconLibrary = FileListBox1->FileName();
    // A double-click on no entry (an empty list, empty space) installs nothing:
    // an empty IconLib would wipe the user's setting while reporting success.
    if (iconLibrary.empty())
        return;
    const filemanager::IconLibPath value = filemanager::iconLibPathOf(iconLibrary, WcIniPath);
    if (value.refused()) {
        ShowMessage(value.refusal);
        return;
    }
    // Every file the file manager may read its settings from gets the value,
    // so that the message below is true of whichever it reads; the first
    // write that fails ends the handler with the error naming its file.
    for (const filemanager::WcIniFile& file : filemanager::wcIniFilesOf(WcIniPath)) {
        TIniFile wincmdIni(file.fileName, file.codePage);
        wincmdIni.WriteString("Configuration", "IconLib", value.path);
    }
    ShowMessage("Icon library changed!");
}
