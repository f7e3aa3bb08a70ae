#include "TIniFile.h"

#include "IniEngine.h"

namespace {

// A stored value never holds a line break, so this default tells a missing
// key from any value the file can hold.
constexpr std::string_view missing = "\n";

std::optional<std::string> inCodePage(std::string_view text,
                                      std::optional<sys::CodePage> codePage) {
    return codePage ? sys::toCodePage(text, *codePage) : std::optional(std::string(text));
}

} // namespace

std::optional<sys::CodePage> TIniFile::codePageNow() const {
    if (!codePage_)
        return std::nullopt;
    return sys::startsWithUtf8Mark(fileName_) ? sys::utf8CodePage : *codePage_;
}

std::string TIniFile::ReadString(std::string_view section, std::string_view key,
                                 std::string_view defaultValue) const {
    const auto codePage = codePageNow();
    const auto fileSection = inCodePage(section, codePage);
    const auto fileKey = inCodePage(key, codePage);
    if (!fileSection || !fileKey)
        return std::string(defaultValue);
    const std::string stored = ini::readString(fileName_, *fileSection, *fileKey, missing);
    if (stored == missing)
        return std::string(defaultValue);
    return codePage ? sys::fromCodePage(stored, *codePage) : stored;
}

void TIniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
    // Decided right before the engine reads the file for its write: a file
    // saved anew in the other form in between is the one race left open.
    const auto codePage = codePageNow();
    const auto fileSection = inCodePage(section, codePage);
    const auto fileKey = inCodePage(key, codePage);
    const auto fileValue = inCodePage(value, codePage);
    if (!fileSection || !fileKey || !fileValue)
        throw ini::WriteError(fileName_,
                              "The file's code page cannot hold the text to be written.");
    ini::writeString(fileName_, *fileSection, *fileKey, *fileValue);
}
