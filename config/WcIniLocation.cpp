// Where WINCMD.INI lies: remembered in the settings file, asked for on the
// first run and on "Change...", shown in the window.

#include "FileManagerPath.h"
#include "MessageBox.h"
#include "Paths.h"
#include "SettingsFile.h"
#include "Unit1.h"

#include <string_view>

namespace {

constexpr std::string_view settingsSection = "main";
constexpr std::string_view settingsKey = "wcini_path";

// Releases the settings file's INI object when the step that uses it ends,
// also when that step ends by an error.
class ReleaseOnExit {
public:
    explicit ReleaseOnExit(std::unique_ptr<TIniFile>& ini)
        : ini_(ini) {}
    ~ReleaseOnExit() { ini_.reset(); }
    ReleaseOnExit(const ReleaseOnExit&) = delete;
    ReleaseOnExit& operator=(const ReleaseOnExit&) = delete;

private:
    std::unique_ptr<TIniFile>& ini_;
};

// Whether the file manager could not open `wcIniPath`, once the user has
// been told why: such a choice is refused before it is stored, and the
// previous one stays.
bool refusedAsWcIni(const std::string& wcIniPath) {
    const std::string refusal = filemanager::wcIniRefusalOf(wcIniPath);
    if (!refusal.empty())
        ShowMessage(refusal);
    return !refusal.empty();
}

} // namespace

void TForm1::FormCreate(TObject* /*Sender*/) {
    IniOpen1->setTitle("Select the location of WINCMD.INI");
    // ".\" on Windows: the folder the browser shows at the moment the dialog runs.
    IniOpen1->setInitialDir(std::string{'.', paths::separatorOf()});
    IniOpen1->setOptions(TOpenDialog::ofAllowMultiSelect);
    IniOpen1->setFilter("WINCMD.INI file|wincmd.ini");

    const std::string settingsFile = settings::settingsFileName();
    SettingsIni = std::make_unique<TIniFile>(settingsFile);
    // A relative path, as only a hand-edited file holds, names the file
    // beside the settings file: taken from the folder the browser shows, it
    // would name a new WINCMD.INI wherever the user happens to browse.
    WcIniPath = paths::resolvedIn(paths::folderOf(settingsFile),
                                  SettingsIni->ReadString(settingsSection, settingsKey, ""));
    SettingsIni.reset();

    if (WcIniPath.empty()) {
        // The dialog's answer is not consulted: only FileName decides.
        IniOpen1->Execute();
        if (!IniOpen1->FileName().empty() && !refusedAsWcIni(IniOpen1->FileName())) {
            rememberWcIniPath(IniOpen1->FileName());
            WcIniPath = IniOpen1->FileName();
        }
    }

    Label3->setCaption(WcIniPath.empty() ? "not defined!!!" : WcIniPath);
    // The drives offered are those the file manager sees.
    DriveComboBox1->setFileManagerIni(WcIniPath);
}

void TForm1::Button1Click(TObject* /*Sender*/) {
    if (!IniOpen1->Execute() || IniOpen1->FileName().empty() ||
        refusedAsWcIni(IniOpen1->FileName()))
        return;
    // The settings are written before the field changes, so a failed write changes nothing.
    rememberWcIniPath(IniOpen1->FileName());
    WcIniPath = IniOpen1->FileName();
    Label3->setCaption(WcIniPath);
    // The drives offered are those the file manager sees.
    DriveComboBox1->setFileManagerIni(WcIniPath);
}

void TForm1::rememberWcIniPath(const std::string& path) {
    const std::string settingsFile = settings::settingsFileName();
    settings::createFolderOf(settingsFile);
    SettingsIni = std::make_unique<TIniFile>(settingsFile);
    const ReleaseOnExit release(SettingsIni);
    SettingsIni->WriteString(settingsSection, settingsKey, path);
}
