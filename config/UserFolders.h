#pragma once

// The user's folders that the settings rule needs, as each system keeps them
// (posix/, windows/).

#include "SettingsFile.h"

namespace settings {

// Fills in the user's folders of `host` for this system: on Linux
// xdgConfigHome and home, on Windows appData and programFilesFolders.
void addUserFolders(Host& host);

} // namespace settings
