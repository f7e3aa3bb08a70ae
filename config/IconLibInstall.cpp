// Installing an icon library: its full path becomes the file manager's
// IconLib setting in WINCMD.INI.

#include "MessageBox.h"
#include "Unit1.h"

void TForm1::FileListBox1DblClick(QObject* /*Sender*/) {
    if (WcIniPath.empty()) {
        ShowMessage("Error! Select WINCMD.INI first!");
        return;
    }
    {
        TIniFile wincmdIni(WcIniPath);
        const std::string iconLibrary = FileListBox1->FileName();
        // A double-click on no entry (an empty list, empty space) installs nothing:
        // an empty IconLib would wipe the user's setting while reporting success.
        if (iconLibrary.empty())
            return;
        wincmdIni.WriteString("Configuration", "IconLib", iconLibrary);
    }
    ShowMessage("Icon library changed!");
}
