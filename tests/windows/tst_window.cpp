// The Windows build's main window as a user meets it, with the real Win32
// controls, the system's open-file dialog and its message boxes: the first
// start, "Change...", the double-click that installs an icon library, the
// browser, and the window's shape. The rows are the ones the Linux build's
// window test reads (WindowRows.h).

#include "DialogProbe.h"
#include "Folders.h"
#include "Rows.h"
#include "SettingsFile.h"
#include "TApplication.h"
#include "TestFiles.h"
#include "Unit1.h"
#include "WideText.h"
#include "Win32.h"
#include "WindowRows.h"

#include <commctrl.h>
#include <commdlg.h>
#include <dlgs.h>
#include <gtest/gtest.h>
#include <oleacc.h>
#include <windowsx.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using testsupport::contentsOf;
using testsupport::nameOf;
using testsupport::put;
using testsupport::TemporaryFolder;
using windowrows::Answer;
namespace fs = std::filesystem;

namespace windowrows {
void PrintTo(const FirstStartRow& row, std::ostream* out) {
    testsupport::printRowName(row, out);
}
void PrintTo(const ChangeRow& row, std::ostream* out) {
    testsupport::printRowName(row, out);
}
void PrintTo(const InstallRow& row, std::ostream* out) {
    testsupport::printRowName(row, out);
}
void PrintTo(const DesignedControl& row, std::ostream* out) {
    testsupport::printRowName(row, out);
}
} // namespace windowrows

namespace {

// Why a write fails where a folder stands in the settings file's place.
const std::string folderInThePlace = "A folder or a device has that name, not a file.";

std::string windowText(HWND window) {
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return win32::utf8(text);
}

std::string classOf(HWND window) {
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return win32::utf8(name);
}

// Delivers the thread's messages until `done` holds or `seconds` pass.
bool pumpUntil(const std::function<bool()>& done, double seconds = 10) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    return true;
}

// A modal box or dialog as the user saw it.
struct Shown {
    enum Kind { dialog, message } kind;
    std::string caption;
    // A message box's text; the folder an open-file dialog started in.
    std::string text;
    // A message box showed an icon.
    bool icon = false;
    // The program had a visible window while it was up.
    bool windowVisible = false;
};

// Answers the modal dialogs and message boxes of the thread as a user would,
// from a timer that their own message loops run: each open-file dialog by
// the next scripted answer (none left: cancel), each message box with "OK".
class Modals {
public:
    using DialogAnswer = std::function<void(HWND dialog)>;

    Modals() {
        current = this;
        timer_ = SetTimer(nullptr, 0, 25, &Modals::tick);
    }
    ~Modals() {
        KillTimer(nullptr, timer_);
        current = nullptr;
    }
    Modals(const Modals&) = delete;
    Modals& operator=(const Modals&) = delete;

    void answerNextDialog(DialogAnswer answer) { answers_.push_back(std::move(answer)); }
    const std::vector<Shown>& shown() const { return shown_; }
    std::size_t dialogs() const { return count(Shown::dialog); }
    std::vector<Shown> messages() const {
        std::vector<Shown> boxes;
        for (const Shown& box : shown_)
            if (box.kind == Shown::message)
                boxes.push_back(box);
        return boxes;
    }

    static DialogAnswer cancel() {
        return [](HWND dialog) {
            PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
        };
    }
    // Types `name` into the name box and presses Enter.
    static DialogAnswer typeName(std::string name) {
        return [name](HWND dialog) {
            HWND edit = GetDlgItem(dialog, cmb13);
            if (!edit)
                edit = GetDlgItem(dialog, edt1);
            SetWindowTextW(edit, win32::wide(name).c_str());
            PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                         reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
        };
    }

private:
    std::size_t count(Shown::Kind kind) const {
        std::size_t n = 0;
        for (const Shown& box : shown_)
            n += box.kind == kind;
        return n;
    }

    static BOOL CALLBACK visibleForm(HWND window, LPARAM found) {
        if (classOf(window) == "TolvaneForm" && IsWindowVisible(window))
            *reinterpret_cast<bool*>(found) = true;
        return TRUE;
    }

    static BOOL CALLBACK hasIcon(HWND child, LPARAM found) {
        if (classOf(child) == "Static" || classOf(child) == "STATIC")
            if ((GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON &&
                SendMessageW(child, STM_GETICON, 0, 0))
                *reinterpret_cast<bool*>(found) = true;
        return TRUE;
    }

    static BOOL CALLBACK answer(HWND window, LPARAM) {
        Modals& self = *current;
        // A mark on the window itself: the system reuses the handles of closed windows.
        if (classOf(window) != "#32770" || !IsWindowVisible(window) ||
            GetPropW(window, answeredMark))
            return TRUE;
        SetPropW(window, answeredMark, reinterpret_cast<HANDLE>(1));
        Shown box{};
        box.caption = windowText(window);
        EnumThreadWindows(GetCurrentThreadId(), &Modals::visibleForm,
                          reinterpret_cast<LPARAM>(&box.windowVisible));
        if (GetDlgItem(window, cmb13) || GetDlgItem(window, edt1)) {
            box.kind = Shown::dialog;
            box.text = win32::utf8(dialogprobe::shownFolder(window));
            self.shown_.push_back(box);
            DialogAnswer reply = cancel();
            if (!self.answers_.empty()) {
                reply = std::move(self.answers_.front());
                self.answers_.pop_front();
            }
            reply(window);
        } else {
            box.kind = Shown::message;
            box.text = windowText(GetDlgItem(window, 0xFFFF));
            EnumChildWindows(window, &Modals::hasIcon, reinterpret_cast<LPARAM>(&box.icon));
            self.shown_.push_back(box);
            PostMessageW(window, WM_COMMAND, IDOK, 0);
        }
        return TRUE;
    }

    static void CALLBACK tick(HWND, UINT, UINT_PTR, DWORD) {
        if (current)
            EnumThreadWindows(GetCurrentThreadId(), &Modals::answer, 0);
    }

    static inline Modals* current = nullptr;
    UINT_PTR timer_ = 0;
    std::deque<DialogAnswer> answers_;
    std::vector<Shown> shown_;
    static constexpr wchar_t answeredMark[] = L"tolvane.test.answered";
};

// A control's rectangle in its window's client area.
RECT placeOf(HWND control) {
    RECT rect;
    GetWindowRect(control, &rect);
    MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

std::string fill(std::string_view text, const std::string& value) {
    std::string filled(text);
    if (const auto at = filled.find("%1"); at != std::string::npos)
        filled.replace(at, 2, value);
    return filled;
}

class WindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "tst_window";
        static char* argv[] = {name, nullptr};
        static TApplication application(argc, argv);
        application.Initialize();
        application.setTitle("Tolvane");
    }

    void SetUp() override {
        ASSERT_TRUE(folder_.isValid());
        wchar_t start[MAX_PATH];
        GetCurrentDirectoryW(MAX_PATH, start);
        startDirectory_ = start;
        SetCurrentDirectoryW(folder_.root().c_str());
        fs::remove(settingsFile());
        ASSERT_FALSE(fs::exists(settingsFile()));
    }

    void TearDown() override {
        std::error_code error;
        fs::remove_all(settingsFile(), error);
        SetCurrentDirectoryW(startDirectory_.c_str());
    }

    static fs::path settingsFile() { return testsupport::pathOf(settings::settingsFileName()); }

    void rememberWincmdIni(const std::string& path) {
        ASSERT_TRUE(put(settingsFile(), "[main]\r\nwcini_path=" + path + "\r\n"));
    }

    // The settings file names `wincmd`, or there is none (nullopt).
    static void expectStored(const std::optional<std::string>& wincmd) {
        if (!wincmd)
            EXPECT_FALSE(fs::is_regular_file(settingsFile()));
        else
            EXPECT_EQ(contentsOf(settingsFile()), "[main]\r\nwcini_path=" + *wincmd + "\r\n");
    }

    // The settings file's write error is the one message shown, or none is.
    void expectWriteError(bool shown) const {
        if (!shown) {
            EXPECT_TRUE(modals_.messages().empty());
            return;
        }
        ASSERT_EQ(modals_.messages().size(), 1u);
        const Shown error = modals_.messages().front(); // a copy: the list is made for the call
        EXPECT_EQ(error.text,
                  "Unable to write to " + nameOf(settingsFile()) + ".\n" + folderInThePlace);
        EXPECT_EQ(error.caption, "Tolvane");
        EXPECT_TRUE(error.icon);
    }

    // The window as the start-up makes and shows it.
    std::unique_ptr<TForm1> startWindow() {
        auto form = std::make_unique<TForm1>();
        form->Show();
        pumpUntil([] { return false; }, 0.05);
        return form;
    }

    // Double-clicks the entry `name` of the file list with the mouse.
    void doubleClickEntry(TForm1& form, const std::string& name) {
        const HWND list = form.FileListBox1->Handle();
        const int index = ListBox_FindStringExact(list, -1, win32::wide(name).c_str());
        ASSERT_NE(index, LB_ERR) << name << " is not listed";
        RECT item;
        ListBox_GetItemRect(list, index, &item);
        doubleClickAt(list, {item.left + 5, (item.top + item.bottom) / 2});
    }

    static void doubleClickAt(HWND control, POINT at) {
        const LPARAM where = MAKELPARAM(at.x, at.y);
        SendMessageW(control, WM_LBUTTONDOWN, MK_LBUTTON, where);
        SendMessageW(control, WM_LBUTTONUP, 0, where);
        SendMessageW(control, WM_LBUTTONDBLCLK, MK_LBUTTON, where);
        SendMessageW(control, WM_LBUTTONUP, 0, where);
        pumpUntil([] { return false; }, 0.05);
    }

    std::string path(std::string_view relative) const { return nameOf(folder_.path(relative)); }

    TemporaryFolder folder_;
    Modals modals_;
    std::wstring startDirectory_;
};

// The first start ----------------------------------------------------------

class FirstStart : public WindowTest,
                   public ::testing::WithParamInterface<windowrows::FirstStartRow> {};

TEST_P(FirstStart, AsksBeforeTheWindowIsShown) {
    const auto& row = GetParam();
    const std::string wincmd = path("wc\\WINCMD.INI");
    if (row.answer == Answer::chooseSettingsUnwritable) {
        // A folder where the settings file should be: no write can succeed.
        ASSERT_TRUE(fs::create_directory(settingsFile()));
    }
    modals_.answerNextDialog(row.answer == Answer::cancel ? Modals::cancel()
                                                          : Modals::typeName("wc\\WINCMD.INI"));
    auto form = startWindow();

    ASSERT_EQ(modals_.dialogs(), 1u);
    const Shown& dialog = modals_.shown().front();
    EXPECT_EQ(dialog.caption, windowrows::dialogTitle);
    EXPECT_FALSE(dialog.windowVisible);
    // ".\" is the current directory at the moment the dialog runs.
    EXPECT_EQ(dialog.text, nameOf(folder_.root()));
    EXPECT_EQ(form->Label3->Caption(), fill(row.label, wincmd));
    EXPECT_EQ(windowText(form->Label3->Handle()), fill(row.label, wincmd));
    EXPECT_TRUE(IsWindowVisible(form->Handle()));
    EXPECT_EQ(form->wcIniPath(), fill(row.remembered, wincmd));
    expectStored(row.stored ? std::optional(fill(*row.stored, wincmd)) : std::nullopt);
    expectWriteError(row.writeFails);
}

INSTANTIATE_TEST_SUITE_P(Rows, FirstStart, ::testing::ValuesIn(windowrows::firstStartRows),
                         testsupport::RowName());

TEST_F(WindowTest, CancelledFirstStartAsksAgainNextTime) {
    modals_.answerNextDialog(Modals::cancel());
    modals_.answerNextDialog(Modals::typeName("WINCMD.INI"));
    startWindow().reset();
    auto second = startWindow();
    EXPECT_EQ(modals_.dialogs(), 2u);
    EXPECT_EQ(second->Label3->Caption(), path("WINCMD.INI"));
}

TEST_F(WindowTest, SeveralFilesChosenRemembersTheFirst) {
    modals_.answerNextDialog(Modals::typeName("\"first.ini\" \"second.ini\""));
    auto form = startWindow();
    ASSERT_EQ(modals_.dialogs(), 1u);
    EXPECT_EQ(form->wcIniPath(), path("first.ini"));
    EXPECT_EQ(contentsOf(settingsFile()), "[main]\r\nwcini_path=" + path("first.ini") + "\r\n");
}

TEST_F(WindowTest, TypedNameOfAMissingFileIsAccepted) {
    modals_.answerNextDialog(Modals::typeName(path("nowhere\\WINCMD.INI")));
    auto form = startWindow();
    EXPECT_EQ(form->wcIniPath(), path("nowhere\\WINCMD.INI"));
    EXPECT_FALSE(fs::exists(folder_.path("nowhere")));
}

// A search for the tooltip of `control` among the thread's tooltip windows.
struct TipSearch {
    HWND control;
    std::string text;
};

BOOL CALLBACK findTip(HWND window, LPARAM found) {
    auto& search = *reinterpret_cast<TipSearch*>(found);
    if (classOf(window) != "tooltips_class32")
        return TRUE;
    wchar_t text[1024] = {};
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.hwnd = GetParent(search.control);
    tool.uId = reinterpret_cast<UINT_PTR>(search.control);
    tool.lpszText = text;
    if (!SendMessageW(window, TTM_GETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&tool)))
        return TRUE;
    SendMessageW(window, TTM_GETTEXTW, std::size(text), reinterpret_cast<LPARAM>(&tool));
    search.text = win32::utf8(text);
    return FALSE;
}

// The text of the tooltip that the window's tooltips show for `control`;
// empty when none does.
std::string tipOf(HWND control) {
    TipSearch search{control, {}};
    EnumThreadWindows(GetCurrentThreadId(), &findTip, reinterpret_cast<LPARAM>(&search));
    return search.text;
}

TEST_F(WindowTest, StoredPathIsShownWithoutAskingAndTheLabelGrowsWithIt) {
    const std::string stored =
        "C:\\Program Files\\Windows Commander\\settings\\a long folder name\\WINCMD.INI";
    rememberWincmdIni(stored);
    auto form = startWindow();
    EXPECT_EQ(modals_.dialogs(), 0u);
    EXPECT_EQ(form->Label3->Caption(), stored);
    // Never cut: the label runs past the window's right edge.
    RECT client;
    GetClientRect(form->Handle(), &client);
    EXPECT_GT(placeOf(form->Label3->Handle()).right, client.right);
    // What the window cuts off is read whole in its tooltip.
    EXPECT_EQ(tipOf(form->Label3->Handle()), stored);
}

TEST_F(WindowTest, PathThatFitsHasNoTooltipAndALongerOneGetsIt) {
    const std::string shortPath = "C:\\wc\\WINCMD.INI";
    rememberWincmdIni(shortPath);
    auto form = startWindow();
    EXPECT_EQ(tipOf(form->Label3->Handle()), "");
    const std::string longPath = "C:\\" + std::string(120, 'x') + "\\WINCMD.INI";
    form->Label3->setCaption(longPath);
    EXPECT_EQ(tipOf(form->Label3->Handle()), longPath);
    form->Label3->setCaption(shortPath);
    EXPECT_EQ(tipOf(form->Label3->Handle()), "");
}

// "Change..." ----------------------------------------------------------------

class Change : public WindowTest, public ::testing::WithParamInterface<windowrows::ChangeRow> {};

TEST_P(Change, RemembersOnlyAChoiceThatWasWritten) {
    const auto& row = GetParam();
    const std::string before = path("old\\WINCMD.INI");
    const std::string chosen = path("new\\wincmd.ini");
    rememberWincmdIni(before);
    auto form = startWindow();
    if (row.answer == Answer::chooseSettingsUnwritable) {
        ASSERT_TRUE(fs::remove(settingsFile()));
        ASSERT_TRUE(fs::create_directory(settingsFile()));
    }
    modals_.answerNextDialog(row.answer == Answer::cancel ? Modals::cancel()
                                                          : Modals::typeName(chosen));
    SendMessageW(form->Button1->Handle(), BM_CLICK, 0, 0);
    ASSERT_TRUE(pumpUntil([&] { return modals_.dialogs() == 1; }));

    const auto path = [&](windowrows::Named named) {
        return named == windowrows::Named::before ? before : chosen;
    };
    EXPECT_EQ(form->wcIniPath(), path(row.remembered));
    EXPECT_EQ(windowText(form->Label3->Handle()), path(row.remembered));
    expectStored(row.stored ? std::optional(path(*row.stored)) : std::nullopt);
    expectWriteError(row.writeFails);
}

INSTANTIATE_TEST_SUITE_P(Rows, Change, ::testing::ValuesIn(windowrows::changeRows),
                         testsupport::RowName());

// The double-click -------------------------------------------------------------

class Install : public WindowTest, public ::testing::WithParamInterface<windowrows::InstallRow> {};

TEST_P(Install, WritesTheLibraryAndSaysSo) {
    const auto& row = GetParam();
    const fs::path wincmd = folder_.path("WINCMD.INI");
    if (row.before) {
        ASSERT_TRUE(put(wincmd, *row.before));
    }
    rememberWincmdIni(nameOf(wincmd));
    fs::create_directory(folder_.path("icons"));
    ASSERT_TRUE(put(folder_.path("icons\\red.icl"), ""));
    auto form = startWindow();
    ASSERT_TRUE(form->DirectoryListBox1->setDirectory(path("icons")));

    doubleClickEntry(*form, "red.icl");

    ASSERT_TRUE(pumpUntil([&] { return !modals_.messages().empty(); }));
    const Shown message = modals_.messages().front();
    EXPECT_EQ(message.text, windowrows::installedMessage);
    EXPECT_EQ(message.caption, "Tolvane");
    EXPECT_FALSE(message.icon);
    EXPECT_EQ(contentsOf(wincmd), fill(row.after, path("icons\\red.icl")));
}

INSTANTIATE_TEST_SUITE_P(Rows, Install, ::testing::ValuesIn(windowrows::installRows),
                         testsupport::RowName());

TEST_F(WindowTest, InstallTwiceWritesTwice) {
    const fs::path wincmd = folder_.path("WINCMD.INI");
    rememberWincmdIni(nameOf(wincmd));
    ASSERT_TRUE(put(folder_.path("blue.icl"), ""));
    auto form = startWindow();
    doubleClickEntry(*form, "blue.icl");
    ASSERT_TRUE(pumpUntil([&] { return modals_.messages().size() == 1; }));
    // Someone else changes the value in between: the second double-click writes it again.
    ASSERT_TRUE(put(wincmd, "[Configuration]\r\nIconLib=C:\\other.icl\r\n"));
    doubleClickEntry(*form, "blue.icl");
    ASSERT_TRUE(pumpUntil([&] { return modals_.messages().size() == 2; }));
    EXPECT_EQ(modals_.messages()[1].text, windowrows::installedMessage);
    EXPECT_EQ(contentsOf(wincmd), "[Configuration]\r\nIconLib=" + path("blue.icl") + "\r\n");
}

TEST_F(WindowTest, InstallWithoutWincmdIniOnlyAsksForIt) {
    ASSERT_TRUE(put(folder_.path("blue.icl"), ""));
    modals_.answerNextDialog(Modals::cancel());
    auto form = startWindow();
    const auto before = testsupport::entriesOf(folder_.root());
    doubleClickEntry(*form, "blue.icl");
    ASSERT_TRUE(pumpUntil([&] { return modals_.messages().size() == 1; }));
    EXPECT_EQ(modals_.messages()[0].text, windowrows::selectFirstMessage);
    EXPECT_FALSE(modals_.messages()[0].icon);
    EXPECT_EQ(testsupport::entriesOf(folder_.root()), before);
    EXPECT_FALSE(fs::exists(settingsFile()));
}

TEST_F(WindowTest, FailedWriteIsShownByTheErrorDisplay) {
    const fs::path wincmd = folder_.path("WINCMD.INI");
    const std::string original = "[Configuration]\r\nIconLib=C:\\old.icl\r\n";
    ASSERT_TRUE(put(wincmd, original));
    ASSERT_TRUE(testsupport::makeReadOnly(wincmd));
    rememberWincmdIni(nameOf(wincmd));
    ASSERT_TRUE(put(folder_.path("blue.icl"), ""));
    auto form = startWindow();
    doubleClickEntry(*form, "blue.icl");
    ASSERT_TRUE(pumpUntil([&] { return !modals_.messages().empty(); }));
    pumpUntil([] { return false; }, 0.2); // room for a wrong second message to show up
    ASSERT_EQ(modals_.messages().size(), 1u);
    EXPECT_EQ(modals_.messages()[0].text,
              "Unable to write to " + nameOf(wincmd) + ".\nThe file is read-only.");
    EXPECT_EQ(modals_.messages()[0].caption, "Tolvane");
    EXPECT_TRUE(modals_.messages()[0].icon);
    EXPECT_EQ(contentsOf(wincmd), original);
}

TEST_F(WindowTest, DoubleClickBelowTheEntriesInstallsNothing) {
    const fs::path wincmd = folder_.path("WINCMD.INI");
    const std::string original = "[Configuration]\r\nIconLib=C:\\mine.icl\r\n";
    ASSERT_TRUE(put(wincmd, original));
    rememberWincmdIni(nameOf(wincmd));
    ASSERT_TRUE(put(folder_.path("blue.icl"), ""));
    auto form = startWindow();
    const HWND list = form->FileListBox1->Handle();
    ListBox_SetCurSel(list, 0);
    RECT client;
    GetClientRect(list, &client);
    doubleClickAt(list, {20, client.bottom - 5});
    pumpUntil([] { return false; }, 0.2);
    EXPECT_TRUE(modals_.messages().empty());
    EXPECT_EQ(contentsOf(wincmd), original);
}

TEST_F(WindowTest, EnterInTheListInstallsNothing) {
    const fs::path wincmd = folder_.path("WINCMD.INI");
    rememberWincmdIni(nameOf(wincmd));
    ASSERT_TRUE(put(folder_.path("blue.icl"), ""));
    auto form = startWindow();
    const HWND list = form->FileListBox1->Handle();
    ListBox_SetCurSel(list, 0);
    SetFocus(list);
    for (const UINT message : {UINT{WM_KEYDOWN}, UINT{WM_CHAR}, UINT{WM_KEYUP}}) {
        MSG key{list, message, VK_RETURN, 0, 0, {}};
        if (!IsDialogMessageW(form->Handle(), &key)) {
            TranslateMessage(&key);
            DispatchMessageW(&key);
        }
    }
    pumpUntil([] { return false; }, 0.2);
    EXPECT_TRUE(modals_.messages().empty());
    EXPECT_FALSE(fs::exists(wincmd));
}

// The browser --------------------------------------------------------------------

TEST_F(WindowTest, BrowsingMovesTheFileListTheCurrentDirectoryAndTheDialogsStart) {
    rememberWincmdIni("C:\\nowhere\\WINCMD.INI");
    fs::create_directory(folder_.path("icons"));
    ASSERT_TRUE(put(folder_.path("icons\\red.icl"), ""));
    auto form = startWindow();
    ASSERT_TRUE(form->DirectoryListBox1->setDirectory(path("icons")));
    wchar_t current[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, current);
    // The browser keeps its folder as its own; the current directory holds none of the user's.
    EXPECT_NE(win32::utf8(current), path("icons"));
    EXPECT_EQ(sys::workingFolder(), path("icons"));
    EXPECT_NE(ListBox_FindStringExact(form->FileListBox1->Handle(), -1, L"red.icl"), LB_ERR);
    // "Change..." starts in the folder last opened; the settings file stays beside the program.
    modals_.answerNextDialog(Modals::cancel());
    SendMessageW(form->Button1->Handle(), BM_CLICK, 0, 0);
    ASSERT_TRUE(pumpUntil([&] { return modals_.dialogs() == 1; }));
    EXPECT_EQ(modals_.shown().front().text, path("icons"));
    EXPECT_EQ(form->wcIniPath(), "C:\\nowhere\\WINCMD.INI");
}

// The window's shape ----------------------------------------------------------------

TEST_F(WindowTest, WindowShape) {
    rememberWincmdIni("C:\\nowhere\\WINCMD.INI");
    auto form = startWindow();
    const HWND window = form->Handle();
    EXPECT_EQ(windowText(window), "Tolvane");
    RECT client;
    GetClientRect(window, &client);
    EXPECT_EQ(client.right, form->Scaled(windowrows::clientWidth));
    EXPECT_EQ(client.bottom, form->Scaled(windowrows::clientHeight));
    const LONG style = GetWindowLongW(window, GWL_STYLE);
    EXPECT_TRUE(style & WS_SYSMENU);
    EXPECT_TRUE(style & WS_MINIMIZEBOX);
    EXPECT_FALSE(style & WS_MAXIMIZEBOX);
    EXPECT_FALSE(style & WS_THICKFRAME) << "the frame must not be sizeable";
    // Centred on the screen.
    RECT frame;
    GetWindowRect(window, &frame);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY), &monitor);
    EXPECT_LE(
        std::abs((frame.left + frame.right) - (monitor.rcMonitor.left + monitor.rcMonitor.right)),
        2);
    EXPECT_LE(
        std::abs((frame.top + frame.bottom) - (monitor.rcMonitor.top + monitor.rcMonitor.bottom)),
        2);
    // The program's icon, at both sizes the system shows.
    EXPECT_NE(GetClassLongPtrW(window, GCLP_HICON), 0u);
    EXPECT_NE(GetClassLongPtrW(window, GCLP_HICONSM), 0u);
    // Tahoma, 11 pixels high at 96 dots per inch; bold where the design says.
    const auto fontOf = [](const TControl* control) {
        LOGFONTW font{};
        GetObjectW(reinterpret_cast<HFONT>(SendMessageW(control->Handle(), WM_GETFONT, 0, 0)),
                   sizeof font, &font);
        return font;
    };
    for (const TControl* control : form->Controls()) {
        if (dynamic_cast<const TBevel*>(control))
            continue;
        const LOGFONTW font = fontOf(control);
        EXPECT_EQ(win32::utf8(font.lfFaceName), "Tahoma") << control->Name();
        EXPECT_EQ(font.lfHeight, -form->Scaled(11)) << control->Name();
        const bool bold = control->Name() == "Label5" || control->Name() == "Label10";
        EXPECT_EQ(font.lfWeight >= FW_BOLD, bold) << control->Name();
    }
    EXPECT_EQ(
        form->Label2->Caption(),
        "Choose an icon library...             Double-click the selected file to install it.");
    // The spaces push the second sentence onto a line of its own; "Double-click" is never split.
    EXPECT_EQ(windowText(form->Label2->Handle()),
              "Choose an icon library...\r\nDouble-click the selected file to install it.");
    EXPECT_EQ(windowText(form->Label10->Handle()), "Tolvane version 0.2");
    EXPECT_EQ(windowText(form->Button1->Handle()), "Change...");
}

// How far right the ink of a label's text reaches, line by line, drawn in
// the label's font, and how far down: measured on the drawn pixels, as the
// user sees them, not from the font's advances.
SIZE inkOf(HFONT font, const std::wstring& text) {
    const HDC screen = GetDC(nullptr);
    const HDC memory = CreateCompatibleDC(screen);
    const HGDIOBJ oldFont = SelectObject(memory, font);
    RECT needed{0, 0, 0, 0};
    DrawTextW(memory, text.c_str(), static_cast<int>(text.size()), &needed,
              DT_CALCRECT | DT_NOPREFIX);
    const int width = needed.right + 100;
    const int height = needed.bottom + 20;
    BITMAPINFO image{};
    image.bmiHeader.biSize = sizeof image.bmiHeader;
    image.bmiHeader.biWidth = width;
    image.bmiHeader.biHeight = -height;
    image.bmiHeader.biPlanes = 1;
    image.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    const HBITMAP bitmap = CreateDIBSection(screen, &image, DIB_RGB_COLORS, &bits, nullptr, 0);
    const HGDIOBJ oldBitmap = SelectObject(memory, bitmap);
    RECT all{0, 0, width, height};
    FillRect(memory, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    SetTextColor(memory, RGB(0, 0, 0));
    SetBkMode(memory, TRANSPARENT);
    DrawTextW(memory, text.c_str(), static_cast<int>(text.size()), &all, DT_NOPREFIX);
    GdiFlush();
    SIZE ink{0, 0};
    const auto* pixels = static_cast<const DWORD*>(bits);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if ((pixels[y * width + x] & 0xFFFFFF) != 0xFFFFFF) {
                ink.cx = std::max<LONG>(ink.cx, x + 1);
                ink.cy = std::max<LONG>(ink.cy, y + 1);
            }
    SelectObject(memory, oldBitmap);
    SelectObject(memory, oldFont);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return ink;
}

SIZE inkOf(const TLabel& label) {
    const HWND window = label.Handle();
    return inkOf(reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0)),
                 win32::wide(windowText(window)));
}

// Whatever face the system stands in for Tahoma, every designed text keeps to
// its designed place, judged by its drawn ink: the texts are drawn at the
// designed size where it fits, and smaller only where a one-line text's ink
// at the designed size would run past its room. scripts/wine-stand-in-face.sh
// runs this test once more in a prefix without Tahoma, where the face found
// is wider.
TEST_F(WindowTest, EveryDesignedTextKeepsToItsDesignedRoom) {
    modals_.answerNextDialog(Modals::cancel());
    auto form = startWindow();
    const auto fontOf = [](const TControl* control) {
        return reinterpret_cast<HFONT>(SendMessageW(control->Handle(), WM_GETFONT, 0, 0));
    };
    const auto faceOf = [](HFONT font) {
        const HDC dc = CreateCompatibleDC(nullptr);
        const HGDIOBJ old = SelectObject(dc, font);
        wchar_t face[LF_FACESIZE] = {};
        GetTextFaceW(dc, LF_FACESIZE, face);
        SelectObject(dc, old);
        DeleteDC(dc);
        return win32::utf8(face);
    };
    if (std::getenv("TOLVANE_STAND_IN_FACE")) {
        ASSERT_NE(faceOf(fontOf(form->Label4)), "Tahoma") << "this prefix has Tahoma after all";
    }
    bool fitsAtTheDesignedSize = true;
    for (const windowrows::DesignedRoom& room : windowrows::designedRooms) {
        const auto* label = dynamic_cast<const TLabel*>(form->FindControl(room.label));
        ASSERT_NE(label, nullptr) << room.label;
        const RECT place = placeOf(label->Handle());
        const SIZE ink = inkOf(*label);
        EXPECT_LE(place.left + ink.cx, form->Scaled(room.right))
            << room.label << " runs past its room";
        if (label->WordWrap()) {
            EXPECT_LE(place.top + ink.cy, form->Scaled(room.bottom)) << room.label;
            continue;
        }
        LOGFONTW designed{};
        GetObjectW(fontOf(label), sizeof designed, &designed);
        designed.lfHeight = -form->Scaled(windowrows::designedTextPixels);
        const HFONT atTheDesignedSize = CreateFontIndirectW(&designed);
        const SIZE designedInk = inkOf(atTheDesignedSize, win32::wide(label->Caption()));
        DeleteObject(atTheDesignedSize);
        if (form->Scaled(label->Left()) + designedInk.cx > form->Scaled(room.right))
            fitsAtTheDesignedSize = false;
    }
    LOGFONTW used{};
    GetObjectW(fontOf(form->Label4), sizeof used, &used);
    EXPECT_EQ(used.lfHeight == -form->Scaled(windowrows::designedTextPixels), fitsAtTheDesignedSize)
        << "the texts are drawn " << -used.lfHeight << " pixels high";
}

class ControlPlace : public WindowTest,
                     public ::testing::WithParamInterface<windowrows::DesignedControl> {};

TEST_P(ControlPlace, StandsWhereDesigned) {
    const auto& row = GetParam();
    // A cancelled first start: Label3 reads "not defined!!!".
    modals_.answerNextDialog(Modals::cancel());
    auto form = startWindow();
    const TControl* control = form->FindControl(row.name);
    ASSERT_NE(control, nullptr);
    ASSERT_NE(control->Handle(), nullptr);
    RECT expected{form->Scaled(row.left), form->Scaled(row.top), form->Scaled(row.left + row.width),
                  form->Scaled(row.top + row.height)};
    // A label holds the whole ink of its text, measured on the drawn pixels
    // where the label measures the font's advances. An auto-sized label
    // whose caption needs more room in the font used here than in the
    // designed one grows to hold it, wider than its ink by less than two
    // average characters (a closing " :" inks less than it advances) and
    // never narrower than designed, and as high as its lines; a
    // wrapped label of fixed size widens the same way where a face wider than
    // the designed one needs that to show the designed lines whole. Label3's
    // caption is set at run time.
    if (const auto* label = dynamic_cast<const TLabel*>(control);
        label && (label->AutoSize() || label->WordWrap())) {
        const SIZE ink = inkOf(*label);
        const RECT shown = placeOf(control->Handle());
        const LONG width = shown.right - shown.left;
        const LONG designedWidth = expected.right - expected.left;
        EXPECT_GE(width, ink.cx) << row.name << " cuts its text";
        EXPECT_GE(shown.bottom - shown.top, ink.cy) << row.name << " cuts its text";
        const HDC dc = GetDC(label->Handle());
        const HGDIOBJ old = SelectObject(
            dc, reinterpret_cast<HGDIOBJ>(SendMessageW(label->Handle(), WM_GETFONT, 0, 0)));
        TEXTMETRICW metrics{};
        GetTextMetricsW(dc, &metrics);
        SelectObject(dc, old);
        ReleaseDC(label->Handle(), dc);
        if (label->AutoSize() && label->WordWrap()) {
            EXPECT_EQ(width, designedWidth) << row.name << " keeps its width";
        } else if (label->WordWrap()) {
            // Its advances may end past its ink, by 15 of 215 pixels in Wine's
            // Tahoma: it keeps within the bevel that holds it.
            EXPECT_GE(width, designedWidth);
            const auto* bevel = form->FindControl("Bevel2");
            EXPECT_LE(shown.right, form->Scaled(bevel->Left() + bevel->Width()));
        } else {
            EXPECT_GE(width, designedWidth);
            EXPECT_LT(width, std::max(designedWidth + 1, ink.cx + 2 * metrics.tmAveCharWidth))
                << row.name << " is wider than its ink needs";
        }
        if (label->AutoSize()) {
            const std::string text = windowText(label->Handle());
            const auto lines = 1 + std::count(text.begin(), text.end(), '\n');
            expected.bottom = std::max(expected.bottom,
                                       expected.top + static_cast<LONG>(lines) * metrics.tmHeight);
        }
        expected.right = expected.left + width;
    }
    // A closed combo box is as high as designed where the system lets it be
    // so; Wine holds it to what its font needs, as a box of its own shows.
    if (classOf(control->Handle()) == "ComboBox") {
        const HWND plain = CreateWindowExW(0, L"COMBOBOX", L"", WS_CHILD | CBS_DROPDOWNLIST, 0, 0,
                                           100, 100, form->Handle(), nullptr, nullptr, nullptr);
        SendMessageW(plain, WM_SETFONT,
                     static_cast<WPARAM>(SendMessageW(control->Handle(), WM_GETFONT, 0, 0)), FALSE);
        SendMessageW(plain, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), 1);
        RECT least;
        GetWindowRect(plain, &least);
        DestroyWindow(plain);
        expected.bottom = std::max(expected.bottom, expected.top + (least.bottom - least.top));
    }
    const RECT actual = placeOf(control->Handle());
    EXPECT_EQ(actual.left, expected.left);
    EXPECT_EQ(actual.top, expected.top);
    EXPECT_EQ(actual.right, expected.right);
    EXPECT_EQ(actual.bottom, expected.bottom);
}

INSTANTIATE_TEST_SUITE_P(Rows, ControlPlace, ::testing::ValuesIn(windowrows::designedControls),
                         testsupport::RowName());

TEST_F(WindowTest, WhereControlsOverlapTheLaterLiesAbove) {
    rememberWincmdIni("C:\\nowhere\\WINCMD.INI");
    auto form = startWindow();
    // Depth from the top, as the system stacks the window's children.
    std::vector<HWND> fromTop;
    for (HWND child = GetWindow(form->Handle(), GW_CHILD); child;
         child = GetWindow(child, GW_HWNDNEXT))
        fromTop.push_back(child);
    const auto depth = [&](const TControl* control) {
        return std::find(fromTop.begin(), fromTop.end(), control->Handle()) - fromTop.begin();
    };
    const auto& controls = form->Controls();
    int overlaps = 0;
    for (std::size_t earlier = 0; earlier < controls.size(); ++earlier)
        for (std::size_t later = earlier + 1; later < controls.size(); ++later) {
            RECT a = placeOf(controls[earlier]->Handle()), b = placeOf(controls[later]->Handle()),
                 both;
            if (!IntersectRect(&both, &a, &b))
                continue;
            ++overlaps;
            EXPECT_LT(depth(controls[later]), depth(controls[earlier]))
                << controls[later]->Name() << " lies below " << controls[earlier]->Name();
        }
    // The bevels frame labels, lists, boxes and the button.
    EXPECT_GT(overlaps, 0);
}

namespace {

// The width of the icon of `kind` (ICON_BIG, ICON_SMALL) that the title bar
// or the task switcher shows for `window`: the one given to the window, or
// else its class's; 0 for none.
int shownIconWidth(HWND window, int kind) {
    auto icon =
        reinterpret_cast<HICON>(SendMessageW(window, WM_GETICON, static_cast<WPARAM>(kind), 0));
    if (!icon)
        icon = reinterpret_cast<HICON>(
            GetClassLongPtrW(window, kind == ICON_BIG ? GCLP_HICON : GCLP_HICONSM));
    ICONINFO info{};
    if (!icon || !GetIconInfo(icon, &info))
        return 0;
    BITMAP mask{};
    GetObjectW(info.hbmMask, sizeof mask, &mask);
    DeleteObject(info.hbmMask);
    if (info.hbmColor)
        DeleteObject(info.hbmColor);
    return mask.bmWidth;
}

} // namespace

// At the system's scale the window shows the program's icon at the sizes the
// system shows icons.
TEST_F(WindowTest, IconsHaveTheSystemsSizes) {
    rememberWincmdIni("C:\\nowhere\\WINCMD.INI");
    auto form = startWindow();
    for (const auto& [kind, metric] :
         {std::pair{ICON_BIG, SM_CXICON}, std::pair{ICON_SMALL, SM_CXSMICON}})
        EXPECT_EQ(shownIconWidth(form->Handle(), kind), GetSystemMetrics(metric))
            << "icon of kind " << kind;
}

// Moved to a screen of twice the scale, the window keeps its designed
// proportions: the client area, every control but the labels (which take
// their caption's size) and every font grow with the scale.
TEST_F(WindowTest, AtTwiceTheScaleEverythingIsTwiceAsLarge) {
    rememberWincmdIni("C:\\nowhere\\WINCMD.INI");
    auto form = startWindow();
    const HWND window = form->Handle();
    RECT suggested{0, 0, 2 * windowrows::clientWidth, 2 * windowrows::clientHeight};
    AdjustWindowRectEx(&suggested, static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongW(window, GWL_EXSTYLE)));
    OffsetRect(&suggested, 50 - suggested.left, 50 - suggested.top);
    SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(192, 192), reinterpret_cast<LPARAM>(&suggested));

    EXPECT_EQ(form->Dpi(), 192u);
    // The icons the title bar and the task switcher show, at the new scale.
    for (const auto& [kind, metric] :
         {std::pair{ICON_BIG, SM_CXICON}, std::pair{ICON_SMALL, SM_CXSMICON}})
        EXPECT_EQ(shownIconWidth(window, kind), 2 * GetSystemMetrics(metric))
            << "icon of kind " << kind;
    RECT client;
    GetClientRect(window, &client);
    EXPECT_EQ(client.right, 2 * windowrows::clientWidth);
    EXPECT_EQ(client.bottom, 2 * windowrows::clientHeight);
    for (const auto& row : windowrows::designedControls) {
        const TControl* control = form->FindControl(row.name);
        ASSERT_NE(control, nullptr);
        LOGFONTW font{};
        GetObjectW(reinterpret_cast<HFONT>(SendMessageW(control->Handle(), WM_GETFONT, 0, 0)),
                   sizeof font, &font);
        if (!dynamic_cast<const TBevel*>(control)) {
            EXPECT_EQ(font.lfHeight, -22) << row.name;
        }
        const RECT place = placeOf(control->Handle());
        EXPECT_EQ(place.top, 2 * row.top) << row.name;
        // A label may have been pushed right by the grown text of one before
        // it on its row (the test at other scales below).
        if (dynamic_cast<const TLabel*>(control)) {
            EXPECT_GE(place.left, 2 * row.left) << row.name;
            continue;
        }
        EXPECT_EQ(place.left, 2 * row.left) << row.name;
        EXPECT_EQ(place.right - place.left, 2 * row.width) << row.name;
        EXPECT_EQ(place.bottom - place.top, 2 * row.height) << row.name;
    }
}

// A dark high-contrast colour scheme for the whole session while it lives,
// as the system's "High Contrast Black" sets it; the user's colours come
// back afterwards.
class DarkHighContrast {
public:
    DarkHighContrast() {
        for (std::size_t index = 0; index < std::size(elements); ++index)
            saved_[index] = GetSysColor(elements[index]);
        const COLORREF dark[] = {RGB(0, 0, 0), RGB(255, 255, 255), RGB(0, 0, 0),
                                 RGB(255, 255, 255)};
        SetSysColors(static_cast<int>(std::size(elements)), elements, dark);
    }
    ~DarkHighContrast() {
        SetSysColors(static_cast<int>(std::size(elements)), elements, saved_);
    }
    DarkHighContrast(const DarkHighContrast&) = delete;
    DarkHighContrast& operator=(const DarkHighContrast&) = delete;

private:
    static constexpr INT elements[] = {COLOR_BTNFACE, COLOR_BTNTEXT, COLOR_WINDOW,
                                       COLOR_WINDOWTEXT};
    COLORREF saved_[std::size(elements)];
};

// How a label's text is drawn: the colours its window hands it as the system
// paints it, and whether its text's pixels on screen stand out from the
// window's face.
struct LabelColours {
    COLORREF text;
    COLORREF background; // what shows behind the text
    bool inkStandsOut;
};

LabelColours coloursOf(const TForm1& form, const TLabel& label) {
    const HDC memory = CreateCompatibleDC(nullptr);
    SetTextColor(memory, RGB(1, 2, 3));
    SetBkColor(memory, RGB(4, 5, 6));
    SetBkMode(memory, OPAQUE);
    const auto brush = reinterpret_cast<HBRUSH>(SendMessageW(
        form.Handle(), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(memory),
        reinterpret_cast<LPARAM>(label.Handle())));
    LabelColours colours{GetTextColor(memory), GetBkColor(memory), false};
    LOGBRUSH fill{};
    // A transparent label shows its window's face, an opaque one its brush.
    if (GetBkMode(memory) == TRANSPARENT || !brush ||
        (GetObjectW(brush, sizeof fill, &fill) && fill.lbStyle == BS_NULL))
        colours.background = GetSysColor(COLOR_BTNFACE);
    DeleteDC(memory);

    // Its pixels on screen: some of them, the text's, far from the face's colour.
    RECT area = placeOf(label.Handle());
    const HDC window = GetDC(form.Handle());
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    const auto distance = [](COLORREF a, COLORREF b) {
        return std::abs(GetRValue(a) - GetRValue(b)) + std::abs(GetGValue(a) - GetGValue(b)) +
               std::abs(GetBValue(a) - GetBValue(b));
    };
    for (LONG y = area.top; y < area.bottom && !colours.inkStandsOut; ++y)
        for (LONG x = area.left; x < area.right && !colours.inkStandsOut; ++x) {
            const COLORREF pixel = GetPixel(window, x, y);
            colours.inkStandsOut = pixel != CLR_INVALID && distance(pixel, face) > 3 * 128;
        }
    ReleaseDC(form.Handle(), window);
    return colours;
}

// In a dark high-contrast scheme every label's text is drawn in the scheme's
// text colour on its face, and its pixels show it: none is black on black.
TEST_F(WindowTest, LabelsDrawInTheSystemsColoursOfADarkHighContrastScheme) {
    rememberWincmdIni("C:\\nowhere\\WINCMD.INI");
    const DarkHighContrast scheme;
    auto form = startWindow();
    RedrawWindow(form->Handle(), nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    pumpUntil([] { return false; }, 0.2);
    int labels = 0;
    for (const TControl* control : form->Controls()) {
        const auto* label = dynamic_cast<const TLabel*>(control);
        if (!label)
            continue;
        ++labels;
        const LabelColours colours = coloursOf(*form, *label);
        EXPECT_EQ(colours.text, RGB(255, 255, 255)) << label->Name();
        EXPECT_EQ(colours.background, RGB(0, 0, 0)) << label->Name();
        EXPECT_TRUE(colours.inkStandsOut) << label->Name() << "'s text does not show";
    }
    EXPECT_EQ(labels, 9);
}

// Moved to a screen of another scale, every label holds the whole of its
// text as drawn, no label covers another, and the bold ones stay bold.
class OtherScale : public WindowTest, public ::testing::WithParamInterface<UINT> {};

TEST_P(OtherScale, EveryTextIsWholeAndUncovered) {
    const UINT dpi = GetParam();
    rememberWincmdIni("C:\\wc\\WINCMD.INI");
    auto form = startWindow();
    const HWND window = form->Handle();
    RECT suggested{0, 0, MulDiv(windowrows::clientWidth, static_cast<int>(dpi), 96),
                   MulDiv(windowrows::clientHeight, static_cast<int>(dpi), 96)};
    AdjustWindowRectEx(&suggested, static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongW(window, GWL_EXSTYLE)));
    OffsetRect(&suggested, 20 - suggested.left, 20 - suggested.top);
    SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
    ASSERT_EQ(form->Dpi(), dpi);

    std::vector<const TLabel*> labels;
    for (const TControl* control : form->Controls())
        if (const auto* label = dynamic_cast<const TLabel*>(control))
            labels.push_back(label);
    for (const TLabel* label : labels) {
        const RECT place = placeOf(label->Handle());
        const SIZE ink = inkOf(*label);
        EXPECT_GE(place.right - place.left, ink.cx) << label->Name() << " cuts its text";
        EXPECT_GE(place.bottom - place.top, ink.cy) << label->Name() << " cuts its text";
        LOGFONTW font{};
        GetObjectW(reinterpret_cast<HFONT>(SendMessageW(label->Handle(), WM_GETFONT, 0, 0)),
                   sizeof font, &font);
        EXPECT_EQ(font.lfWeight >= FW_BOLD, label->Font().Bold) << label->Name();
    }
    for (std::size_t first = 0; first < labels.size(); ++first)
        for (std::size_t second = first + 1; second < labels.size(); ++second) {
            RECT a = placeOf(labels[first]->Handle()), b = placeOf(labels[second]->Handle()),
                 both;
            EXPECT_FALSE(IntersectRect(&both, &a, &b))
                << labels[first]->Name() << " and " << labels[second]->Name() << " overlap";
        }
}

// 125 %, 150 % and 200 %.
INSTANTIATE_TEST_SUITE_P(Scales, OtherScale, ::testing::Values(120u, 144u, 192u),
                         [](const ::testing::TestParamInfo<UINT>& scale) {
                             return std::to_string(scale.param * 100 / 96) + "_percent";
                         });

// What a screen reader hears a control called, through the system's
// accessibility interface.
std::string spokenName(HWND control) {
    IAccessible* accessible = nullptr;
    if (FAILED(AccessibleObjectFromWindow(control, static_cast<DWORD>(OBJID_CLIENT),
                                          __uuidof(IAccessible),
                                          reinterpret_cast<void**>(&accessible))))
        return "<no accessible object>";
    VARIANT self;
    VariantInit(&self);
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    BSTR name = nullptr;
    std::string spoken;
    if (SUCCEEDED(accessible->get_accName(self, &name)) && name)
        spoken = win32::utf8(name);
    SysFreeString(name);
    accessible->Release();
    return spoken;
}

// Whether the system's accessibility proxies give a control the name that a
// program annotates it with, tried on a window of the test's own. Windows
// does; Wine's proxies answer with the window's text alone.
bool annotatedNamesAreSpoken(HWND parent) {
    const HWND probe = CreateWindowExW(0, L"LISTBOX", L"", WS_CHILD, 0, 0, 10, 10, parent, nullptr,
                                       nullptr, nullptr);
    IAccPropServices* services = nullptr;
    bool spoken = false;
    if (SUCCEEDED(CoCreateInstance(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER,
                                   IID_IAccPropServices, reinterpret_cast<void**>(&services)))) {
        services->SetHwndPropStr(probe, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF,
                                 PROPID_ACC_NAME, L"probe");
        spoken = spokenName(probe) == "probe";
        services->Release();
    }
    DestroyWindow(probe);
    return spoken;
}

TEST_F(WindowTest, EveryControlIsNamedForScreenReaders) {
    rememberWincmdIni("C:\\nowhere\\WINCMD.INI");
    auto form = startWindow();
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    const bool checkSpoken = annotatedNamesAreSpoken(form->Handle());
    for (const TControl* control : form->Controls()) {
        // A label is what it says; every other control has the name the design gives it.
        const auto* label = dynamic_cast<const TLabel*>(control);
        const std::string expected =
            label ? windowText(control->Handle()) : control->AccessibleName();
        EXPECT_FALSE(expected.empty()) << control->Name();
        if (label || checkSpoken) {
            EXPECT_EQ(spokenName(control->Handle()), expected) << control->Name();
        }
    }
    CoUninitialize();
    if (!checkSpoken) {
        GTEST_SKIP() << "only the labels' names were heard: this system's accessibility proxies "
                        "ignore the names a program gives its controls (Wine does)";
    }
}

TEST_F(WindowTest, TabOrder) {
    rememberWincmdIni("C:\\nowhere\\WINCMD.INI");
    auto form = startWindow();
    SetForegroundWindow(form->Handle());
    SetFocus(form->Button1->Handle());
    const auto focused = [&] {
        for (const TControl* control : form->Controls())
            if (control->Handle() == GetFocus() || IsChild(control->Handle(), GetFocus()))
                return std::string(control->Name());
        return std::string("(none)");
    };
    std::vector<std::string> visited{focused()};
    for (int i = 0; i < 5; ++i) {
        MSG tab{GetFocus(), WM_KEYDOWN, VK_TAB, 0, 0, {}};
        IsDialogMessageW(form->Handle(), &tab);
        visited.push_back(focused());
    }
    const std::vector<std::string> expected(std::begin(windowrows::tabOrder),
                                            std::end(windowrows::tabOrder));
    EXPECT_EQ(visited, expected);
}

} // namespace
