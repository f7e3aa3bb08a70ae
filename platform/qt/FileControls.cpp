#include "FileControls.h"

#include "FileNames.h"
#include "FolderGlyph.h"
#include "Folders.h"
#include "MessageBox.h"
#include "NameText.h"
#include "Paths.h"
#include "TApplication.h"
#include "WineDrives.h"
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
#include <QSocketNotifier>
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

// The file list's names, as the browser holds them, or a reading's line.
class FileNameModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override {
        if (parent.isValid())
            return 0;
        return reading_ ? 1 : static_cast<int>(names_ ? names_->size() : 0);
    }

    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid())
            return {};
        if (reading_)
            return role == Qt::DisplayRole ? QVariant(QStringLiteral("Reading…")) : QVariant();
        if (role != Qt::DisplayRole || !names_)
            return {};
        return displayName((*names_)[static_cast<std::size_t>(index.row())]);
    }

    // Greyed and not to be chosen.
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        return reading_ ? Qt::NoItemFlags : QAbstractListModel::flags(index);
    }

    void setNames(const std::vector<std::string>* names) {
        beginResetModel();
        names_ = names;
        reading_ = false;
        endResetModel();
    }

    void setReading() {
        beginResetModel();
        reading_ = true;
        endResetModel();
    }

private:
    const std::vector<std::string>* names_ = nullptr;
    bool reading_ = false;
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

namespace {

// Wakes `object` on the window's thread, behind the window's own pending
// events: a window being shown is painted first, and fills its lists after.
browser::Wake wakeOf(QObject* object) {
    return [object] {
        QCoreApplication::postEvent(object, new QEvent(listingRead()), Qt::LowEventPriority);
    };
}

} // namespace

TFileListBox::TFileListBox(QWidget* parent)
    : TCustomListBox(parent)
    , model_(new FileNameModel(this))
    , delegate_(new RowDelegate(16, 0, this))
    , core_(*this, wakeOf(this), sys::workingFolder()) {
    setModel(model_);
    setItemDelegate(delegate_);
    setUniformItemSizes(true);
    setSelectionMode(SingleSelection);
    setEditTriggers(NoEditTriggers);
    core_.onSettled = [this] { emit ReadingDone(); };
}

TFileListBox::~TFileListBox() {
    // The names shown are the core's, which goes first.
    model_->setNames(nullptr);
}

QString TFileListBox::Mask() const {
    return displayName(core_.mask());
}

void TFileListBox::setMask(const QString& mask) {
    core_.setMask(fileSystemName(mask));
    showNow();
}

void TFileListBox::setItemHeight(int height) {
    rememberItemHeight(height);
    delegate_->setHeight(height);
    scheduleDelayedItemsLayout();
}

void TFileListBox::setDirectory(const std::string& folder) {
    core_.setDirectory(folder);
    showNow();
}

void TFileListBox::Update() {
    core_.update();
    showNow();
}

void TFileListBox::showNow() {
    // A list in view shows the files of its own folder as it is given it.
    if (isVisible())
        core_.finishReading();
}

int TFileListBox::Count() const {
    const_cast<browser::FileList&>(core_).finishReading();
    return core_.count();
}

std::string TFileListBox::Item(int index) const {
    const_cast<browser::FileList&>(core_).finishReading();
    return core_.item(index);
}

int TFileListBox::ItemIndex() const {
    const_cast<browser::FileList&>(core_).finishReading();
    return selectedRow();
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
    // Never waits: while a reading goes on, nothing is selected.
    return core_.fileName(selectedRow());
}

void TFileListBox::showNames(const std::vector<std::string>& names, int selected,
                             std::optional<browser::Scroll> kept) {
    model_->setNames(&names);
    if (selected >= 0)
        setCurrentIndex(model_->index(selected));
    if (kept)
        verticalScrollBar()->setValue(kept->down);
}

void TFileListBox::showReading() {
    model_->setReading();
}

void TFileListBox::report(const std::string& folder, int error) {
    ShowUnreadableFolder(folder, error);
}

int TFileListBox::selectedRow() const {
    if (core_.reading())
        return -1;
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    return selected.isEmpty() ? -1 : selected.first().row();
}

browser::Scroll TFileListBox::scroll() const {
    return {horizontalScrollBar()->value(), verticalScrollBar()->value()};
}

bool TFileListBox::event(QEvent* event) {
    if (event->type() != listingRead())
        return TCustomListBox::event(event);
    core_.takeReading();
    return true;
}

void TFileListBox::mouseDoubleClickEvent(QMouseEvent* event) {
    TCustomListBox::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton)
        TApplication::Dispatch(OnDblClick, this);
}

void TFileListBox::showEvent(QShowEvent* event) {
    // Shown with a reading's line, rather than waited for, while the linked
    // folder list reads its files.
    core_.show();
    if (!core_.awaited())
        core_.finishReading();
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
    , core_(*this, wakeOf(this), sys::workingFolder()) {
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
    connect(settle_, &QTimer::timeout, this, [this] { core_.followDisk(); });
    followMounts(std::make_unique<sys::posix::MountNotice>());
    core_.onMoved = [this](const std::string& folder) { emit DirectoryChanged(folder); };
    core_.onSettled = [this] { emit ReadingDone(); };
}

TDirectoryListBox::~TDirectoryListBox() {
    // Before the mount table it follows is closed.
    delete mountNotifier_;
}

void TDirectoryListBox::setItemHeight(int height) {
    rememberItemHeight(height);
    delegate_->setHeight(height);
    const int iconSide = std::max(height - 2, 8);
    setIconSize(QSize(iconSide, iconSide));
    scheduleDelayedItemsLayout();
}

void TDirectoryListBox::setFileList(TFileListBox* fileList) {
    fileList_ = fileList;
    core_.setFileList(fileList ? &fileList->Core() : nullptr);
}

bool TDirectoryListBox::setDirectory(const std::string& folder) {
    core_.open(folder);
    return core_.finishReading();
}

void TDirectoryListBox::finishReading() {
    core_.finishReading();
}

void TDirectoryListBox::resolveLinks(QWidget& owner) {
    if (!fileListName_.isEmpty())
        setFileList(owner.findChild<TFileListBox*>(fileListName_));
}

void TDirectoryListBox::linksResolved() {
    // The window's description is loaded, the file list has its mask.
    core_.start();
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
    core_.start();
    TCustomListBox::showEvent(event);
}

bool TDirectoryListBox::event(QEvent* event) {
    if (event->type() != listingRead())
        return TCustomListBox::event(event);
    core_.takeReading();
    return true;
}

void TDirectoryListBox::openItem(const QModelIndex& index) {
    // The user's opening is read off the window's thread, which goes on answering.
    if (index.isValid())
        core_.open(model_->path(index.row()));
}

void TDirectoryListBox::showRows(const std::vector<FolderRow>& rows, int directoryRow,
                                 int highlighted, std::optional<browser::Scroll> kept) {
    model_->setRows(rows);
    setCurrentIndex(model_->index(highlighted));
    if (kept) {
        horizontalScrollBar()->setValue(kept->across);
        verticalScrollBar()->setValue(kept->down);
    } else {
        scrollToDirectoryName(directoryRow);
    }
}

void TDirectoryListBox::highlight(int row) {
    setCurrentIndex(model_->index(row));
}

int TDirectoryListBox::highlightedRow() const {
    const QModelIndex highlighted = currentIndex();
    return highlighted.isValid() ? highlighted.row() : -1;
}

browser::Scroll TDirectoryListBox::scroll() const {
    return {horizontalScrollBar()->value(), verticalScrollBar()->value()};
}

void TDirectoryListBox::report(const std::string& folder, int error) {
    ShowUnreadableFolder(folder, error);
}

void TDirectoryListBox::scrollToDirectoryName(int directoryRow) {
    // The scroll range follows the rows' widths only once they are laid out.
    executeDelayedItemsLayout();
    const QModelIndex row = model_->index(directoryRow);
    if (!row.isValid())
        return;
    const int nameStart = delegate_->indent(row);
    const int rowEnd = sizeHintForIndex(row).width();
    // The name's end in view where the row fits; else, its start.
    horizontalScrollBar()->setValue(
        std::clamp(rowEnd - viewport()->width(), 0, std::max(nameStart, 0)));
}

void TDirectoryListBox::watchNow() {
    QStringList folders;
    for (const std::string& folder : watched_)
        folders << QFile::decodeName(QByteArray::fromStdString(folder));
    const QStringList watched = watcher_->directories();
    if (QSet<QString>(watched.begin(), watched.end()) ==
        QSet<QString>(folders.begin(), folders.end()))
        return;
    if (!watched.isEmpty())
        watcher_->removePaths(watched);
    // A folder that cannot be watched (no inotify watch left, a name the
    // toolkit cannot carry) is still shown, read again whenever it is opened.
    if (!folders.isEmpty())
        watcher_->addPaths(folders);
}

void TDirectoryListBox::followMounts(std::unique_ptr<sys::posix::MountNotice> notice) {
    delete mountNotifier_;
    mountNotifier_ = nullptr;
    mounts_ = std::move(notice);
    // Without the mount table the inotify watches still follow the disk.
    if (!mounts_ || mounts_->descriptor() < 0)
        return;
    mountNotifier_ = new QSocketNotifier(mounts_->descriptor(), QSocketNotifier::Exception, this);
    connect(mountNotifier_, &QSocketNotifier::activated, this, &TDirectoryListBox::mountsChanged);
}

void TDirectoryListBox::mountsChanged() {
    // A watch stays on the folder it was set on, now beneath the mount or
    // gone with it: the folders are watched again as they are now.
    const QStringList watched = watcher_->directories();
    if (!watched.isEmpty()) {
        watcher_->removePaths(watched);
        watchNow();
    }
    core_.followDisk();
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
void TDirectoryListBox::watch(const std::vector<std::string>& folders) {
    watched_ = folders;
    if (painted_ || !isVisible()) {
        unwatchedSince_.reset();
        watchNow();
        return;
    }
    unwatchedSince_ = changeTimesOf(watched_);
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
    watchNow();
    if (changeTimesOf(watched_) != before && !settle_->isActive())
        settle_->start();
}

// ---------------------------------------------------------------------------

std::vector<TDrive> drivesFromMountInfo(const std::string& mountInfo) {
    std::vector<TDrive> drives;
    for (const std::string& root : sys::posix::mountPointsFromMountInfo(mountInfo))
        drives.push_back({.label = root, .root = root, .remembered = root});
    return drives;
}

namespace {

// How often, while drives are being asked, their answers are looked for.
constexpr std::chrono::milliseconds answerPeriod{50};

} // namespace

TDriveComboBox::TDriveComboBox(QWidget* parent)
    : QComboBox(parent)
    , mountPoints_(sys::systemDriveQuestions().reach, sys::driveAnswerBound)
    , answerTimer_(new QTimer(this))
    , core_(*this, sys::systemDriveQuestions(), sys::driveAnswerBound) {
    answerTimer_->setInterval(answerPeriod);
    connect(answerTimer_, &QTimer::timeout, this, &TDriveComboBox::takeAnswers);
    connect(this, &QComboBox::activated, this, [this](int index) {
        core_.choose(index);
        keepAsking(core_.visiting());
    });
}

// The threads still asking hold nothing of the box's: they are left to end alone.
TDriveComboBox::~TDriveComboBox() = default;

void TDriveComboBox::setDriveQuestions(sys::DriveQuestions questions,
                                       std::chrono::milliseconds bound) {
    mountPoints_ = sys::DriveAnswers<int>(questions.reach, bound);
    core_.setQuestions(std::move(questions), bound);
}

bool TDriveComboBox::Asking() const {
    return mountPoints_.waiting() || core_.visiting();
}

void TDriveComboBox::setDirList(TDirectoryListBox* dirList) {
    if (dirList_)
        disconnect(dirList_, nullptr, this, nullptr);
    dirList_ = dirList;
    core_.setFolderList(dirList_ ? &dirList_->Core() : nullptr);
    if (!dirList_)
        return;
    connect(dirList_, &QObject::destroyed, this, [this] { core_.setFolderList(nullptr); });
    connect(dirList_, &TDirectoryListBox::DirectoryChanged, this,
            [this](const std::string& folder) { core_.follow(folder); });
    dirList_->Core().onReturned = [this](const std::string& folder) { core_.returned(folder); };
}

void TDriveComboBox::setDrives(std::vector<TDrive> drives) {
    drivesRead_ = true;
    clear();
    // The list opens as wide as its widest entry, as every combo box's does;
    // the box itself shortens its text.
    for (const TDrive& drive : drives) {
        addItem(displayName(drive.label));
        setItemData(count() - 1, displayName(drive.root), Qt::ToolTipRole);
    }
    core_.setDrives(std::move(drives));
}

void TDriveComboBox::setFileManagerIni(const std::string& wincmdIni) {
    fileManagerIni_ = wincmdIni;
    if (drivesRead_)
        readDrives();
}

void TDriveComboBox::readDrives() {
    // Always holds "/" once read.
    if (mounted_.empty()) {
        mounted_ = wine::mountedDrives();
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
    std::ranges::move(wine::wineDrives(fileManagerIni_), std::back_inserter(drives));
    setDrives(std::move(drives));
}

void TDriveComboBox::takeAnswers() {
    if (mountPoints_.collect() && !mounted_.empty())
        showDrives();
    keepAsking(core_.settle());
}

void TDriveComboBox::showDrive(int index) {
    setCurrentIndex(index);
}

void TDriveComboBox::keepAsking(bool asking) {
    if (!asking && !mountPoints_.waiting())
        answerTimer_->stop();
    else if (!answerTimer_->isActive())
        answerTimer_->start();
}

void TDriveComboBox::report(const std::string& root, int error) {
    ShowUnreadableFolder(root, error);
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

// ---------------------------------------------------------------------------

TFilterComboBox::TFilterComboBox(QWidget* parent)
    : QComboBox(parent) {
    connect(this, &QComboBox::activated, this, [this](int index) { core_.choose(index); });
}

void TFilterComboBox::setFilter(const QString& filter) {
    clear();
    for (const std::string& description : core_.setFilter(fileSystemName(filter)))
        addItem(displayName(description));
}

QString TFilterComboBox::Mask() const {
    return displayName(core_.mask());
}

void TFilterComboBox::setFileList(TFileListBox* fileList) {
    if (fileList_)
        disconnect(fileList_, nullptr, this, nullptr);
    fileList_ = fileList;
    core_.setFileList(fileList ? &fileList->Core() : nullptr);
    if (fileList)
        connect(fileList, &QObject::destroyed, this, [this] { core_.setFileList(nullptr); });
}

void TFilterComboBox::resolveLinks(QWidget& owner) {
    if (!fileListName_.isEmpty())
        setFileList(owner.findChild<TFileListBox*>(fileListName_));
}
