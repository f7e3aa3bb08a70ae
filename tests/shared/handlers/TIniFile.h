#pragma once

#include <optional>
#include <string>
#include <string_view>

// An INI file held in the layer's script; a write to a file the script makes
// unwritable throws the INI write error. Every object alive is counted, and
// the code page it was made for is recorded.
class TIniFile {
public:
    explicit TIniFile(std::string fileName, std::optional<unsigned> codePage = std::nullopt);
    ~TIniFile();
    TIniFile(const TIniFile&) = delete;
    TIniFile& operator=(const TIniFile&) = delete;

    std::string ReadString(std::string_view section, std::string_view key,
                           std::string_view defaultValue) const;
    void WriteString(std::string_view section, std::string_view key, std::string_view value);

private:
    std::string fileName_;
};
