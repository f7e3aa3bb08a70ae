#include "Codepage.h"

// Linux has no code page of its own: names and values are bytes, both in the
// program and in the file.

namespace sys {

std::optional<std::string> toFileText(std::string_view text) {
    return std::string(text);
}

std::string fromFileText(std::string_view bytes) {
    return std::string(bytes);
}

} // namespace sys
