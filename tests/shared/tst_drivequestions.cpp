// The rules by which the drive box asks drives that may answer slowly or
// never, on both systems: each question on a thread of its own with a bound,
// a drive asked at most once at a time, an answer kept once given, and a
// move onto a drive only once it has answered.

#include "DriveQuestions.h"
#include "Gate.h"
#include "Rows.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

using namespace std::chrono_literals;
using testsupport::RowName;
using State = sys::DriveAnswers<std::string>::State;
using Outcome = sys::DriveVisit::Outcome;

namespace {

using testsupport::Gate;

enum class Drive { answersAtOnce, answersSlowly, neverAnswers, fails };

// A drive as its question sees it; shared with the threads asking, which
// may outlive the test.
struct FakeDrive {
    Drive kind;
    std::chrono::milliseconds slowness{0};
    Gate gate;
    std::atomic<int> asked = 0;

    std::string name() {
        ++asked;
        if (kind == Drive::answersSlowly)
            std::this_thread::sleep_for(slowness);
        if (kind == Drive::neverAnswers)
            gate.wait();
        if (kind == Drive::fails)
            throw std::runtime_error("the drive's question failed");
        return "Volume";
    }
};

// Collects what the drives answered until `done` or the time is up.
template <typename Done>
bool collectUntil(sys::DriveAnswers<std::string>& answers, Done done,
                  std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        answers.collect();
        if (done())
            return true;
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(5ms);
    }
}

struct NameRow {
    const char* name;
    Drive drive;
    std::chrono::milliseconds slowness;
    std::chrono::milliseconds bound;
    // The state the drive settles in, and its answer there (empty for none).
    State settled;
    std::string answer;
};

void PrintTo(const NameRow& row, std::ostream* out) {
    testsupport::printRowName(row, out);
}

const NameRow nameRows[] = {
    {"drive that answers at once", Drive::answersAtOnce, 0ms, 1000ms, State::answered, "Volume"},
    {"slow drive within its bound", Drive::answersSlowly, 150ms, 2000ms, State::answered, "Volume"},
    {"drive that never answers", Drive::neverAnswers, 0ms, 150ms, State::silent, ""},
    {"drive whose question fails", Drive::fails, 0ms, 1000ms, State::silent, ""},
};

class DriveNames : public ::testing::TestWithParam<NameRow> {};

TEST_P(DriveNames, SettleAsTheDriveAnswers) {
    const NameRow& row = GetParam();
    const auto drive = std::make_shared<FakeDrive>();
    drive->kind = row.drive;
    drive->slowness = row.slowness;
    sys::DriveAnswers<std::string> answers([drive](const std::string&) { return drive->name(); },
                                           row.bound);
    EXPECT_EQ(answers.state("D:"), State::unasked);

    answers.ask("D:");
    EXPECT_TRUE(answers.state("D:") == State::asking || row.drive == Drive::answersAtOnce);
    EXPECT_TRUE(collectUntil(answers, [&] { return answers.state("D:") == row.settled; }, 5s))
        << "state " << static_cast<int>(answers.state("D:"));
    EXPECT_FALSE(answers.waiting());
    const std::string* answer = answers.answer("D:");
    EXPECT_EQ(answer ? *answer : std::string(), row.answer);
    drive->gate.open();
}

INSTANTIATE_TEST_SUITE_P(Rows, DriveNames, ::testing::ValuesIn(nameRows), RowName());

TEST(DriveAnswers, DriveIsAskedOnceAtATimeAndItsAnswerIsKept) {
    const auto drive = std::make_shared<FakeDrive>();
    drive->kind = Drive::neverAnswers;
    sys::DriveAnswers<std::string> answers([drive](const std::string&) { return drive->name(); },
                                           100ms);
    answers.ask("D:");
    answers.ask("D:");
    ASSERT_TRUE(collectUntil(answers, [&] { return answers.state("D:") == State::silent; }, 5s));
    // Silent, its question still pending: asked again, it is not asked twice.
    answers.ask("D:");
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(drive->asked, 1);

    // Its answer, late, is taken in and kept: no more questions.
    drive->gate.open();
    ASSERT_TRUE(collectUntil(answers, [&] { return answers.state("D:") == State::answered; }, 5s));
    answers.ask("D:");
    answers.collect();
    EXPECT_EQ(answers.state("D:"), State::answered);
    EXPECT_EQ(*answers.answer("D:"), "Volume");
    EXPECT_EQ(drive->asked, 1);
}

TEST(DriveAnswers, QuestionThatFailedIsAskedAgain) {
    const auto drive = std::make_shared<FakeDrive>();
    drive->kind = Drive::fails;
    sys::DriveAnswers<std::string> answers([drive](const std::string&) { return drive->name(); },
                                           1000ms);
    answers.ask("D:");
    ASSERT_TRUE(collectUntil(answers, [&] { return answers.state("D:") == State::silent; }, 5s));
    drive->kind = Drive::answersAtOnce;
    answers.ask("D:");
    EXPECT_TRUE(collectUntil(answers, [&] { return answers.state("D:") == State::answered; }, 5s));
    EXPECT_EQ(drive->asked, 2);
}

struct VisitRow {
    const char* name;
    Drive drive;
    int reason; // what the drive answers: 0 when it can be browsed
    Outcome outcome;
    bool timedOut; // the error is the system's code for a timeout
};

void PrintTo(const VisitRow& row, std::ostream* out) {
    testsupport::printRowName(row, out);
}

const VisitRow visitRows[] = {
    {"drive that answers is reached", Drive::answersAtOnce, 0, Outcome::reached, false},
    {"drive that answers slowly is reached", Drive::answersSlowly, 0, Outcome::reached, false},
    {"drive that refuses gives its reason", Drive::answersAtOnce, 2, Outcome::failed, false},
    {"silent drive has timed out", Drive::neverAnswers, 0, Outcome::failed, true},
    {"drive whose question fails has timed out", Drive::fails, 0, Outcome::failed, true},
};

class DriveVisits : public ::testing::TestWithParam<VisitRow> {};

TEST_P(DriveVisits, EndAsTheDriveAnswers) {
    const VisitRow& row = GetParam();
    const auto drive = std::make_shared<FakeDrive>();
    drive->kind = row.drive;
    drive->slowness = 150ms;
    const int reason = row.reason;
    const auto reach = [drive, reason](const std::string&) {
        drive->name();
        return reason;
    };
    sys::DriveVisit visit(reach, "D:", 400ms);
    EXPECT_TRUE(visit.pending());
    int error = -1;
    if (row.drive == Drive::answersSlowly || row.drive == Drive::neverAnswers) {
        EXPECT_EQ(visit.outcome(error), Outcome::waiting);
    }

    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (visit.outcome(error) == Outcome::waiting && std::chrono::steady_clock::now() < deadline)
        visit.waitFor(20ms);
    EXPECT_EQ(visit.outcome(error), row.outcome);
    EXPECT_EQ(error, row.timedOut ? sys::driveTimedOut() : row.reason);
    visit.finish();
    EXPECT_FALSE(visit.pending());
    drive->gate.open();
}

INSTANTIATE_TEST_SUITE_P(Rows, DriveVisits, ::testing::ValuesIn(visitRows), RowName());

} // namespace
