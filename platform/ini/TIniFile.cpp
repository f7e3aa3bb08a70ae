#include "TIniFile.h"

#include "Codepage.h"
#include "IniEngine.h"

namespace {

// A stored value never holds a line break, so this default tells a missing
// key from any value the file can hold.
constexpr std::string_view missing = "\n";

} // namespace

std::string TIniFile::ReadString(std::string_view section, std::string_view key,
                                 std::string_view defaultValue) const {
    const auto fileSection = sys::toFileText(section);
    const auto fileKey = sys::toFileText(key);
    if (!fileSection || !fileKey)
        return std::string(defaultValue);
    const std::string stored = ini::readString(fileName_, *fileSection, *fileKey, missing);
    return stored == missing ? std::string(defaultValue) : sys::fromFileText(stored);
}

void TIniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
    const auto fileSection = sys::toFileText(section);
    const auto fileKey = sys::toFileText(key);
    const auto fileValue = sys::toFileText(value);
    if (!fileSection || !fileKey || !fileValue)
        throw ini::WriteError(fileName_);
    ini::writeString(fileName_, *fileSection, *fileKey, *fileValue);
}
