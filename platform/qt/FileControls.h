#pragma once

// The four linked file controls on Qt widgets: each shows what its part of
// the browser (Browser.h) says and hands it the user's gestures. Names are
// bytes as the file system gives them, decoded only to be shown.

#include "Browser.h"
#include "DriveQuestions.h"
#include "TCustomListBox.h"
#include "TForm.h"
#include "TObject.h"
#include "posix/MountTable.h"

#include <QComboBox>
#include <QPointer>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QFileSystemWatcher;
class QSocketNotifier;
class QTimer;
class FileNameModel;
class FolderModel;
class RowDelegate;

// The shared browser's file list (Browser.h) on a Qt list: the regular files
// of one folder that match the mask, none whose name starts with ".".
class TFileListBox : public TCustomListBox, public TObject, private browser::FileListView {
    Q_OBJECT

public:
    explicit TFileListBox(QWidget* parent = nullptr);
    ~TFileListBox() override;

    // One pattern or several separated by ";"; "*" and "?" are wildcards.
    QString Mask() const;
    void setMask(const QString& mask);

    void setItemHeight(int height);

    // The listed folder; starts as the working folder (sys::workingFolder).
    const std::string& Directory() const { return core_.directory(); }
    void setDirectory(const std::string& folder);

    // Reads the folder again.
    void Update();

    // While a reading goes on the list holds no entries and says so.
    bool Reading() const { return core_.reading(); }
    int Count() const;
    std::string Item(int index) const;
    int ItemIndex() const;
    void setItemIndex(int index);

    // The full path of the selected entry; empty when none is selected.
    std::string FileName() const;

    // Runs on a double-click with the mouse, also on empty space, where the
    // press has cleared the selection. Enter does not run it.
    TNotifyEvent OnDblClick;

    browser::FileList& Core() { return core_; }

signals:
    // A reading has been shown or given up on.
    void ReadingDone();

protected:
    bool event(QEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void showNames(const std::vector<std::string>& names, int selected,
                   std::optional<browser::Scroll> kept) override;
    void showReading() override;
    int selectedRow() const override;
    browser::Scroll scroll() const override;
    void report(const std::string& folder, int error) override;
    void showNow();

    FileNameModel* model_;
    RowDelegate* delegate_;
    browser::FileList core_;
};

// The shared browser's folder list. It follows the disk through inotify on
// the folder shown and its parent, and through the mount table, as a file
// system mounted on the folder shown changes no watched folder.
class TDirectoryListBox : public TCustomListBox,
                          public TLinkedControl,
                          public TObject,
                          private browser::FolderListView {
    Q_OBJECT

public:
    // Each row carries its depth below "/" (an int) and its folder's full
    // path (the bytes, as a QByteArray) under these roles.
    static constexpr int DepthRole = Qt::UserRole;
    static constexpr int PathRole = Qt::UserRole + 1;

    explicit TDirectoryListBox(QWidget* parent = nullptr);
    ~TDirectoryListBox() override;

    void setItemHeight(int height);

    // The window description names the linked file list.
    void setFileList(const QString& name) { fileListName_ = name; }
    void setFileList(TFileListBox* fileList);

    // As the user browsed to it, links kept; the folder being read meanwhile.
    const std::string& Directory() const { return core_.directory(); }

    // Moves to `folder`. One that cannot be read, or does not answer in
    // time, is reported, the lists go back, and the answer is false.
    bool setDirectory(const std::string& folder);
    bool Reading() const { return core_.reading(); }

    // Waits for a reading under way and shows what it read.
    void finishReading();

    void resolveLinks(QWidget& owner) override;
    void linksResolved() override;

    browser::FolderList& Core() { return core_; }
    // Follows the mount table by `notice` in place of the process's own;
    // none to stop.
    void followMounts(std::unique_ptr<sys::posix::MountNotice> notice);

signals:
    void DirectoryChanged(const std::string& folder);
    // A reading has been shown or given up on.
    void ReadingDone();

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void showRows(const std::vector<browser::FolderRow>& rows, int directoryRow, int highlighted,
                  std::optional<browser::Scroll> kept) override;
    void highlight(int row) override;
    int highlightedRow() const override;
    browser::Scroll scroll() const override;
    void watch(const std::vector<std::string>& folders) override;
    void report(const std::string& folder, int error) override;

    void openItem(const QModelIndex& index);
    void watchNow();
    void mountsChanged();
    // Watching costs the system a mark on every name of the folder: a list
    // on its way to the screen is painted first and watches after.
    void watchAfterPainting();
    void scrollToDirectoryName(int directoryRow);

    FolderModel* model_;
    RowDelegate* delegate_;
    QFileSystemWatcher* watcher_;
    std::unique_ptr<sys::posix::MountNotice> mounts_;
    QSocketNotifier* mountNotifier_ = nullptr;
    // Gathers a burst of changes into one reading.
    QTimer* settle_;
    std::vector<std::string> watched_;
    bool painted_ = false;
    // While the watch waits for the first painting: when the folders to
    // watch last changed before it.
    std::optional<std::vector<std::filesystem::file_time_type>> unwatchedSince_;
    QString fileListName_;
    QPointer<TFileListBox> fileList_;
    browser::FolderList core_;
};

// One drive: a mount point, or a lettered drive of a Wine prefix.
using TDrive = browser::Drive;

// The drives of the text of a mountinfo file (sys::posix), each shown by its
// mount point: "/" first, then mounts of block-device, network or FUSE file
// systems.
std::vector<TDrive> drivesFromMountInfo(const std::string& mountInfo);

// The shared browser's drive box: the mounted drives and the Wine prefix's
// lettered drives, each asked on a thread of its own, as a hung network mount
// would block the window.
class TDriveComboBox : public QComboBox,
                       public TLinkedControl,
                       public TObject,
                       private browser::DriveBoxView {
    Q_OBJECT

public:
    explicit TDriveComboBox(QWidget* parent = nullptr);
    ~TDriveComboBox() override;

    // The questions asked of drives, and how long each drive is given to
    // answer one: the system's own and sys::driveAnswerBound, unless set.
    void setDriveQuestions(sys::DriveQuestions questions, std::chrono::milliseconds bound);

    // Whether a drive is still being asked within its bound.
    bool Asking() const;

    void setDirList(const QString& name) { dirListName_ = name; }
    void setDirList(TDirectoryListBox* dirList);

    // Empty until the box is first shown, unless set.
    const std::vector<TDrive>& Drives() const { return core_.drives(); }
    void setDrives(std::vector<TDrive> drives);

    // Where the file manager's settings lie (its WINCMD.INI, empty while
    // unknown): the box offers the drives of the Wine prefix that holds it.
    void setFileManagerIni(const std::string& wincmdIni);

    int DriveIndex() const { return currentIndex(); }

    void resolveLinks(QWidget& owner) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void showDrive(int index) override;
    void keepAsking(bool asking) override;
    void report(const std::string& root, int error) override;

    void readDrives();
    // The mounts not known to be other than folders, then the Wine drives.
    void showDrives();
    // Takes in what drives have answered, and goes on asking while any is due.
    void takeAnswers();

    bool drivesRead_ = false;
    // The mount table as read once; the Wine drives follow the file manager's settings.
    std::vector<TDrive> mounted_;
    std::string fileManagerIni_;
    // Whether each mount point is a folder: 0, or why not (a container's /etc/hosts).
    sys::DriveAnswers<int> mountPoints_;
    QTimer* answerTimer_;
    QString dirListName_;
    QPointer<TDirectoryListBox> dirList_;
    browser::DriveBox core_;
};

// Offers file types from a filter of "description|mask" pairs, and applies
// the chosen type's mask to the linked file list.
class TFilterComboBox : public QComboBox, public TLinkedControl, public TObject {
    Q_OBJECT

public:
    explicit TFilterComboBox(QWidget* parent = nullptr);

    void setFilter(const QString& filter);
    QString Mask() const;

    void setFileList(const QString& name) { fileListName_ = name; }
    void setFileList(TFileListBox* fileList);

    void resolveLinks(QWidget& owner) override;

private:
    QString fileListName_;
    QPointer<TFileListBox> fileList_;
    browser::Filter core_;
};
