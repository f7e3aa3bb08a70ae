#pragma once

// A drive that answers when a test says so: questions asked of it wait at
// the gate until it is opened, or for ever.

#include <condition_variable>
#include <mutex>

namespace testsupport {

class Gate {
public:
    void wait() {
        std::unique_lock lock(mutex_);
        ++waiting_;
        opened_.notify_all();
        opened_.wait(lock, [this] { return open_; });
    }
    // Whether a question has come to the gate within `limit`.
    template <typename Duration> bool reached(Duration limit) {
        std::unique_lock lock(mutex_);
        return opened_.wait_for(lock, limit, [this] { return waiting_ > 0; });
    }
    void open() {
        const std::lock_guard lock(mutex_);
        open_ = true;
        opened_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable opened_;
    bool open_ = false;
    int waiting_ = 0;
};

} // namespace testsupport
