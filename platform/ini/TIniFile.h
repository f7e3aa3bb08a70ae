#pragma once

#include <string>
#include <string_view>
#include <utility>

// An INI file, known by its full name and holding nothing else: every read
// and every write goes straight to the file through the INI engine. Its
// strings are the program's text; the file holds them in the system's code
// page (Codepage.h), as the other programs that read it expect.
class TIniFile {
public:
    explicit TIniFile(std::string fileName)
        : fileName_(std::move(fileName)) {}

    const std::string& FileName() const { return fileName_; }

    // The stored value, or `defaultValue` when the file, section or key is missing.
    std::string ReadString(std::string_view section, std::string_view key,
                           std::string_view defaultValue) const;

    // Throws ini::WriteError ("Unable to write to <file name>") and leaves the
    // file as it was when the value cannot be written, a value that the code
    // page cannot hold included.
    void WriteString(std::string_view section, std::string_view key, std::string_view value);

private:
    std::string fileName_;
};
