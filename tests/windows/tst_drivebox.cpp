// The Windows drive box with drives that answer slowly or never, through
// questions put in place of the system's: the box never keeps the window
// waiting, shows each drive at once and its name when it comes, keeps what it
// learned, reports a chosen drive that stays silent and goes back, and a
// window closed while a drive is still being asked leaves nothing behind.

#include "DriveQuestions.h"
#include "FileControls.h"
#include "Folders.h"
#include "Gate.h"
#include "MessageBoxAnswers.h"
#include "TApplication.h"
#include "TestFiles.h"
#include "TForm.h"
#include "TitledApplication.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <windows.h>
#include <windowsx.h>

using namespace std::chrono_literals;
using testsupport::nameOf;
using testsupport::TemporaryFolder;
namespace fs = std::filesystem;
using Names = std::vector<std::string>;
using Clock = std::chrono::steady_clock;

namespace {

[[maybe_unused]] const auto* const applicationEnvironment =
    ::testing::AddGlobalTestEnvironment(new testsupport::TitledApplication);

using testsupport::Gate;

// What the drives of a test do when asked. C: answers its name after a
// while; Z: answers when its gate opens; whether Z: answers a move after a
// while instead is the test's to say. Shared with the threads asking, which
// may outlive the test.
struct Drives {
    Gate gate;
    std::chrono::milliseconds slowness = 500ms;
    bool zMovesSlowly = false;
    std::atomic<int> cNamesAsked = 0;
};

sys::DriveQuestions questions(const std::shared_ptr<Drives>& drives) {
    const sys::DriveQuestions system = sys::systemDriveQuestions();
    return {[drives](const std::string& root) {
                if (root == "C:\\") {
                    ++drives->cNamesAsked;
                    std::this_thread::sleep_for(drives->slowness);
                    return std::string("System");
                }
                if (root == "Z:\\")
                    drives->gate.wait();
                return std::string();
            },
            [drives, reach = system.reach](const std::string& root) {
                if (root == "Z:\\") {
                    if (drives->zMovesSlowly)
                        std::this_thread::sleep_for(drives->slowness);
                    else
                        drives->gate.wait();
                }
                return reach(root);
            }};
}

class BrowserForm : public TForm {
public:
    BrowserForm(const std::shared_ptr<Drives>& drives, std::chrono::milliseconds bound) {
        setCaption("Browser");
        setClientSize(337, 363);
        FileList = Own<TFileListBox>();
        FileList->setBounds(168, 120, 145, 209);
        FileList->setMask("*.icl");
        DirList = Own<TDirectoryListBox>();
        DirList->setBounds(16, 120, 145, 209);
        DriveBox = Own<TDriveComboBox>();
        DriveBox->setBounds(16, 336, 145, 19);
        DriveBox->setDriveQuestions(questions(drives), bound);
        DirList->setFileList(FileList);
        DriveBox->setDirList(DirList);
        Loaded();
    }

    TFileListBox* FileList;
    TDirectoryListBox* DirList;
    TDriveComboBox* DriveBox;
};

std::string utf8(const std::wstring& text) {
    return nameOf(fs::path(text));
}

std::string itemText(HWND box, int item) {
    std::wstring text(static_cast<std::size_t>(ComboBox_GetLBTextLen(box, item)), L'\0');
    ComboBox_GetLBText(box, item, text.data());
    return utf8(text);
}

int indexOf(const Names& names, const std::string& name) {
    const auto found = std::find(names.begin(), names.end(), name);
    return found == names.end() ? -1 : static_cast<int>(found - names.begin());
}

// Runs the thread's messages, as the program's loop does, until `done` or
// the time is up: whether `done` came.
template <typename Done> bool runMessagesUntil(Done done, std::chrono::milliseconds limit) {
    const auto deadline = Clock::now() + limit;
    while (!done()) {
        if (Clock::now() > deadline)
            return false;
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        Sleep(5);
    }
    return true;
}

// The user picks entry `item` of the closed box by the keyboard: typing its
// drive letter, which the system's box answers by selecting the entry and
// telling its window.
void pick(const TControl& box, int item) {
    const HWND window = box.Handle();
    const std::string text = itemText(window, item);
    ASSERT_FALSE(text.empty());
    SetFocus(window);
    SendMessageW(window, WM_CHAR, static_cast<WPARAM>(static_cast<unsigned char>(text.front())), 1);
    ASSERT_EQ(ComboBox_GetCurSel(window), item) << "the typed letter did not reach the entry";
}

void openList(HWND box) {
    ComboBox_ShowDropdown(box, TRUE);
}

using testsupport::MessageBoxAnswers;


class DriveBox : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder_.isValid());
        root_ = nameOf(folder_.root());
        saved_ = sys::currentDirectory();
        ASSERT_EQ(sys::setCurrentDirectory(root_), 0);
        ASSERT_EQ(root_.substr(0, 3), "C:\\");
        SetEnvironmentVariableW(L"=Z:", nullptr);
    }

    void TearDown() override {
        // The threads still asking end once their drives answer.
        drives_->gate.open();
        sys::setCurrentDirectory(saved_);
    }

    std::unique_ptr<BrowserForm> browse(std::chrono::milliseconds bound) const {
        return std::make_unique<BrowserForm>(drives_, bound);
    }

    TemporaryFolder folder_;
    std::string root_;
    std::string saved_;
    std::shared_ptr<Drives> drives_ = std::make_shared<Drives>();
};

TEST_F(DriveBox, NamesComeWithoutTheWindowWaitingAndAreKept) {
    const auto browser = browse(1500ms);
    TDriveComboBox& box = *browser->DriveBox;
    const int c = indexOf(box.Drives(), "C:\\");
    const int z = indexOf(box.Drives(), "Z:\\");
    ASSERT_GE(c, 0);
    ASSERT_GE(z, 0) << "a Wine prefix has the drive Z:";

    openList(box.Handle());
    EXPECT_TRUE(box.Asking()) << "the window waited for the drives' names";
    // Each drive is shown at once, by its letter.
    EXPECT_EQ(itemText(box.Handle(), c), "c:");
    EXPECT_EQ(itemText(box.Handle(), z), "z:");

    EXPECT_TRUE(runMessagesUntil([&] { return itemText(box.Handle(), c) == "c: System"; }, 5s));
    // Past its bound, the silent drive shows its letter and type.
    EXPECT_TRUE(runMessagesUntil([&] { return !box.Asking(); }, 5s));
    EXPECT_EQ(itemText(box.Handle(), z), "z: [local disk]");
    ComboBox_ShowDropdown(box.Handle(), FALSE);

    // Opened again, the list shows what it learned at once, without asking again.
    openList(box.Handle());
    EXPECT_EQ(itemText(box.Handle(), c), "c: System");
    EXPECT_EQ(drives_->cNamesAsked, 1);
    EXPECT_EQ(itemText(box.Handle(), z), "z: [local disk]");
    ComboBox_ShowDropdown(box.Handle(), FALSE);

    // The silent drive's answer, when it comes at last, is shown the next
    // time: the drive has no name.
    drives_->gate.open();
    runMessagesUntil([] { return false; }, 100ms);
    openList(box.Handle());
    EXPECT_TRUE(runMessagesUntil([&] { return itemText(box.Handle(), z) == "z:"; }, 5s))
        << itemText(box.Handle(), z);
    ComboBox_ShowDropdown(box.Handle(), FALSE);
}

TEST_F(DriveBox, SlowDriveIsMovedOntoWhenItAnswers) {
    drives_->zMovesSlowly = true;
    const auto browser = browse(3000ms);
    TDriveComboBox& box = *browser->DriveBox;
    const int z = indexOf(box.Drives(), "Z:\\");
    ASSERT_GE(z, 0);

    pick(box, z);
    EXPECT_TRUE(box.Asking()) << "the window waited for the drive";
    EXPECT_EQ(sys::workingFolder(), root_) << "moved before the drive answered";
    EXPECT_TRUE(runMessagesUntil([] { return sys::workingFolder() == "Z:\\"; }, 5s));
    EXPECT_EQ(browser->DirList->Directory(), "Z:\\");
    EXPECT_EQ(box.ItemIndex(), z);
}

TEST_F(DriveBox, SilentDriveIsReportedAndTheBoxGoesBack) {
    const auto browser = browse(800ms);
    TDriveComboBox& box = *browser->DriveBox;
    const int c = indexOf(box.Drives(), "C:\\");
    const int z = indexOf(box.Drives(), "Z:\\");
    ASSERT_GE(z, 0);
    MessageBoxAnswers answers;

    pick(box, z);
    EXPECT_TRUE(box.Asking()) << "the window waited for the drive";
    EXPECT_TRUE(runMessagesUntil([&] { return !answers.shown().empty(); }, 5s));
    ASSERT_EQ(answers.shown().size(), 1u);
    EXPECT_NE(answers.shown()[0].find("\"Z:\\\""), std::string::npos) << answers.shown()[0];
    // The system's reason for a timeout: Windows and Wine word it each their own way.
    std::string reason = answers.shown()[0];
    std::ranges::transform(reason, reason.begin(), [](char letter) {
        return static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
    });
    EXPECT_NE(reason.find("timeout"), std::string::npos) << answers.shown()[0];
    EXPECT_EQ(box.ItemIndex(), c);
    EXPECT_EQ(sys::workingFolder(), root_);
    EXPECT_EQ(browser->DirList->Directory(), root_);

    // Its answer, when it comes at last, moves nothing.
    drives_->gate.open();
    runMessagesUntil([] { return false; }, 200ms);
    EXPECT_EQ(sys::workingFolder(), root_);
    EXPECT_EQ(answers.shown().size(), 1u);
}

TEST_F(DriveBox, WindowClosedWhileDrivesAreAskedLeavesNothingBehind) {
    auto browser = browse(60s);
    TDriveComboBox& box = *browser->DriveBox;
    const int z = indexOf(box.Drives(), "Z:\\");
    ASSERT_GE(z, 0);
    openList(box.Handle());
    ComboBox_ShowDropdown(box.Handle(), FALSE);
    pick(box, z);
    ASSERT_TRUE(box.Asking());

    browser.reset();
    runMessagesUntil([] { return false; }, 100ms);
    // The drives answer after the window has gone: their threads end alone.
    drives_->gate.open();
    runMessagesUntil([] { return false; }, 700ms);
    EXPECT_EQ(sys::workingFolder(), root_);
}

TEST_F(DriveBox, ADriveThatNeverAnswersDoesNotKeepTheProgram) {
    // Its gate is a second one that never opens: the program still ends,
    // which this test program doing so shows.
    const auto never = std::make_shared<Drives>();
    auto browser = std::make_unique<BrowserForm>(never, 60s);
    TDriveComboBox& box = *browser->DriveBox;
    const int z = indexOf(box.Drives(), "Z:\\");
    ASSERT_GE(z, 0);
    pick(box, z);
    ASSERT_TRUE(box.Asking());
    browser.reset();
    runMessagesUntil([] { return false; }, 50ms);
    EXPECT_EQ(sys::workingFolder(), root_);
}

} // namespace
