// The open-file dialog of the Windows build, the system's own, driven for
// real: a timer armed before Execute() runs inside the dialog's own loop,
// finds the dialog by its caption, reads what it shows, types into its name
// field and presses one of its buttons. Every run is bounded: a dialog that
// never comes up, or never goes away, fails the test instead of hanging it.
//
// Every test runs with both of the system's dialogs: the current one, which
// Execute() shows wherever it exists, and the classic one of older systems.
// Both keep the name field (edt1, or cmb13 in the classic one), the file
// types (cmb1) and the buttons IDOK and IDCANCEL; the current one tells its
// folder through the shell browser of its view, the classic one through
// CDM_GETFOLDERPATH.

#include "FileControls.h"
#include "Paths.h"
#include "Rows.h"
#include "TForm.h"
#include "TOpenDialog.h"
#include "TestFiles.h"
#include "DialogProbe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <windows.h>
#include <windowsx.h>

#include <commctrl.h>
#include <commdlg.h>
#include <dlgs.h>

using testsupport::nameOf;
using testsupport::put;
using testsupport::RowName;
using testsupport::TemporaryFolder;
using SystemDialog = TOpenDialog::SystemDialog;
namespace fs = std::filesystem;

namespace {

constexpr wchar_t caption[] = L"Select the location of WINCMD.INI";
constexpr UINT tickMilliseconds = 50;
// About five seconds for the dialog to come up, and as long to go away.
constexpr int patienceTicks = 100;

std::string utf8(const std::wstring& text) {
    return nameOf(fs::path(text));
}

std::wstring wide(const std::string& text) {
    return testsupport::pathOf(text).wstring();
}

std::wstring textOf(HWND window) {
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

std::string currentDirectory() {
    std::wstring folder(MAX_PATH, L'\0');
    folder.resize(GetCurrentDirectoryW(MAX_PATH, folder.data()));
    return utf8(folder);
}

enum class Press { ok, cancel };

// What the timer does to the dialog, and what it saw of it.
struct Script {
    std::wstring typed;   // typed into the name field before pressing; none when empty
    bool pickAll = false; // every file the dialog lists picked, as with Ctrl+A
    Press press = Press::ok;

    bool appeared = false;
    std::string folder;      // the folder it showed
    std::string offeredName; // what its name field held
    std::vector<std::string> fileTypes;
    bool readOnlyBoxShown = false;
    bool classic = false; // the classic dialog (it answers CDM_GETFOLDERPATH)
    HWND owner = nullptr;
    std::string trouble; // why the timer had to step in

    int ticks = 0;
    bool pressed = false;
};

Script* running = nullptr;

HWND nameField(HWND dialog) {
    const HWND combo = GetDlgItem(dialog, cmb13);
    return combo ? combo : GetDlgItem(dialog, edt1);
}

// A check box offering to open read-only: the classic dialog's chx1, or one
// the program added to the current dialog.
bool readOnlyBoxShown(HWND dialog) {
    return dialogprobe::findDescendant(dialog, L"Button", [](HWND box) {
        const auto type = GetWindowLongW(box, GWL_STYLE) & BS_TYPEMASK;
        return IsWindowVisible(box) && (type == BS_CHECKBOX || type == BS_AUTOCHECKBOX) &&
               textOf(box).find(L"read-only") != std::wstring::npos;
    }) != nullptr;
}

void observe(Script& script, HWND dialog) {
    script.folder = utf8(dialogprobe::shownFolder(dialog));
    script.offeredName = utf8(textOf(nameField(dialog)));
    const HWND types = GetDlgItem(dialog, cmb1);
    const int count = ComboBox_GetCount(types);
    for (int index = 0; index < count; ++index) {
        std::wstring text(static_cast<std::size_t>(ComboBox_GetLBTextLen(types, index)) + 1, L'\0');
        text.resize(static_cast<std::size_t>(ComboBox_GetLBText(types, index, text.data())));
        script.fileTypes.push_back(utf8(text));
    }
    script.readOnlyBoxShown = readOnlyBoxShown(dialog);
    script.classic = SendMessageW(dialog, CDM_GETFOLDERPATH, 0, 0) > 0;
    script.owner = GetWindow(dialog, GW_OWNER);
}

// Picks every entry of the dialog's file list, as the user's Ctrl+A does.
void pickEveryFile(HWND dialog) {
    const HWND view = dialogprobe::findDescendant(dialog, L"SHELLDLL_DefView");
    const HWND list = dialogprobe::findDescendant(view, WC_LISTVIEWW);
    LVITEMW item{};
    item.stateMask = LVIS_SELECTED;
    item.state = LVIS_SELECTED;
    SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&item));
}

BOOL CALLBACK closeDialog(HWND window, LPARAM /*unused*/) {
    wchar_t className[16] = {};
    GetClassNameW(window, className, static_cast<int>(std::size(className)));
    if (std::wstring_view(className) == L"#32770")
        PostMessageW(window, WM_CLOSE, 0, 0);
    return TRUE;
}

void CALLBACK drive(HWND /*window*/, UINT /*message*/, UINT_PTR /*timer*/, DWORD /*time*/) {
    Script& script = *running;
    ++script.ticks;
    if (script.ticks > patienceTicks) {
        // Whatever stands (the dialog, or a box it raised) is closed, so that
        // Execute() returns and the test fails on what the script says.
        if (script.trouble.empty())
            script.trouble = script.pressed ? "the dialog did not close" : "no dialog came up";
        EnumThreadWindows(GetCurrentThreadId(), &closeDialog, 0);
        return;
    }
    if (script.pressed)
        return;
    const HWND dialog = FindWindowW(L"#32770", caption);
    if (!dialog || !IsWindowVisible(dialog))
        return;
    script.appeared = true;
    observe(script, dialog);
    if (script.pickAll)
        pickEveryFile(dialog);
    if (!script.typed.empty())
        SetWindowTextW(nameField(dialog), script.typed.c_str());
    script.pressed = true;
    script.ticks = 0;
    SendMessageW(GetDlgItem(dialog, script.press == Press::ok ? IDOK : IDCANCEL), BM_CLICK, 0, 0);
}

// Runs the dialog under a script; its answer.
bool run(TOpenDialog& dialog, Script& script, SystemDialog which = SystemDialog::current) {
    running = &script;
    const UINT_PTR timer = SetTimer(nullptr, 0, tickMilliseconds, &drive);
    struct Disarm {
        UINT_PTR timer;
        ~Disarm() {
            KillTimer(nullptr, timer);
            running = nullptr;
        }
    } disarm{timer};
    return which == SystemDialog::current ? dialog.Execute() : dialog.Execute(which);
}

// A window for the dialog to belong to, made as the program makes its own.
class OwnerForm : public TForm {
public:
    OwnerForm() {
        setCaption("Tolvane");
        setClientSize(200, 100);
        Loaded();
    }
};

std::string dialogName(SystemDialog which) {
    return which == SystemDialog::current ? "current" : "classic";
}

// Test names "<dialog>_<row>".
struct DialogAndRowName {
    template <typename Row>
    std::string operator()(
        const ::testing::TestParamInfo<std::tuple<SystemDialog, Row>>& info) const {
        return dialogName(std::get<0>(info.param)) + "_" +
               testsupport::testNameOf(std::get<1>(info.param).name);
    }
};

struct DialogName {
    std::string operator()(const ::testing::TestParamInfo<SystemDialog>& info) const {
        return dialogName(info.param);
    }
};

const SystemDialog bothDialogs[] = {SystemDialog::current, SystemDialog::classic};

class OpenDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(scratch_.isValid());
        ASSERT_TRUE(put(scratch_.path("wincmd.ini"), "[Configuration]\r\n"));
        ASSERT_TRUE(put(scratch_.path("a.ini"), ""));
        ASSERT_TRUE(put(scratch_.path("b.ini"), ""));
        fs::create_directory(scratch_.path("sub"));
        ASSERT_TRUE(put(scratch_.path("sub\\wincmd.ini"), ""));
        savedDirectory_ = currentDirectory();
        ASSERT_TRUE(SetCurrentDirectoryW(scratch_.root().c_str()));
        dialog_ = form_.Own<TOpenDialog>();
        dialog_->setTitle(utf8(caption));
        dialog_->setInitialDir(".\\");
        dialog_->setOptions(TOpenDialog::ofAllowMultiSelect);
        dialog_->setFilter("WINCMD.INI file|wincmd.ini");
    }
    void TearDown() override { SetCurrentDirectoryW(wide(savedDirectory_).c_str()); }

    std::string under(const std::string& relative) const {
        return relative.empty() ? nameOf(scratch_.root()) : nameOf(scratch_.path(relative));
    }

    bool run(Script& script) { return ::run(*dialog_, script, which_); }

    TemporaryFolder scratch_;
    std::string savedDirectory_;
    TForm form_;
    TOpenDialog* dialog_ = nullptr;
    SystemDialog which_ = SystemDialog::current;
};

// A test of each dialog.
class EachDialog : public OpenDialogTest, public ::testing::WithParamInterface<SystemDialog> {
protected:
    void SetUp() override {
        which_ = GetParam();
        OpenDialogTest::SetUp();
    }
};
INSTANTIATE_TEST_SUITE_P(Dialogs, EachDialog, ::testing::ValuesIn(bothDialogs), DialogName());

// A row of a table, with each dialog.
template <typename Row>
class EachDialogAndRow : public OpenDialogTest,
                         public ::testing::WithParamInterface<std::tuple<SystemDialog, Row>> {
protected:
    void SetUp() override {
        which_ = std::get<0>(this->GetParam());
        OpenDialogTest::SetUp();
    }
    const Row& row() const { return std::get<1>(this->GetParam()); }
};

TEST_P(EachDialog, ShowsCaptionFileTypesAndReadOnlyBoxAndCancelKeepsEmptyName) {
    dialog_->setFilter("WINCMD.INI file|wincmd.ini|All files|*.*");
    Script script;
    script.press = Press::cancel;
    EXPECT_FALSE(run(script));
    ASSERT_TRUE(script.appeared) << script.trouble;
    // Execute() shows the current dialog where the system has it (Wine has).
    EXPECT_EQ(script.classic, which_ == SystemDialog::classic);
    EXPECT_EQ(script.trouble, "");
    EXPECT_EQ(script.fileTypes, (std::vector<std::string>{"WINCMD.INI file", "All files"}));
    EXPECT_TRUE(script.readOnlyBoxShown);
    EXPECT_EQ(script.offeredName, "");
    EXPECT_EQ(dialog_->FileName(), "");
    EXPECT_TRUE(dialog_->Files().empty());
}

// Where the dialog starts: InitialDir read when it runs, a relative folder
// taken from the current directory of that moment.
struct StartRow {
    const char* name;
    const char* initialDir; // "@" stands for the scratch folder
    const char* currentDirectory;
    const char* shownFolder;
};

void PrintTo(const StartRow& row, std::ostream* out) {
    testsupport::printRowName(row, out);
}

class StartingFolder : public EachDialogAndRow<StartRow> {};

TEST_P(StartingFolder, IsInitialDirResolvedWhenRun) {
    const StartRow& row = this->row();
    std::string initialDir = row.initialDir;
    if (initialDir.starts_with('@'))
        initialDir = under("") + initialDir.substr(1);
    dialog_->setInitialDir(initialDir);
    ASSERT_TRUE(SetCurrentDirectoryW(wide(under(row.currentDirectory)).c_str()));
    Script script;
    script.press = Press::cancel;
    EXPECT_FALSE(run(script));
    ASSERT_TRUE(script.appeared) << script.trouble;
    EXPECT_EQ(script.folder, under(row.shownFolder));
}

const StartRow startRows[] = {
    {"dot backslash is the current directory", ".\\", "", ""},
    {"dot backslash follows the current directory", ".\\", "sub", "sub"},
    {"relative folder", "sub", "", "sub"},
    {"parent of the current directory", "..", "sub", ""},
    {"absolute folder", "@\\sub", "", "sub"},
    {"absolute folder with a closing separator", "@\\sub\\", "", "sub"},
};
INSTANTIATE_TEST_SUITE_P(Rows, StartingFolder,
                         ::testing::Combine(::testing::ValuesIn(bothDialogs),
                                            ::testing::ValuesIn(startRows)),
                         DialogAndRowName());

// ".\" is the folder the file browser shows, though the browser leaves the
// process's current directory elsewhere, where it keeps no folder of the
// user's from being renamed, deleted or ejected.
TEST_F(OpenDialogTest, StartsInTheFolderTheBrowserShows) {
    TDirectoryListBox& browser = *form_.Own<TDirectoryListBox>();
    ASSERT_TRUE(browser.setDirectory(under("sub")));
    EXPECT_FALSE(paths::holdsPath(under(""), currentDirectory())) << currentDirectory();
    Script script;
    script.press = Press::cancel;
    EXPECT_FALSE(::run(*dialog_, script));
    ASSERT_TRUE(script.appeared) << script.trouble;
    EXPECT_EQ(script.folder, under("sub"));
}

// What a typed name gives. The dialog starts in the folder `startIn`, while
// the current directory is the scratch folder; "@" in typed text stands for
// the scratch folder.
struct ChoiceRow {
    const char* name;
    bool multiSelect;
    const char* startIn;
    const char* typed;
    std::vector<const char*> files; // relative to the scratch folder
};

void PrintTo(const ChoiceRow& row, std::ostream* out) {
    testsupport::printRowName(row, out);
}

class TypedChoice : public EachDialogAndRow<ChoiceRow> {};

TEST_P(TypedChoice, GivesFullPaths) {
    const ChoiceRow& row = this->row();
    dialog_->setOptions(row.multiSelect ? TOpenDialog::ofAllowMultiSelect : 0);
    dialog_->setInitialDir(row.startIn);
    std::string typed = row.typed;
    for (std::size_t at = typed.find('@'); at != std::string::npos; at = typed.find('@', at))
        typed.replace(at, 1, under(""));
    Script script;
    script.typed = wide(typed);
    EXPECT_TRUE(run(script));
    ASSERT_TRUE(script.appeared) << script.trouble;
    EXPECT_EQ(script.trouble, "");
    std::vector<std::string> expected;
    for (const char* file : row.files)
        expected.push_back(under(file));
    EXPECT_EQ(dialog_->Files(), expected);
    EXPECT_EQ(dialog_->FileName(), expected.front());
    // The window's file browser shows the current directory: the dialog
    // leaves it where it was, whichever folder it opened.
    EXPECT_EQ(currentDirectory(), under(""));
}

const ChoiceRow choiceRows[] = {
    {"existing file", true, ".\\", "wincmd.ini", {"wincmd.ini"}},
    {"existing file, single choice", false, ".\\", "wincmd.ini", {"wincmd.ini"}},
    {"missing file in an existing folder", true, ".\\", "new.ini", {"new.ini"}},
    {"missing file in a missing folder",
     true,
     ".\\",
     "nowhere\\wincmd.ini",
     {"nowhere\\wincmd.ini"}},
    {"file in another folder than the current directory",
     true,
     "sub",
     "wincmd.ini",
     {"sub\\wincmd.ini"}},
    {"several files", true, ".\\", "\"a.ini\" \"b.ini\"", {"a.ini", "b.ini"}},
    {"several files in another folder",
     true,
     "sub",
     "\"wincmd.ini\" \"other.ini\"",
     {"sub\\wincmd.ini", "sub\\other.ini"}},
    {"several full paths",
     true,
     ".\\",
     "\"@\\a.ini\" \"@\\sub\\wincmd.ini\"",
     {"a.ini", "sub\\wincmd.ini"}},
};
INSTANTIATE_TEST_SUITE_P(Rows, TypedChoice,
                         ::testing::Combine(::testing::ValuesIn(bothDialogs),
                                            ::testing::ValuesIn(choiceRows)),
                         DialogAndRowName());

TEST_P(EachDialog, CancelKeepsThePreviousChoice) {
    Script choose;
    choose.typed = L"\"a.ini\" \"b.ini\"";
    ASSERT_TRUE(run(choose));
    ASSERT_EQ(dialog_->FileName(), under("a.ini"));

    Script cancel;
    cancel.typed = L"wincmd.ini";
    cancel.press = Press::cancel;
    EXPECT_FALSE(run(cancel));
    ASSERT_TRUE(cancel.appeared) << cancel.trouble;
    EXPECT_EQ(dialog_->FileName(), under("a.ini"));
    EXPECT_EQ(dialog_->Files(), (std::vector<std::string>{under("a.ini"), under("b.ini")}));
}

// The previous name is offered whole, while the dialog still starts in
// InitialDir; taken as offered, it comes back unchanged.
TEST_P(EachDialog, OffersThePreviousNameInInitialDir) {
    dialog_->setFileName(under("sub\\wincmd.ini"));
    Script script;
    EXPECT_TRUE(run(script));
    ASSERT_TRUE(script.appeared) << script.trouble;
    EXPECT_EQ(script.folder, under(""));
    EXPECT_EQ(script.offeredName, under("sub\\wincmd.ini"));
    EXPECT_EQ(dialog_->FileName(), under("sub\\wincmd.ini"));
    EXPECT_EQ(dialog_->Files(), std::vector<std::string>{under("sub\\wincmd.ini")});
}

// Many files picked at once: every one comes back, none is lost. For the
// classic dialog, names of far more than the room for names it starts with
// (64K characters). The current one has no such room to outgrow; Wine's
// refuses paths longer than MAX_PATH and takes half a second a file
// (measured), so it gets fewer files with short names.
TEST_P(EachDialog, EveryOneOfManyPickedFilesComesBack) {
    fs::create_directory(scratch_.path("many"));
    std::vector<std::string> expected;
    const bool classic = which_ == SystemDialog::classic;
    const std::size_t nameLength = classic ? 240 : 8;
    for (int index = 0; index < (classic ? 270 : 60); ++index) {
        const std::string name =
            "many\\" + std::string(nameLength, 'n') + std::to_string(1000 + index) + ".ini";
        ASSERT_TRUE(put(scratch_.path(name), ""));
        expected.push_back(under(name));
    }
    dialog_->setInitialDir("many");
    dialog_->setFilter("INI files|*.ini");
    Script script;
    script.pickAll = true;
    EXPECT_TRUE(run(script));
    ASSERT_TRUE(script.appeared) << script.trouble;
    EXPECT_EQ(script.trouble, "");
    std::vector<std::string> files = dialog_->Files();
    ASSERT_FALSE(files.empty());
    EXPECT_EQ(dialog_->FileName(), files.front());
    std::ranges::sort(files);
    EXPECT_EQ(files, expected);
}

// A thread that already runs COM multithreaded cannot host the shell's
// current dialog: the classic one comes up there instead of an error.
TEST_F(OpenDialogTest, ThreadWithMultithreadedComGetsTheClassicDialog) {
    Script script;
    script.press = Press::cancel;
    bool chosen = true;
    std::string failure;
    std::thread([&] {
        const HRESULT com = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        try {
            chosen = run(script);
        } catch (const std::exception& error) {
            failure = error.what();
        }
        if (SUCCEEDED(com))
            CoUninitialize();
    }).join();
    EXPECT_EQ(failure, "");
    EXPECT_FALSE(chosen);
    ASSERT_TRUE(script.appeared) << script.trouble;
    EXPECT_TRUE(script.classic);
}

// Owned by the program's window once it is on screen; before that (the first
// run, while the window is made) on its own, so that it has a taskbar entry.
TEST(OpenDialogOwner, IsTheWindowOnlyOnceItIsShown) {
    OwnerForm form;
    ASSERT_NE(form.Handle(), nullptr);
    TOpenDialog* dialog = form.Own<TOpenDialog>();
    dialog->setTitle(utf8(caption));

    Script hidden;
    hidden.press = Press::cancel;
    run(*dialog, hidden);
    ASSERT_TRUE(hidden.appeared) << hidden.trouble;
    EXPECT_EQ(hidden.owner, nullptr);

    form.Show();
    Script shown;
    shown.press = Press::cancel;
    run(*dialog, shown);
    ASSERT_TRUE(shown.appeared) << shown.trouble;
    EXPECT_EQ(shown.owner, form.Handle());
}

} // namespace
