#include "FileControls.h"

#include "FolderGlyph.h"
#include "Folders.h"
#include "MeasuringDc.h"
#include "MessageBox.h"
#include "Paths.h"
#include "TApplication.h"
#include "TForm.h"
#include "WideText.h"
#include "windows/Volumes.h"

#include <dbt.h>
#include <windowsx.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

// A folder list steps this far in, in pixels of the design, for each level.
constexpr int indentStep = 8;
// Folder glyphs are drawn this many design pixels a side, one to a pixel of their grid.
constexpr int glyphGrid = glyphs::folderGlyphGrid;
// A drop-down list opens this many rows deep before it scrolls.
constexpr int droppedRows = 8;

// Posted by a folder list's watch when the folder shown has changed.
constexpr UINT folderChanged = WM_APP + 0x7410;
// Posted by a folder list to itself when its starting folder cannot be read:
// `wParam` is the system's reason.
constexpr UINT startUnreadable = WM_APP + 0x7411;
// Posted by a folder list's reading in the background to the list, once read.
constexpr UINT listingRead = WM_APP + 0x7412;
// How long a change on the disk waits for the changes that follow it, so
// that a burst of them costs a few readings of the folder, not one each.
constexpr DWORD settleMilliseconds = 200;

// The system's own "There is no disk in the drive" box stays away while a
// drive is asked: the browser reports a drive it cannot read itself, once.
class QuietDriveErrors {
public:
    QuietDriveErrors()
        : previous_(SetErrorMode(SEM_FAILCRITICALERRORS)) {
        SetErrorMode(previous_ | SEM_FAILCRITICALERRORS);
    }
    QuietDriveErrors(const QuietDriveErrors&) = delete;
    QuietDriveErrors& operator=(const QuietDriveErrors&) = delete;
    ~QuietDriveErrors() { SetErrorMode(previous_); }

private:
    UINT previous_;
};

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
        SendMessageW(Handle(), LB_SETITEMHEIGHT, 0, MAKELPARAM(Scaled(itemHeight_), 0));
}

int TCustomListBox::ItemIndex() const {
    if (!Handle())
        return -1;
    return static_cast<int>(SendMessageW(Handle(), LB_GETCURSEL, 0, 0));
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
    if (SendMessageW(list, LB_GETCOUNT, 0, 0) <= 0)
        return -1;
    // The answer is the nearest row; only its rectangle tells whether the
    // point lies on it or on the empty space below the last.
    const LRESULT nearest = SendMessageW(list, LB_ITEMFROMPOINT, 0, point);
    const int row = LOWORD(nearest);
    RECT bounds{};
    if (HIWORD(nearest) != 0 || SendMessageW(list, LB_GETITEMRECT, static_cast<WPARAM>(row),
                                             reinterpret_cast<LPARAM>(&bounds)) == LB_ERR)
        return -1;
    return PtInRect(&bounds, POINT{GET_X_LPARAM(point), GET_Y_LPARAM(point)}) ? row : -1;
}

void TCustomListBox::ShowRows(const std::vector<std::string>& rows) const {
    const HWND list = Handle();
    // An empty list given no rows: nothing to draw again.
    if (!list || (rows.empty() && SendMessageW(list, LB_GETCOUNT, 0, 0) == 0))
        return;
    SendMessageW(list, WM_SETREDRAW, FALSE, 0);
    SendMessageW(list, LB_RESETCONTENT, 0, 0);
    std::size_t characters = 0;
    for (const std::string& row : rows)
        characters += row.size() + 1;
    SendMessageW(list, LB_INITSTORAGE, rows.size(),
                 static_cast<LPARAM>(characters * sizeof(wchar_t)));
    for (const std::string& row : rows)
        SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(win32::wide(row).c_str()));
    SendMessageW(list, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(list, nullptr, TRUE);
}

// ---------------------------------------------------------------------------

TFileListBox::TFileListBox(TForm& owner)
    : TCustomListBox(owner, 16)
    , directory_(sys::workingFolder()) {}

HWND TFileListBox::CreateWindowHandle(HWND parent, int id) {
    return MakeList(0, parent, id);
}

void TFileListBox::Loaded() {
    // Names read before the list had its window.
    if (!stale_)
        ShowRows(names_);
}

void TFileListBox::setMask(const std::string& mask) {
    if (mask == mask_)
        return;
    mask_ = mask;
    relist();
}

void TFileListBox::setDirectory(const std::string& folder) {
    directory_ = folder;
    relist();
}

void TFileListBox::Update() {
    reader_ = nullptr;
    readFolder();
}

void TFileListBox::relist() {
    // What a folder list is reading was read for the folder or mask before.
    reader_ = nullptr;
    // Nothing stays selected that the new reading may not hold.
    names_.clear();
    stale_ = true;
    ShowRows(names_);
    if (Handle())
        readFolder();
}

void TFileListBox::listIfStale() const {
    // Files being read for this list are waited for, not read a second time.
    if (reader_)
        reader_->finishReading();
    if (stale_)
        readFolder();
}

void TFileListBox::readFolder() const {
    // An unreadable folder lists nothing; the folder list reports why.
    names_ = filenames::listFiles(directory_, filenames::FileMask(mask_)).files;
    stale_ = false;
    ShowRows(names_);
}

void TFileListBox::showFiles(const std::string& folder, std::vector<std::string> names) {
    const bool again = folder == directory_ && !stale_ && Handle();
    const int selected = again ? ItemIndex() : -1;
    const std::string selectedName =
        selected >= 0 && static_cast<std::size_t>(selected) < names_.size()
            ? names_[static_cast<std::size_t>(selected)]
            : std::string();
    const LRESULT top = again ? SendMessageW(Handle(), LB_GETTOPINDEX, 0, 0) : 0;
    directory_ = folder;
    names_ = std::move(names);
    stale_ = false;
    ShowRows(names_);
    if (!again)
        return;
    if (selected >= 0) {
        const auto found = std::ranges::find(names_, selectedName);
        if (found != names_.end())
            SendMessageW(Handle(), LB_SETCURSEL, static_cast<WPARAM>(found - names_.begin()), 0);
    }
    SendMessageW(Handle(), LB_SETTOPINDEX, static_cast<WPARAM>(top), 0);
}

int TFileListBox::Count() const {
    listIfStale();
    return static_cast<int>(names_.size());
}

std::string TFileListBox::Item(int index) const {
    listIfStale();
    if (index < 0 || static_cast<std::size_t>(index) >= names_.size())
        throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
    return names_[static_cast<std::size_t>(index)];
}

void TFileListBox::setItemIndex(int index) {
    const bool listed = index >= 0 && index < Count();
    if (Handle())
        SendMessageW(Handle(), LB_SETCURSEL, static_cast<WPARAM>(listed ? index : -1), 0);
}

std::string TFileListBox::FileName() const {
    const int index = ItemIndex();
    return index < 0 ? std::string() : paths::childPath(directory_, Item(index));
}

void TFileListBox::Command(WORD code) {
    if (code == LBN_DBLCLK)
        TApplication::Dispatch(OnDblClick, this);
}

bool TFileListBox::Message(UINT message, WPARAM /*wParam*/, LPARAM lParam, LRESULT& result) {
    switch (message) {
    case WM_PAINT:
        // Painted empty, rather than waited for, while its files are being read.
        if (!reader_)
            listIfStale();
        return false;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if (RowAt(lParam) >= 0)
            return false;
        // The empty space below the entries: a press there selects none, so
        // that a double-click there never takes the entry chosen before.
        SetFocus(Handle());
        SendMessageW(Handle(), LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
        if (message == WM_LBUTTONDBLCLK)
            TApplication::Dispatch(OnDblClick, this);
        result = 0;
        return true;
    default:
        return false;
    }
}

// ---------------------------------------------------------------------------

// Watches folders on a thread of its own, and posts folderChanged to the
// list once, when a name in one of them comes, goes or changes its
// attributes: the list's thread never waits. The change first lets the burst
// it starts settle, so that a copy of a thousand files costs a few readings;
// the list then lets go of the watch and makes a new one for the next change.
//
// The system's change handles share reading, writing and deleting, as
// Explorer's own do: a folder watched can be renamed or deleted, and it holds
// its disk no more than an Explorer window showing it. A folder deleted goes
// only once the last handle on it closes, which is why the list lets go of
// the watch before it reads the folder again. And as Explorer does, the
// watch asks to be told when the disk of the first folder is to be removed
// (a USB stick ejected safely), so that the list can let go of it then.
class TDirectoryListBox::Watch {
public:
    Watch(HWND list, const std::vector<std::string>& folders)
        : list_(list)
        , stop_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
        if (!folders.empty())
            askForRemoval(folders.front());
        for (const std::string& folder : folders) {
            const HANDLE change = FindFirstChangeNotificationW(win32::wide(folder).c_str(), FALSE,
                                                               FILE_NOTIFY_CHANGE_FILE_NAME |
                                                                   FILE_NOTIFY_CHANGE_DIR_NAME |
                                                                   FILE_NOTIFY_CHANGE_ATTRIBUTES);
            // A folder that cannot be watched is still shown, read again
            // whenever it is opened.
            if (change != INVALID_HANDLE_VALUE)
                changes_.push_back(change);
        }
        if (!changes_.empty() && stop_)
            thread_ = std::thread([this] { run(); });
    }

    Watch(const Watch&) = delete;
    Watch& operator=(const Watch&) = delete;

    ~Watch() {
        if (thread_.joinable()) {
            SetEvent(stop_);
            thread_.join();
        }
        for (const HANDLE change : changes_)
            FindCloseChangeNotification(change);
        if (removal_)
            UnregisterDeviceNotification(removal_);
        if (folder_ != INVALID_HANDLE_VALUE)
            CloseHandle(folder_);
        if (stop_)
            CloseHandle(stop_);
    }

private:
    // The system tells of a device's removal by a handle on it; this one,
    // like the change handles, lets the folder be renamed or deleted. The
    // volume the system runs from is never removed while it runs: asking
    // there would cost a registration (under Wine a call to its
    // plug-and-play service, and a thread to listen) and answer nothing.
    void askForRemoval(const std::string& folder) {
        if (sys::windows::onSystemVolume(folder))
            return;
        folder_ = CreateFileW(win32::wide(folder).c_str(), FILE_READ_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (folder_ == INVALID_HANDLE_VALUE)
            return;
        DEV_BROADCAST_HANDLE device{};
        device.dbch_size = sizeof device;
        device.dbch_devicetype = DBT_DEVTYP_HANDLE;
        device.dbch_handle = folder_;
        removal_ = RegisterDeviceNotificationW(list_, &device, DEVICE_NOTIFY_WINDOW_HANDLE);
    }

    void run() const {
        std::vector<HANDLE> awaited{stop_};
        awaited.insert(awaited.end(), changes_.begin(), changes_.end());
        const auto count = static_cast<DWORD>(awaited.size());
        const DWORD woken = WaitForMultipleObjects(count, awaited.data(), FALSE, INFINITE);
        if (woken <= WAIT_OBJECT_0 || woken >= WAIT_OBJECT_0 + count)
            return;
        if (WaitForSingleObject(stop_, settleMilliseconds) == WAIT_TIMEOUT)
            PostMessageW(list_, folderChanged, 0, 0);
    }

    HWND list_;
    HANDLE stop_;
    HANDLE folder_ = INVALID_HANDLE_VALUE;
    HDEVNOTIFY removal_ = nullptr;
    std::vector<HANDLE> changes_;
    std::thread thread_;
};

TDirectoryListBox::TDirectoryListBox(TForm& owner)
    : TCustomListBox(owner, 16)
    , directory_(sys::workingFolder()) {}

TDirectoryListBox::~TDirectoryListBox() = default;

HWND TDirectoryListBox::CreateWindowHandle(HWND parent, int id) {
    // The strings are kept for assistive technology and typing a name's
    // first letter; deep folders are indented out of view, so it scrolls sideways.
    return MakeList(LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | WS_HSCROLL, parent, id);
}

void TDirectoryListBox::setFileList(TFileListBox* fileList) {
    fileList_ = fileList;
    if (fileList_)
        fileList_->setDirectory(directory_);
}

void TDirectoryListBox::Loaded() {
    if (!stale_ || reading_.pending())
        return;
    // A starting folder gone (a current directory deleted under the program)
    // gives way to the nearest one there; one that cannot be read still
    // shows the way down to it, and says why its lists are empty once the
    // window's messages run.
    if (!Handle()) {
        // No window to tell when the reading is done: read now.
        filenames::FolderListing listing = readNearest(directory_);
        showFolder(std::move(listing));
        return;
    }
    std::optional<filenames::FileMask> mask;
    if (fileList_)
        mask.emplace(fileList_->Mask());
    reading_ = filenames::FolderReading(
        directory_, filenames::startingFolderReading(std::move(mask)),
        [list = Handle()] { PostMessageW(list, listingRead, 0, 0); });
    if (fileList_)
        fileList_->reader_ = this;
    // The way down to the folder shows at once; what it holds follows.
    rows_ = filenames::folderRows(directory_, {});
    directoryRow_ = static_cast<int>(rows_.size()) - 1;
    showRows();
    highlightDirectory();
}

void TDirectoryListBox::finishReading() {
    if (!reading_.pending())
        return;
    std::string folder;
    filenames::FolderListing listing = reading_.take(folder);
    // A file list given another folder or mask meanwhile reads its own files.
    const bool handFiles = fileList_ && fileList_->reader_ == this;
    if (handFiles)
        fileList_->reader_ = nullptr;
    const bool moved = folder != directory_;
    directory_ = folder;
    const int error = listing.error;
    showFolder(std::move(listing), handFiles);
    if (moved && moved_)
        moved_(directory_);
    if (error != 0 && Handle())
        PostMessageW(Handle(), startUnreadable, static_cast<WPARAM>(error), 0);
}

void TDirectoryListBox::dropReading() {
    if (!reading_.pending())
        return;
    reading_ = {};
    if (fileList_ && fileList_->reader_ == this)
        fileList_->reader_ = nullptr;
}

void TDirectoryListBox::Rescale() {
    TCustomListBox::Rescale();
    fitRowsSideways();
}

bool TDirectoryListBox::setDirectory(const std::string& folder) {
    const int error = enter(folder);
    if (error == 0)
        return true;
    ShowUnreadableFolder(folder, error);
    // The highlight goes back to the folder whose contents are shown.
    highlightDirectory();
    return false;
}

int TDirectoryListBox::enter(const std::string& folder) {
    // A folder that cannot be read is not entered: half a move would show
    // the path of one folder over the contents of another.
    filenames::FolderListing listing = read(folder);
    if (listing.error != 0)
        return listing.error;
    dropReading();
    directory_ = sys::fullFolderPath(folder);
    showFolder(std::move(listing));
    if (moved_)
        moved_(directory_);
    return 0;
}

filenames::FolderListing TDirectoryListBox::read(const std::string& folder) const {
    if (!fileList_)
        return filenames::listFolder(folder);
    return filenames::listFolder(folder, filenames::FileMask(fileList_->Mask()));
}

void TDirectoryListBox::showFolder(filenames::FolderListing listing, bool handFiles) {
    std::vector<TFolderRow> rows = filenames::folderRows(directory_, std::move(listing.subfolders));
    const HWND list = Handle();
    // Rows the list already shows stay as they are, highlight and scroll
    // position too: filling it again would only draw it once more, as after
    // the start in a folder without subfolders.
    if (list && rows == rows_ &&
        SendMessageW(list, LB_GETCOUNT, 0, 0) == static_cast<LRESULT>(rows_.size())) {
        stale_ = false;
        finishShowing(std::move(listing.files), handFiles);
        return;
    }
    // The same folder read again keeps the highlighted row, where it is still
    // listed, and the scroll position.
    const bool again = list && !stale_ && directoryRow_ >= 0 &&
                       static_cast<std::size_t>(directoryRow_) < rows_.size() &&
                       rows_[static_cast<std::size_t>(directoryRow_)].path == directory_;
    const int highlighted = again ? ItemIndex() : -1;
    const std::string highlightedPath =
        highlighted >= 0 && highlighted < Count() ? Row(highlighted).path : std::string();
    const LRESULT top = again ? SendMessageW(list, LB_GETTOPINDEX, 0, 0) : 0;
    const int across = again ? GetScrollPos(list, SB_HORZ) : 0;

    rows_ = std::move(rows);
    stale_ = false;
    // The list's own folder is the last of the open rows, the way down to it.
    directoryRow_ = static_cast<int>(std::ranges::count_if(rows_, &TFolderRow::open)) - 1;

    showRows();
    if (again) {
        const auto kept = std::ranges::find(rows_, highlightedPath, &TFolderRow::path);
        SendMessageW(
            list, LB_SETCURSEL,
            static_cast<WPARAM>(kept != rows_.end() ? kept - rows_.begin() : directoryRow_), 0);
        SendMessageW(list, LB_SETTOPINDEX, static_cast<WPARAM>(top), 0);
        fitRowsSideways();
        SendMessageW(list, WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, across), 0);
    } else {
        highlightDirectory();
        fitRowsSideways();
    }
    finishShowing(std::move(listing.files), handFiles);
}

void TDirectoryListBox::finishShowing(std::vector<std::string> files, bool handFiles) {
    sys::setWorkingFolder(directory_);
    watch();
    if (fileList_ && handFiles)
        fileList_->showFiles(directory_, std::move(files));
}

void TDirectoryListBox::showRows() const {
    std::vector<std::string> names;
    names.reserve(rows_.size());
    for (const TFolderRow& row : rows_)
        names.push_back(row.name);
    ShowRows(names);
}

void TDirectoryListBox::fitRowsSideways() const {
    const HWND list = Handle();
    if (!list || rows_.empty())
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
    for (std::size_t index = 0; index < rows_.size(); ++index) {
        const std::wstring name = win32::wide(rows_[index].name);
        SIZE text{};
        GetTextExtentPoint32W(dc, name.c_str(), static_cast<int>(name.size()), &text);
        const int end = nameStart(rows_[index]) + text.cx + Scaled(2);
        widest = std::max(widest, end);
        if (static_cast<int>(index) == directoryRow_)
            directoryEnd = end;
    }
    SelectObject(dc, oldFont);
    ReleaseDC(list, dc);
    SendMessageW(list, LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(widest), 0);

    RECT client{};
    GetClientRect(list, &client);
    const int start = directoryRow_ >= 0 ? nameStart(Row(directoryRow_)) : 0;
    // The name's end in view where the row fits; else, its start.
    const int width = static_cast<int>(client.right - client.left);
    const int across = std::clamp(directoryEnd - width, 0, std::max(start, 0));
    SendMessageW(list, WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, across), 0);
}

void TDirectoryListBox::watch() {
    const HWND list = Handle();
    if (!list || diskLeaving_ || (watch_ && watched_ == directory_))
        return;
    // The folder for what it holds; its parent for the folder itself, whose
    // renaming or removal its own watch need not report.
    std::vector<std::string> folders{directory_};
    const std::string parent = paths::parentFolder(directory_);
    if (parent != directory_)
        folders.push_back(parent);
    // The old watch lets go of its folders before the new one takes hold.
    watch_.reset();
    watch_ = std::make_unique<Watch>(list, folders);
    watched_ = directory_;
}

filenames::FolderListing TDirectoryListBox::readNearest(std::string& folder) const {
    return filenames::nearestListing(folder,
                                     [this](const std::string& path) { return read(path); });
}

void TDirectoryListBox::followDisk() {
    // The watch lets go before the reading, so that a folder being deleted
    // goes; the new one, made before the reading, misses no later change.
    watch_.reset();
    watch();
    std::string folder = directory_;
    filenames::FolderListing listing = readNearest(folder);
    // A folder unreadable for now keeps what it showed.
    if (listing.error != 0)
        return;
    const bool moved = folder != directory_;
    directory_ = folder;
    showFolder(std::move(listing));
    if (moved && moved_)
        moved_(directory_);
}

void TDirectoryListBox::highlightDirectory() const {
    if (Handle())
        SendMessageW(Handle(), LB_SETCURSEL, static_cast<WPARAM>(directoryRow_), 0);
}

void TDirectoryListBox::openRow(int index) {
    if (index >= 0 && index < Count())
        setDirectory(Row(index).path);
}

void TDirectoryListBox::Command(WORD code) {
    if (code == LBN_DBLCLK)
        openRow(ItemIndex());
}

bool TDirectoryListBox::Message(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    switch (message) {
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
        followDisk();
        result = 0;
        return true;
    case WM_DEVICECHANGE:
        // The disk of the folder shown is to be removed: the watch lets go of
        // it, and the list reads again once the disk has gone, or stayed.
        if (wParam == DBT_DEVICEQUERYREMOVE) {
            diskLeaving_ = true;
            watch_.reset();
        } else if (wParam == DBT_DEVICEQUERYREMOVEFAILED || wParam == DBT_DEVICEREMOVECOMPLETE) {
            diskLeaving_ = false;
            PostMessageW(Handle(), folderChanged, 0, 0);
        } else {
            return false;
        }
        result = TRUE;
        return true;
    case startUnreadable:
        ShowUnreadableFolder(directory_, static_cast<int>(wParam));
        result = 0;
        return true;
    case listingRead:
        finishReading();
        result = 0;
        return true;
    default:
        return false;
    }
}

void TDirectoryListBox::DrawItem(const DRAWITEMSTRUCT& item) {
    const HDC dc = item.hDC;
    RECT bounds = item.rcItem;
    const bool showFocus = (item.itemState & ODS_NOFOCUSRECT) == 0;
    // An empty list, or the focus alone moving: the focus rectangle is
    // drawn by inverting, so drawing it again takes it away.
    if (item.itemID == static_cast<UINT>(-1) || item.itemAction == ODA_FOCUS) {
        if (showFocus && (item.itemAction & ODA_FOCUS) != 0)
            DrawFocusRect(dc, &bounds);
        return;
    }
    if (item.itemID >= rows_.size())
        return;
    const TFolderRow& row = rows_[item.itemID];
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
        SendMessageW(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(win32::wide(item).c_str()));
    SendMessageW(box, CB_SETCURSEL, static_cast<WPARAM>(itemIndex_), 0);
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
    SendMessageW(box, CB_RESETCONTENT, 0, 0);
    for (const std::string& item : items_)
        SendMessageW(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(win32::wide(item).c_str()));
    SendMessageW(box, CB_SETCURSEL, static_cast<WPARAM>(itemIndex_), 0);
}

void TCustomComboBox::setItemText(int index, const std::string& text) {
    items_.at(static_cast<std::size_t>(index)) = text;
    const HWND box = Handle();
    if (!box)
        return;
    const LRESULT selected = SendMessageW(box, CB_GETCURSEL, 0, 0);
    SendMessageW(box, CB_DELETESTRING, static_cast<WPARAM>(index), 0);
    SendMessageW(box, CB_INSERTSTRING, static_cast<WPARAM>(index),
                 reinterpret_cast<LPARAM>(win32::wide(text).c_str()));
    SendMessageW(box, CB_SETCURSEL, static_cast<WPARAM>(selected), 0);
}

void TCustomComboBox::setItemIndex(int index) {
    itemIndex_ = index >= 0 && index < Count() ? index : -1;
    if (Handle())
        SendMessageW(Handle(), CB_SETCURSEL, static_cast<WPARAM>(itemIndex_), 0);
}

void TCustomComboBox::Command(WORD code) {
    const auto shown = [this] {
        return static_cast<int>(SendMessageW(Handle(), CB_GETCURSEL, 0, 0));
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
        if (!SendMessageW(Handle(), CB_GETDROPPEDSTATE, 0, 0))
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
    , questions_(sys::systemDriveQuestions())
    , bound_(sys::driveAnswerBound)
    , names_(questions_.name, bound_) {}

TDriveComboBox::~TDriveComboBox() {
    // The threads still asking hold nothing of the box's: they are left to end alone.
    if (timing_ && Handle())
        KillTimer(Handle(), answerTimer);
}

void TDriveComboBox::setDirList(TDirectoryListBox* dirList) {
    if (dirList_)
        dirList_->moved_ = nullptr;
    dirList_ = dirList;
    if (!dirList_)
        return;
    dirList_->moved_ = [this](const std::string& folder) {
        followDirectory(folder);
    };
    if (!roots_.empty())
        followDirectory(dirList_->Directory());
}

void TDriveComboBox::setFileManagerIni(const std::string& /*wincmdIni*/) {
    // The file manager runs on this system and sees its drives: those listed.
}

void TDriveComboBox::setDriveQuestions(sys::DriveQuestions questions,
                                       std::chrono::milliseconds bound) {
    questions_ = std::move(questions);
    bound_ = bound;
    names_ = sys::DriveAnswers<std::string>(questions_.name, bound_);
}

bool TDriveComboBox::Asking() const {
    return names_.waiting() || visit_.pending();
}

void TDriveComboBox::Loaded() {
    // Letters only: no disk is woken.
    roots_ = sys::driveRoots();
    std::vector<std::string> labels;
    for (int index = 0; index < static_cast<int>(roots_.size()); ++index)
        labels.push_back(labelOf(index));
    setItems(std::move(labels));
    followDirectory(dirList_ ? dirList_->Directory() : sys::workingFolder());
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
    settleVisit();
    const bool asking = Asking();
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
    // Without a folder list to move, a choice moves nothing.
    if (!dirList_)
        return;
    visit_ = sys::DriveVisit(questions_.reach, roots_.at(static_cast<std::size_t>(index)), bound_);
    visit_.waitFor(answerAtOnce);
    takeAnswers();
}

void TDriveComboBox::settleVisit() {
    if (!visit_.pending() || !dirList_)
        return;
    int error = 0;
    const sys::DriveVisit::Outcome outcome = visit_.outcome(error);
    if (outcome == sys::DriveVisit::Outcome::waiting)
        return;
    // Settled before anything is shown: the message box runs this box's timer.
    visit_.finish();
    const std::string root = visit_.root();
    if (outcome == sys::DriveVisit::Outcome::reached) {
        const QuietDriveErrors quiet;
        const std::string folder = currentFolderOfDrive(root);
        error = dirList_->enter(folder);
        if (error != 0 && folder != root)
            error = dirList_->enter(root);
    }
    if (error == 0)
        return;
    ShowUnreadableFolder(root, error);
    setItemIndex(driveHolding(dirList_->Directory()));
}

void TDriveComboBox::followDirectory(const std::string& folder) {
    const int index = driveHolding(folder);
    setItemIndex(index);
    if (index >= 0)
        rememberForDrive(roots_[static_cast<std::size_t>(index)], folder);
}

int TDriveComboBox::driveHolding(const std::string& folder) const {
    const auto found = std::find_if(roots_.begin(), roots_.end(), [&](const std::string& root) {
        return paths::holdsPath(root, folder);
    });
    return found == roots_.end() ? -1 : static_cast<int>(found - roots_.begin());
}

// ---------------------------------------------------------------------------

void TFilterComboBox::setFilter(const std::string& filter) {
    std::vector<std::string> descriptions;
    masks_.clear();
    for (filenames::FileType& type : filenames::splitFilter(filter)) {
        descriptions.push_back(std::move(type.description));
        masks_.push_back(std::move(type.mask));
    }
    setItems(std::move(descriptions));
    setItemIndex(0);
    applyMask();
}

std::string TFilterComboBox::Mask() const {
    const int index = ItemIndex();
    return index < 0 ? std::string("*") : masks_[static_cast<std::size_t>(index)];
}

void TFilterComboBox::setFileList(TFileListBox* fileList) {
    fileList_ = fileList;
    applyMask();
}

void TFilterComboBox::Choose(int /*index*/) {
    applyMask();
}

void TFilterComboBox::applyMask() {
    if (fileList_ && !masks_.empty())
        fileList_->setMask(Mask());
}
