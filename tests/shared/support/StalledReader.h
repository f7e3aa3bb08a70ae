#pragma once

// A folder that stops answering, for the file browser's tests on either
// toolkit: the system's own reader, except that a reading of one folder
// waits until the test lets it go.

#include "Browser.h"

#include <future>
#include <optional>
#include <string>
#include <utility>

namespace testsupport {

inline browser::Reader readerStalledAt(std::string stalled, std::shared_future<void> answered) {
    const browser::Reader system = browser::systemReader();
    return {.folder =
                [stalled = std::move(stalled), answered = std::move(answered),
                 read = system.folder](const std::string& folder,
                                       const std::optional<filenames::FileMask>& mask) {
                    if (folder == stalled)
                        answered.wait();
                    return read(folder, mask);
                },
            .files = system.files};
}

} // namespace testsupport
