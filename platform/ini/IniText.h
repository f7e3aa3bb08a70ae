#pragma once

// The text half of the INI engine: pure functions over a file's bytes, so the
// rules can be tested and fuzzed without touching the disk.
//
// A file is read line by line; a line ends at CR LF, LF or a lone CR. A UTF-8
// byte-order mark at the very start is skipped. Section and key names match
// without regard to ASCII letter case, blanks around them ignored; the first
// matching section and, in it, the first matching key win. A key's line is
// one holding "=", or one that is just the key's name: the Windows functions
// take that as the key with no value, and so does this engine.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace ini {

// The value of `key` in `section`, or nothing when the section or key is
// missing or the key's line has no "=". Blanks around the value are dropped,
// and so is one matching pair of enclosing double or single quotes.
std::optional<std::string> findValue(std::string_view text, std::string_view section,
                                     std::string_view key);

// The file's bytes with `key` of `section` set to `value`, every other byte
// kept; nothing when the value stored there already reads back as `value`, so
// that there is nothing to write. The caller checks `isStorableValue` and
// `isStorableName` first.
std::optional<std::string> withValue(std::string_view text, std::string_view section,
                                     std::string_view key, std::string_view value);

// The same change as one splice, for a caller that writes the new file from
// the old bytes and the replacement without building it whole in memory: the
// bytes from `from` to `to` give way to `replacement`.
struct Edit {
    std::size_t from = 0;
    std::size_t to = 0;
    std::string replacement;

    std::string appliedTo(std::string_view text) const;
};

std::optional<Edit> editFor(std::string_view text, std::string_view section, std::string_view key,
                            std::string_view value);

// A value holding CR, LF or NUL would end its line early and could add lines of
// its own to the file, so it is refused.
bool isStorableValue(std::string_view value);

// A section or key name that could not be read back as itself: empty, holding
// CR, LF or NUL, or (for a key) holding "=" or starting like a comment or a
// section header.
bool isStorableSectionName(std::string_view section);
bool isStorableKeyName(std::string_view key);

// Text that starts with a UTF-16 byte-order mark is not in this engine's format.
bool isUtf16(std::string_view text);

// Text holding a NUL byte is no text file (a program, a picture) and is not
// written to.
bool holdsNulBytes(std::string_view text);

} // namespace ini
