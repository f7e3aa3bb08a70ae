// The file manager runs on the same system and reads the program's own
// Windows paths, but through the ANSI profile functions: in the ANSI code
// page, into a buffer of MAX_PATH bytes. A name that code page cannot hold,
// or a path too long for the buffer, would be stored, reported as installed,
// and never found. And where Windows virtualizes the file manager, it reads
// a per-user copy of WINCMD.INI (VirtualStore.h).

#include "FileManagerPath.h"

#include "IniText.h"
#include "VirtualStore.h"
#include "windows/SystemCalls.h"
#include "windows/Utf8Names.h"
#include "windows/WholeAnswer.h"
#include "windows/WideNames.h"

#include <string_view>

#include <windows.h>

namespace filemanager {
namespace {



// The 8.3 name the volume keeps for `path`, or nothing: a volume may keep
// none, and then the system hands back the long name. Only past MAX_PATH is
// the short name asked for, and there Windows answers only the extended form.
std::optional<std::string> shortPathOf(const std::string& path) {
    const auto wide = sys::windows::wideNameOf(path);
    if (!wide)
        return std::nullopt;
    // The extended form takes a path as it stands: it is made full first.
    const std::wstring full = sys::windows::wholeAnswer([&](wchar_t* buffer, DWORD size) {
        return ::GetFullPathNameW(wide->c_str(), size, buffer, nullptr);
    });
    if (full.empty())
        return std::nullopt;
    const std::wstring longPath = sys::windows::extendedFormOf(full);
    const auto& shortPathName = sys::windows::systemCalls().shortPathName;
    const std::wstring shortPath = sys::windows::wholeAnswer([&](wchar_t* buffer, DWORD size) {
        return shortPathName(longPath.c_str(), buffer, size);
    });
    if (shortPath.empty())
        return std::nullopt;
    return sys::windows::utf8NameOf(sys::windows::withoutExtendedForm(shortPath));
}

} // namespace

IconLibPath iconLibPathOf(const std::string& iconLibrary, const std::string& /*wcIniPath*/) {
    // A name holding a line break is no value the INI engine stores.
    if (!ini::isStorableValue(iconLibrary))
        return {.path = {}, .refusal = iconLibRefusal(iconLibrary, lineBreakReason)};
    const sys::CodePage codePage = ::GetACP();
    switch (readableIn(iconLibrary, codePage)) {
    case Readable::Yes:
        return {.path = iconLibrary, .refusal = {}};
    case Readable::NotInCodePage:
        return {.path = {}, .refusal = iconLibRefusal(iconLibrary, codePageReason)};
    case Readable::TooLong:
        break;
    }
    // The short name names the same file in fewer bytes, where it fits.
    if (const auto shortPath = shortPathOf(iconLibrary);
        shortPath && readableIn(*shortPath, codePage) == Readable::Yes)
        return {.path = *shortPath, .refusal = {}};
    return {.path = {},
            .refusal =
                iconLibRefusal(iconLibrary, std::string(tooLongReason) +
                                                ", and its drive keeps no short name that fits")};
}

std::string wcIniRefusalOf(const std::string& wcIniPath) {
    // The file manager opens WINCMD.INI by its ANSI name.
    if (!sys::toCodePage(wcIniPath, ::GetACP()))
        return wcIniRefusal(wcIniPath, wcIniCodePageReason);
    return {};
}

std::vector<WcIniFile> wcIniFilesOf(const std::string& wcIniPath) {
    std::vector<WcIniFile> files;
    for (std::string& fileName : virtualstore::filesToWrite(
             wcIniPath, virtualstore::systemFolders(), virtualstore::mayWrite))
        files.push_back({.fileName = std::move(fileName), .codePage = ::GetACP()});
    return files;
}

} // namespace filemanager
