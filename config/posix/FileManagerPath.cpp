// The file manager runs under Wine, where it reads Windows paths with drive
// letters, in the prefix's ANSI code page: a POSIX path, or a name in the
// program's UTF-8, would be stored, reported as installed, and mean nothing
// to it. WINCMD.INI outside any prefix is taken for the file manager of the
// user's own prefix, when that prefix reaches the icon library.

#include "FileManagerPath.h"

#include "IniText.h"
#include "WinePrefix.h"

#include <algorithm>
#include <string_view>

namespace filemanager {
namespace {

// Wine sets a prefix's code page from the locale; a prefix whose registry
// does not say is taken for the Western one that Wine gives the C locale.
sys::CodePage codePageOf(const std::string& prefix) {
    return wine::ansiCodePageOf(prefix).value_or(1252);
}

// For WINCMD.INI outside any prefix, whose bytes no prefix's code page
// governs: the icon library as the file manager in the user's prefix names
// it, when a drive of that prefix reaches it by a name the same in every code
// page; else the path as it is, which a file manager elsewhere may read.
std::string pathOutsideAnyPrefix(const std::string& iconLibrary) {
    const auto prefix = wine::userPrefix();
    const auto windowsPath =
        prefix ? wine::windowsPathOf(iconLibrary, wine::drivesOf(*prefix)) : std::nullopt;
    if (!windowsPath || !std::ranges::all_of(windowsPath->names, wine::isWindowsName))
        return iconLibrary;
    const std::string path = windowsPath->text();
    const bool ascii = std::ranges::all_of(path, [](char c) { return (c & 0x80) == 0; });
    return ascii && path.size() < profileBufferBytes ? path : iconLibrary;
}

} // namespace

IconLibPath iconLibPathOf(const std::string& iconLibrary, const std::string& wcIniPath) {
    // A name holding a line break is no value the INI engine stores.
    if (!ini::isStorableValue(iconLibrary))
        return {.path = {}, .refusal = iconLibRefusal(iconLibrary, lineBreakReason)};
    const auto prefix = wine::prefixOf(wcIniPath);
    if (!prefix)
        return {.path = pathOutsideAnyPrefix(iconLibrary), .refusal = {}};
    const auto windowsPath = wine::windowsPathOf(iconLibrary, wine::drivesOf(*prefix));
    if (!windowsPath)
        return {.path = {},
                .refusal = iconLibRefusal(iconLibrary,
                                          "the Wine prefix " + *prefix + " has no drive for it")};
    // "\" would split a Linux name in two, and ":" and the rest cannot stand
    // in a Windows name at all.
    if (!std::ranges::all_of(windowsPath->names, wine::isWindowsName))
        return {.path = {},
                .refusal = iconLibRefusal(iconLibrary,
                                          "its path holds a character that Windows names cannot "
                                          "hold (\\ : * ? \" < > | or a control character)")};
    // Wine has no short names to fall back on.
    const std::string path = windowsPath->text();
    switch (readableIn(path, codePageOf(*prefix))) {
    case Readable::Yes:
        return {.path = path, .refusal = {}};
    case Readable::NotInCodePage:
        return {.path = {}, .refusal = iconLibRefusal(iconLibrary, codePageReason)};
    case Readable::TooLong:
        break;
    }
    return {.path = {}, .refusal = iconLibRefusal(iconLibrary, tooLongReason)};
}

std::string wcIniRefusalOf(const std::string& wcIniPath) {
    // Under Wine the file manager opens its settings by their Windows name.
    const auto prefix = wine::prefixOf(wcIniPath);
    if (!prefix)
        return {};
    const auto windowsPath = wine::windowsPathOf(wcIniPath, wine::drivesOf(*prefix));
    if (windowsPath && !sys::toCodePage(windowsPath->text(), codePageOf(*prefix)))
        return wcIniRefusal(wcIniPath, wcIniCodePageReason);
    return {};
}

std::vector<WcIniFile> wcIniFilesOf(const std::string& wcIniPath) {
    // The file manager under Wine reads the prefix's code page; every other
    // reader gets the program's bytes.
    const auto prefix = wine::prefixOf(wcIniPath);
    return {{.fileName = wcIniPath,
             .codePage = prefix ? std::optional(codePageOf(*prefix)) : std::nullopt}};
}

} // namespace filemanager
