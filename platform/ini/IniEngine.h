#pragma once

// The INI engine: reading and writing one string of an INI file, with the
// meaning of the classic private-profile calls, made safe:
//
//  - reading gives the whole stored value, however long, or the default when
//    the file, the section or the key is missing or the file cannot be read;
//  - writing changes only the one line of the key (or adds the lines needed)
//    and keeps every other byte of the file; it replaces the file atomically
//    (but for the files named below), keeps its permissions (on Windows its
//    attributes), writes through a symbolic link to its target, refuses a
//    write-protected file, and on any failure throws WriteError and leaves
//    the file as it was;
//  - writers of one file take turns, so none loses another's change; and a
//    writer killed at any moment leaves the old or the new content, and
//    nothing beside it that the next write does not remove. Not so for a
//    file with other names (hard links), so that every name gets the new
//    content, nor on Linux for a file in a folder that allows no new file:
//    these are rewritten in place, the room claimed first so that a full
//    disk fails before the first byte changes, and no kill can be made safe
//    against that rewrite.
//
// Every read and every write gives the same bytes on Linux and on Windows:
// section, key and value are bytes, and so is the file. File names are the
// system layer's: bytes on Linux, UTF-8 on Windows.
//
// The engine stands on the C++ standard library, the system layer
// (platform/system: POSIX on Linux, the Win32 API on Windows) and the ASCII
// letter-case rule it shares with file names (platform/common), nothing else.

#include <stdexcept>
#include <string>
#include <string_view>

namespace sys {
enum class Failure; // System.h: why the system layer could not rewrite a file
}

namespace ini {

// The one error the engine raises. Its message is "Unable to write to " and
// the file's full name, as a user of the classic calls knows it; the reason
// says why, in a user's words, as one sentence ending in "." ("The file is
// read-only."), for the error display to show on a line of its own. An error
// raised without a reason has an empty one.
class WriteError : public std::runtime_error {
public:
    explicit WriteError(const std::string& fileName, std::string reason = {});
    // The system layer's failure, told in the same words as the engine's own.
    WriteError(const std::string& fileName, sys::Failure failure);

    const std::string& fileName() const noexcept { return fileName_; }
    const std::string& reason() const noexcept { return reason_; }

private:
    std::string fileName_;
    std::string reason_;
};

std::string readString(const std::string& fileName, std::string_view section, std::string_view key,
                       std::string_view defaultValue);

// Throws WriteError when the value holds CR, LF or NUL, when the section or key
// name could not be read back, when the file is not a regular file, starts
// with a UTF-16 byte-order mark, holds NUL bytes (it is no text file) or is
// larger than any INI file sensibly is, when the file cannot be replaced,
// when another writer keeps its turn for more than a few seconds, and when
// another program that does not take turns keeps changing it meanwhile.
void writeString(const std::string& fileName, std::string_view section, std::string_view key,
                 std::string_view value);

} // namespace ini
