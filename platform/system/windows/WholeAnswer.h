#pragma once

// The system's functions that fill a buffer of the caller's (names, paths,
// variables) answer the length they wrote, or the length they need when the
// buffer is too small; a cut answer is never taken for the whole one.

#include <algorithm>
#include <cstddef>
#include <string>

#include <windows.h>

namespace sys::windows {

// Asks `ask` for its whole answer, however long: `ask` takes a buffer and its
// size in characters and returns the length it wrote or needs, 0 on failure
// (then the answer is empty). A function that answers with the buffer's own
// size when it cut (GetModuleFileNameW) gets a buffer twice as large.
template <typename Ask> std::wstring wholeAnswer(Ask ask) {
    std::wstring text(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = ask(text.data(), static_cast<DWORD>(text.size()));
        if (length == 0)
            return {};
        if (length < text.size()) {
            text.resize(length);
            return text;
        }
        text.resize(std::max(static_cast<std::size_t>(length) + 1, text.size() * 2));
    }
}

} // namespace sys::windows
