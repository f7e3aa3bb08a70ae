// Installing an icon library: its path becomes the file manager's IconLib
// setting in WINCMD.INI.

#include "MessageBox.h"
#include "NameText.h"
#include "Unit1.h"
#include "WinePrefix.h"

namespace {

// The path as the file manager will read it. Under Wine it reads Windows
// paths with drive letters; a POSIX path would be stored, reported as
// installed, and mean nothing to it. Nothing when the prefix has no drive
// that reaches the file.
std::optional<std::string> pathForFileManager(const std::string& iconLibrary,
                                              const std::string& wcIniPath) {
    const auto prefix = wine::prefixOf(wcIniPath);
    if (!prefix)
        return iconLibrary;
    if (auto windowsPath = wine::windowsPathOf(iconLibrary, wine::drivesOf(*prefix)))
        return windowsPath;
    ShowMessage(QStringLiteral("%1 cannot be installed: the Wine prefix %2 has no drive for it.")
                    .arg(displayName(iconLibrary), displayName(*prefix)));
    return std::nullopt;
}

} // namespace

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
        const auto value = pathForFileManager(iconLibrary, WcIniPath);
        if (!value)
            return;
        wincmdIni.WriteString("Configuration", "IconLib", *value);
    }
    ShowMessage("Icon library changed!");
}
