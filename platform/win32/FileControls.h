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
    // Draws what an item's drawing asks when it is of the focus alone, or of
    // an empty list: true when nothing else is to be drawn.
    bool DrewFocusAlone(const DRAWITEMSTRUCT& item, bool showFocus) const;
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

// The shared browser's file list (Browser.h) in a system list box: the
// ordinary files of one folder that match the mask, none hidden or system.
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

// The shared browser's folder list in an owner-drawn list box. It follows
// the disk by the last-write times of the folder shown and its parent, as a
// handle beneath a folder would stop the user renaming it; its one handle, on
// the volume's root, hears of the disk's removal.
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

// The shared browser's drive box: drives are asked for their names on
// threads of their own, as a network drive or a spinning disk may never answer.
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
