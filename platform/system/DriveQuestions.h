#pragma once

// Questions to drives that a drive may take long to answer, or never: a
// disconnected network drive keeps its caller tens of seconds, a sleeping
// disk or an optical drive spins up first, a hung network mount may never
// return. The drive box asks them on threads of their own, each with a
// bound, so that the window keeps answering its user meanwhile, and keeps
// what each drive answered.
//
// Names are byte strings as in Folders.h; an error is the system's own code,
// errno on Linux, GetLastError() on Windows.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

namespace sys {

// The questions themselves, each of which may keep its caller as long as the
// drive takes. Tests put their own in place of the system's.
struct DriveQuestions {
    // What the drive's user knows it by: on Windows its volume name, or for a
    // network drive the connection it was made from ("\\server\share"), which
    // the system remembers, so that the network is not asked. A removable
    // drive is not asked, as that would spin up a floppy disk. Empty when the
    // drive has no name or cannot tell it.
    std::function<std::string(const std::string& root)> name;
    // Whether the drive can be browsed now: 0, or the system's reason why
    // not (its root is no folder, no disc is in it, its server is gone).
    std::function<int(const std::string& root)> reach;
};

// The system's own questions (posix/Drives.cpp, windows/Drives.cpp).
DriveQuestions systemDriveQuestions();

// The reason given for a drive that did not answer within its bound: the
// system's code for a timeout (ETIMEDOUT, ERROR_TIMEOUT).
int driveTimedOut();

// How long a drive is given to answer one question.
inline constexpr std::chrono::milliseconds driveAnswerBound{2000};

// One question asked on a thread of its own. The thread is never joined: a
// drive that never answers keeps it blocked until the process ends, which it
// does not delay. The thread holds a share of the one state it writes, so
// whoever asked may go away meanwhile; nothing it uses is freed under it.
template <typename Answer> class AskedQuestion {
public:
    using Clock = std::chrono::steady_clock;

    // Nothing asked.
    AskedQuestion() = default;

    // Starts asking. A thread the system cannot start leaves the question
    // unanswered, as a drive that does not answer would.
    explicit AskedQuestion(std::function<Answer()> question)
        : state_(std::make_shared<State>()) {
        try {
            std::thread([state = state_, question = std::move(question)] {
                std::optional<Answer> answer;
                try {
                    answer = question();
                } catch (...) {
                    // A question that fails has no answer: the drive counts as silent.
                }
                const std::lock_guard lock(state->mutex);
                state->answer = std::move(answer);
                state->done = true;
                state->doneChanged.notify_all();
            }).detach();
        } catch (const std::system_error&) {
        }
    }

    bool asked() const { return state_ != nullptr; }
    Clock::time_point askedAt() const { return state_ ? state_->askedAt : Clock::time_point(); }
    bool overdue(std::chrono::milliseconds bound) const {
        return state_ && Clock::now() - state_->askedAt >= bound;
    }

    // Whether the question has come back, with an answer or without one.
    bool done() const {
        if (!state_)
            return false;
        const std::lock_guard lock(state_->mutex);
        return state_->done;
    }

    // Waits at most until `deadline` for the question to come back: whether it has.
    bool waitUntil(Clock::time_point deadline) const {
        if (!state_)
            return false;
        std::unique_lock lock(state_->mutex);
        return state_->doneChanged.wait_until(lock, deadline, [this] { return state_->done; });
    }

    // The answer, once the question has come back with one.
    std::optional<Answer> answer() const {
        if (!state_)
            return std::nullopt;
        const std::lock_guard lock(state_->mutex);
        return state_->answer;
    }

private:
    struct State {
        const Clock::time_point askedAt = Clock::now();
        std::mutex mutex;
        std::condition_variable doneChanged;
        bool done = false;
        std::optional<Answer> answer;
    };
    std::shared_ptr<State> state_;
};

// What each drive answered to one question: each drive is asked at most once
// at a time, and an answer, once given, is kept. The owner, on one thread,
// starts the questions with ask() and takes in their answers with collect(),
// from a timer that runs while waiting() says so.
template <typename Answer> class DriveAnswers {
public:
    enum class State {
        unasked,
        asking,   // within its bound
        answered, // answer() has it
        silent,   // it did not answer within its bound; its answer may still come
    };

    DriveAnswers(std::function<Answer(const std::string& root)> question,
                 std::chrono::milliseconds bound)
        : question_(std::move(question))
        , bound_(bound) {}

    // Asks the drive at `root`, unless it has answered or is being asked.
    void ask(const std::string& root) {
        Drive& drive = drives_[root];
        takeAnswer(drive);
        if (drive.state == State::answered || (drive.asked.asked() && !drive.asked.done()))
            return;
        drive.asked = AskedQuestion<Answer>([question = question_, root] { return question(root); });
        drive.state = State::asking;
    }

    State state(const std::string& root) const {
        const auto found = drives_.find(root);
        return found == drives_.end() ? State::unasked : found->second.state;
    }

    // The drive's answer, once it has given one.
    const Answer* answer(const std::string& root) const {
        const auto found = drives_.find(root);
        return found == drives_.end() || !found->second.answer ? nullptr : &*found->second.answer;
    }

    // Takes in the answers that have come, and counts as silent each drive
    // asked longer ago than the bound: whether any drive's state changed.
    bool collect() {
        bool changed = false;
        for (auto& [root, drive] : drives_) {
            const State before = drive.state;
            if (!takeAnswer(drive) && drive.state == State::asking && drive.asked.overdue(bound_))
                drive.state = State::silent;
            changed = changed || drive.state != before;
        }
        return changed;
    }

    // Waits at most `time` in all for the drives being asked to answer.
    void waitFor(std::chrono::milliseconds time) const {
        const auto deadline = AskedQuestion<Answer>::Clock::now() + time;
        for (const auto& [root, drive] : drives_)
            if (drive.state == State::asking)
                drive.asked.waitUntil(deadline);
    }

    // Whether a drive is being asked within its bound.
    bool waiting() const {
        for (const auto& [root, drive] : drives_)
            if (drive.state == State::asking)
                return true;
        return false;
    }

private:
    struct Drive {
        State state = State::unasked;
        AskedQuestion<Answer> asked;
        std::optional<Answer> answer;
    };

    // Takes the answer of the drive's question once it has come back:
    // whether it had. A question that failed counts as unanswered.
    static bool takeAnswer(Drive& drive) {
        if (drive.state == State::answered || drive.state == State::unasked ||
            !drive.asked.done())
            return false;
        drive.answer = drive.asked.answer();
        drive.state = drive.answer ? State::answered : State::silent;
        return true;
    }

    std::function<Answer(const std::string&)> question_;
    std::chrono::milliseconds bound_;
    std::map<std::string, Drive> drives_;
};

// A move onto a drive, which first asks whether the drive answers: the
// browser moves only once it has, and reports a drive that does not answer
// within the bound.
class DriveVisit {
public:
    enum class Outcome { waiting, reached, failed };

    DriveVisit() = default;
    DriveVisit(const std::function<int(const std::string&)>& reach, std::string root,
               std::chrono::milliseconds bound)
        : root_(std::move(root))
        , bound_(bound)
        , asked_([reach, root = root_] { return reach(root); }) {}

    const std::string& root() const { return root_; }
    bool pending() const { return asked_.asked() && !finished_; }

    // Where the visit stands; `error` is the system's reason once it failed.
    Outcome outcome(int& error) const {
        if (const std::optional<int> answer = asked_.done() ? asked_.answer() : std::nullopt) {
            error = *answer;
            return *answer == 0 ? Outcome::reached : Outcome::failed;
        }
        if (asked_.done() || asked_.overdue(bound_)) {
            error = driveTimedOut();
            return Outcome::failed;
        }
        return Outcome::waiting;
    }

    // Waits at most `time` for the drive's answer.
    void waitFor(std::chrono::milliseconds time) const {
        asked_.waitUntil(AskedQuestion<int>::Clock::now() + time);
    }

    // The visit has been acted on.
    void finish() { finished_ = true; }

private:
    std::string root_;
    std::chrono::milliseconds bound_{};
    AskedQuestion<int> asked_;
    bool finished_ = false;
};

} // namespace sys
