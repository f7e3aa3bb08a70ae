#pragma once

// Functions of system libraries that a start does not need, loaded on first
// use rather than named among the program's imports: a library the program
// imports is loaded before its window can show, and shell32 alone, with the
// libraries it pulls in, is a good part of a start under Wine. Each is loaded
// from the system's folder only, never from the program's or the current
// one, where anyone could leave a library of that name.

#include <windows.h>

namespace sys::windows {

// The system library `library`, from the system's folder; null when it cannot
// be had. Windows 7 without its 2011 loader update refuses the flag that
// asks for the system's folder alone: the library's full path there does as well.
HMODULE systemLibrary(const wchar_t* library);

// `name` of the system library `library`; null when it cannot be had.
template <typename Function> Function systemFunction(const wchar_t* library, const char* name) {
    const HMODULE module = systemLibrary(library);
    if (!module)
        return nullptr;
    return reinterpret_cast<Function>(reinterpret_cast<void*>(::GetProcAddress(module, name)));
}

} // namespace sys::windows
