// Installing an icon library: its path becomes the file manager's IconLib
// setting in WINCMD.INI.

#include "MessageBox.h"
#include "NameText.h"
#include "Unit1.h"
#include "WinePrefix.h"

#include <string_view>

namespace {

using namespace std::string_view_literals;

// CR, LF and NUL end an INI line early, so a name holding one cannot be
// stored as a value (the INI engine refuses it) and must not be offered.
bool holdsLineBreak(std::string_view name) {
    return name.find_first_of("\r\n\0"sv) != std::string_view::npos;
}

// The path to store as IconLib, as the file manager will read it. Under Wine
// it reads Windows paths with drive letters; a POSIX path would be stored,
// reported as installed, and mean nothing to it. Nothing, after telling the
// user why, when the file cannot be installed.
std::optional<std::string> installablePath(const std::string& iconLibrary,
                                           const std::string& wcIniPath) {
    if (holdsLineBreak(iconLibrary)) {
        ShowMessage(QStringLiteral("%1 cannot be installed: its name holds a line break.")
                        .arg(displayName(iconLibrary)));
        return std::nullopt;
    }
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
    // The entry is taken and checked before WINCMD.INI is opened, so that a
    // file that cannot be installed is refused for its own reason.
    const std::string iconLibrary = FileListBox1->FileName();
    // A double-click on no entry (an empty list, empty space) installs nothing:
    // an empty IconLib would wipe the user's setting while reporting success.
    if (iconLibrary.empty())
        return;
    const auto value = installablePath(iconLibrary, WcIniPath);
    if (!value)
        return;
    {
        TIniFile wincmdIni(WcIniPath);
        wincmdIni.WriteString("Configuration", "IconLib", *value);
    }
    ShowMessage("Icon library changed!");
}
