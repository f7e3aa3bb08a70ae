#pragma once

// The INI engine: reading and writing one string of an INI file, with the
// meaning of the classic private-profile calls, made safe:
//
//  - reading gives the whole stored value, however long, or the default when
//    the file, the section or the key is missing or the file cannot be read;
//  - writing changes only the one line of the key (or adds the lines needed)
//    and keeps every other byte of the file; it replaces the file atomically,
//    keeps its permissions, writes through a symbolic link to its target, and
//    on any failure throws WriteError and leaves the file as it was;
//  - writers of one file take turns, so none loses another's change; and
//    where the folder allows a new file, a writer killed at any moment leaves
//    the old or the new content, and nothing beside it that the next write
//    does not remove. (A file in a folder that allows none is rewritten in
//    place, which no kill can be made safe against.)
//
// The engine stands on the C++ standard library and POSIX alone.

#include <stdexcept>
#include <string>
#include <string_view>

namespace ini {

// The one error the engine raises. Its message is "Unable to write to " and
// the file's full name.
class WriteError : public std::runtime_error {
public:
    explicit WriteError(const std::string& fileName);

    const std::string& fileName() const noexcept { return fileName_; }

private:
    std::string fileName_;
};

std::string readString(const std::string& fileName, std::string_view section,
                       std::string_view key, std::string_view defaultValue);

// Throws WriteError when the value holds CR, LF or NUL, when the section or key
// name could not be read back, when the file is not a regular file or starts
// with a UTF-16 byte-order mark, when the file cannot be replaced, and when
// another program that does not take turns keeps changing it meanwhile.
void writeString(const std::string& fileName, std::string_view section, std::string_view key,
                 std::string_view value);

} // namespace ini
