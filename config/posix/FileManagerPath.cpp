// The file manager runs under Wine, where it reads Windows paths with drive
// letters: a POSIX path would be stored, reported as installed, and mean
// nothing to it.

#include "FileManagerPath.h"

#include "WinePrefix.h"

#include <string_view>

namespace filemanager {
namespace {

using namespace std::string_view_literals;

// CR, LF and NUL end an INI line early, so a name holding one cannot be
// stored as a value (the INI engine refuses it) and must not be offered.
bool holdsLineBreak(std::string_view name) {
    return name.find_first_of("\r\n\0"sv) != std::string_view::npos;
}

IconLibPath refused(const std::string& iconLibrary, std::string_view reason) {
    return {.path = {},
            .refusal = iconLibrary + " cannot be installed: " + std::string(reason) + "."};
}

} // namespace

IconLibPath iconLibPathOf(const std::string& iconLibrary, const std::string& wcIniPath) {
    if (holdsLineBreak(iconLibrary))
        return refused(iconLibrary, "its name holds a line break");
    // WINCMD.INI outside any prefix: the file manager is not known to run
    // under Wine, and the path stands as it is.
    const auto prefix = wine::prefixOf(wcIniPath);
    if (!prefix)
        return {.path = iconLibrary, .refusal = {}};
    if (auto windowsPath = wine::windowsPathOf(iconLibrary, wine::drivesOf(*prefix)))
        return {.path = *windowsPath, .refusal = {}};
    return refused(iconLibrary, "the Wine prefix " + *prefix + " has no drive for it");
}

} // namespace filemanager
