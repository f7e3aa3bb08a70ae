#pragma once

// The four linked file controls of a file browser, on the system's list and
// combo boxes: drives, folders, files and a file-type filter. Names cross this
// layer as the system layer gives them: UTF-8, with "\" as separator. A name
// is converted only to be shown, so the list hands on exactly what it read.

#include "Browser.h"
#include "DriveQuestions.h"
#include "FileNames.h"
#include "TControl.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// What the two file browsing lists share: a system list box with one
// selection, rows of a fixed height given in pixels of the design, and the
// empty space below the last row, where a press selects nothing.
class TCustomListBox : public TControl {
public:
    int ItemHeight() const { return itemHeight_; }
    void setItemHeight(int height);

    // The selected row; -1 when none is, or before the window is loaded.
    int ItemIndex() const;

    bool TakesFocus() const override { return true; }
    void Rescale() override;
    void MeasureItem(MEASUREITEMSTRUCT& item) override;

protected:
    TCustomListBox(TForm& owner, int itemHeight)
        : TControl(owner)
        , itemHeight_(itemHeight) {}

    // A list box of `style` beside the styles both lists have.
    HWND MakeList(DWORD style, HWND parent, int id);
    // The row under a point of the client area, or -1 for the empty space.
    int RowAt(LPARAM point) const;
    // Shows `rows` in place of all the list held, without a flicker.
    void ShowRows(const std::vector<std::string>& rows) const;
    // Whether a row drawn with the focus shows the focus rectangle: as in the
    // system's own lists, not while the window hides its focus cues
    // (UISF_HIDEFOCUS, until the keyboard is first used).
    bool ShowsFocus(const DRAWITEMSTRUCT& item) const;
    // The window's cues change (WM_UPDATEUISTATE's wParam): the rows are
    // drawn again, as the focus rectangle, drawn by inverting, cannot be
    // taken away alone.
    void CuesChanged(WPARAM change);

private:
    int itemHeight_;
    // Whether the focus cues are hidden, as the last change of them said;
    // none before one came, when the list asks the system.
    std::optional<bool> focusHidden_;
};

// Lists the ordinary files of one folder whose names match its mask: no
// folders, no files with the hidden or system attribute; matched and sorted
// with ASCII letter case ignored. One entry can be selected. What it lists
// is the browser's (Browser.h); the list shows it.
//
// The folder is read when the list is first painted or asked for its
// entries, not while its properties are being set: a linked folder list hands
// on the files of its own reading, so that loading the window reads it once.
// While that reading goes on in the background, the list says so on its one
// line. Once the window is loaded, a new folder or mask is read at once.
class TFileListBox : public TCustomListBox, private browser::FileListView {
public:
    explicit TFileListBox(TForm& owner);

    // One pattern or several separated by ";"; "*" and "?" are wildcards.
    const std::string& Mask() const { return core_.mask(); }
    void setMask(const std::string& mask);

    // The listed folder; starts as the working folder (sys::workingFolder).
    const std::string& Directory() const { return core_.directory(); }
    void setDirectory(const std::string& folder);

    // Reads the folder again, now.
    void Update();

    // While a reading goes on the list holds no entries and says so.
    bool Reading() const { return core_.reading(); }
    int Count() const;
    // The name of entry `index`; std::out_of_range for an index not listed.
    std::string Item(int index) const;
    // Selects entry `index`; any other index selects none.
    void setItemIndex(int index);

    // The full path of the selected entry: the folder, "\" unless the folder
    // ends with one, the name. Empty when no entry is selected.
    std::string FileName() const;

    // Runs on a double-click with the mouse, also on the empty space below
    // the entries, where the press selects none. Enter does not run it.
    TNotifyEvent OnDblClick;

    browser::FileList& Core() { return core_; }

    void Loaded() override;
    void Command(WORD code) override;
    void DrawItem(const DRAWITEMSTRUCT& item) override;

protected:
    HWND CreateWindowHandle(HWND parent, int id) override;
    bool Message(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

private:
    void showNames(const std::vector<std::string>& names, int selected,
                   std::optional<browser::Scroll> kept) override;
    void showReading() override;
    int selectedRow() const override;
    browser::Scroll scroll() const override;
    void report(const std::string& folder, int error) override;

    // What the system's list shows, kept for the window it is given later.
    std::vector<std::string> shown_;
    std::shared_ptr<std::atomic<HWND>> window_;
    browser::FileList core_;
};

// A row of the folder list (filenames::folderRows makes them).
using TFolderRow = filenames::FolderRow;

// Shows the folders along the path of its directory ("C:\", "Tools",
// "Icons", each a step further in) and the folders inside it, hidden ones
// too but not those both hidden and system (sys::listsFolder), each with a
// folder glyph. Opening a folder (double-click or Enter) makes it the list's
// directory and the program's working folder (sys::workingFolder), and passes
// it on to the linked file list; the process's current directory stays in the
// system folder, so that the folder shown can be renamed or deleted and its
// disk ejected. The starting folder is the working folder, read once the
// window is loaded, on a thread of its own; one reading serves both lists.
//
// The lists follow the disk: when the window is activated, and every second
// and a half while it is not minimized, the list compares the last-write
// times of the folder shown and its parent and reads the folder again when
// either moved. It holds no handle in or beneath any folder but the root of
// the volume, where it asks to be told of the disk's removal. The list
// scrolls sideways, so that its own folder's name is in view however deep
// the folder lies.
class TDirectoryListBox : public TCustomListBox, private browser::FolderListView {
public:
    explicit TDirectoryListBox(TForm& owner);
    ~TDirectoryListBox() override;

    void setFileList(TFileListBox* fileList);

    // Absolute, as the user browsed to it.
    const std::string& Directory() const { return core_.directory(); }

    // Moves to `folder`. A folder that cannot be read leaves the list where
    // it was, its own folder highlighted, and is reported in a message box
    // naming the folder and the system's reason; the answer is then false.
    bool setDirectory(const std::string& folder);
    bool Reading() const { return core_.reading(); }

    // The rows as last read: the path's folders, then the subfolders.
    int Count() const { return static_cast<int>(core_.rows().size()); }
    const TFolderRow& Row(int index) const { return core_.rows().at(static_cast<std::size_t>(index)); }

    // Waits for a reading under way and shows what it read.
    void finishReading();

    browser::FolderList& Core() { return core_; }

    void Loaded() override;
    void Activated() override;
    void Rescale() override;
    void Command(WORD code) override;
    void DrawItem(const DRAWITEMSTRUCT& item) override;

protected:
    HWND CreateWindowHandle(HWND parent, int id) override;
    bool Message(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

private:
    class DiskHold;

    void showRows(const std::vector<TFolderRow>& rows, int directoryRow, int highlighted,
                  std::optional<browser::Scroll> kept) override;
    void highlight(int row) override;
    int highlightedRow() const override;
    browser::Scroll scroll() const override;
    void watch(const std::vector<std::string>& folders) override;
    void report(const std::string& folder, int error) override;

    void openRow(int index);
    // Lets the list scroll as wide as its widest row, and scrolls so that
    // the name of its own folder, row `directoryRow`, is in view.
    void fitRowsSideways(int directoryRow) const;

    std::unique_ptr<DiskHold> hold_;
    // The disk of the folder shown is being removed: it is not asked.
    bool leaving_ = false;
    // The rows the system's list shows.
    std::vector<TFolderRow> shown_;
    int directoryRow_ = -1;
    std::shared_ptr<std::atomic<HWND>> window_;
    browser::FolderList core_;
};

// What the two boxes share: a drop-down list of texts, one of them chosen.
// The user's choice counts once it is final: when the closed box changes by
// the keyboard, or when the list closes on an entry; a list closed with
// Escape keeps the choice it had.
class TCustomComboBox : public TControl {
public:
    int Count() const { return static_cast<int>(items_.size()); }
    const std::string& Item(int index) const { return items_.at(static_cast<std::size_t>(index)); }
    // The chosen entry; -1 for none.
    int ItemIndex() const { return itemIndex_; }

    bool TakesFocus() const override { return true; }
    void Command(WORD code) override;
    void Rescale() override;

protected:
    using TControl::TControl;

    HWND CreateWindowHandle(HWND parent, int id) override;
    // The box and, below it, the room its list opens into.
    RECT DeviceBounds() const override;
    bool HasBounds(const RECT& bounds) const override;

    void setItems(std::vector<std::string> items);
    void setItemText(int index, const std::string& text);
    // Shows entry `index` as the chosen one, as the program's own doing.
    void setItemIndex(int index);

    // The user has chosen entry `index`, another than before.
    virtual void Choose(int index) = 0;
    // The list is about to open.
    virtual void DropDown() {}

private:
    void userChose(int index);

    std::vector<std::string> items_;
    int itemIndex_ = -1;
    // The list is closing on an entry the user took (CBN_SELENDOK).
    bool taken_ = false;
};

// Lists the system's lettered drives ("c:", "d:") and starts at the drive of
// the current directory. Choosing a drive moves the linked folder list, and
// with it the process's current directory, to that drive's own current
// folder, failing that to its root; a drive that cannot be read at all (no
// disc) is reported and the box goes back to the drive it was on.
//
// Drives may be slow to answer or never answer (a disconnected network
// drive, a disk that spins up), so the window never waits on them: at
// start-up they are asked only for their letter and type; their names are
// asked when the list opens, each on a thread of its own, and each drive is
// shown at once, its name added when it comes ("c: System", a network drive
// by its connection, "n: \\server\share"), or its type when it has not come
// within the bound ("n: [network drive]"). What a drive answered is kept for
// the next opening. A chosen drive is first asked whether it answers: one
// that has not within the bound is reported as unreadable and the box goes
// back; the window keeps answering its user meanwhile.
class TDriveComboBox : public TCustomComboBox, private browser::DriveBoxView {
public:
    explicit TDriveComboBox(TForm& owner);
    ~TDriveComboBox() override;

    void setDirList(TDirectoryListBox* dirList);

    // Where the file manager keeps its settings (its WINCMD.INI). On Windows
    // the file manager sees the system's own drives, which the box lists
    // already, so this changes nothing; the Linux build offers the drives of
    // the Wine prefix that holds the file.
    void setFileManagerIni(const std::string& wincmdIni);

    // The questions asked of drives, and how long each drive is given to
    // answer one: the system's own and sys::driveAnswerBound, unless set.
    void setDriveQuestions(sys::DriveQuestions questions, std::chrono::milliseconds bound);

    // The roots of the listed drives ("C:\"), in the order of the entries.
    const std::vector<std::string>& Drives() const { return roots_; }

    // Whether a drive is still being asked within its bound, for a name or
    // for a move onto it.
    bool Asking() const;

    void Loaded() override;

protected:
    void Choose(int index) override;
    void DropDown() override;
    bool Message(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

private:
    void showDrive(int index) override;
    void keepAsking(bool asking) override;
    void report(const std::string& root, int error) override;
    void remember(const std::string& root, const std::string& folder) override;
    std::string rememberedOn(const browser::Drive& drive) const override;

    std::string labelOf(int index) const;
    void showLabels();
    // Takes in what drives have answered, and goes on asking while any is due.
    void takeAnswers();

    std::vector<std::string> roots_;
    sys::DriveAnswers<std::string> names_;
    bool timing_ = false;
    TDirectoryListBox* dirList_ = nullptr;
    browser::DriveBox core_;
};

// Offers file types from a filter of "description|mask" pairs, the first
// chosen at start, and applies the chosen type's mask to the linked file list.
class TFilterComboBox : public TCustomComboBox {
public:
    explicit TFilterComboBox(TForm& owner)
        : TCustomComboBox(owner) {}

    void setFilter(const std::string& filter);
    // The chosen type's mask; "*" while there is none.
    std::string Mask() const { return core_.mask(); }

    void setFileList(TFileListBox* fileList);

protected:
    void Choose(int index) override;

private:
    browser::Filter core_;
};
