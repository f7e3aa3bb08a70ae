#pragma once

// A folder list's reading of its starting folder, done on a thread of its
// own, so that the window it is part of can be shown while a large folder
// (tens of thousands of icon libraries, each name matched and sorted) or a
// slow one (a network share) is still being read. Builds for both systems:
// the thread is the standard library's, and the window's thread is woken by
// whatever its toolkit offers (a posted event, a posted message).

#include "FileNames.h"

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace filenames {

class FolderReading {
public:
    // Reads `folder`, or the nearest folder above it that can still be read,
    // to which it then sets `folder` (nearestListing()).
    using Read = std::function<FolderListing(std::string& folder)>;

    // Reads nothing.
    FolderReading() = default;

    // Starts reading `folder`. Once read, `done` is called on the reading
    // thread, unless the reading has been forgotten first: it must only wake
    // the window's thread (post it a message), which then takes the listing.
    // Where no thread can be started, the folder is read here and now, and
    // `done` is called all the same.
    FolderReading(std::string folder, Read read, std::function<void()> done);

    // Forgets the reading: `done` is no longer called once this returns. The
    // thread is not waited for; it ends alone, and nothing it uses is freed
    // under it.
    ~FolderReading();
    FolderReading(FolderReading&& other) noexcept = default;
    FolderReading& operator=(FolderReading&& other) noexcept;
    FolderReading(const FolderReading&) = delete;
    FolderReading& operator=(const FolderReading&) = delete;

    // Whether a reading was started and its listing not taken yet.
    bool pending() const { return state_ != nullptr; }

    // Whether the listing has come, so that take() waits for nothing.
    bool ready() const;

    // Waits for the reading to end and hands over its listing, with `folder`
    // set to the folder it lists; the reading is then no longer pending. A
    // failure other than the system's (no memory left) is thrown here, on
    // the window's thread.
    FolderListing take(std::string& folder);

private:
    struct State;
    static void run(const std::shared_ptr<State>& state, const Read& read);
    void forget();

    std::shared_ptr<State> state_;
};

// What a folder list reads of its starting folder: the subfolders, and the
// files that `mask` matches when there is a file list to hand them to, of the
// folder or of the nearest folder above it that can be read.
FolderReading::Read startingFolderReading(std::optional<FileMask> mask);

} // namespace filenames
