// The file manager runs on the same system and reads the program's own
// Windows paths as they are; but it reads them in the ANSI code page, so a
// name that code page cannot hold would be stored as another name.

#include "FileManagerPath.h"

#include <string_view>

#include <windows.h>

namespace filemanager {
namespace {

using namespace std::string_view_literals;

// CR, LF and NUL end an INI line early, so a name holding one cannot be
// stored as a value (the INI engine refuses it) and must not be offered.
bool holdsLineBreak(std::string_view name) {
    return name.find_first_of("\r\n\0"sv) != std::string_view::npos;
}

// Whether every character of the UTF-8 `name` has its own byte sequence in
// the ANSI code page: no default character put in, no look-alike chosen.
bool fitsAnsiCodePage(const std::string& name) {
    // With UTF-8 as the ANSI code page every name fits; the conversion would
    // refuse the checks below for that code page.
    if (name.empty() || ::GetACP() == CP_UTF8)
        return true;
    const int length = static_cast<int>(name.size());
    const int wideLength =
        ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, name.data(), length, nullptr, 0);
    if (wideLength <= 0)
        return false;
    std::wstring wide(static_cast<std::size_t>(wideLength), L'\0');
    ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, name.data(), length, wide.data(),
                          wideLength);
    BOOL usedDefault = FALSE;
    const int ansiLength = ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(),
                                                 wideLength, nullptr, 0, nullptr, &usedDefault);
    if (ansiLength <= 0)
        return false;
    std::string ansi(static_cast<std::size_t>(ansiLength), '\0');
    ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), wideLength, ansi.data(),
                          ansiLength, nullptr, &usedDefault);
    return !usedDefault;
}

IconLibPath refused(const std::string& iconLibrary, std::string_view reason) {
    return {.path = {},
            .refusal = iconLibrary + " cannot be installed: " + std::string(reason) + "."};
}

} // namespace

IconLibPath iconLibPathOf(const std::string& iconLibrary, const std::string& /*wcIniPath*/) {
    if (holdsLineBreak(iconLibrary))
        return refused(iconLibrary, "its name holds a line break");
    if (!fitsAnsiCodePage(iconLibrary))
        return refused(iconLibrary, "its name holds characters that the file manager cannot read");
    // Stored as UTF-8 here; the INI file's own code page is applied when it is written.
    return {.path = iconLibrary, .refusal = {}};
}

} // namespace filemanager
