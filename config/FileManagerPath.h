#pragma once

// How the file manager is to name an icon library in its settings. Each
// system has its own answer (posix/, windows/); the handler that installs the
// library only asks.

#include <string>

namespace filemanager {

// The value to store as IconLib, or why there is none.
struct IconLibPath {
    // The icon library's path as the file manager reads it; empty when refused.
    std::string path;
    // Why the file cannot be installed, as a sentence naming it for the user;
    // empty when it can.
    std::string refusal;

    bool refused() const { return !refusal.empty(); }
};

// The path that the file manager whose settings lie in `wcIniPath` reads for
// the icon library `iconLibrary` (a full path as the file list gives it), or
// the reason why no path it reads names that file. Nothing is written.
IconLibPath iconLibPathOf(const std::string& iconLibrary, const std::string& wcIniPath);

} // namespace filemanager
