#include "FileControls.h"

#include "FileNames.h"
#include "FolderGlyph.h"
#include "Folders.h"
#include "MessageBox.h"
#include "NameText.h"
#include "Paths.h"
#include "TApplication.h"
#include "WinePrefix.h"
#include "posix/MountTable.h"

#include <QAbstractListModel>
#include <QByteArray>
#include <QCoreApplication>
#include <QEvent>
#include <QFileSystemWatcher>
#include <QIcon>
#include <QIconEngine>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>
#include <QPolygonF>
#include <QScrollBar>
#include <QSet>
#include <QStyle>
#include <QStylePainter>
#include <QStyledItemDelegate>
#include <QTimer>

#include <algorithm>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <utility>

using paths::holdsPath;

namespace {

// How long a change on the disk waits for the changes that follow it, so
// that a burst of them costs a few readings of the folder, not one each.
constexpr int settleMilliseconds = 200;

// Posted by a folder list's reading in the background to the list, once read.
QEvent::Type listingRead() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

} // namespace

// Fixes the height of every row, and indents a row by its depth when asked to.
class RowDelegate : public QStyledItemDelegate {
public:
    RowDelegate(int height, int indentStep, QObject* parent)
        : QStyledItemDelegate(parent)
        , height_(height)
        , indentStep_(indentStep) {}

    void setHeight(int height) { height_ = height; }
    int height() const { return height_; }

    int indent(const QModelIndex& index) const {
        if (indentStep_ == 0)
            return 0;
        return indentStep_ * index.data(TDirectoryListBox::DepthRole).toInt();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.rwidth() += indent(index);
        size.setHeight(height_);
        return size;
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem shifted = option;
        shifted.rect.setLeft(option.rect.left() + indent(index));
        QStyledItemDelegate::paint(painter, shifted, index);
    }

private:
    int height_;
    int indentStep_;
};

class FileNameModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override {
        return parent.isValid() ? 0 : static_cast<int>(names_.size());
    }

    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole || !index.isValid())
            return {};
        return displayName(names_[static_cast<std::size_t>(index.row())]);
    }

    const std::string& name(int row) const {
        if (row < 0 || static_cast<std::size_t>(row) >= names_.size())
            throw std::out_of_range("List index out of bounds (" + std::to_string(row) + ")");
        return names_[static_cast<std::size_t>(row)];
    }

    void setNames(std::vector<std::string> names) {
        beginResetModel();
        names_ = std::move(names);
        endResetModel();
    }

    // The row of `name`; -1 when it is not listed.
    int rowOf(const std::string& name) const {
        const auto found = std::ranges::find(names_, name);
        return found == names_.end() ? -1 : static_cast<int>(found - names_.begin());
    }

private:
    std::vector<std::string> names_;
};

using filenames::FolderRow;

// The folder glyph as an icon: drawn whenever it is painted, at the size and
// on the pixels of whatever it is painted on, so that it is sharp at every
// scale factor and costs nothing until then.
class FolderGlyphEngine : public QIconEngine {
public:
    explicit FolderGlyphEngine(bool open)
        : open_(open) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
        using glyphs::folderGlyphGrid;
        // The grid's points fall on the device's own pixels.
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        const int logicalSide = std::min(rect.width(), rect.height());
        const int side = qRound(logicalSide * ratio);
        const QPointF corner = QRectF(rect).center() - QPointF(logicalSide, logicalSide) / 2;
        const auto colour = [](glyphs::Colour c) {
            return QColor(c.red, c.green, c.blue);
        };
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, false);
        if (mode == QIcon::Disabled)
            painter->setOpacity(0.5);
        painter->setPen(
            QPen(colour(glyphs::folderOutline), std::max(1, side / folderGlyphGrid) / ratio));
        for (const glyphs::Shape& shape : glyphs::folderGlyph(open_)) {
            QPolygonF polygon;
            for (const glyphs::GridPoint point : shape.points)
                polygon << corner + QPointF(qRound(point.x * side / qreal(folderGlyphGrid)),
                                            qRound(point.y * side / qreal(folderGlyphGrid))) /
                                        ratio;
            painter->setBrush(colour(shape.fill));
            painter->drawPolygon(polygon);
        }
        painter->restore();
    }

    QIconEngine* clone() const override { return new FolderGlyphEngine(open_); }

private:
    bool open_;
};

class FolderModel : public QAbstractListModel {
public:
    FolderModel(QIcon openIcon, QIcon closedIcon, QObject* parent)
        : QAbstractListModel(parent)
        , openIcon_(std::move(openIcon))
        , closedIcon_(std::move(closedIcon)) {}

    int rowCount(const QModelIndex& parent = QModelIndex()) const override {
        return parent.isValid() ? 0 : static_cast<int>(rows_.size());
    }

    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid())
            return {};
        const FolderRow& row = rows_[static_cast<std::size_t>(index.row())];
        switch (role) {
        case Qt::DisplayRole:
            return displayName(row.name);
        case Qt::DecorationRole:
            return row.open ? openIcon_ : closedIcon_;
        case TDirectoryListBox::DepthRole:
            return row.depth;
        case TDirectoryListBox::PathRole:
            return QByteArray(row.path.data(), static_cast<qsizetype>(row.path.size()));
        default:
            return {};
        }
    }

    const std::string& path(int row) const { return rows_.at(static_cast<std::size_t>(row)).path; }

    // The row of the folder `path`; -1 when it is not listed.
    int rowOf(const std::string& path) const {
        const auto found = std::ranges::find(rows_, path, &FolderRow::path);
        return found == rows_.end() ? -1 : static_cast<int>(found - rows_.begin());
    }

    void setRows(std::vector<FolderRow> rows) {
        beginResetModel();
        rows_ = std::move(rows);
        endResetModel();
    }

private:
    QIcon openIcon_;
    QIcon closedIcon_;
    std::vector<FolderRow> rows_;
};

// ---------------------------------------------------------------------------

TFileListBox::TFileListBox(QWidget* parent)
    : TCustomListBox(parent)
    , model_(new FileNameModel(this))
    , delegate_(new RowDelegate(16, 0, this))
    , mask_(QStringLiteral("*"))
    , directory_(sys::workingFolder()) {
    setModel(model_);
    setItemDelegate(delegate_);
    setUniformItemSizes(true);
    setSelectionMode(SingleSelection);
    setEditTriggers(NoEditTriggers);
}

TFileListBox::~TFileListBox() = default;

void TFileListBox::setMask(const QString& mask) {
    if (mask == mask_)
        return;
    mask_ = mask;
    relist();
}

void TFileListBox::setItemHeight(int height) {
    rememberItemHeight(height);
    delegate_->setHeight(height);
    scheduleDelayedItemsLayout();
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
    stale_ = true;
    if (isVisible())
        readFolder();
}

void TFileListBox::listIfStale() const {
    // Files being read for this list are waited for, not read a second time.
    if (reader_)
        reader_->finishReading();
    if (stale_)
        readFolder();
}

// Const, so that asking a list for its entries can read its folder first: the
// model is the list's copy of the folder, not part of what the list is.
void TFileListBox::readFolder() const {
    // An unreadable folder lists nothing; the folder list reports why.
    filenames::FolderListing listing =
        filenames::listFiles(directory_, filenames::FileMask(fileSystemName(mask_)));
    stale_ = false;
    model_->setNames(std::move(listing.files));
}

void TFileListBox::showFiles(const std::string& folder, std::vector<std::string> names) {
    const bool again = folder == directory_ && !stale_;
    const int selected = again ? ItemIndex() : -1;
    const std::string selectedName = selected >= 0 ? model_->name(selected) : std::string();
    const int scrolled = verticalScrollBar()->value();
    directory_ = folder;
    stale_ = false;
    model_->setNames(std::move(names));
    if (!again)
        return;
    if (selected >= 0)
        setItemIndex(model_->rowOf(selectedName));
    verticalScrollBar()->setValue(scrolled);
}

int TFileListBox::Count() const {
    listIfStale();
    return model_->rowCount();
}

std::string TFileListBox::Item(int index) const {
    listIfStale();
    return model_->name(index);
}

int TFileListBox::ItemIndex() const {
    listIfStale();
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    return selected.isEmpty() ? -1 : selected.first().row();
}

void TFileListBox::setItemIndex(int index) {
    if (index < 0 || index >= Count()) {
        selectionModel()->clearCurrentIndex();
        clearSelection();
        return;
    }
    setCurrentIndex(model_->index(index));
}

std::string TFileListBox::FileName() const {
    const int index = ItemIndex();
    return index < 0 ? std::string() : paths::childPath(directory_, Item(index));
}

void TFileListBox::mouseDoubleClickEvent(QMouseEvent* event) {
    TCustomListBox::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton)
        TApplication::Dispatch(OnDblClick, this);
}

void TFileListBox::showEvent(QShowEvent* event) {
    // Shown empty, rather than waited for, while its files are being read.
    if (!reader_)
        listIfStale();
    TCustomListBox::showEvent(event);
}

// ---------------------------------------------------------------------------

TDirectoryListBox::TDirectoryListBox(QWidget* parent)
    : TCustomListBox(parent)
    , model_(new FolderModel(QIcon(new FolderGlyphEngine(true)),
                             QIcon(new FolderGlyphEngine(false)), this))
    , delegate_(new RowDelegate(16, 8, this))
    , watcher_(new QFileSystemWatcher(this))
    , settle_(new QTimer(this))
    , directory_(sys::workingFolder()) {
    setModel(model_);
    setItemDelegate(delegate_);
    setSelectionMode(SingleSelection);
    setEditTriggers(NoEditTriggers);
    setItemHeight(16);
    // Deep folders are indented out of view: the list scrolls sideways by pixels.
    setHorizontalScrollMode(ScrollPerPixel);
    connect(this, &QAbstractItemView::doubleClicked, this, &TDirectoryListBox::openItem);
    settle_->setSingleShot(true);
    settle_->setInterval(settleMilliseconds);
    // The first change of a burst starts the pause; the rest fall into it.
    connect(watcher_, &QFileSystemWatcher::directoryChanged, this, [this] {
        if (!settle_->isActive())
            settle_->start();
    });
    connect(settle_, &QTimer::timeout, this, &TDirectoryListBox::followDisk);
}

TDirectoryListBox::~TDirectoryListBox() = default;

void TDirectoryListBox::setItemHeight(int height) {
    rememberItemHeight(height);
    delegate_->setHeight(height);
    const int iconSide = std::max(height - 2, 8);
    setIconSize(QSize(iconSide, iconSide));
    scheduleDelayedItemsLayout();
}

void TDirectoryListBox::setFileList(TFileListBox* fileList) {
    fileList_ = fileList;
    if (fileList_)
        fileList_->setDirectory(directory_);
}

bool TDirectoryListBox::setDirectory(const std::string& folder) {
    // A folder that cannot be read is not entered: half a move would show
    // the path of one folder over the contents of another.
    filenames::FolderListing listing = read(folder);
    if (listing.error != 0) {
        ShowUnreadableFolder(folder, listing.error);
        // The highlight goes back to the folder whose contents are shown.
        if (directoryRow_ >= 0)
            setCurrentIndex(model_->index(directoryRow_));
        return false;
    }
    dropReading();
    directory_ = sys::fullFolderPath(folder);
    showFolder(std::move(listing));
    emit DirectoryChanged(directory_);
    return true;
}

void TDirectoryListBox::resolveLinks(QWidget& owner) {
    if (!fileListName_.isEmpty())
        setFileList(owner.findChild<TFileListBox*>(fileListName_));
}

void TDirectoryListBox::linksResolved() {
    // The window's description is loaded, the file list has its mask.
    startReading();
}

void TDirectoryListBox::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        openItem(currentIndex());
        event->accept();
        return;
    }
    TCustomListBox::keyPressEvent(event);
}

void TDirectoryListBox::showEvent(QShowEvent* event) {
    if (!reading_.pending())
        listIfStale();
    TCustomListBox::showEvent(event);
}

bool TDirectoryListBox::event(QEvent* event) {
    if (event->type() != listingRead())
        return TCustomListBox::event(event);
    finishReading();
    return true;
}

void TDirectoryListBox::startReading() {
    if (!stale_ || reading_.pending())
        return;
    std::optional<filenames::FileMask> mask;
    if (fileList_)
        mask.emplace(fileSystemName(fileList_->Mask()));
    reading_ = filenames::FolderReading(
        directory_, filenames::startingFolderReading(std::move(mask)),
        // Behind the window's own pending events: a window being shown is
        // painted first, and fills its lists after.
        [this] {
            QCoreApplication::postEvent(this, new QEvent(listingRead()), Qt::LowEventPriority);
        });
    if (fileList_)
        fileList_->reader_ = this;
    // The way down to the folder shows at once; what it holds follows.
    std::vector<FolderRow> rows = filenames::folderRows(directory_, {});
    directoryRow_ = static_cast<int>(rows.size()) - 1;
    model_->setRows(std::move(rows));
    setCurrentIndex(model_->index(directoryRow_));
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
    if (moved)
        emit DirectoryChanged(directory_);
    reportUnreadableStart(error);
}

void TDirectoryListBox::dropReading() {
    if (!reading_.pending())
        return;
    reading_ = {};
    if (fileList_ && fileList_->reader_ == this)
        fileList_->reader_ = nullptr;
}

void TDirectoryListBox::reportUnreadableStart(int error) {
    if (error != 0)
        QTimer::singleShot(
            0, this, [this, folder = directory_, error] { ShowUnreadableFolder(folder, error); });
}

void TDirectoryListBox::listIfStale() {
    if (reading_.pending()) {
        finishReading();
        return;
    }
    if (!stale_)
        return;
    // A starting folder gone (a current directory deleted under the program)
    // gives way to the nearest one there; one that cannot be read still
    // shows the way down to it, and says why its lists are empty once the
    // window can be seen.
    filenames::FolderListing listing = readNearest(directory_);
    const int error = listing.error;
    showFolder(std::move(listing));
    reportUnreadableStart(error);
}

filenames::FolderListing TDirectoryListBox::read(const std::string& folder) const {
    if (!fileList_)
        return filenames::listFolder(folder);
    return filenames::listFolder(folder, filenames::FileMask(fileSystemName(fileList_->Mask())));
}

void TDirectoryListBox::openItem(const QModelIndex& index) {
    if (index.isValid())
        setDirectory(model_->path(index.row()));
}

void TDirectoryListBox::showFolder(filenames::FolderListing listing, bool handFiles) {
    // The same folder read again keeps the highlighted row, where it is still
    // listed, and the scroll position.
    const bool again = !stale_ && directoryRow_ >= 0 && model_->path(directoryRow_) == directory_;
    const QModelIndex highlighted = currentIndex();
    const std::string highlightedPath =
        again && highlighted.isValid() ? model_->path(highlighted.row()) : std::string();
    const QPoint scrolled(horizontalScrollBar()->value(), verticalScrollBar()->value());

    std::vector<FolderRow> rows = filenames::folderRows(directory_, std::move(listing.subfolders));
    // The list's own folder is the last of the open rows, the way down to it.
    directoryRow_ = static_cast<int>(std::ranges::count_if(rows, &FolderRow::open)) - 1;
    model_->setRows(std::move(rows));
    stale_ = false;
    const int kept = again ? model_->rowOf(highlightedPath) : -1;
    setCurrentIndex(model_->index(kept >= 0 ? kept : directoryRow_));
    if (again) {
        horizontalScrollBar()->setValue(scrolled.x());
        verticalScrollBar()->setValue(scrolled.y());
    } else {
        scrollToDirectoryName();
    }
    sys::setWorkingFolder(directory_);
    watchWhenPainted();
    if (fileList_ && handFiles)
        fileList_->showFiles(directory_, std::move(listing.files));
}

void TDirectoryListBox::scrollToDirectoryName() {
    // The scroll range follows the rows' widths only once they are laid out.
    executeDelayedItemsLayout();
    const QModelIndex row = model_->index(directoryRow_);
    if (!row.isValid())
        return;
    const int nameStart = delegate_->indent(row);
    const int rowEnd = sizeHintForIndex(row).width();
    // The name's end in view where the row fits; else, its start.
    horizontalScrollBar()->setValue(
        std::clamp(rowEnd - viewport()->width(), 0, std::max(nameStart, 0)));
}

std::vector<std::string> TDirectoryListBox::foldersToWatch() const {
    // The folder for what it holds; its parent for the folder itself, whose
    // renaming its own watch does not report.
    std::vector<std::string> folders{directory_};
    if (std::string parent = paths::parentFolder(directory_); parent != directory_)
        folders.push_back(std::move(parent));
    return folders;
}

void TDirectoryListBox::watch() {
    QStringList folders;
    for (const std::string& folder : foldersToWatch())
        folders << QFile::decodeName(QByteArray::fromStdString(folder));
    const QStringList watched = watcher_->directories();
    if (QSet<QString>(watched.begin(), watched.end()) ==
        QSet<QString>(folders.begin(), folders.end()))
        return;
    if (!watched.isEmpty())
        watcher_->removePaths(watched);
    // A folder that cannot be watched (no inotify watch left, a name the
    // toolkit cannot carry) is still shown, read again whenever it is opened.
    watcher_->addPaths(folders);
}

namespace {

// To the nanosecond where the file system keeps it; a folder that cannot be
// asked has the least time.
std::vector<std::filesystem::file_time_type>
changeTimesOf(const std::vector<std::string>& folders) {
    std::vector<std::filesystem::file_time_type> times;
    for (const std::string& folder : folders) {
        std::error_code unanswered;
        times.push_back(std::filesystem::last_write_time(folder, unanswered));
    }
    return times;
}

} // namespace

// Watching a folder makes the system mark every name it keeps of the folder
// (the parent's watch costs milliseconds where it is busy, a home folder or
// /tmp): a list on its way to the screen is painted first and watches after.
// A change meanwhile shows in the folders' times of change, and is read then.
void TDirectoryListBox::watchWhenPainted() {
    if (painted_ || !isVisible()) {
        unwatchedSince_.reset();
        watch();
        return;
    }
    unwatchedSince_ = changeTimesOf(foldersToWatch());
}

void TDirectoryListBox::paintEvent(QPaintEvent* event) {
    TCustomListBox::paintEvent(event);
    if (std::exchange(painted_, true) || !unwatchedSince_)
        return;
    // Once the window's painting is done and on the screen.
    QTimer::singleShot(0, this, &TDirectoryListBox::watchAfterPainting);
}

void TDirectoryListBox::watchAfterPainting() {
    if (!unwatchedSince_)
        return;
    const auto before = *std::exchange(unwatchedSince_, std::nullopt);
    watch();
    if (changeTimesOf(foldersToWatch()) != before && !settle_->isActive())
        settle_->start();
}

filenames::FolderListing TDirectoryListBox::readNearest(std::string& folder) const {
    return filenames::nearestListing(folder,
                                     [this](const std::string& path) { return read(path); });
}

void TDirectoryListBox::followDisk() {
    std::string folder = directory_;
    filenames::FolderListing listing = readNearest(folder);
    // A folder unreadable for now keeps what it showed.
    if (listing.error != 0)
        return;
    const bool moved = folder != directory_;
    directory_ = folder;
    showFolder(std::move(listing));
    if (moved)
        emit DirectoryChanged(directory_);
}

// ---------------------------------------------------------------------------

namespace {

TDrive driveAt(const std::string& root) {
    return {displayName(root), root, root};
}

} // namespace

std::vector<TDrive> drivesFromMountInfo(const std::string& mountInfo) {
    std::vector<TDrive> drives;
    for (const std::string& root : sys::posix::mountPointsFromMountInfo(mountInfo))
        drives.push_back(driveAt(root));
    return drives;
}

std::vector<TDrive> mountedDrives() {
    std::vector<TDrive> drives;
    for (const std::string& root : sys::driveRoots())
        drives.push_back(driveAt(root));
    return drives;
}

QString wineDriveLabel(char letter, const std::string& folder, std::string home) {
    while (home.size() > 1 && home.back() == '/')
        home.pop_back();
    const bool inHome = home.size() > 1 && holdsPath(home, folder);
    const std::string shown = inHome ? std::string("~").append(folder, home.size()) : folder;
    return QStringLiteral("%1: %2").arg(QChar::fromLatin1(letter), displayName(shown));
}

std::vector<TDrive> wineDrives(const std::string& file) {
    std::optional<std::string> prefix = file.empty() ? std::nullopt : wine::prefixOf(file);
    if (!prefix)
        prefix = wine::userPrefix();
    if (!prefix)
        return {};
    const std::string home = sys::homeFolder();
    std::vector<TDrive> drives;
    for (const wine::Drive& drive : wine::drivesOf(*prefix))
        drives.push_back(
            {wineDriveLabel(drive.letter, drive.target, home), drive.target, drive.target});
    return drives;
}

// ---------------------------------------------------------------------------

namespace {

// A drive that answers at once is moved onto at once, without the box
// showing a choice that the browser has not followed yet.
constexpr std::chrono::milliseconds answerAtOnce{200};
// How often, while drives are being asked, their answers are looked for.
constexpr std::chrono::milliseconds answerPeriod{50};

} // namespace

TDriveComboBox::TDriveComboBox(QWidget* parent)
    : QComboBox(parent)
    , questions_(sys::systemDriveQuestions())
    , bound_(sys::driveAnswerBound)
    , mountPoints_(questions_.reach, bound_)
    , answerTimer_(new QTimer(this)) {
    answerTimer_->setInterval(answerPeriod);
    connect(answerTimer_, &QTimer::timeout, this, &TDriveComboBox::takeAnswers);
    connect(this, &QComboBox::activated, this, &TDriveComboBox::chooseDrive);
}

// The threads still asking hold nothing of the box's: they are left to end alone.
TDriveComboBox::~TDriveComboBox() = default;

void TDriveComboBox::setDriveQuestions(sys::DriveQuestions questions,
                                       std::chrono::milliseconds bound) {
    questions_ = std::move(questions);
    bound_ = bound;
    mountPoints_ = sys::DriveAnswers<int>(questions_.reach, bound_);
}

bool TDriveComboBox::Asking() const {
    return mountPoints_.waiting() || visit_.pending();
}

void TDriveComboBox::setDirList(TDirectoryListBox* dirList) {
    if (dirList_)
        disconnect(dirList_, nullptr, this, nullptr);
    dirList_ = dirList;
    if (!dirList_)
        return;
    connect(dirList_, &TDirectoryListBox::DirectoryChanged, this, &TDriveComboBox::followDirectory);
    followDirectory(dirList_->Directory());
}

void TDriveComboBox::setDrives(std::vector<TDrive> drives) {
    // A drive listed again keeps the folder it remembers.
    for (TDrive& drive : drives)
        for (const TDrive& known : drives_)
            if (known.root == drive.root && known.label == drive.label)
                drive.currentDirectory = known.currentDirectory;
    drives_ = std::move(drives);
    drivesRead_ = true;
    browsedDrive_ = -1;
    clear();
    // The list opens as wide as its widest entry, as every combo box's does;
    // the box itself shortens its text.
    for (const TDrive& drive : drives_) {
        addItem(drive.label);
        setItemData(count() - 1, displayName(drive.root), Qt::ToolTipRole);
    }
    setCurrentIndex(-1);
    followDirectory(dirList_ ? dirList_->Directory() : sys::workingFolder());
}

void TDriveComboBox::setFileManagerIni(const std::string& wincmdIni) {
    fileManagerIni_ = wincmdIni;
    if (drivesRead_)
        readDrives();
}

void TDriveComboBox::readDrives() {
    // Always holds "/" once read.
    if (mounted_.empty()) {
        mounted_ = mountedDrives();
        for (const TDrive& drive : mounted_)
            if (drive.root != "/")
                mountPoints_.ask(drive.root);
    }
    showDrives();
    takeAnswers();
}

void TDriveComboBox::showDrives() {
    std::vector<TDrive> drives;
    std::ranges::copy_if(mounted_, std::back_inserter(drives), [this](const TDrive& drive) {
        const int* error = mountPoints_.answer(drive.root);
        return !error || *error == 0;
    });
    std::ranges::move(wineDrives(fileManagerIni_), std::back_inserter(drives));
    setDrives(std::move(drives));
}

void TDriveComboBox::takeAnswers() {
    if (mountPoints_.collect() && !mounted_.empty())
        showDrives();
    settleVisit();
    if (!Asking())
        answerTimer_->stop();
    else if (!answerTimer_->isActive())
        answerTimer_->start();
}

void TDriveComboBox::showEvent(QShowEvent* event) {
    if (!drivesRead_)
        readDrives();
    QComboBox::showEvent(event);
}

void TDriveComboBox::paintEvent(QPaintEvent* /*event*/) {
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    const QRect field =
        style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    // Shortened where it shows, never cut off unseen: the tooltip has it whole.
    option.currentText = fontMetrics().elidedText(option.currentText, Qt::ElideMiddle,
                                                  field.width() - iconSize().width() / 2);
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

void TDriveComboBox::resolveLinks(QWidget& owner) {
    if (!dirListName_.isEmpty())
        setDirList(owner.findChild<TDirectoryListBox*>(dirListName_));
}

void TDriveComboBox::chooseDrive(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= drives_.size() || !dirList_)
        return;
    // A copy: moving the folder list updates the drive's remembered folder.
    visited_ = drives_[static_cast<std::size_t>(index)];
    visit_ = sys::DriveVisit(questions_.reach, visited_.root, bound_);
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
    const TDrive drive = visited_;
    if (outcome == sys::DriveVisit::Outcome::reached) {
        if (dirList_->setDirectory(drive.currentDirectory))
            return;
        if (drive.root != drive.currentDirectory && dirList_->setDirectory(drive.root))
            return;
    } else {
        ShowUnreadableFolder(drive.root, error);
    }
    setCurrentIndex(browsedDrive_);
}

void TDriveComboBox::followDirectory(const std::string& folder) {
    const int index = driveHolding(folder);
    if (index < 0)
        return;
    drives_[static_cast<std::size_t>(index)].currentDirectory = folder;
    browsedDrive_ = index;
    setCurrentIndex(index);
}

int TDriveComboBox::driveHolding(const std::string& folder) const {
    int best = -1;
    std::size_t bestLength = 0;
    for (std::size_t i = 0; i < drives_.size(); ++i) {
        const std::string& root = drives_[i].root;
        if (holdsPath(root, folder) && (best < 0 || root.size() > bestLength)) {
            best = static_cast<int>(i);
            bestLength = root.size();
        }
    }
    // "z:" leads to "/" as the first drive does: the one chosen stays shown.
    const int shown = currentIndex();
    if (best >= 0 && shown >= 0 && static_cast<std::size_t>(shown) < drives_.size() &&
        drives_[static_cast<std::size_t>(shown)].root ==
            drives_[static_cast<std::size_t>(best)].root)
        return shown;
    return best;
}

// ---------------------------------------------------------------------------

TFilterComboBox::TFilterComboBox(QWidget* parent)
    : QComboBox(parent) {
    connect(this, &QComboBox::activated, this, &TFilterComboBox::applyMask);
}

void TFilterComboBox::setFilter(const QString& filter) {
    clear();
    masks_.clear();
    for (const filenames::FileType& type : filenames::splitFilter(filter.toStdString())) {
        addItem(QString::fromStdString(type.description));
        masks_.push_back(QString::fromStdString(type.mask));
    }
    applyMask();
}

QString TFilterComboBox::Mask() const {
    const int index = currentIndex();
    if (index < 0 || static_cast<std::size_t>(index) >= masks_.size())
        return QStringLiteral("*");
    return masks_[static_cast<std::size_t>(index)];
}

void TFilterComboBox::setFileList(TFileListBox* fileList) {
    fileList_ = fileList;
    applyMask();
}

void TFilterComboBox::resolveLinks(QWidget& owner) {
    if (!fileListName_.isEmpty())
        setFileList(owner.findChild<TFileListBox*>(fileListName_));
}

void TFilterComboBox::applyMask() {
    if (fileList_ && !masks_.empty())
        fileList_->setMask(Mask());
}
