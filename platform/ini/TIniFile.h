#pragma once

#include "Codepage.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>

// An INI file, known by its full name and holding nothing else: every read
// and every write goes straight to the file through the INI engine.
//
// Its strings are the program's text; the file holds them in the code page
// of the programs that read it (Codepage.h): by default the system's, which
// on Linux leaves the bytes as they are. A file that begins with the UTF-8
// byte-order mark holds UTF-8 whatever the code page, as the Windows profile
// functions read such a file; which form a file holds is decided at each
// read and each write, from the file as it is then.
class TIniFile {
public:
    explicit TIniFile(std::string fileName,
                      std::optional<sys::CodePage> codePage = sys::ansiCodePage())
        : fileName_(std::move(fileName))
        , codePage_(codePage) {}

    const std::string& FileName() const { return fileName_; }

    // The stored value, or `defaultValue` when the file, section or key is missing.
    std::string ReadString(std::string_view section, std::string_view key,
                           std::string_view defaultValue) const;

    // Throws ini::WriteError ("Unable to write to <file name>") and leaves the
    // file as it was when the value cannot be written, a value that the code
    // page cannot hold included.
    void WriteString(std::string_view section, std::string_view key, std::string_view value);

private:
    // The code page the file's text is in now; none: bytes as they are.
    std::optional<sys::CodePage> codePageNow() const;

    std::string fileName_;
    std::optional<sys::CodePage> codePage_;
};
