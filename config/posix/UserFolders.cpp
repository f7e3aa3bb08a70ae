#include "UserFolders.h"

#include "Folders.h"

#include <pwd.h>
#include <unistd.h>

namespace settings {

void addUserFolders(Host& host) {
    // A relative XDG_CONFIG_HOME is invalid and ignored, as the XDG rules say.
    if (auto config = sys::environmentVariable("XDG_CONFIG_HOME");
        config && config->starts_with('/'))
        host.xdgConfigHome = std::move(config);
    if (auto home = sys::environmentVariable("HOME"); home && !home->empty()) {
        host.home = std::move(*home);
        return;
    }
    const passwd* user = ::getpwuid(::getuid());
    host.home = user && user->pw_dir ? user->pw_dir : "/";
}

} // namespace settings
