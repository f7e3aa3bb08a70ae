#include "UserFolders.h"

#include "Folders.h"

namespace settings {

void addUserFolders(Host& host) {
    // A relative XDG_CONFIG_HOME is invalid and ignored, as the XDG rules say.
    if (auto config = sys::environmentVariable("XDG_CONFIG_HOME");
        config && config->starts_with('/'))
        host.xdgConfigHome = std::move(config);
    host.home = sys::homeFolder();
}

} // namespace settings
