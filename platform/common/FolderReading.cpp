#include "FolderReading.h"

#include "Threads.h"

#include <condition_variable>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

namespace filenames {

struct FolderReading::State {
    State(std::string startingFolder, std::function<void()> whenDone)
        : started(std::move(startingFolder))
        , done(std::move(whenDone)) {}

    const std::string started;
    std::mutex mutex;
    std::condition_variable finished;
    // Cleared when the reading is forgotten; called under the mutex, so that
    // a forgetting owner never goes while it runs.
    std::function<void()> done;
    std::optional<FolderListing> listing;
    std::string folder;
    std::exception_ptr failure;

    void finish(std::string read, FolderListing result, std::exception_ptr error) {
        const std::lock_guard lock(mutex);
        folder = std::move(read);
        listing = std::move(result);
        failure = std::move(error);
        finished.notify_all();
        if (done)
            done();
    }
};

FolderReading::FolderReading(std::string folder, Read read, std::function<void()> done)
    : state_(std::make_shared<State>(std::move(folder), std::move(done))) {
    try {
        std::thread([state = state_, read = std::move(read)] {
            // A window being shown is drawn first where the two share a
            // processor; its lists fill right after.
            sys::lowerThreadPriority();
            run(state, read);
        }).detach();
    } catch (const std::system_error&) {
        // No thread to be had: the window waits, as it would without one.
        run(state_, read);
    }
}

FolderReading::~FolderReading() {
    forget();
}

FolderReading& FolderReading::operator=(FolderReading&& other) noexcept {
    if (this != &other) {
        forget();
        state_ = std::move(other.state_);
    }
    return *this;
}

bool FolderReading::ready() const {
    if (!state_)
        return false;
    const std::lock_guard lock(state_->mutex);
    return state_->listing.has_value();
}

FolderListing FolderReading::take(std::string& folder) {
    const std::shared_ptr<State> state = std::move(state_);
    if (!state)
        return {};
    std::unique_lock lock(state->mutex);
    state->finished.wait(lock, [&state] { return state->listing.has_value(); });
    // The owner takes the listing itself: it need not be told.
    state->done = nullptr;
    if (state->failure)
        std::rethrow_exception(state->failure);
    folder = state->folder;
    return std::move(*state->listing);
}

void FolderReading::forget() {
    // Let go of only after unlocking: the thread may hold the last other share.
    const std::shared_ptr<State> state = std::move(state_);
    if (!state)
        return;
    const std::lock_guard lock(state->mutex);
    state->done = nullptr;
}

void FolderReading::run(const std::shared_ptr<State>& state, const Read& read) {
    std::string folder = state->started;
    try {
        FolderListing listing = read(folder);
        state->finish(std::move(folder), std::move(listing), nullptr);
    } catch (...) {
        state->finish(std::move(folder), {}, std::current_exception());
    }
}

FolderReading::Read startingFolderReading(std::optional<FileMask> mask) {
    return [mask = std::move(mask)](std::string& folder) {
        return nearestListing(folder, [&mask](const std::string& path) {
            return mask ? listFolder(path, *mask) : listFolder(path);
        });
    };
}

} // namespace filenames
