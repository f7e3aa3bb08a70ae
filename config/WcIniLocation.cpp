// Where WINCMD.INI lies: remembered in the settings file, asked for on the
// first run and on "Change...", shown in the window.

#include "NameText.h"
#include "SettingsFile.h"
#include "Unit1.h"

#include <QScopeGuard>

namespace {

constexpr std::string_view settingsSection = "main";
constexpr std::string_view settingsKey = "wcini_path";

} // namespace

void TForm1::FormCreate(QObject* /*Sender*/) {
    IniOpen1->setTitle("Select the location of WINCMD.INI");
    IniOpen1->setInitialDir("./");
    IniOpen1->setOptions(TOpenDialog::ofAllowMultiSelect);
    IniOpen1->setFilter("WINCMD.INI file|wincmd.ini");

    SettingsIni = std::make_unique<TIniFile>(settings::settingsFileName());
    WcIniPath = SettingsIni->ReadString(settingsSection, settingsKey, "");
    SettingsIni.reset();

    if (WcIniPath.empty()) {
        // The dialog's answer is not consulted: only FileName decides.
        IniOpen1->Execute();
        if (!IniOpen1->FileName().empty()) {
            rememberWcIniPath(IniOpen1->FileName());
            WcIniPath = IniOpen1->FileName();
        }
    }

    Label3->setCaption(WcIniPath.empty() ? QStringLiteral("not defined!!!")
                                         : displayName(WcIniPath));
    // The drives offered are those the file manager sees, from the Wine prefix it runs in.
    DriveComboBox1->setWineFile(WcIniPath);
}

void TForm1::Button1Click(QObject* /*Sender*/) {
    if (!IniOpen1->Execute() || IniOpen1->FileName().empty())
        return;
    // The settings are written before the field changes, so a failed write changes nothing.
    rememberWcIniPath(IniOpen1->FileName());
    WcIniPath = IniOpen1->FileName();
    Label3->setCaption(displayName(WcIniPath));
    // The drives offered are those the file manager sees, from the Wine prefix it runs in.
    DriveComboBox1->setWineFile(WcIniPath);
}

void TForm1::rememberWcIniPath(const std::string& path) {
    const std::string settingsFile = settings::settingsFileName();
    settings::createFolderOf(settingsFile);
    SettingsIni = std::make_unique<TIniFile>(settingsFile);
    // Released also when the write fails.
    const auto release = qScopeGuard([this] { SettingsIni.reset(); });
    SettingsIni->WriteString(settingsSection, settingsKey, path);
}
