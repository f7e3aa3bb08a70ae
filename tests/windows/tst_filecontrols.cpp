// The file browser of the Windows build: the four file controls on the
// system's own list and combo boxes, linked in a real window and driven with
// the messages the system sends them when the user clicks and types.

#include "FileControls.h"
#include "Folders.h"
#include "MessageBoxAnswers.h"
#include "Paths.h"
#include "Rows.h"
#include "StalledReader.h"
#include "TApplication.h"
#include "TForm.h"
#include "TestFiles.h"
#include "TitledApplication.h"
#include "windows/SystemCalls.h"
#include "windows/Volumes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <commctrl.h>
#include <dbt.h>
#include <windows.h>
#include <windowsx.h>

using testsupport::nameOf;
using testsupport::put;
using testsupport::RowName;
using testsupport::TemporaryFolder;
namespace fs = std::filesystem;
using Names = std::vector<std::string>;

// A folder list's row as GoogleTest prints it in a failure.
void PrintTo(const TFolderRow& row, std::ostream* out) {
    *out << '{' << row.path << ", " << row.name << ", depth " << row.depth
         << (row.open ? ", open}" : ", closed}");
}

namespace {

// One pair of description and mask, split by "|", as TFilterComboBox takes it.
// FilterOffersItsTypesAndAppliesTheChosenMask appends a second pair to it, which gives the box two
// entries.
const std::string iconFilter = "Icon Libraries (*.icl)|*.icl";

// Set while the program's static objects are made, so the environment is registered before main
// runs the tests. GoogleTest owns and deletes the object; the variable exists for the sake of the
// call and is not read.
[[maybe_unused]] const auto* const applicationEnvironment =
    ::testing::AddGlobalTestEnvironment(new testsupport::TitledApplication);

// The browsing part of the main window: the four controls at their places,
// linked as the window description links them.
class BrowserForm : public TForm {
public:
    // Makes the controls with Own, sets their properties, then links them and ends with Loaded().
    // On return the folder list shows the way down to the current directory, while the files and
    // subfolders are still being read in the background.
    explicit BrowserForm(const std::string& filter) {
        setCaption("Browser");
        setClientSize(337, 363);
        setBorderStyle(bsSingle);
        FileList = Own<TFileListBox>();
        FileList->setName("FileListBox1");
        FileList->setBounds(168, 120, 145, 209);
        FileList->setMask("*.icl");
        FileList->setItemHeight(13);
        DirList = Own<TDirectoryListBox>();
        DirList->setName("DirectoryListBox1");
        DirList->setBounds(16, 120, 145, 209);
        DirList->setItemHeight(16);
        Filter = Own<TFilterComboBox>();
        Filter->setName("FilterComboBox1");
        Filter->setBounds(168, 336, 145, 21);
        Filter->setFilter(filter);
        Drives = Own<TDriveComboBox>();
        Drives->setName("DriveComboBox1");
        Drives->setBounds(16, 336, 145, 19);

        // The links form a chain: a drive chosen in Drives moves DirList, and DirList moves
        // FileList. The filter works on FileList directly, since a mask changes the files shown
        // but not the folder.
        DirList->setFileList(FileList);
        Filter->setFileList(FileList);
        Drives->setDirList(DirList);
        // Comes last, after the mask, the filter and the links are in place: the reading of the
        // starting folder belongs to the loaded window, and its result has to reach a file list
        // that is already linked.
        Loaded();
    }

    // Plain pointers to what Own returned, set in the constructor's body. They are valid as long
    // as the form lives, and the form has no code of its own to delete them.
    TFileListBox* FileList;
    TDirectoryListBox* DirList;
    TFilterComboBox* Filter;
    TDriveComboBox* Drives;
};

// Goes through fs::path and nameOf, the same way the tests turn their own paths into UTF-8, so
// that names read from a window compare equal to the expected ones.
std::string utf8(const std::wstring& text) {
    return nameOf(fs::path(text));
}

// The way back from utf8, for the system functions that take wide strings, such as MoveFileW and
// DeleteFileW.
std::wstring wide(const std::string& text) {
    return testsupport::pathOf(text).wstring();
}

// What the list box itself shows, row by row.
Names shownRows(HWND list) {
    // Asks the window with messages and not the control's methods. So it shows a list whose
    // reading is unfinished as empty, where TFileListBox::Count would wait for the reading to end.
    Names rows;
    const auto count = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
    for (int row = 0; row < count; ++row) {
        // LB_GETTEXTLEN leaves out the ending null, but LB_GETTEXT writes one. It lands on the
        // string's own terminator just past its last character, so the string needs no extra room
        // and no trimming.
        std::wstring text(static_cast<std::size_t>(
                              SendMessageW(list, LB_GETTEXTLEN, static_cast<WPARAM>(row), 0)),
                          L'\0');
        SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(row),
                     reinterpret_cast<LPARAM>(text.data()));
        rows.push_back(utf8(text));
    }
    return rows;
}

// What the combo box offers, entry by entry, and what it shows closed.
Names shownItems(HWND box) {
    // Returns the entries in the box's own order, so an index into the result is also the index
    // that CB_SETCURSEL and ItemIndex use. The drive tests depend on this.
    Names items;
    const auto count = static_cast<int>(SendMessageW(box, CB_GETCOUNT, 0, 0));
    for (int item = 0; item < count; ++item) {
        std::wstring text(static_cast<std::size_t>(
                              SendMessageW(box, CB_GETLBTEXTLEN, static_cast<WPARAM>(item), 0)),
                          L'\0');
        SendMessageW(box, CB_GETLBTEXT, static_cast<WPARAM>(item),
                     reinterpret_cast<LPARAM>(text.data()));
        items.push_back(utf8(text));
    }
    return items;
}

std::string shownText(HWND box) {
    // With nothing selected CB_GETCURSEL gives CB_ERR, which is -1, and the result is an empty
    // string. Any other index is one of the entries that shownItems collects.
    const auto item = static_cast<int>(SendMessageW(box, CB_GETCURSEL, 0, 0));
    return item < 0 ? std::string() : shownItems(box).at(static_cast<std::size_t>(item));
}

std::wstring wideItem(HWND box, int item) {
    std::wstring text(static_cast<std::size_t>(std::max(0, ComboBox_GetLBTextLen(box, item))), L'\0');
    ComboBox_GetLBText(box, item, text.data());
    return text;
}

// A notification of a control to its window, as the system's control sends it.
void notify(const TControl& control, WORD code) {
    // WM_COMMAND carries the control's id in the low word, the notification code in the high word
    // and the control's window in lParam. SendMessageW returns after the parent has handled it, so
    // a test can check the outcome on its next line.
    const HWND window = control.Handle();
    SendMessageW(GetParent(window), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(window), code),
                 reinterpret_cast<LPARAM>(window));
}

// The user picks entry `item` of a closed combo box by the keyboard: typing
// its first letter, which the system's box answers by selecting the entry and
// telling its window. The entries of the tests' boxes begin with letters of their own.
void pick(const TControl& box, int item) {
    const HWND window = box.Handle();
    const std::wstring text = wideItem(window, item);
    ASSERT_FALSE(text.empty());
    SetFocus(window);
    SendMessageW(window, WM_CHAR, static_cast<WPARAM>(text.front()), 1);
    ASSERT_EQ(ComboBox_GetCurSel(window), item) << "the typed letter did not reach the entry";
}

// LB_GETITEMRECT answers in the list's client coordinates, which are also those of the mouse
// messages, so the point needs no conversion. A row from (0, 13) to (141, 26) gives the point (70,
// 19).
POINT centreOfRow(HWND list, int row) {
    RECT bounds{};
    SendMessageW(list, LB_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&bounds));
    return {(bounds.left + bounds.right) / 2, (bounds.top + bounds.bottom) / 2};
}

// A point of the empty space below the last row.
POINT belowRows(HWND list) {
    RECT client{};
    GetClientRect(list, &client);
    // Two pixels above the lower edge, in the middle of the width. The point is empty space as
    // long as the rows do not fill the list, so callers need a list with few rows.
    return {client.right / 2, client.bottom - 2};
}

// A double-click of the left button as the system delivers it.
void doubleClick(HWND window, POINT at) {
    // The system sends the second press of a double-click as WM_LBUTTONDBLCLK in place of a second
    // WM_LBUTTONDOWN, hence down, up, double-click, up. The first press matters too: it is what
    // selects the row or, below the rows, lands on none.
    const LPARAM point = MAKELPARAM(at.x, at.y);
    SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, point);
    SendMessageW(window, WM_LBUTTONUP, 0, point);
    SendMessageW(window, WM_LBUTTONDBLCLK, MK_LBUTTON, point);
    SendMessageW(window, WM_LBUTTONUP, 0, point);
}

// Sends the key straight to the window, past the message loop. The 1 in lParam is the repeat
// count.
void press(HWND window, WPARAM key) {
    SendMessageW(window, WM_KEYDOWN, key, 1);
    // TranslateMessage normally makes WM_CHAR from WM_KEYDOWN, but sent messages do not pass
    // through it. So the character of Enter is sent here, between key down and key up, where it
    // would have come.
    if (key == VK_RETURN)
        SendMessageW(window, WM_CHAR, L'\r', 1);
    SendMessageW(window, WM_KEYUP, key, 1);
}

using testsupport::MessageBoxAnswers;

// The pixels of one row of a folder list, drawn into a bitmap of its own.
struct DrawnRow {
    // The size of the row in pixels. The pixels are stored line by line from the top, so there are
    // width times height of them.
    int width = 0;
    int height = 0;
    std::vector<COLORREF> pixels;

    // Takes x below width and y below height and does not check them. In a row 141 pixels wide,
    // the point (3, 2) is element 2 * 141 + 3 = 285.
    COLORREF at(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
    // The glyph: the square, as high as the row, from the first column
    // with anything drawn on the background `background`, which is left out.
    std::vector<COLORREF> glyph(COLORREF background) const {
        // Holds for a column in which every pixel has the background colour. One differing pixel
        // is enough to make it the glyph's first column.
        const auto blank = [&](int x) {
            for (int y = 0; y < height; ++y)
                if (at(x, y) != background)
                    return false;
            return true;
        };
        // Starting at the first drawn column takes the indentation out of the comparison, so
        // glyphs of rows at different depths can be compared. In a row with nothing drawn, first
        // reaches width and the square stays empty.
        int first = 0;
        while (first < width && blank(first))
            ++first;
        // A row 16 pixels high whose first drawn column is 10 gives columns 10 to 25, cut off at
        // the row's right edge. Background pixels become CLR_INVALID, which is no pixel's colour,
        // so a selected row and an unselected one yield equal squares if their glyphs are the
        // same.
        std::vector<COLORREF> square;
        for (int y = 0; y < height; ++y)
            for (int x = first; x < std::min(width, first + height); ++x)
                square.push_back(at(x, y) == background ? CLR_INVALID : at(x, y));
        return square;
    }
};

// The pixels of `part` of a bitmap of `size` that `draw` paints into.
DrawnRow drawnInto(SIZE size, RECT part, const std::function<void(HDC)>& draw) {
    const HDC screen = GetDC(nullptr);
    const HDC dc = CreateCompatibleDC(screen);
    const HBITMAP bitmap = CreateCompatibleBitmap(screen, size.cx, size.cy);
    const HGDIOBJ old = SelectObject(dc, bitmap);
    draw(dc);
    DrawnRow drawn;
    drawn.width = part.right - part.left;
    drawn.height = part.bottom - part.top;
    for (int y = part.top; y < part.bottom; ++y)
        for (int x = part.left; x < part.right; ++x)
            drawn.pixels.push_back(GetPixel(dc, x, y));
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    return drawn;
}

DrawnRow drawRow(TControl& list, int row, UINT state) {
    RECT bounds{};
    SendMessageW(list.Handle(), LB_GETITEMRECT, static_cast<WPARAM>(row),
                 reinterpret_cast<LPARAM>(&bounds));
    const RECT drawn{0, 0, bounds.right - bounds.left, bounds.bottom - bounds.top};
    return drawnInto({drawn.right, drawn.bottom}, drawn, [&](HDC dc) {
        DRAWITEMSTRUCT item{};
        item.CtlType = ODT_LISTBOX;
        item.CtlID = static_cast<UINT>(GetDlgCtrlID(list.Handle()));
        item.itemID = static_cast<UINT>(row);
        item.itemAction = ODA_DRAWENTIRE;
        item.itemState = state;
        item.hwndItem = list.Handle();
        item.hDC = dc;
        item.rcItem = drawn;
        list.DrawItem(item);
    });
}

class FileControls : public ::testing::Test {
protected:
    // Moves the process into a folder of the test's own, since a loaded browser starts at the
    // current directory. The old directory is noted before the move so that TearDown can return to
    // it. A failed assertion here keeps the test's body from running.
    void SetUp() override {
        ASSERT_TRUE(folder_.isValid());
        root_ = nameOf(folder_.root());
        // Each test starts browsing in its folder.
        saved_ = sys::currentDirectory();
        ASSERT_EQ(sys::setCurrentDirectory(root_), 0);
        // A small window that is not shown, made and destroyed to learn whether windows can be
        // made at all. Without it, each test would fail somewhere in its controls with a message
        // that says nothing of the display.
        const HWND probe = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr,
                                           nullptr, GetModuleHandleW(nullptr), nullptr);
        ASSERT_NE(probe, nullptr)
            << "no window can be made: these tests need a display (run them under xvfb-run)";
        DestroyWindow(probe);
    }

    // Leaves the test's folder before folder_ is destroyed with the fixture: Windows does not
    // remove a folder that is a process's current directory.
    void TearDown() override { sys::setCurrentDirectory(saved_); }

    // Folders end in "\".
    ::testing::AssertionResult make(const Names& entries) const {
        // Entries are made in the order given and must not be empty, since their last character is
        // looked at. "Alpha\\inner\\" makes both folders, so the tests name a folder before the
        // files in it.
        for (const std::string& entry : entries) {
            const fs::path path = folder_.path(entry);
            std::error_code error;
            if (entry.back() == '\\')
                fs::create_directories(path, error);
            else if (!put(path, "icons"))
                return ::testing::AssertionFailure() << "cannot make " << entry;
            // Concerns folders: for a file the error stays clear, as put reports by its result. A
            // folder that exists already is no error to create_directories.
            if (error)
                return ::testing::AssertionFailure() << "cannot make " << entry;
        }
        return ::testing::AssertionSuccess();
    }

    // The full path in UTF-8, the form in which the controls give their folders and files, so
    // results can be compared as strings.
    std::string path(const std::string& relative) const { return nameOf(folder_.path(relative)); }

    // The browser, loaded, with its starting folder read. It is not shown:
    // under Wine without a window manager, a window once shown takes seconds
    // to close, and the controls behave the same on screen and off.
    std::unique_ptr<BrowserForm> browse(const std::string& filter = iconFilter) const {
        auto browser = std::make_unique<BrowserForm>(filter);
        // Waits for the background reading, so a test can check the lists at once without running
        // messages. Tests about the time before the reading ends make a BrowserForm directly
        // instead.
        browser->DirList->finishReading();
        return browser;
    }

    TemporaryFolder folder_;
    std::string root_;
    std::string saved_;
};

// ---------------------------------------------------------------------------
// The file list

TEST_F(FileControls, FileListShowsOrdinaryMatchingFilesInOrder) {
    // Besides the three that match, there is a name with another extension, one without a dot, one
    // with more after ".icl", a folder whose name fits the mask, and two files that will be hidden
    // and system. "b.icl" is made before "A.icl", so the order of making is not the expected
    // order.
    ASSERT_TRUE(make({"b.icl", "A.icl", "c.ICL", "notes.txt", "icl", "a.icl.bak", "x.icl\\",
                      "hidden.icl", "system.icl"}));
    ASSERT_TRUE(SetFileAttributesW(folder_.path("hidden.icl").c_str(), FILE_ATTRIBUTE_HIDDEN));
    ASSERT_TRUE(SetFileAttributesW(folder_.path("system.icl").c_str(), FILE_ATTRIBUTE_SYSTEM));
    const auto browser = browse();

    const Names expected{"A.icl", "b.icl", "c.ICL"};
    EXPECT_EQ(browser->FileList->Directory(), root_);
    EXPECT_EQ(shownRows(browser->FileList->Handle()), expected);
    ASSERT_EQ(browser->FileList->Count(), 3);
    EXPECT_EQ(browser->FileList->Item(2), "c.ICL");
    // Three files have the indexes 0 to 2, so 3 is the first index past the end. Nothing is
    // selected in a newly read list, which ItemIndex gives as -1.
    EXPECT_THROW(browser->FileList->Item(3), std::out_of_range);
    EXPECT_EQ(browser->FileList->ItemIndex(), -1);
}

TEST_F(FileControls, FileNameIsTheFolderAndTheSelectedName) {
    ASSERT_TRUE(make({"a.icl", "b.icl"}));
    const auto browser = browse();
    TFileListBox& files = *browser->FileList;

    EXPECT_EQ(files.FileName(), "") << "nothing selected";
    files.setItemIndex(1);
    EXPECT_EQ(files.FileName(), root_ + "\\b.icl");
    files.setItemIndex(-1);
    EXPECT_EQ(files.FileName(), "");
}

TEST_F(FileControls, FileNameInARootFolderHasOneBackslash) {
    // The process id keeps two test programs running at once from using the same file in the
    // shared root folder.
    const std::string name = "tolvane-test-" + std::to_string(GetCurrentProcessId()) + ".icl";
    const fs::path file = fs::path(L"C:\\") / wide(name);
    // Ordinary users often may not write to the root of the system's drive. That says nothing
    // about the control, so the test is skipped and not failed.
    if (!put(file, "icons"))
        GTEST_SKIP() << "no file can be made in C:\\ here";
    const auto browser = browse();
    TFileListBox& files = *browser->FileList;
    // The full name serves as the mask, so the list holds this one file whatever else lies in the
    // root, and index 0 is known to be it.
    files.setMask(name);
    files.setDirectory("C:\\");

    ASSERT_EQ(files.Count(), 1);
    files.setItemIndex(0);
    // The folder "C:\\" ends in a backslash already, so none is added, while for root_ in the test
    // above one is.
    EXPECT_EQ(files.FileName(), "C:\\" + name);
    std::error_code error;
    fs::remove(file, error);
}

TEST_F(FileControls, DoubleClickRunsOnEntriesAndEmptySpaceButNotOnEnter) {
    ASSERT_TRUE(make({"a.icl", "b.icl"}));
    const auto browser = browse();
    TFileListBox& files = *browser->FileList;
    Names seen;
    // Notes the file name as it stands when the event runs, not afterwards. That shows whether the
    // selection was already up to date by then.
    files.OnDblClick = [&](TObject* sender) {
        EXPECT_EQ(sender, &files);
        seen.push_back(files.FileName());
    };
    const HWND list = files.Handle();

    doubleClick(list, centreOfRow(list, 1));
    EXPECT_EQ(seen, (Names{root_ + "\\b.icl"}));

    // The entry chosen before is not taken by a double-click beside it.
    doubleClick(list, belowRows(list));
    // The second event adds an empty name: the click below the rows clears the selection before
    // the event runs. Had the old selection stayed, "b.icl" would appear twice.
    EXPECT_EQ(seen, (Names{root_ + "\\b.icl", ""}));
    EXPECT_EQ(files.ItemIndex(), -1);

    // A selected row gives Enter something to act on. If the key ran the event, `seen` would grow
    // from two names to three.
    files.setItemIndex(0);
    press(list, VK_RETURN);
    EXPECT_EQ(seen.size(), 2u) << "Enter ran the double-click event";
}

// ---------------------------------------------------------------------------
// The folder list

// The rows of the folders along `folder`'s path, each a step further in.
std::vector<TFolderRow> pathRows(const std::string& folder) {
    // For "C:\\Temp\\x" the rows are "C:\\" at depth 0, "Temp" at depth 1 and "x" at depth 2, each
    // with its full path and marked open. The number of rows before a row is added is that row's
    // depth.
    std::vector<TFolderRow> rows;
    const fs::path path = testsupport::pathOf(folder);
    fs::path walked = path.root_path();
    rows.push_back({nameOf(walked), nameOf(walked), 0, true});
    for (const fs::path& name : path.relative_path()) {
        walked /= name;
        rows.push_back({nameOf(walked), nameOf(name), static_cast<int>(rows.size()), true});
    }
    return rows;
}

std::vector<TFolderRow> rowsOf(const TDirectoryListBox& list) {
    std::vector<TFolderRow> rows;
    for (int row = 0; row < list.Count(); ++row)
        rows.push_back(list.Row(row));
    return rows;
}

TEST_F(FileControls, FolderListShowsThePathAndTheSubfolders) {
    ASSERT_TRUE(make({"beta\\", "Alpha\\", "_hidden\\", "file.icl"}));
    // A hidden folder is still expected in the list, unlike the hidden file in the file list's
    // test.
    ASSERT_TRUE(SetFileAttributesW(folder_.path("_hidden").c_str(),
                                   FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN));
    const auto browser = browse();
    const TDirectoryListBox& folders = *browser->DirList;

    std::vector<TFolderRow> expected = pathRows(root_);
    // The number of path rows is at once the depth of the subfolders and the index of the first
    // one, since they follow the path directly. The other folder tests use `depth` in the same
    // way.
    const int depth = static_cast<int>(expected.size());
    // The order ignores case. By plain character codes "Alpha" would come first, as 'A' is 65 and
    // '_' is 95; compared in lower case, '_' comes before 'a', which is 97.
    for (const std::string name : {"_hidden", "Alpha", "beta"})
        expected.push_back({path(name), name, depth, false});
    EXPECT_EQ(folders.Directory(), root_);
    EXPECT_EQ(rowsOf(folders), expected);
    EXPECT_EQ(expected.front().name, "C:\\");

    Names names;
    for (const TFolderRow& row : expected)
        names.push_back(row.name);
    EXPECT_EQ(shownRows(folders.Handle()), names);
    EXPECT_EQ(folders.ItemIndex(), depth - 1) << "the list's own folder is highlighted";
}

// Runs this thread's messages until `done` holds, for ten seconds at most
// unless told otherwise: the notice of a change comes from the watch's own
// thread, that of a reading from the reading's.
template <typename Done> bool runMessagesUntil(Done done, ULONGLONG milliseconds = 10000) {
    // Counts in milliseconds since the system started. With a `done` that holds at once no message
    // is run; with one that returns false the messages run for the whole time, which tests use to
    // let late notices arrive.
    const ULONGLONG until = GetTickCount64() + milliseconds;
    while (!done()) {
        if (GetTickCount64() > until)
            return false;
        // Sleeps until a message arrives, but for 50 milliseconds at most, so that a `done` that
        // depends on something other than a message is looked at again too.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    return true;
}

// The window's messages run until the folder list's reading has been shown
// or given up on: the user's opening does not wait for it.
bool readingShown(const TDirectoryListBox& list) {
    return runMessagesUntil([&] { return !list.Reading(); });
}

// Three ways to the same result: the list's notification sent directly to its parent, real mouse
// messages from which the list has to make that notification itself, and the key.
enum class Opening { notification, doubleClick, enter };

struct OpeningRow {
    const char* name;
    Opening how;
};

// GoogleTest finds this by the argument's type and prints the row's name in place of its bytes.
void PrintTo(const OpeningRow& row, std::ostream* out) {
    testsupport::printRowName(row, out);
}

// The user opens row `row` of the folder list.
void open(TDirectoryListBox& list, int row, Opening how) {
    const HWND window = list.Handle();
    switch (how) {
    case Opening::notification:
        SendMessageW(window, LB_SETCURSEL, static_cast<WPARAM>(row), 0);
        notify(list, LBN_DBLCLK);
        break;
    case Opening::doubleClick:
        doubleClick(window, centreOfRow(window, row));
        break;
    case Opening::enter:
        SendMessageW(window, LB_SETCURSEL, static_cast<WPARAM>(row), 0);
        press(window, VK_RETURN);
        break;
    }
    EXPECT_TRUE(readingShown(list));
}

class OpeningAFolder : public FileControls, public ::testing::WithParamInterface<OpeningRow> {};

const OpeningRow openingRows[] = {
    {"double-click notification", Opening::notification},
    {"double-click with the mouse", Opening::doubleClick},
    {"Enter", Opening::enter},
};

TEST_P(OpeningAFolder, MovesTheCurrentDirectoryAndTheFileList) {
    ASSERT_TRUE(make({"Alpha\\inner\\", "Alpha\\red.icl", "Alpha\\Blue.icl", "top.icl", "beta\\"}));
    const auto browser = browse();
    TDirectoryListBox& folders = *browser->DirList;
    // Index of the first subfolder. "Alpha" sorts before "beta" and so stands here, which the next
    // assertion makes sure of before the row is opened.
    const int depth = static_cast<int>(pathRows(root_).size());
    ASSERT_EQ(folders.Row(depth).name, "Alpha");

    open(folders, depth, GetParam().how);

    const std::string alpha = path("Alpha");
    EXPECT_EQ(sys::workingFolder(), alpha);
    EXPECT_EQ(folders.Directory(), alpha);
    EXPECT_EQ(browser->FileList->Directory(), alpha);
    EXPECT_EQ(shownRows(browser->FileList->Handle()), (Names{"Blue.icl", "red.icl"}));
    // Once opened, Alpha is the last row of the path and keeps the index it had as the first
    // subfolder, so `depth` is now the highlighted row. Its sibling beta is gone, and inner
    // follows one level deeper.
    std::vector<TFolderRow> expected = pathRows(alpha);
    expected.push_back({path("Alpha\\inner"), "inner", depth + 1, false});
    EXPECT_EQ(rowsOf(folders), expected);
    EXPECT_EQ(folders.ItemIndex(), depth);

    // A folder on the path leads back up.
    open(folders, depth - 1, GetParam().how);
    // Row depth - 1 was root_'s own row before and still is, since the rows of the path above
    // Alpha did not move.
    EXPECT_EQ(sys::workingFolder(), root_);
    EXPECT_EQ(shownRows(browser->FileList->Handle()), (Names{"top.icl"}));
}

INSTANTIATE_TEST_SUITE_P(Rows, OpeningAFolder, ::testing::ValuesIn(openingRows), RowName());

TEST_F(FileControls, DoubleClickBelowTheFoldersOpensNone) {
    ASSERT_TRUE(make({"Alpha\\"}));
    const auto browser = browse();
    TDirectoryListBox& folders = *browser->DirList;
    const int depth = static_cast<int>(pathRows(root_).size());
    // Selects Alpha first. A handler that went by the selection alone, and not by where the click
    // fell, would open it.
    SendMessageW(folders.Handle(), LB_SETCURSEL, static_cast<WPARAM>(depth), 0);

    doubleClick(folders.Handle(), belowRows(folders.Handle()));
    EXPECT_EQ(sys::workingFolder(), root_);
    EXPECT_EQ(folders.Directory(), root_);
}

TEST_F(FileControls, FolderThatCannotBeOpenedIsReportedAndLeavesAllAsItWas) {
    ASSERT_TRUE(make({"Alpha\\", "Gone\\", "a.icl"}));
    const auto browser = browse();
    TDirectoryListBox& folders = *browser->DirList;
    const std::vector<TFolderRow> before = rowsOf(folders);
    // The subfolders follow this row in order: Alpha at directoryRow + 1 and Gone at directoryRow
    // + 2.
    const int directoryRow = folders.ItemIndex();
    // Has to exist before the first failing call: the error box waits for an answer inside
    // setDirectory, and the timer of this object gives it.
    MessageBoxAnswers answers;

    const std::string missing = path("missing");
    EXPECT_FALSE(folders.setDirectory(missing));
    ASSERT_EQ(answers.shown().size(), 1u);
    EXPECT_NE(answers.shown()[0].find("\"" + missing + "\""), std::string::npos)
        << answers.shown()[0];

    // A folder gone since it was listed, opened by the user.
    fs::remove(folder_.path("Gone"));
    // The row for Gone is still in the list, although its folder was removed a moment ago. Opening
    // it has to fail in the same way as a path that did not exist.
    open(folders, directoryRow + 2, Opening::notification);
    ASSERT_EQ(answers.shown().size(), 2u);
    EXPECT_NE(answers.shown()[1].find(path("Gone")), std::string::npos) << answers.shown()[1];

    EXPECT_EQ(sys::workingFolder(), root_);
    EXPECT_EQ(folders.Directory(), root_);
    // `before` was taken while Gone existed, so its row is expected here still: a failed opening
    // leaves the rows as they were.
    EXPECT_EQ(rowsOf(folders), before);
    EXPECT_EQ(folders.ItemIndex(), directoryRow) << "the highlight goes back to the list's folder";
    EXPECT_EQ(shownRows(browser->FileList->Handle()), (Names{"a.icl"}));
}

// ---------------------------------------------------------------------------
// The folder shown is the browser's own, and the lists follow the disk

// The names of the rows after the list's own folder: the folders inside it.
Names subfolderNames(const TDirectoryListBox& folders) {
    // Path rows are marked open and subfolders closed, so the flag alone tells them apart.
    Names names;
    for (int row = 0; row < folders.Count(); ++row)
        if (!folders.Row(row).open)
            names.push_back(folders.Row(row).name);
    return names;
}

// Counts the ticks of a thread timer: the window's messages ran.
int ticks = 0;
void CALLBACK tick(HWND, UINT, UINT_PTR, DWORD) {
    ++ticks;
}

// A folder on a share that does not answer, opened by a double-click at its
// row: the window goes on answering, the lists say what is being read,
// nothing can be installed meanwhile, and once the bound has passed the
// folder is reported once and the lists go back.
TEST_F(FileControls, AFolderThatNeverAnswersIsReportedOnceWhileTheWindowGoesOn) {
    ASSERT_TRUE(make({"share\\", "share\\there.icl", "a.icl"}));
    const auto browser = browse();
    TDirectoryListBox& folders = *browser->DirList;
    const std::string share = path("share");
    std::promise<void> answer;
    const std::shared_future<void> answered = answer.get_future().share();
    folders.Core().setReader(testsupport::readerStalledAt(share, answered), browser::readingBound);
    MessageBoxAnswers answers;
    ticks = 0;
    const UINT_PTR ticking = SetTimer(nullptr, 0, 20, &tick);

    const int depth = static_cast<int>(pathRows(root_).size());
    ASSERT_EQ(folders.Row(depth).path, share);
    doubleClick(folders.Handle(), centreOfRow(folders.Handle(), depth));

    // The double-click has returned while the folder is still being read.
    EXPECT_TRUE(folders.Reading());
    EXPECT_EQ(folders.Directory(), share);
    EXPECT_EQ(sys::workingFolder(), share);
    EXPECT_EQ(browser->FileList->Directory(), share);
    EXPECT_EQ(shownRows(browser->FileList->Handle()), (Names{"Reading\u2026"}));
    const HWND files = browser->FileList->Handle();
    doubleClick(files, centreOfRow(files, 0));
    EXPECT_EQ(browser->FileList->FileName(), "");
    // The line is greyed, and drawn as no entry to choose, however it is asked to be.
    const DrawnRow line = drawRow(*browser->FileList, 0, ODS_SELECTED | ODS_FOCUS);
    EXPECT_NE(std::ranges::find(line.pixels, GetSysColor(COLOR_GRAYTEXT)), line.pixels.end());
    EXPECT_EQ(std::ranges::find(line.pixels, GetSysColor(COLOR_HIGHLIGHT)), line.pixels.end());
    EXPECT_EQ(std::ranges::find(line.pixels, GetSysColor(COLOR_WINDOWTEXT)), line.pixels.end());

    EXPECT_TRUE(runMessagesUntil([&] { return !folders.Reading(); },
                                 3 * static_cast<ULONGLONG>(browser::readingBound.count())));
    KillTimer(nullptr, ticking);
    EXPECT_GT(ticks, 1) << "the window's messages did not run while the folder was read";
    ASSERT_EQ(answers.shown().size(), 1u);
    EXPECT_NE(answers.shown()[0].find("Cannot open the folder \"" + share + "\""),
              std::string::npos)
        << answers.shown()[0];
    EXPECT_EQ(folders.Directory(), root_);
    EXPECT_EQ(sys::workingFolder(), root_);
    EXPECT_EQ(browser->FileList->Directory(), root_);
    EXPECT_EQ(shownRows(browser->FileList->Handle()), (Names{"a.icl"}));
    EXPECT_EQ(folders.Row(folders.ItemIndex()).path, root_);
    answer.set_value();
}

// ---------------------------------------------------------------------------
// The starting folder is read in the background

TEST_F(FileControls, LoadedWindowShowsTheWayDownAtOnceAndItsFilesOnceRead) {
    ASSERT_TRUE(make({"sub\\", "a.icl", "b.icl"}));
    BrowserForm browser(iconFilter);

    // Nothing read is shown before the window's messages run.
    const std::vector<TFolderRow> wayDown = filenames::folderRows(root_, {});
    ASSERT_EQ(browser.DirList->Count(), static_cast<int>(wayDown.size()));
    EXPECT_EQ(browser.DirList->Row(browser.DirList->Count() - 1).path, root_);
    EXPECT_EQ(browser.DirList->ItemIndex(), browser.DirList->Count() - 1);
    // The file list says that it is being read, and holds no entry meanwhile.
    EXPECT_EQ(shownRows(browser.FileList->Handle()), (Names{"Reading\u2026"}));
    EXPECT_TRUE(browser.FileList->Reading());
    EXPECT_EQ(browser.FileList->Core().count(), 0);
    EXPECT_EQ(browser.FileList->Core().fileName(0), "");

    EXPECT_TRUE(runMessagesUntil([&] { return !browser.DirList->Reading(); }));
    EXPECT_EQ(shownRows(browser.FileList->Handle()), (Names{"a.icl", "b.icl"}));
    EXPECT_EQ(subfolderNames(*browser.DirList), (Names{"sub"}));
    EXPECT_EQ(browser.DirList->ItemIndex(), browser.DirList->Count() - 2);
}

// What may happen to a loaded window before its reading is shown, and what
// its lists show in the end.
enum class Meanwhile { nothing, filesAskedFor, anotherMask, anotherFolderOpened };

struct MeanwhileRow {
    const char* name;
    Meanwhile meanwhile;
    Names files;
    // Below the test's folder; empty for the folder itself.
    std::string folder;
};

class ReadingMeanwhile : public FileControls, public ::testing::WithParamInterface<MeanwhileRow> {};

TEST_P(ReadingMeanwhile, EndsWithTheListsOfWhatWasAskedLast) {
    ASSERT_TRUE(make({"sub\\", "sub\\inner.icl", "a.icl", "b.icl", "notes.txt"}));
    BrowserForm browser(iconFilter);
    switch (GetParam().meanwhile) {
    case Meanwhile::nothing:
        break;
    case Meanwhile::filesAskedFor: {
        // The answer waits for the reading.
        Names asked;
        for (int index = 0; index < browser.FileList->Count(); ++index)
            asked.push_back(browser.FileList->Item(index));
        EXPECT_EQ(asked, GetParam().files);
        break;
    }
    case Meanwhile::anotherMask:
        browser.FileList->setMask("*.txt");
        break;
    case Meanwhile::anotherFolderOpened:
        EXPECT_TRUE(browser.DirList->setDirectory(path(GetParam().folder)));
        break;
    }
    const std::string folder = GetParam().folder.empty() ? root_ : path(GetParam().folder);

    // The reading's own notice, whenever it comes, changes nothing after.
    EXPECT_TRUE(runMessagesUntil(
        [&] { return !browser.DirList->Reading() && !browser.FileList->Reading(); }));
    EXPECT_EQ(browser.DirList->Directory(), folder);
    EXPECT_EQ(browser.FileList->Directory(), folder);
    EXPECT_EQ(shownRows(browser.FileList->Handle()), GetParam().files);
    EXPECT_EQ(browser.DirList->Row(browser.DirList->ItemIndex()).path, folder);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ReadingMeanwhile,
    ::testing::Values(MeanwhileRow{"nothing", Meanwhile::nothing, {"a.icl", "b.icl"}, ""},
                      MeanwhileRow{"its_files_asked_for",
                                   Meanwhile::filesAskedFor,
                                   {"a.icl", "b.icl"},
                                   ""},
                      MeanwhileRow{"another_mask", Meanwhile::anotherMask, {"notes.txt"}, ""},
                      MeanwhileRow{"another_folder_opened",
                                   Meanwhile::anotherFolderOpened,
                                   {"inner.icl"},
                                   "sub"}),
    [](const ::testing::TestParamInfo<MeanwhileRow>& row) { return std::string(row.param.name); });

TEST_F(FileControls, WindowClosedWhileItsFolderIsReadLeavesNothingBehind) {
    ASSERT_TRUE(make({"a.icl"}));
    for (int window = 0; window < 20; ++window)
        BrowserForm browser(iconFilter);
    // The readings' notices find no window; a window loaded after them reads its own.
    BrowserForm browser(iconFilter);
    EXPECT_TRUE(runMessagesUntil([&] { return !browser.DirList->Reading(); }));
    EXPECT_EQ(shownRows(browser.FileList->Handle()), (Names{"a.icl"}));
}

TEST_F(FileControls, TheFolderShownCanBeRenamedWhileShown) {
    ASSERT_TRUE(make({"shown\\", "shown\\a.icl"}));
    const auto browser = browse();
    TDirectoryListBox& folders = *browser->DirList;
    ASSERT_TRUE(folders.setDirectory(path("shown")));
    EXPECT_EQ(sys::workingFolder(), path("shown"));
    // The folder browsed, which workingFolder gives, and the current directory of the process are
    // two things: the first is "shown", while the second must lie outside it.
    EXPECT_FALSE(paths::holdsPath(path("shown"), sys::currentDirectory()))
        << "the current directory " << sys::currentDirectory() << " holds the folder shown";

    // The system keeps the current directory open without delete sharing:
    // were it the folder shown, the folder could not be renamed.
    ASSERT_TRUE(MoveFileW(wide(path("shown")).c_str(), wide(path("renamed")).c_str()))
        << "error " << GetLastError();

    // The folder is no longer found under the path shown, so the list goes up to its parent, where
    // the folder appears under its new name.
    EXPECT_TRUE(runMessagesUntil([&] { return folders.Directory() == root_; }))
        << folders.Directory();
    EXPECT_EQ(subfolderNames(folders), Names{"renamed"});
    EXPECT_EQ(browser->FileList->Directory(), root_);
}

// The system as the browser's handles see it: every handle it opens through
// the system layer, by name, and its registrations for a device's removal,
// whose notices the test delivers as the system does, to a live one alone.
class ScriptedRemoval {
public:
    ScriptedRemoval() {
        auto& calls = sys::windows::systemCalls();
        calls.createFile = [this, real = saved_.createFile](LPCWSTR name, DWORD access, DWORD share,
                                                            DWORD disposition, DWORD attributes) {
            const HANDLE handle = real(name, access, share, disposition, attributes);
            opened.push_back(utf8(name));
            if (handle != INVALID_HANDLE_VALUE)
                open[handle] = utf8(name);
            return handle;
        };
        calls.closeHandle = [this, real = saved_.closeHandle](HANDLE handle) {
            open.erase(handle);
            return real(handle);
        };
        calls.registerDeviceNotification = [this](HWND window, HANDLE handle) {
            registrations.push_back({window, handle, true});
            return reinterpret_cast<HDEVNOTIFY>(registrations.size());
        };
        calls.unregisterDeviceNotification = [this](HDEVNOTIFY registration) {
            const auto index = reinterpret_cast<std::size_t>(registration);
            if (index == 0 || index > registrations.size() || !registrations[index - 1].live)
                return FALSE;
            registrations[index - 1].live = false;
            return TRUE;
        };
    }
    ScriptedRemoval(const ScriptedRemoval&) = delete;
    ScriptedRemoval& operator=(const ScriptedRemoval&) = delete;
    ~ScriptedRemoval() { sys::windows::systemCalls() = saved_; }

    // Sends `event` to each live registration's window, as the system
    // does: how many took it.
    int deliver(WPARAM event) {
        int delivered = 0;
        for (std::size_t index = 0; index < registrations.size(); ++index) {
            const Registration& registration = registrations[index];
            if (!registration.live)
                continue;
            DEV_BROADCAST_HANDLE device{};
            device.dbch_size = sizeof device;
            device.dbch_devicetype = DBT_DEVTYP_HANDLE;
            device.dbch_handle = registration.handle;
            device.dbch_hdevnotify = reinterpret_cast<HDEVNOTIFY>(index + 1);
            if (SendMessageW(registration.window, WM_DEVICECHANGE, event,
                             reinterpret_cast<LPARAM>(&device)) == TRUE)
                ++delivered;
        }
        return delivered;
    }

    int live() const {
        return static_cast<int>(std::ranges::count(registrations, true, &Registration::live));
    }

    // The names of the handles open now.
    Names openNames() const {
        Names names;
        for (const auto& [handle, name] : open)
            names.push_back(name);
        return names;
    }

    struct Registration {
        HWND window;
        HANDLE handle;
        bool live;
    };
    std::vector<Registration> registrations;
    std::map<HANDLE, std::string> open;
    Names opened;

private:
    sys::windows::SystemCalls saved_ = sys::windows::systemCalls();
};

// The test's folder reached through a drive that is not the system's, whose
// disk could be removed: under Wine, Z: holds the Linux tree. None elsewhere.
std::optional<std::string> onRemovableVolume(const std::wstring& folder) {
    using UnixName = char*(CDECL*)(LPCWSTR);
    const auto unixName = reinterpret_cast<UnixName>(reinterpret_cast<void (*)()>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (!unixName)
        return std::nullopt;
    char* name = unixName(folder.c_str());
    if (!name)
        return std::nullopt;
    std::string path = std::string("Z:") + name;
    HeapFree(GetProcessHeap(), 0, name);
    std::ranges::replace(path, '/', '\\');
    if (sys::windows::onSystemVolume(path) || !sys::exists(path))
        return std::nullopt;
    return path;
}

// Asked whether its disk may go (a USB stick ejected safely), the list lets
// go of its handle on the disk and keeps its registration, as the system's
// documentation asks: a removal refused, it opens the handle again and goes
// on following the disk; a removal done, it lets go of the registration,
// and the next folder shown on a disk asks anew. Its one handle is on the
// volume's root, beneath no folder the user may rename.
TEST_F(FileControls, ADiskToBeRemovedIsLetGoAndFollowedAgainWhenItStays) {
    ASSERT_TRUE(make({"Icons\\Set1\\", "Icons\\Set1\\a.icl", "other\\"}));
    const std::optional<std::string> removable = onRemovableVolume(folder_.root());
    if (!removable)
        GTEST_SKIP() << "the test's folder is reached through no drive but the system's";
    const std::string shown = *removable + "\\Icons\\Set1";
    const std::string volumeRoot = paths::rootOf(shown);
    ScriptedRemoval system;
    const auto browser = browse();
    TDirectoryListBox& folders = *browser->DirList;
    ASSERT_TRUE(folders.setDirectory(shown));
    ASSERT_EQ(system.live(), 1);
    EXPECT_EQ(system.registrations[0].window, folders.Handle());
    EXPECT_EQ(system.openNames(), Names{volumeRoot});
    EXPECT_EQ(system.open.begin()->first, system.registrations[0].handle);

    EXPECT_EQ(system.deliver(DBT_DEVICEQUERYREMOVE), 1);
    EXPECT_EQ(system.openNames(), Names{}) << "a handle holds the disk being removed";
    EXPECT_EQ(system.live(), 1) << "the registration went with the handle";

    // The removal refused, the list holds the disk again and follows it.
    EXPECT_EQ(system.deliver(DBT_DEVICEQUERYREMOVEFAILED), 1);
    EXPECT_EQ(system.openNames(), Names{volumeRoot});
    EXPECT_EQ(system.live(), 1);
    ASSERT_TRUE(make({"Icons\\Set1\\new\\"}));
    EXPECT_TRUE(runMessagesUntil([&] { return subfolderNames(folders) == Names{"new"}; }))
        << "the list did not read the disk again";
    ASSERT_TRUE(make({"Icons\\Set1\\newer\\"}));
    EXPECT_TRUE(runMessagesUntil([&] {
        return subfolderNames(folders) == (Names{"new", "newer"});
    })) << "the list no longer follows the disk";

    // The removal done, nothing of the disk is held.
    EXPECT_EQ(system.deliver(DBT_DEVICEQUERYREMOVE), 1);
    EXPECT_EQ(system.deliver(DBT_DEVICEREMOVECOMPLETE), 1);
    EXPECT_EQ(system.live(), 0);
    EXPECT_EQ(system.openNames(), Names{});

    // The disk back, a folder shown on it is registered anew.
    ASSERT_TRUE(folders.setDirectory(*removable + "\\other"));
    EXPECT_EQ(system.live(), 1);
    EXPECT_EQ(system.openNames(), Names{volumeRoot});
    for (const std::string& name : system.opened)
        EXPECT_EQ(name, volumeRoot) << "a handle beneath a folder the user may rename";
}

// No handle the browser holds lies beneath a folder the user may rename:
// NTFS refuses to rename a folder while any handle beneath it is open.
// Wine allows it, so the handles are counted where they are opened.
TEST_F(FileControls, TheBrowserHoldsNoHandleBeneathTheFolderShownsAncestors) {
    ASSERT_TRUE(make({"Icons\\Set1\\", "Icons\\Set1\\a.icl"}));
    // Where it can be, on a drive whose disk could be removed, which is
    // where the list holds a handle at all.
    const std::string base = onRemovableVolume(folder_.root()).value_or(root_);
    ScriptedRemoval system;
    const auto browser = browse();
    TDirectoryListBox& folders = *browser->DirList;
    ASSERT_TRUE(folders.setDirectory(base + "\\Icons\\Set1"));
    const std::string root = paths::rootOf(base);
    for (const std::string& name : system.opened)
        EXPECT_EQ(name, root) << "a handle beneath a folder the user may rename";
    // The lists follow the disk still, and its renaming above them.
    ASSERT_TRUE(make({"Icons\\Set1\\new\\"}));
    EXPECT_TRUE(runMessagesUntil([&] { return subfolderNames(folders) == Names{"new"}; }));
    ASSERT_TRUE(MoveFileW(wide(base + "\\Icons").c_str(), wide(base + "\\Renamed").c_str()));
    EXPECT_TRUE(runMessagesUntil([&] { return folders.Directory() == base; }))
        << folders.Directory();
    for (const std::string& name : system.opened)
        EXPECT_EQ(name, root) << "a handle beneath a folder the user may rename";
}

// The list asks to be told of a disk's removal only where a disk can be
// removed: not on the volume the system runs from.
TEST(SystemVolume, IsTheWindowsDriveReachedThroughNoOtherVolume) {
    wchar_t windows[MAX_PATH];
    // The result is the length without the ending null. More than 2 means there are at least three
    // characters, such as "C:\\", for the drive taken by substr below.
    ASSERT_GT(GetSystemWindowsDirectoryW(windows, MAX_PATH), 2u);
    const std::string windowsFolder = utf8(windows);
    const std::string drive = windowsFolder.substr(0, 3);
    // A drive letter that differs from the system's own: Q, or R where the system runs from Q.
    const char other = drive[0] == 'Q' || drive[0] == 'q' ? 'R' : 'Q';
    const struct {
        std::string folder;
        bool onSystemVolume;
    } rows[] = {
        {windowsFolder, true},
        {drive, true},
        {windowsFolder + "\\System32", true},
        {std::string(1, other) + ":\\Icons", false},
        {"\\\\server\\share\\Icons", false},
        {drive + "tolvane no such folder\\deeper", false},
        {"", false},
    };
    // A path that starts with the system's drive but does not exist gives false, as does an empty
    // one: the answer is about a folder that is there, not about the letter in its path.
    for (const auto& row : rows)
        EXPECT_EQ(sys::windows::onSystemVolume(row.folder), row.onSystemVolume) << row.folder;
}

TEST_F(FileControls, AFolderReachedThroughAJunctionIsNotOnTheSystemVolume) {
    ASSERT_TRUE(make({"target\\", "target\\inner\\"}));
    // A symbolic link to a folder. The flag for unprivileged creation lets it be made without
    // administrator rights where the system is set up for that; elsewhere the test is skipped.
    const std::wstring link = folder_.path("link");
    if (!CreateSymbolicLinkW(link.c_str(), folder_.path("target").c_str(),
                             SYMBOLIC_LINK_FLAG_DIRECTORY |
                                 SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE))
        GTEST_SKIP() << "no link to a folder can be made here (error " << GetLastError() << ")";
    // On another volume the answer for the link would be false in any case and would show nothing.
    if (!sys::windows::onSystemVolume(path("target")))
        GTEST_SKIP() << "the test's folder is not on the system volume";
    // The target was just found to be on the system volume, so the link alone makes the
    // difference, both at the end of a path and in the middle of one.
    EXPECT_FALSE(sys::windows::onSystemVolume(path("link")));
    EXPECT_FALSE(sys::windows::onSystemVolume(path("link\\inner")));
    // Removes the link itself and leaves the folder it points to.
    RemoveDirectoryW(link.c_str());
}

enum class Change { addFile, removeFile, addFolder, removeShown };

struct ChangeRow {
    const char* name;
    Change change;
    // Where the lists are afterwards, under the test's folder.
    const char* shownAfter;
    // What both lists must hold once they have followed the change, in the order shown.
    Names subfolders;
    Names files;
};

void PrintTo(const ChangeRow& row, std::ostream* out) {
    testsupport::printRowName(row, out);
}

const ChangeRow changeRows[] = {
    {"a file added", Change::addFile, "shown", {"sub"}, {"a.icl", "b.icl", "c.icl", "new.icl"}},
    {"a file removed", Change::removeFile, "shown", {"sub"}, {"b.icl", "c.icl"}},
    {"a folder added",
     Change::addFolder,
     "shown",
     {"new folder", "sub"},
     {"a.icl", "b.icl", "c.icl"}},
    {"the folder shown removed", Change::removeShown, "", {"other"}, {"up.icl"}},
};

class ListsFollowTheDisk : public FileControls, public ::testing::WithParamInterface<ChangeRow> {};

TEST_P(ListsFollowTheDisk, AndKeepTheSelection) {
    const ChangeRow& row = GetParam();
    ASSERT_TRUE(make(
        {"shown\\sub\\", "other\\", "shown\\a.icl", "shown\\b.icl", "shown\\c.icl", "up.icl"}));
    const auto browser = browse();
    TDirectoryListBox& folders = *browser->DirList;
    TFileListBox& files = *browser->FileList;
    ASSERT_TRUE(folders.setDirectory(path("shown")));
    // Selects "b.icl", the middle one of three. When "a.icl" is removed it moves from index 1 to
    // index 0, so a selection kept by index would slip to "c.icl".
    files.setItemIndex(1);
    ASSERT_EQ(files.FileName(), path("shown\\b.icl"));

    switch (row.change) {
    case Change::addFile:
        ASSERT_TRUE(make({"shown\\new.icl"}));
        break;
    case Change::removeFile:
        ASSERT_TRUE(DeleteFileW(wide(path("shown\\a.icl")).c_str()));
        break;
    case Change::addFolder:
        ASSERT_TRUE(make({"shown\\new folder\\"}));
        break;
    case Change::removeShown:
        // Five entries go: the folder itself, its subfolder and the three files.
        ASSERT_EQ(fs::remove_all(folder_.path("shown")), 5u);
        break;
    }

    const std::string after = *row.shownAfter ? path(row.shownAfter) : root_;
    // Waits for folder, files and subfolders together, as they need not change at the same moment.
    // The checks that follow repeat the parts one by one, so a failure shows which of them
    // differs.
    EXPECT_TRUE(runMessagesUntil([&] {
        return folders.Directory() == after && shownRows(files.Handle()) == row.files &&
               subfolderNames(folders) == row.subfolders;
    })) << folders.Directory();
    EXPECT_EQ(shownRows(files.Handle()), row.files);
    EXPECT_EQ(subfolderNames(folders), row.subfolders);
    EXPECT_EQ(files.Directory(), after);
    EXPECT_EQ(sys::workingFolder(), after);
    EXPECT_EQ(folders.Row(folders.ItemIndex()).path, after);
    // With its folder gone, the selected file is gone too, and the file "up.icl" of the parent
    // must not inherit the selection. In the other cases the selection is still on the same file.
    if (row.change == Change::removeShown)
        EXPECT_EQ(files.ItemIndex(), -1);
    else
        EXPECT_EQ(files.FileName(), path("shown\\b.icl")) << "the selection did not stay";
}

INSTANTIATE_TEST_SUITE_P(Rows, ListsFollowTheDisk, ::testing::ValuesIn(changeRows), RowName());

// Counts how often a list box is emptied to be filled again: one reading each.
LRESULT CALLBACK countReadings(HWND list, UINT message, WPARAM wParam, LPARAM lParam,
                               UINT_PTR /*id*/, DWORD_PTR readings) {
    // `readings` is the address of the test's counter, handed over when the subclass was set. The
    // message is counted and then passed on, so the list works as usual.
    if (message == LB_RESETCONTENT)
        ++*reinterpret_cast<int*>(readings);
    return DefSubclassProc(list, message, wParam, lParam);
}

TEST_F(FileControls, ABurstOfChangesIsReadAFewTimes) {
    ASSERT_TRUE(make({"shown\\"}));
    const auto browser = browse();
    ASSERT_TRUE(browser->DirList->setDirectory(path("shown")));
    const HWND files = browser->FileList->Handle();
    int readings = 0;
    ASSERT_TRUE(
        SetWindowSubclass(files, &countReadings, 1, reinterpret_cast<DWORD_PTR>(&readings)));

    // Enough files that one reading for each would be unmistakable: the limit at the end is 1000 /
    // 10, so fewer than 100 readings are allowed.
    constexpr int copied = 1000;
    for (int file = 0; file < copied; ++file)
        ASSERT_TRUE(put(folder_.path("shown\\copy" + std::to_string(file) + ".icl"), "icons"));

    EXPECT_TRUE(runMessagesUntil([&] { return SendMessageW(files, LB_GETCOUNT, 0, 0) == copied; }));
    // `readings` was declared after the browser and so is destroyed before it. Taken off here, the
    // subclass cannot write to the counter when the window closes.
    RemoveWindowSubclass(files, &countReadings, 1);
    // Each reading follows a pause that gathers the changes after it: a few
    // readings, however slowly the files arrive, not one per file.
    EXPECT_LT(readings, copied / 10);
}

TEST_F(FileControls, DeepFolderListScrollsSidewaysToItsName) {
    // Becomes "d1\\d2\\" and so on down to "d30\\". The last backslash tells make() that this is a
    // folder; it is cut off again for setDirectory, as the list gives its folders without one.
    std::string deep;
    for (int level = 1; level <= 30; ++level)
        deep.append(1, 'd').append(std::to_string(level)).append(1, '\\');
    ASSERT_TRUE(make({deep}));
    const auto browser = browse();
    TDirectoryListBox& folders = *browser->DirList;
    const HWND list = folders.Handle();
    ASSERT_TRUE(folders.setDirectory(path(deep.substr(0, deep.size() - 1))));

    EXPECT_NE(GetWindowLongPtrW(list, GWL_STYLE) & WS_HSCROLL, 0);
    RECT client{};
    GetClientRect(list, &client);
    // The width the rows need, in pixels. Wider than the client area means that the list can be
    // scrolled sideways.
    const auto extent = static_cast<int>(SendMessageW(list, LB_GETHORIZONTALEXTENT, 0, 0));
    EXPECT_GT(extent, client.right);
    // Where the list's own row draws its name, scrolled: 2 pixels, 8 a
    // level, the 16-pixel glyph and 3 more, at the design's scale.
    const TFolderRow& shown = folders.Row(folders.ItemIndex());
    ASSERT_EQ(shown.name, "d30");
    const int scrolled = GetScrollPos(list, SB_HORZ);
    // At depth 34 the name starts at 2 + 272 + 16 + 3 = 293 before scrolling. In a list 141 pixels
    // wide it is in view when the list is scrolled by 153 to 293 pixels.
    const int nameStart = 2 + 8 * shown.depth + 16 + 3 - scrolled;
    EXPECT_GE(nameStart, 0) << "scrolled " << scrolled;
    EXPECT_LT(nameStart, client.right) << "scrolled " << scrolled;

    // Back at the root the rows fit again, and nothing is scrolled away.
    ASSERT_TRUE(folders.setDirectory(paths::rootOf(root_)));
    EXPECT_EQ(GetScrollPos(list, SB_HORZ), 0);
}

TEST_F(FileControls, FolderRowsDrawOpenAndClosedGlyphsAndTheSelection) {
    ASSERT_TRUE(make({"Alpha\\", "beta\\"}));
    const auto browser = browse();
    TDirectoryListBox& folders = *browser->DirList;
    const int depth = static_cast<int>(pathRows(root_).size());
    // Makes sure that row depth - 2, the parent of the list's own folder, exists.
    ASSERT_GE(depth, 2);
    const COLORREF window = GetSysColor(COLOR_WINDOW);

    const DrawnRow root = drawRow(folders, 0, 0);
    const DrawnRow parent = drawRow(folders, depth - 2, 0);
    const DrawnRow alpha = drawRow(folders, depth, 0);
    const DrawnRow beta = drawRow(folders, depth + 1, 0);
    const std::vector<COLORREF> open = root.glyph(window);
    const std::vector<COLORREF> closed = alpha.glyph(window);
    // Equal counts would mean that every pixel is background. A row with nothing drawn gives an
    // empty square, where both counts are 0, and fails here as well.
    EXPECT_NE(std::count(open.begin(), open.end(), CLR_INVALID), std::ssize(open))
        << "no glyph drawn";
    EXPECT_EQ(parent.glyph(window), open) << "a folder on the path is drawn open";
    EXPECT_EQ(beta.glyph(window), closed) << "a subfolder is drawn closed";
    EXPECT_NE(open, closed);
    // A point near the right edge, clear of glyph and name, shows the colour the row is filled
    // with. The same point is read again below for the selected row.
    EXPECT_EQ(root.at(root.width - 2, 1), window);

    const DrawnRow selected = drawRow(folders, depth, ODS_SELECTED);
    EXPECT_EQ(selected.at(selected.width - 2, 1), GetSysColor(COLOR_HIGHLIGHT));
    // Each glyph is compared without its own background, so the highlight may change the fill
    // around the folder but not the folder.
    EXPECT_EQ(selected.glyph(GetSysColor(COLOR_HIGHLIGHT)), closed);
}

// The list as the system's list box paints it now, into a bitmap.
DrawnRow paintedRow(const TControl& list, int row) {
    RECT bounds{};
    SendMessageW(list.Handle(), LB_GETITEMRECT, static_cast<WPARAM>(row),
                 reinterpret_cast<LPARAM>(&bounds));
    RECT client{};
    GetClientRect(list.Handle(), &client);
    bounds.right = std::min(bounds.right, client.right);
    return drawnInto({client.right, client.bottom}, bounds, [&](HDC dc) {
        SendMessageW(list.Handle(), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
    });
}

// Pixels of a highlighted row's top and bottom edges in the highlight's
// colour inverted: the dots of the focus rectangle, drawn by inverting.
int focusMarks(const DrawnRow& row) {
    const COLORREF inverted = GetSysColor(COLOR_HIGHLIGHT) ^ 0xFFFFFFu;
    int marks = 0;
    for (int x = 2; x < row.width - 2; ++x)
        for (const int y : {0, row.height - 1})
            marks += row.at(x, y) == inverted;
    return marks;
}

// The folder list's highlighted row carries the system's focus rectangle
// while the list has the keyboard focus, and, as the system's own lists,
// not while the window hides focus cues (UISF_HIDEFOCUS, until the keyboard
// is used); read back from what the list box paints.
TEST_F(FileControls, TheFolderListShowsItsFocusAsTheSystemsListsDo) {
    ASSERT_TRUE(make({"sub\\"}));
    const auto browser = browse();
    TDirectoryListBox& folders = *browser->DirList;
    const HWND window = browser->Handle();
    ShowWindow(window, SW_SHOWNOACTIVATE);
    SetForegroundWindow(window);
    const int row = folders.ItemIndex();
    ASSERT_GE(row, 0);
    SetFocus(browser->FileList->Handle());
    EXPECT_EQ(focusMarks(paintedRow(folders, row)), 0) << "a focus mark without the focus";

    SetFocus(folders.Handle());
    ASSERT_EQ(GetFocus(), folders.Handle());
    const DrawnRow focused = paintedRow(folders, row);
    EXPECT_GT(focusMarks(focused), focused.width / 2) << "no focus rectangle on the row";

    // The window's change of its cues reaches each control as WM_UPDATEUISTATE.
    SendMessageW(folders.Handle(), WM_UPDATEUISTATE, MAKEWPARAM(UIS_SET, UISF_HIDEFOCUS), 0);
    EXPECT_EQ(focusMarks(paintedRow(folders, row)), 0) << "the focus shown while cues are hidden";

    SendMessageW(folders.Handle(), WM_UPDATEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS), 0);
    EXPECT_GT(focusMarks(paintedRow(folders, row)), focused.width / 2);
    ShowWindow(window, SW_HIDE);
}

// ---------------------------------------------------------------------------
// The filter and the drives

TEST_F(FileControls, FilterOffersItsTypesAndAppliesTheChosenMask) {
    ASSERT_TRUE(make({"a.icl", "b.txt", "c.ICL"}));
    const auto browser = browse(iconFilter + "|Texts (*.txt)|*.txt");
    const HWND box = browser->Filter->Handle();

    EXPECT_EQ(shownItems(box), (Names{"Icon Libraries (*.icl)", "Texts (*.txt)"}));
    EXPECT_EQ(shownText(box), "Icon Libraries (*.icl)");
    EXPECT_EQ(browser->FileList->Mask(), "*.icl");
    EXPECT_EQ(shownRows(browser->FileList->Handle()), (Names{"a.icl", "c.ICL"}));

    pick(*browser->Filter, 1);
    EXPECT_EQ(browser->FileList->Mask(), "*.txt");
    // The choice does not wait for the folder to be read again.
    EXPECT_TRUE(browser->FileList->Reading());
    EXPECT_TRUE(runMessagesUntil([&] { return !browser->FileList->Reading(); }));
    EXPECT_EQ(shownRows(browser->FileList->Handle()), (Names{"b.txt"}));
}

TEST_F(FileControls, TheWindowsFilterOffersIconLibrariesAlone) {
    const auto browser = browse();
    EXPECT_EQ(shownItems(browser->Filter->Handle()), (Names{"Icon Libraries (*.icl)"}));
    EXPECT_EQ(browser->Filter->ItemIndex(), 0);
}

// Gives -1 for a name that is not found, so the tests check for at least 0 before they use the
// result as an index.
int indexOf(const Names& names, const std::string& name) {
    const auto found = std::find(names.begin(), names.end(), name);
    return found == names.end() ? -1 : static_cast<int>(found - names.begin());
}

TEST_F(FileControls, DriveBoxStartsAtTheCurrentDriveAndMovesTheBrowser) {
    ASSERT_TRUE(make({"a.icl"}));
    // Z: keeps no folder of its own yet: choosing it leads to its root.
    SetEnvironmentVariableW(L"=Z:", nullptr);
    const auto browser = browse();
    TDriveComboBox& drives = *browser->Drives;
    const int c = indexOf(drives.Drives(), "C:\\");
    const int z = indexOf(drives.Drives(), "Z:\\");
    ASSERT_GE(c, 0);
    ASSERT_GE(z, 0) << "a Wine prefix has the drive Z:";
    ASSERT_EQ(root_.substr(0, 3), "C:\\");

    // Volume names are not asked before the list is opened.
    const Names items = shownItems(drives.Handle());
    EXPECT_EQ(items.at(static_cast<std::size_t>(c)), "c:");
    EXPECT_EQ(items.at(static_cast<std::size_t>(z)), "z:");
    EXPECT_EQ(drives.ItemIndex(), c);
    EXPECT_EQ(shownText(drives.Handle()), "c:");

    pick(drives, z);
    EXPECT_TRUE(readingShown(*browser->DirList));
    EXPECT_EQ(sys::workingFolder(), "Z:\\");
    EXPECT_EQ(browser->DirList->Directory(), "Z:\\");
    EXPECT_EQ(browser->FileList->Directory(), "Z:\\");
    EXPECT_EQ(drives.ItemIndex(), z);

    // Back on C:, the browser finds the folder it left there.
    pick(drives, c);
    EXPECT_TRUE(readingShown(*browser->DirList));
    EXPECT_EQ(sys::workingFolder(), root_);
    EXPECT_EQ(browser->DirList->Directory(), root_);
    EXPECT_EQ(shownRows(browser->FileList->Handle()), (Names{"a.icl"}));
}

TEST_F(FileControls, DriveListChoosesOnlyWhenItClosesOnAnEntry) {
    const auto browser = browse();
    TDriveComboBox& drives = *browser->Drives;
    const HWND box = drives.Handle();
    const int c = indexOf(drives.Drives(), "C:\\");
    const int z = indexOf(drives.Drives(), "Z:\\");
    ASSERT_GE(c, 0);
    ASSERT_GE(z, 0);

    // Moving through the open list, then Escape: nothing chosen.
    SendMessageW(box, CB_SHOWDROPDOWN, TRUE, 0);
    SendMessageW(box, CB_SETCURSEL, static_cast<WPARAM>(z), 0);
    // The same notification that chooses a drive in a closed box. While the list is open it means
    // that the user is still moving through the entries, so the box must not act on it.
    notify(drives, CBN_SELCHANGE);
    EXPECT_EQ(sys::workingFolder(), root_) << "moving through the open list chose a drive";
    SendMessageW(box, CB_SHOWDROPDOWN, FALSE, 0);
    EXPECT_EQ(sys::workingFolder(), root_);
    EXPECT_EQ(shownText(box), "c:") << "the box went back to its drive";

    // The list closing on an entry chooses it; opening it named the volumes.
    SendMessageW(box, CB_SHOWDROPDOWN, TRUE, 0);
    const Names named = shownItems(box);
    // A volume name may follow the letter once the drive has answered, so just the first two
    // characters are certain.
    EXPECT_EQ(named.at(static_cast<std::size_t>(c)).substr(0, 2), "c:");
    SendMessageW(box, CB_SETCURSEL, static_cast<WPARAM>(z), 0);
    // Enter closes the open list with the entry accepted, unlike the plain closing above, which
    // stands for a cancelled choice.
    press(box, VK_RETURN);
    EXPECT_EQ(SendMessageW(box, CB_GETDROPPEDSTATE, 0, 0), FALSE);
    EXPECT_EQ(sys::workingFolder(), "Z:\\");
    EXPECT_EQ(drives.ItemIndex(), z);
}

// ---------------------------------------------------------------------------
// The controls in the window

TEST_F(FileControls, RowsHaveTheDesignHeightsAtTheWindowsScale) {
    const auto browser = browse();
    // MulDiv rounds to the nearest whole pixel: at 120 dots per inch, 13 becomes 16 (16.25
    // rounded) and 16 becomes 20.
    const auto scaled = [&](int pixels) {
        return MulDiv(pixels, static_cast<int>(browser->Dpi()), USER_DEFAULT_SCREEN_DPI);
    };
    EXPECT_EQ(SendMessageW(browser->FileList->Handle(), LB_GETITEMHEIGHT, 0, 0), scaled(13));
    EXPECT_EQ(SendMessageW(browser->DirList->Handle(), LB_GETITEMHEIGHT, 0, 0), scaled(16));
    // At the standard 96 dots per inch the heights are also compared with the plain numbers, which
    // does not rest on the calculation above.
    if (browser->Dpi() == USER_DEFAULT_SCREEN_DPI) {
        EXPECT_EQ(SendMessageW(browser->FileList->Handle(), LB_GETITEMHEIGHT, 0, 0), 13);
        EXPECT_EQ(SendMessageW(browser->DirList->Handle(), LB_GETITEMHEIGHT, 0, 0), 16);
    }
}

// Closed, each box has its designed height; open, it shows all its entries,
// up to eight.
TEST_F(FileControls, BoxesKeepTheirHeightAndOpenToTheirEntries) {
    const auto browser = browse();
    for (const TCustomComboBox* box : {static_cast<TCustomComboBox*>(browser->Filter),
                                       static_cast<TCustomComboBox*>(browser->Drives)}) {
        const HWND handle = box->Handle();
        RECT closed;
        GetWindowRect(handle, &closed);
        EXPECT_EQ(closed.bottom - closed.top,
                  MulDiv(box->Height(), static_cast<int>(browser->Dpi()), USER_DEFAULT_SCREEN_DPI))
            << box->Name();
        // GetComboBoxInfo refuses a structure whose size is not filled in. It is asked for the
        // window of the drop-down list, which is separate from the box.
        COMBOBOXINFO parts{};
        parts.cbSize = sizeof parts;
        ASSERT_TRUE(GetComboBoxInfo(handle, &parts)) << box->Name();
        // The list is opened before it is measured, as its height is settled for the number of
        // entries when it opens.
        SendMessageW(handle, CB_SHOWDROPDOWN, TRUE, 0);
        RECT list;
        GetClientRect(parts.hwndList, &list);
        SendMessageW(handle, CB_SHOWDROPDOWN, FALSE, 0);
        const auto rowHeight = static_cast<int>(SendMessageW(handle, CB_GETITEMHEIGHT, 0, 0));
        ASSERT_GT(rowHeight, 0) << box->Name();
        ASSERT_GT(box->Count(), 0) << box->Name();
        // Whole rows that fit, with left-over pixels dropped by the division. Three entries of 13
        // pixels need 39 and give 3; with twelve entries the list stops at 8 and scrolls.
        EXPECT_EQ(list.bottom / rowHeight, std::min(box->Count(), 8))
            << box->Name() << ": " << list.bottom << " pixels";
    }
}

TEST_F(FileControls, EveryControlIsATabStop) {
    const auto browser = browse();
    // WS_TABSTOP is what lets the Tab key stop at a control; the loop covers what the form itself
    // lists, so a control added to BrowserForm is checked too.
    for (const TControl* control : browser->Controls())
        EXPECT_NE(GetWindowLongW(control->Handle(), GWL_STYLE) & WS_TABSTOP, 0) << control->Name();
}

} // namespace
