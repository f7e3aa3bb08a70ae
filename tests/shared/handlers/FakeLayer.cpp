/*
 * Answers dialogs, message boxes and INI access from memory, through one shared Layer. Its script
 * holds the answers to give, and its record collects what the code under test did. The script has
 * to be filled after reset() and before an event is dispatched, because answers are looked up
 * during the call. INI writes go back into the script, so later reads see them.
 */
#include "FakeLayer.h"

#include "FileManagerPath.h"
#include "MessageBox.h"
#include "SettingsFile.h"
#include "TIniFile.h"
#include "TOpenDialog.h"

#include <exception>
#include <stdexcept>

namespace fakelayer {

Layer& layer() {
    static Layer theLayer;
    return theLayer;
}

void reset() {
    // Assigns over the same object, so references to it stay valid. No TIniFile may live across
    // this, or its destructor would lower the fresh count.
    layer() = Layer();
}

void dispatch(const TNotifyEvent& event, TObject* Sender) {
    if (!event)
        return;
    try {
        event(Sender);
    } catch (const std::exception& error) {
        // An exception ends as an error box with a full stop added: "Unable to write to a.ini" is
        // shown as "Unable to write to a.ini.".
        layer().record.shown.push_back({Box::Error, std::string(error.what()) + "."});
    }
}

} // namespace fakelayer

using fakelayer::layer;

void ShowMessage(const std::string& text) {
    layer().record.shown.push_back({fakelayer::Box::Message, text});
}

bool TOpenDialog::Execute() {
    auto& [script, record] = layer();
    // Recorded before the answer is looked up, so cancelled runs count too.
    record.dialogRuns.push_back({Title(), InitialDir(), Options(), Filter()});
    if (script.dialogAnswers.empty()) {
        // The flag tells a run with no answer left from a scripted cancel, as both return false.
        record.unscriptedDialog = true;
        return false;
    }
    // Copied, since pop_front destroys the queued element.
    const fakelayer::DialogAnswer answer = script.dialogAnswers.front();
    script.dialogAnswers.pop_front();
    if (!answer)
        return false;
    // Only FileName changes; Files keeps its earlier content.
    setFileName(*answer);
    return true;
}

TIniFile::TIniFile(std::string fileName, std::optional<unsigned> codePage)
    : fileName_(std::move(fileName)) {
    // Reads the member, because the parameter has been moved from. Both lists grow together, so
    // equal indexes describe the same opening.
    layer().record.iniOpenings.push_back(fileName_);
    layer().record.iniCodePages.push_back(codePage);
    ++layer().record.liveIniObjects;
}

TIniFile::~TIniFile() {
    --layer().record.liveIniObjects;
}

std::string TIniFile::ReadString(std::string_view section, std::string_view key,
                                 std::string_view defaultValue) const {
    const auto& files = layer().script.iniFiles;
    const auto file = files.find(fileName_);
    if (file == files.end())
        return std::string(defaultValue);
    const auto entry = file->second.find({std::string(section), std::string(key)});
    // A stored empty string is returned as it is, not replaced by the default.
    return entry == file->second.end() ? std::string(defaultValue) : entry->second;
}

void TIniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
    // Checked first, so a refused write leaves the stored entry unchanged.
    if (layer().script.unwritable.contains(fileName_))
        throw std::runtime_error("Unable to write to " + fileName_);
    layer().script.iniFiles[fileName_][{std::string(section), std::string(key)}] = value;
}

namespace settings {

std::string settingsFileName() {
    return fakelayer::settingsFile;
}

// Nothing to create: INI contents live in the script, not on disk.
void createFolderOf(const std::string& /*settingsFileName*/) {}

} // namespace settings

namespace filemanager {

IconLibPath iconLibPathOf(const std::string& iconLibrary, const std::string& /*wcIniPath*/) {
    const auto& script = layer().script;
    // A refusal wins over a scripted name; a library with neither keeps its own path.
    if (const auto refusal = script.refusals.find(iconLibrary); refusal != script.refusals.end())
        return {.path = {}, .refusal = refusal->second};
    if (const auto name = script.fileManagerNames.find(iconLibrary);
        name != script.fileManagerNames.end())
        return {.path = name->second, .refusal = {}};
    return {.path = iconLibrary, .refusal = {}};
}

std::string wcIniRefusalOf(const std::string& wcIniPath) {
    const auto& refusals = layer().script.wcIniRefusals;
    const auto refusal = refusals.find(wcIniPath);
    return refusal == refusals.end() ? std::string() : refusal->second;
}

std::vector<WcIniFile> wcIniFilesOf(const std::string& wcIniPath) {
    const auto& scripted = layer().script.wcIniFiles;
    const auto files = scripted.find(wcIniPath);
    // An unscripted path stands for itself alone, without a code page, while a scripted empty list
    // gives no files.
    if (files == scripted.end())
        return {{.fileName = wcIniPath, .codePage = std::nullopt}};
    std::vector<WcIniFile> found;
    for (const auto& [fileName, codePage] : files->second)
        found.push_back({.fileName = fileName, .codePage = codePage});
    return found;
}

} // namespace filemanager
