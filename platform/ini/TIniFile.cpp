#include "TIniFile.h"

#include "IniEngine.h"

std::string TIniFile::ReadString(std::string_view section, std::string_view key,
                                 std::string_view defaultValue) const {
    return ini::readString(fileName_, section, key, defaultValue);
}

void TIniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
    ini::writeString(fileName_, section, key, value);
}
