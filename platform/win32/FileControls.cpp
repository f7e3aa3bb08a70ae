#include "FileControls.h"

#include "FolderGlyph.h"
#include "Folders.h"
#include "MeasuringDc.h"
#include "MessageBox.h"
#include "Paths.h"
#include "TApplication.h"
#include "TForm.h"
#include "WideText.h"
#include "windows/SystemCalls.h"
#include "windows/Volumes.h"

#include <dbt.h>
#include <windowsx.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cwchar>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

// A folder list steps this far in, in pixels of the design, for each level.
constexpr int indentStep = 8;
// Folder glyphs are drawn this many design pixels a side, one to a pixel of their grid.
constexpr int glyphGrid = glyphs::folderGlyphGrid;
// A drop-down list opens this many rows deep before it scrolls.
constexpr int droppedRows = 8;

// Posted by a folder list to itself when its disk has stayed, or gone.
constexpr UINT folderChanged = WM_APP + 0x7410;
// Posted by a list's reading in the background to the list, once read.
constexpr UINT listingRead = WM_APP + 0x7412;

// "C:\" gives "C:".
std::wstring driveOf(const std::string& root) {
    return win32::wide(root.substr(0, 2));
}

// The folder kept as the current one of the drive at `root` ("=D:", where
// the system and the command prompt keep it); the root when none is kept.
// Read from the variable itself: the process's current directory waits in
// the system folder, which would otherwise stand for its whole drive.
std::string currentFolderOfDrive(const std::string& root) {
    const std::wstring variable = L"=" + driveOf(root);
    std::wstring folder(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetEnvironmentVariableW(variable.c_str(), folder.data(),
                                                     static_cast<DWORD>(folder.size()));
        if (length == 0)
            return root;
        if (length < folder.size()) {
            folder.resize(length);
            return win32::utf8(folder);
        }
        folder.resize(length + 1);
    }
}

// Keeps `folder` as the current folder of its drive for the next time the
// drive is chosen, where the system looks for it ("=D:"), as the C runtime's
// own change of directory does.
void rememberForDrive(const std::string& root, const std::string& folder) {
    const std::wstring variable = L"=" + driveOf(root);
    SetEnvironmentVariableW(variable.c_str(), win32::wide(folder).c_str());
}

// How a drive is listed: its letter in lower case and ":" ("c:").
std::string driveLabel(const std::string& root) {
    return {static_cast<char>(std::tolower(static_cast<unsigned char>(root.front()))), ':'};
}

// How a drive's type is named where its name has not come: the system's own
// words in its Explorer, shortened.
std::string driveTypeName(UINT type) {
    switch (type) {
    case DRIVE_REMOVABLE:
        return "removable drive";
    case DRIVE_FIXED:
        return "local disk";
    case DRIVE_REMOTE:
        return "network drive";
    case DRIVE_CDROM:
        return "CD drive";
    case DRIVE_RAMDISK:
        return "RAM disk";
    default:
        return "drive";
    }
}

// A drive that answers at once is moved onto at once, without the box
// showing a choice that the browser has not followed yet.
constexpr std::chrono::milliseconds answerAtOnce{200};
// How often, while drives are being asked, their answers are looked for.
constexpr UINT answerTimer = 0x7D01;
constexpr UINT answerTimerPeriod = 50;

// A folder glyph in `cell` (a square), closed or open.
void drawFolderGlyph(HDC dc, const RECT& cell, bool open) {
    using glyphs::folderGlyphGrid;
    const int side = cell.right - cell.left;
    const auto colour = [](glyphs::Colour c) {
        return RGB(c.red, c.green, c.blue);
    };
    const HPEN outline =
        CreatePen(PS_SOLID, std::max(1, side / folderGlyphGrid), colour(glyphs::folderOutline));
    const HGDIOBJ oldPen = SelectObject(dc, outline);
    const HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(DC_BRUSH));
    for (const glyphs::Shape& shape : glyphs::folderGlyph(open)) {
        std::vector<POINT> points;
        points.reserve(shape.points.size());
        for (const glyphs::GridPoint point : shape.points)
            points.push_back({cell.left + MulDiv(point.x, side, folderGlyphGrid),
                              cell.top + MulDiv(point.y, side, folderGlyphGrid)});
        SetDCBrushColor(dc, colour(shape.fill));
        Polygon(dc, points.data(), static_cast<int>(points.size()));
    }
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(outline);
}

} // namespace

// ---------------------------------------------------------------------------

void TCustomListBox::setItemHeight(int height) {
    itemHeight_ = height;
    if (Handle())
        ListBox_SetItemHeight(Handle(), 0, Scaled(itemHeight_));
}

int TCustomListBox::ItemIndex() const {
    if (!Handle())
        return -1;
    return ListBox_GetCurSel(Handle());
}

void TCustomListBox::Rescale() {
    // A new font sets a list's rows to the font's height: the design's comes after.
    TControl::Rescale();
    setItemHeight(itemHeight_);
}

void TCustomListBox::MeasureItem(MEASUREITEMSTRUCT& item) {
    item.itemHeight = static_cast<UINT>(Scaled(itemHeight_));
}

HWND TCustomListBox::MakeList(DWORD style, HWND parent, int id) {
    // LBS_NOINTEGRALHEIGHT: the list keeps the design's height, whatever its rows'.
    return MakeChild(L"LISTBOX", L"", style | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL,
                     WS_EX_CLIENTEDGE, parent, id);
}

int TCustomListBox::RowAt(LPARAM point) const {
    const HWND list = Handle();
    if (ListBox_GetCount(list) <= 0)
        return -1;
    // The answer is the nearest row; only its rectangle tells whether the
    // point lies on it or on the empty space below the last.
    const LRESULT nearest = SendMessageW(list, LB_ITEMFROMPOINT, 0, point);
    const int row = LOWORD(nearest);
    RECT bounds{};
    if (HIWORD(nearest) != 0 || ListBox_GetItemRect(list, row, &bounds) == LB_ERR)
        return -1;
    return PtInRect(&bounds, POINT{GET_X_LPARAM(point), GET_Y_LPARAM(point)}) ? row : -1;
}

void TCustomListBox::ShowRows(const std::vector<std::string>& rows) const {
    const HWND list = Handle();
    // An empty list given no rows: nothing to draw again.
    if (!list || (rows.empty() && ListBox_GetCount(list) == 0))
        return;
    SetWindowRedraw(list, FALSE);
    ListBox_ResetContent(list);
    std::size_t characters = 0;
    for (const std::string& row : rows)
        characters += row.size() + 1;
    SendMessageW(list, LB_INITSTORAGE, rows.size(),
                 static_cast<LPARAM>(characters * sizeof(wchar_t)));
    for (const std::string& row : rows)
        ListBox_AddString(list, win32::wide(row).c_str());
    SetWindowRedraw(list, TRUE);
    InvalidateRect(list, nullptr, TRUE);
}

bool TCustomListBox::ShowsFocus(const DRAWITEMSTRUCT& item) const {
    if ((item.itemState & ODS_NOFOCUSRECT) != 0)
        return false;
    // Wine's list boxes neither keep the cues they are told of nor draw by them.
    if (focusHidden_)
        return !*focusHidden_;
    return (SendMessageW(Handle(), WM_QUERYUISTATE, 0, 0) & UISF_HIDEFOCUS) == 0;
}

bool TCustomListBox::DrewFocusAlone(const DRAWITEMSTRUCT& item, bool showFocus) const {
    // An empty list, or the focus alone moving: the focus rectangle is
    // drawn by inverting, so drawing it again takes it away.
    if (item.itemID != static_cast<UINT>(-1) && item.itemAction != ODA_FOCUS)
        return false;
    if (showFocus && (item.itemAction & ODA_FOCUS) != 0) {
        RECT bounds = item.rcItem;
        DrawFocusRect(item.hDC, &bounds);
    }
    return true;
}

void TCustomListBox::CuesChanged(WPARAM change) {
    if ((HIWORD(change) & UISF_HIDEFOCUS) == 0)
        return;
    switch (LOWORD(change)) {
    case UIS_SET:
        focusHidden_ = true;
        break;
    case UIS_CLEAR:
        focusHidden_ = false;
        break;
    default:
        // Decided by the last input, which the system knows.
        focusHidden_.reset();
        break;
    }
    if (Handle())
        InvalidateRect(Handle(), nullptr, TRUE);
}

// ---------------------------------------------------------------------------

namespace {

// Posts `message` to the list's window from any thread, once it has one.
browser::Wake wakeOf(const std::shared_ptr<std::atomic<HWND>>& window, UINT message) {
    return [window, message] {
        if (const HWND list = window->load())
            PostMessageW(list, message, 0, 0);
    };
}

// The system's reader, without its own "There is no disk in the drive" box
// on the reading's thread: the browser reports a drive it cannot read itself.
browser::Reader quietReader() {
    const browser::Reader system = browser::systemReader();
    return {
        .folder =
            [read = system.folder](const std::string& folder,
                                   const std::optional<filenames::FileMask>& mask) {
                DWORD previous = 0;
                SetThreadErrorMode(SEM_FAILCRITICALERRORS, &previous);
                filenames::FolderListing listing = read(folder, mask);
                SetThreadErrorMode(previous, nullptr);
                return listing;
            },
        .files =
            [read = system.files](const std::string& folder, const filenames::FileMask& mask) {
                DWORD previous = 0;
                SetThreadErrorMode(SEM_FAILCRITICALERRORS, &previous);
                filenames::FolderListing listing = read(folder, mask);
                SetThreadErrorMode(previous, nullptr);
                return listing;
            },
    };
}

} // namespace

TFileListBox::TFileListBox(TForm& owner)
    : TCustomListBox(owner, 16)
    , window_(std::make_shared<std::atomic<HWND>>(nullptr))
    , core_(*this, wakeOf(window_, listingRead), sys::workingFolder(), quietReader()) {}

HWND TFileListBox::CreateWindowHandle(HWND parent, int id) {
    // Drawn by the list itself, so that the line of a reading is greyed;
    // the strings are kept for assistive technology and typing a name's first letter.
    const HWND list = MakeList(LBS_OWNERDRAWFIXED | LBS_HASSTRINGS, parent, id);
    window_->store(list);
    return list;
}

void TFileListBox::Loaded() {
    // Names read before the list had its window.
    ShowRows(shown_);
    // Once the window is loaded, a new folder or mask is read at once, off
    // the window's thread; the starting folder comes from the folder list.
    core_.show(false);
}

void TFileListBox::setMask(const std::string& mask) {
    core_.setMask(mask);
}

void TFileListBox::setDirectory(const std::string& folder) {
    core_.setDirectory(folder);
}

void TFileListBox::Update() {
    core_.update();
}

void TFileListBox::showNames(const std::vector<std::string>& names, int selected,
                             std::optional<browser::Scroll> kept) {
    shown_ = names;
    ShowRows(shown_);
    if (!Handle())
        return;
    if (selected >= 0)
        ListBox_SetCurSel(Handle(), selected);
    if (kept)
        ListBox_SetTopIndex(Handle(), kept->down);
}

void TFileListBox::showReading() {
    shown_ = {"Reading\u2026"};
    ShowRows(shown_);
}

void TFileListBox::report(const std::string& folder, int error) {
    ShowUnreadableFolder(folder, error);
}

int TFileListBox::selectedRow() const {
    return core_.reading() ? -1 : ItemIndex();
}

browser::Scroll TFileListBox::scroll() const {
    if (!Handle())
        return {};
    return {0, ListBox_GetTopIndex(Handle())};
}

int TFileListBox::Count() const {
    const_cast<browser::FileList&>(core_).finishReading();
    return core_.count();
}

std::string TFileListBox::Item(int index) const {
    const_cast<browser::FileList&>(core_).finishReading();
    return core_.item(index);
}

void TFileListBox::setItemIndex(int index) {
    const bool listed = index >= 0 && index < Count();
    if (Handle())
        ListBox_SetCurSel(Handle(), listed ? index : -1);
}

std::string TFileListBox::FileName() const {
    // Never waits: while a reading goes on, nothing is selected.
    return core_.fileName(selectedRow());
}

void TFileListBox::DrawItem(const DRAWITEMSTRUCT& item) {
    const HDC dc = item.hDC;
    RECT bounds = item.rcItem;
    const bool showFocus = ShowsFocus(item);
    if (DrewFocusAlone(item, showFocus) || item.itemID >= shown_.size())
        return;
    const bool reading = core_.reading();
    const bool selected = !reading && (item.itemState & ODS_SELECTED) != 0;
    FillRect(dc, &bounds, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    RECT text = bounds;
    text.left += Scaled(2);
    const HGDIOBJ oldFont = SelectObject(dc, FontHandle());
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    const COLORREF oldColour = SetTextColor(
        dc, GetSysColor(reading    ? COLOR_GRAYTEXT
                        : selected ? COLOR_HIGHLIGHTTEXT
                                   : COLOR_WINDOWTEXT));
    const std::wstring name = win32::wide(shown_[item.itemID]);
    DrawTextW(dc, name.c_str(), static_cast<int>(name.size()), &text,
              DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    SetTextColor(dc, oldColour);
    SetBkMode(dc, oldMode);
    SelectObject(dc, oldFont);
    if (showFocus && !reading && (item.itemState & ODS_FOCUS) != 0)
        DrawFocusRect(dc, &bounds);
}

void TFileListBox::Command(WORD code) {
    if (code == LBN_DBLCLK)
        TApplication::Dispatch(OnDblClick, this);
    // The line that says the list is being read is no entry to choose.
    else if (code == LBN_SELCHANGE && core_.reading())
        ListBox_SetCurSel(Handle(), -1);
}

bool TFileListBox::Message(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    switch (message) {
    case WM_UPDATEUISTATE:
        CuesChanged(wParam);
        return false;
    case WM_PAINT:
        // Painted with the reading's line, rather than waited for, while the
        // linked folder list reads its files.
        if (!core_.awaited())
            core_.finishReading();
        return false;
    case listingRead:
        core_.takeReading();
        result = 0;
        return true;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if (RowAt(lParam) >= 0)
            return false;
        // The empty space below the entries: a press there selects none, so
        // that a double-click there never takes the entry chosen before.
        SetFocus(Handle());
        ListBox_SetCurSel(Handle(), -1);
        if (message == WM_LBUTTONDBLCLK)
            TApplication::Dispatch(OnDblClick, this);
        result = 0;
        return true;
    default:
        return false;
    }
}

// ---------------------------------------------------------------------------

namespace {

// How often the list compares the last-write times of the folder shown and
// its parent, while its window is not minimized; each look costs two
// questions of the file system and holds no handle.
constexpr UINT diskCheckTimer = 0x7D02;
constexpr UINT diskCheckPeriod = 1500;

// The root of the volume that holds `folder`: the drive's ("D:\"), or the
// folder a volume is mounted in; the drive's when the system cannot tell.
std::wstring volumeRootOf(const std::string& folder) {
    const std::wstring wide = win32::wide(folder);
    std::wstring root(wide.size() + 2, L'\0');
    if (!GetVolumePathNameW(wide.c_str(), root.data(), static_cast<DWORD>(root.size())))
        return win32::wide(paths::rootOf(folder));
    root.resize(std::wcslen(root.c_str()));
    return root;
}

// When a folder was last written, asked without keeping a handle in it.
std::optional<std::int64_t> lastWriteTime(const std::string& folder) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!sys::windows::systemCalls().fileAttributes(win32::wide(folder).c_str(), &data))
        return std::nullopt;
    return static_cast<std::int64_t>(
        (static_cast<std::uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) |
        data.ftLastWriteTime.dwLowDateTime);
}

} // namespace

// The one handle the list holds on a disk that can be removed, and the
// registration by which the system tells it of the disk's removal. It lies
// on the root of the volume, beneath no folder the user may rename: NTFS
// refuses to rename a folder while any handle beneath it is open. The
// folders shown are followed by their last-write times, with no handle.
//
// As the system's documentation asks, the handle is let go of when the
// disk is to be removed and taken again when the removal fails; the
// registration lives on until the removal is complete, as the notices of
// the removal's outcome reach only a live registration.
class TDirectoryListBox::DiskHold {
public:
    DiskHold(HWND list, std::wstring root)
        : root_(std::move(root)) {
        hold();
        if (handle_ != INVALID_HANDLE_VALUE)
            registration_ = sys::windows::systemCalls().registerDeviceNotification(list, handle_);
    }
    DiskHold(const DiskHold&) = delete;
    DiskHold& operator=(const DiskHold&) = delete;
    ~DiskHold() {
        if (registration_)
            sys::windows::systemCalls().unregisterDeviceNotification(registration_);
        letGo();
    }

    const std::wstring& root() const { return root_; }

    // Whether a device notice is about this registration's disk.
    bool concerns(LPARAM notice) const {
        const auto* header = reinterpret_cast<const DEV_BROADCAST_HDR*>(notice);
        if (!registration_ || !header || header->dbch_devicetype != DBT_DEVTYP_HANDLE)
            return false;
        return reinterpret_cast<const DEV_BROADCAST_HANDLE*>(header)->dbch_hdevnotify ==
               registration_;
    }

    void hold() {
        if (handle_ != INVALID_HANDLE_VALUE)
            return;
        // Shares everything, as Explorer's own handles do.
        handle_ = sys::windows::systemCalls().createFile(root_.c_str(), FILE_READ_ATTRIBUTES,
                                                         FILE_SHARE_READ | FILE_SHARE_WRITE |
                                                             FILE_SHARE_DELETE,
                                                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS);
    }

    void letGo() {
        if (handle_ != INVALID_HANDLE_VALUE)
            sys::windows::systemCalls().closeHandle(handle_);
        handle_ = INVALID_HANDLE_VALUE;
    }

private:
    std::wstring root_;
    HANDLE handle_ = INVALID_HANDLE_VALUE;
    HDEVNOTIFY registration_ = nullptr;
};

TDirectoryListBox::TDirectoryListBox(TForm& owner)
    : TCustomListBox(owner, 16)
    , window_(std::make_shared<std::atomic<HWND>>(nullptr))
    , core_(*this, wakeOf(window_, listingRead), sys::workingFolder(), quietReader()) {
    core_.setWriteTime(lastWriteTime);
}

TDirectoryListBox::~TDirectoryListBox() = default;

HWND TDirectoryListBox::CreateWindowHandle(HWND parent, int id) {
    // The strings are kept for assistive technology and typing a name's
    // first letter; deep folders are indented out of view, so it scrolls sideways.
    const HWND list = MakeList(LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | WS_HSCROLL, parent, id);
    window_->store(list);
    return list;
}

void TDirectoryListBox::setFileList(TFileListBox* fileList) {
    core_.setFileList(fileList ? &fileList->Core() : nullptr);
}

void TDirectoryListBox::Loaded() {
    if (Handle())
        SetTimer(Handle(), diskCheckTimer, diskCheckPeriod, nullptr);
    core_.start();
    // No window to tell when the reading is done: it is shown now.
    if (!Handle())
        core_.finishReading();
}

void TDirectoryListBox::finishReading() {
    core_.finishReading();
}

void TDirectoryListBox::Rescale() {
    TCustomListBox::Rescale();
    fitRowsSideways(directoryRow_);
}

bool TDirectoryListBox::setDirectory(const std::string& folder) {
    core_.open(folder);
    return core_.finishReading();
}

void TDirectoryListBox::showRows(const std::vector<TFolderRow>& rows, int directoryRow,
                                 int highlighted, std::optional<browser::Scroll> kept) {
    directoryRow_ = directoryRow;
    const HWND list = Handle();
    // Rows the list already shows stay as they are, highlight and scroll
    // position too: filling it again would only draw it once more, as after
    // the start in a folder without subfolders.
    if (list && rows == shown_ &&
        ListBox_GetCount(list) == static_cast<LRESULT>(shown_.size())) {
        if (!kept)
            highlight(highlighted);
        return;
    }
    shown_ = rows;
    std::vector<std::string> names;
    names.reserve(shown_.size());
    for (const TFolderRow& row : shown_)
        names.push_back(row.name);
    ShowRows(names);
    highlight(highlighted);
    if (!list)
        return;
    if (kept) {
        ListBox_SetTopIndex(list, kept->down);
        fitRowsSideways(directoryRow);
        SendMessageW(list, WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, kept->across), 0);
    } else {
        fitRowsSideways(directoryRow);
    }
}

void TDirectoryListBox::highlight(int row) {
    if (Handle())
        ListBox_SetCurSel(Handle(), row);
}

int TDirectoryListBox::highlightedRow() const {
    return ItemIndex();
}

browser::Scroll TDirectoryListBox::scroll() const {
    const HWND list = Handle();
    if (!list)
        return {};
    return {GetScrollPos(list, SB_HORZ), ListBox_GetTopIndex(list)};
}

void TDirectoryListBox::report(const std::string& folder, int error) {
    ShowUnreadableFolder(folder, error);
}

void TDirectoryListBox::fitRowsSideways(int directoryRow) const {
    const HWND list = Handle();
    if (!list || shown_.empty())
        return;
    // Where a row's name starts, and its end, as DrawItem places them.
    const auto nameStart = [this](const TFolderRow& row) {
        return Scaled(2) + Scaled(indentStep) * row.depth +
               std::min(Scaled(glyphGrid), Scaled(ItemHeight())) + Scaled(3);
    };
    const HDC dc = GetDC(list);
    const HGDIOBJ oldFont = SelectObject(dc, FontHandle());
    int widest = 0;
    int directoryEnd = 0;
    for (std::size_t index = 0; index < shown_.size(); ++index) {
        const std::wstring name = win32::wide(shown_[index].name);
        SIZE text{};
        GetTextExtentPoint32W(dc, name.c_str(), static_cast<int>(name.size()), &text);
        const int end = nameStart(shown_[index]) + text.cx + Scaled(2);
        widest = std::max(widest, end);
        if (static_cast<int>(index) == directoryRow)
            directoryEnd = end;
    }
    SelectObject(dc, oldFont);
    ReleaseDC(list, dc);
    ListBox_SetHorizontalExtent(list, widest);

    RECT client{};
    GetClientRect(list, &client);
    const int start =
        directoryRow >= 0 && static_cast<std::size_t>(directoryRow) < shown_.size()
            ? nameStart(shown_[static_cast<std::size_t>(directoryRow)])
            : 0;
    // The name's end in view where the row fits; else, its start.
    const int width = static_cast<int>(client.right - client.left);
    const int across = std::clamp(directoryEnd - width, 0, std::max(start, 0));
    SendMessageW(list, WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, across), 0);
}

void TDirectoryListBox::watch(const std::vector<std::string>& folders) {
    if (folders.empty() || !Handle()) {
        hold_.reset();
        leaving_ = false;
        return;
    }
    // The volume the system runs from is never removed while it runs: asking
    // there would cost a registration (under Wine a call to its plug-and-play
    // service, and a thread to listen) and answer nothing.
    const std::wstring root = volumeRootOf(folders.front());
    if (hold_ && hold_->root() == root)
        return;
    hold_.reset();
    leaving_ = false;
    if (!sys::windows::onSystemVolume(folders.front()))
        hold_ = std::make_unique<DiskHold>(Handle(), root);
}

void TDirectoryListBox::Activated() {
    if (!leaving_)
        core_.checkDisk();
}

void TDirectoryListBox::openRow(int index) {
    // The user's opening is read off the window's thread, which goes on answering.
    core_.openRow(index);
}

void TDirectoryListBox::Command(WORD code) {
    if (code == LBN_DBLCLK)
        openRow(ItemIndex());
}

bool TDirectoryListBox::Message(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    switch (message) {
    case WM_UPDATEUISTATE:
        CuesChanged(wParam);
        return false;
    case WM_GETDLGCODE: {
        // Enter opens a folder here; the window's dialog keys leave it alone.
        const auto* key = reinterpret_cast<const MSG*>(lParam);
        if (!key || key->message != WM_KEYDOWN || key->wParam != VK_RETURN)
            return false;
        result = DLGC_WANTMESSAGE;
        return true;
    }
    case WM_KEYDOWN:
        if (wParam != VK_RETURN)
            return false;
        openRow(ItemIndex());
        result = 0;
        return true;
    case WM_CHAR:
        // Enter's character: no name starts with it.
        if (wParam != L'\r')
            return false;
        result = 0;
        return true;
    case WM_LBUTTONDBLCLK:
        // A double-click on the empty space below the rows opens nothing.
        if (RowAt(lParam) >= 0)
            return false;
        SetFocus(Handle());
        result = 0;
        return true;
    case folderChanged:
        core_.followDisk();
        result = 0;
        return true;
    case WM_TIMER:
        if (wParam != diskCheckTimer)
            return false;
        // A disk being removed is left alone; a minimized window waits for
        // its activation.
        if (!leaving_ && !IsIconic(GetAncestor(Handle(), GA_ROOT)))
            core_.checkDisk();
        result = 0;
        return true;
    case WM_DEVICECHANGE:
        if (!hold_ || !hold_->concerns(lParam))
            return false;
        if (wParam == DBT_DEVICEQUERYREMOVE) {
            leaving_ = true;
            hold_->letGo();
        } else if (wParam == DBT_DEVICEQUERYREMOVEFAILED) {
            leaving_ = false;
            hold_->hold();
            PostMessageW(Handle(), folderChanged, 0, 0);
        } else if (wParam == DBT_DEVICEREMOVECOMPLETE || wParam == DBT_DEVICEREMOVEPENDING) {
            leaving_ = false;
            hold_.reset();
            PostMessageW(Handle(), folderChanged, 0, 0);
        } else {
            return false;
        }
        result = TRUE;
        return true;
    case listingRead:
        core_.takeReading();
        result = 0;
        return true;
    default:
        return false;
    }
}

void TDirectoryListBox::DrawItem(const DRAWITEMSTRUCT& item) {
    const HDC dc = item.hDC;
    RECT bounds = item.rcItem;
    const bool showFocus = ShowsFocus(item);
    if (DrewFocusAlone(item, showFocus) || item.itemID >= shown_.size())
        return;
    const TFolderRow& row = shown_[item.itemID];
    const bool selected = (item.itemState & ODS_SELECTED) != 0;
    FillRect(dc, &bounds, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));

    const int height = bounds.bottom - bounds.top;
    const int side = std::min(Scaled(glyphGrid), height);
    RECT glyph;
    glyph.left = bounds.left + Scaled(2) + Scaled(indentStep) * row.depth;
    glyph.top = bounds.top + (height - side) / 2;
    glyph.right = glyph.left + side;
    glyph.bottom = glyph.top + side;
    drawFolderGlyph(dc, glyph, row.open);

    RECT text = bounds;
    text.left = glyph.right + Scaled(3);
    const HGDIOBJ oldFont = SelectObject(dc, FontHandle());
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    const COLORREF oldColour =
        SetTextColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    const std::wstring name = win32::wide(row.name);
    DrawTextW(dc, name.c_str(), static_cast<int>(name.size()), &text,
              DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    SetTextColor(dc, oldColour);
    SetBkMode(dc, oldMode);
    SelectObject(dc, oldFont);

    if (showFocus && (item.itemState & ODS_FOCUS) != 0)
        DrawFocusRect(dc, &bounds);
}

// ---------------------------------------------------------------------------

HWND TCustomComboBox::CreateWindowHandle(HWND parent, int id) {
    const HWND box = MakeChild(L"COMBOBOX", L"", CBS_DROPDOWNLIST | WS_VSCROLL, 0, parent, id);
    if (!box)
        return nullptr;
    for (const std::string& item : items_)
        ComboBox_AddString(box, win32::wide(item).c_str());
    ComboBox_SetCurSel(box, itemIndex_);
    return box;
}

void TCustomComboBox::Rescale() {
    TControl::Rescale();
    const HWND box = Handle();
    if (!box)
        return;
    // A closed box takes its height from its font; the design gives it its
    // own, which the box keeps by the height of its selection field. Systems
    // count that field's height with or without its padding, so the field is
    // set until the box has the height.
    const int wanted = Scaled(Height());
    auto field = static_cast<int>(SendMessageW(box, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0));
    for (int attempt = 0; attempt < 3; ++attempt) {
        RECT closed;
        GetWindowRect(box, &closed);
        const int shown = closed.bottom - closed.top;
        field += wanted - shown;
        if (shown == wanted || field < 1)
            break;
        SendMessageW(box, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), field);
    }
}

RECT TCustomComboBox::DeviceBounds() const {
    RECT bounds = TControl::DeviceBounds();
    // Before the box is made its rows are as high as its font's lines, as
    // the system makes them; it is made as high as it opens.
    int rowHeight = 0;
    if (Handle()) {
        rowHeight = static_cast<int>(SendMessageW(Handle(), CB_GETITEMHEIGHT, 0, 0));
    } else {
        const MeasuringDc measuring(FontHandle());
        TEXTMETRICW metrics{};
        if (measuring.get() && GetTextMetricsW(measuring.get(), &metrics))
            rowHeight = metrics.tmHeight;
    }
    if (rowHeight > 0)
        bounds.bottom += droppedRows * rowHeight + 2;
    return bounds;
}

// A closed box is as high as its selection field, and keeps the height it
// opens to apart: the box has its bounds when it stands where they put it and
// was last given them.
bool TCustomComboBox::HasBounds(const RECT& bounds) const {
    RECT closed;
    GetWindowRect(Handle(), &closed);
    MapWindowPoints(nullptr, Owner().Handle(), reinterpret_cast<POINT*>(&closed), 2);
    const RECT& placed = PlacedBounds();
    return closed.left == bounds.left && closed.top == bounds.top &&
           closed.right == bounds.right && EqualRect(&placed, &bounds);
}

void TCustomComboBox::setItems(std::vector<std::string> items) {
    items_ = std::move(items);
    if (itemIndex_ >= Count())
        itemIndex_ = -1;
    const HWND box = Handle();
    if (!box)
        return;
    ComboBox_ResetContent(box);
    for (const std::string& item : items_)
        ComboBox_AddString(box, win32::wide(item).c_str());
    ComboBox_SetCurSel(box, itemIndex_);
}

void TCustomComboBox::setItemText(int index, const std::string& text) {
    items_.at(static_cast<std::size_t>(index)) = text;
    const HWND box = Handle();
    if (!box)
        return;
    const int selected = ComboBox_GetCurSel(box);
    ComboBox_DeleteString(box, index);
    ComboBox_InsertString(box, index, win32::wide(text).c_str());
    ComboBox_SetCurSel(box, selected);
}

void TCustomComboBox::setItemIndex(int index) {
    itemIndex_ = index >= 0 && index < Count() ? index : -1;
    if (Handle())
        ComboBox_SetCurSel(Handle(), itemIndex_);
}

void TCustomComboBox::Command(WORD code) {
    const auto shown = [this] {
        return ComboBox_GetCurSel(Handle());
    };
    switch (code) {
    case CBN_DROPDOWN:
        DropDown();
        break;
    case CBN_SELENDOK:
        taken_ = true;
        break;
    case CBN_SELENDCANCEL:
        taken_ = false;
        break;
    case CBN_CLOSEUP:
        // Moving through the open list chose nothing yet.
        if (std::exchange(taken_, false))
            userChose(shown());
        else
            setItemIndex(itemIndex_);
        break;
    case CBN_SELCHANGE:
        if (!ComboBox_GetDroppedState(Handle()))
            userChose(shown());
        break;
    default:
        break;
    }
}

void TCustomComboBox::userChose(int index) {
    if (index < 0 || index >= Count() || index == itemIndex_)
        return;
    itemIndex_ = index;
    Choose(index);
}

// ---------------------------------------------------------------------------

TDriveComboBox::TDriveComboBox(TForm& owner)
    : TCustomComboBox(owner)
    , names_(sys::systemDriveQuestions().name, sys::driveAnswerBound)
    , core_(*this, sys::systemDriveQuestions(), sys::driveAnswerBound) {}

TDriveComboBox::~TDriveComboBox() {
    // The threads still asking hold nothing of the box's: they are left to end alone.
    if (timing_ && Handle())
        KillTimer(Handle(), answerTimer);
    if (dirList_) {
        dirList_->Core().onMoved = nullptr;
        dirList_->Core().onReturned = nullptr;
    }
}

void TDriveComboBox::setDirList(TDirectoryListBox* dirList) {
    if (dirList_) {
        dirList_->Core().onMoved = nullptr;
        dirList_->Core().onReturned = nullptr;
    }
    dirList_ = dirList;
    core_.setFolderList(dirList_ ? &dirList_->Core() : nullptr);
    if (!dirList_)
        return;
    dirList_->Core().onMoved = [this](const std::string& folder) { core_.follow(folder); };
    dirList_->Core().onReturned = [this](const std::string& folder) { core_.returned(folder); };
}

void TDriveComboBox::setFileManagerIni(const std::string& /*wincmdIni*/) {
    // The file manager runs on this system and sees its drives: those listed.
}

void TDriveComboBox::setDriveQuestions(sys::DriveQuestions questions,
                                       std::chrono::milliseconds bound) {
    names_ = sys::DriveAnswers<std::string>(questions.name, bound);
    core_.setQuestions(std::move(questions), bound);
}

bool TDriveComboBox::Asking() const {
    return names_.waiting() || core_.visiting();
}

void TDriveComboBox::Loaded() {
    // Letters only: no disk is woken.
    roots_ = sys::driveRoots();
    std::vector<std::string> labels;
    std::vector<browser::Drive> drives;
    for (int index = 0; index < static_cast<int>(roots_.size()); ++index) {
        labels.push_back(labelOf(index));
        const std::string& root = roots_[static_cast<std::size_t>(index)];
        drives.push_back({.label = driveLabel(root), .root = root, .remembered = root});
    }
    setItems(std::move(labels));
    core_.setDrives(std::move(drives));
}

std::string TDriveComboBox::labelOf(int index) const {
    const std::string& root = roots_.at(static_cast<std::size_t>(index));
    const std::string letter = driveLabel(root);
    switch (names_.state(root)) {
    case sys::DriveAnswers<std::string>::State::answered: {
        const std::string& name = *names_.answer(root);
        return name.empty() ? letter : letter + " " + name;
    }
    case sys::DriveAnswers<std::string>::State::silent:
        // Asked only now: a drive that does not answer is rare, and every
        // question costs the start.
        return letter + " [" + driveTypeName(GetDriveTypeW(win32::wide(root).c_str())) + "]";
    default:
        return letter;
    }
}

void TDriveComboBox::showLabels() {
    for (int index = 0; index < Count(); ++index) {
        const std::string label = labelOf(index);
        if (label != Item(index))
            setItemText(index, label);
    }
}

void TDriveComboBox::DropDown() {
    for (const std::string& root : roots_)
        names_.ask(root);
    // Names that come at once are in the list as it opens, and so are those
    // that came after the list last closed.
    names_.waitFor(answerAtOnce);
    names_.collect();
    showLabels();
    takeAnswers();
}

void TDriveComboBox::takeAnswers() {
    if (names_.collect())
        showLabels();
    keepAsking(core_.settle());
}

void TDriveComboBox::keepAsking(bool asking) {
    asking = asking || names_.waiting();
    if (asking == timing_ || !Handle())
        return;
    timing_ = asking;
    if (asking)
        SetTimer(Handle(), answerTimer, answerTimerPeriod, nullptr);
    else
        KillTimer(Handle(), answerTimer);
}

bool TDriveComboBox::Message(UINT message, WPARAM wParam, LPARAM /*lParam*/, LRESULT& result) {
    if (message != WM_TIMER || wParam != answerTimer)
        return false;
    takeAnswers();
    result = 0;
    return true;
}

void TDriveComboBox::Choose(int index) {
    core_.choose(index);
    keepAsking(core_.visiting());
}

void TDriveComboBox::showDrive(int index) {
    setItemIndex(index);
}

void TDriveComboBox::report(const std::string& root, int error) {
    ShowUnreadableFolder(root, error);
}

void TDriveComboBox::remember(const std::string& root, const std::string& folder) {
    rememberForDrive(root, folder);
}

std::string TDriveComboBox::rememberedOn(const browser::Drive& drive) const {
    return currentFolderOfDrive(drive.root);
}

// ---------------------------------------------------------------------------

void TFilterComboBox::setFilter(const std::string& filter) {
    setItems(core_.setFilter(filter));
    setItemIndex(core_.index());
}

void TFilterComboBox::setFileList(TFileListBox* fileList) {
    core_.setFileList(fileList ? &fileList->Core() : nullptr);
}

void TFilterComboBox::Choose(int index) {
    core_.choose(index);
}
