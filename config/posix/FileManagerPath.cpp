// The file manager runs under Wine, where it reads Windows paths with drive
// letters, in the prefix's ANSI code page: a POSIX path, or a name in the
// program's UTF-8, would be stored, reported as installed, and mean nothing
// to it. WINCMD.INI outside any prefix belongs to no known file manager, and
// takes the path as it is.

#include "FileManagerPath.h"

#include "WinePrefix.h"

#include <algorithm>
#include <string_view>

namespace filemanager {
namespace {

using namespace std::string_view_literals;

// CR, LF and NUL end an INI line early, so a name holding one cannot be
// stored as a value (the INI engine refuses it) and must not be offered.
bool holdsLineBreak(std::string_view name) {
    return name.find_first_of("\r\n\0"sv) != std::string_view::npos;
}

// Wine sets a prefix's code page from the locale; a prefix whose registry
// does not say is taken for the Western one that Wine gives the C locale.
sys::CodePage codePageOf(const std::string& prefix) {
    return wine::ansiCodePageOf(prefix).value_or(1252);
}

} // namespace

IconLibPath iconLibPathOf(const std::string& iconLibrary, const std::string& wcIniPath) {
    if (holdsLineBreak(iconLibrary))
        return {.path = {}, .refusal = iconLibRefusal(iconLibrary, lineBreakReason)};
    const auto prefix = wine::prefixOf(wcIniPath);
    if (!prefix)
        return {.path = iconLibrary, .refusal = {}};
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
