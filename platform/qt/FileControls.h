#pragma once

// The four linked file controls of a file browser: drives, folders, files and
// a file-type filter. Names of files and folders are byte strings, exactly as
// the file system gives them; they are decoded only to be shown, so a name
// that is not valid UTF-8 is listed and handed on unchanged.

#include "DriveQuestions.h"
#include "FileNames.h"
#include "FolderReading.h"
#include "TForm.h"
#include "TObject.h"

#include "TCustomListBox.h"
#include <QComboBox>
#include <QPointer>
#include <QTimer>

#include <chrono>
#include <filesystem>

class QFileSystemWatcher;
class QTimer;

#include <optional>
#include <string>
#include <vector>

class TDirectoryListBox;
class FileNameModel;
class FolderModel;
class RowDelegate;

// Lists the ordinary files of one folder whose names match its mask: regular
// files (after following a symbolic link) whose names do not start with ".",
// matched ignoring ASCII letter case, sorted. One entry can be selected.
//
// The folder is read when the list is first shown or asked for its entries,
// not while its properties are being set, so that a window loading its
// description reads it once; a linked folder list hands on its own reading.
// While that reading goes on in the background, the list is shown empty, and
// a question about its entries waits for it.
class TFileListBox : public TCustomListBox, public TObject {
    Q_OBJECT
    friend class TDirectoryListBox;

public:
    explicit TFileListBox(QWidget* parent = nullptr);
    ~TFileListBox() override;

    // One pattern or several separated by ";"; "*" and "?" are wildcards.
    QString Mask() const { return mask_; }
    void setMask(const QString& mask);

    void setItemHeight(int height);

    // The listed folder; starts as the working folder (sys::workingFolder).
    const std::string& Directory() const { return directory_; }
    void setDirectory(const std::string& folder);

    // Reads the folder again, now.
    void Update();

    int Count() const;
    std::string Item(int index) const;
    int ItemIndex() const;
    void setItemIndex(int index);

    // The full path of the selected entry: the folder, "/" unless the folder
    // ends with one, the name. Empty when no entry is selected.
    std::string FileName() const;

    // Runs on a double-click with the mouse, also on empty space, where the
    // press has cleared the selection. Enter does not run it.
    TNotifyEvent OnDblClick;

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // Reads the folder now if the list is shown, else when it is next needed.
    void relist();
    void listIfStale() const;
    void readFolder() const;
    // The files of `folder` that match the mask, read by the linked folder
    // list. The same folder read again keeps the selected entry, where it is
    // still listed, and the scroll position.
    void showFiles(const std::string& folder, std::vector<std::string> names);

    FileNameModel* model_;
    RowDelegate* delegate_;
    QString mask_;
    std::string directory_;
    // The folder has not been read since the directory or the mask changed.
    mutable bool stale_ = true;
    // The folder list whose reading in the background will hand this list
    // its files, as they are now asked for.
    QPointer<TDirectoryListBox> reader_;
};

// Shows the folders along the path of its directory and the folders inside it,
// hidden ones included. Opening a folder (double-click or Enter) makes it the
// list's directory and the program's working folder (sys::workingFolder),
// and passes it on to the linked file list; the process's current directory
// stays where it holds nothing, so that the folder shown can be renamed or
// deleted and its disk unmounted. The starting folder is the working folder,
// read once the window's controls are linked (or when the list is first
// shown): one reading serves both lists. A starting folder that cannot be
// read shows the way down to it and is reported once the event loop runs.
//
// The lists follow the disk: the folder shown and its parent are watched
// (inotify, through QFileSystemWatcher) from the list's first painting on,
// and a change read again after a short pause, so that a burst of changes, a
// copy of a thousand files, costs a few readings. The highlighted folder,
// the selected file and the scroll positions stay where their entries
// remain. A folder that vanishes while shown gives way to the nearest folder
// above it that can still be read.
//
// The list scrolls sideways so that its own folder's name is in view, however
// deep the folder lies.
//
// In a window loaded from its description, the starting folder is read on a
// thread of its own, begun once the controls are linked, so that the window
// is shown at once however many files the folder holds or however slow its
// disk: the way down to the folder shows meanwhile, and the folders in it
// and its files follow. Anything that needs them sooner waits for them.
class TDirectoryListBox : public TCustomListBox, public TLinkedControl, public TObject {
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

    // Absolute, with symbolic links on the way resolved (sys::fullFolderPath).
    const std::string& Directory() const { return directory_; }

    // Moves to `folder`. A folder that cannot be entered or read leaves the
    // list where it was, its own folder highlighted, and is reported in a
    // message box naming the folder and the system's reason; the answer is
    // then false.
    bool setDirectory(const std::string& folder);

    void resolveLinks(QWidget& owner) override;
    void linksResolved() override;

    // Waits for the starting folder's reading in the background, if one is
    // going on, and shows what it read.
    void finishReading();

signals:
    void DirectoryChanged(const std::string& folder);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void openItem(const QModelIndex& index);
    void listIfStale();
    void startReading();
    // Lets a reading in the background go: a folder opened meanwhile wins.
    void dropReading();
    // Says why the starting folder could not be read, once the event loop runs.
    void reportUnreadableStart(int error);
    // Reads `folder`, with the files the linked file list shows.
    filenames::FolderListing read(const std::string& folder) const;
    // Shows `listing` of directory_, which becomes the working folder and the
    // folder watched, and hands its files on to the file list unless told not to.
    void showFolder(filenames::FolderListing listing, bool handFiles = true);
    // The folder and its parent, which the watch covers.
    std::vector<std::string> foldersToWatch() const;
    void watch();
    // Watches at once, or once the list has first been painted (see there).
    void watchWhenPainted();
    void watchAfterPainting();
    // Reads `folder`, or, when it is gone, the nearest folder above it that
    // can be read, which `folder` then names.
    filenames::FolderListing readNearest(std::string& folder) const;
    // Reads the folder shown again after a change on the disk.
    void followDisk();
    void scrollToDirectoryName();

    FolderModel* model_;
    RowDelegate* delegate_;
    QFileSystemWatcher* watcher_;
    // Gathers a burst of changes into one reading.
    QTimer* settle_;
    std::string directory_;
    // The row of directory_, highlighted while no other folder is being opened.
    int directoryRow_ = -1;
    bool stale_ = true;
    bool painted_ = false;
    // While the watch waits for the first painting: when the folders to
    // watch last changed before it.
    std::optional<std::vector<std::filesystem::file_time_type>> unwatchedSince_;
    filenames::FolderReading reading_;
    QString fileListName_;
    QPointer<TFileListBox> fileList_;
};

// One drive: the root of a mounted file system that holds files, shown by its
// mount point, or a lettered drive of a Wine prefix; with the folder that was
// current on it last.
struct TDrive {
    QString label;
    std::string root;
    std::string currentDirectory;
};

// The drives of the system, from the mount table: "/" first, then mounts of
// block-device, network or FUSE file systems; pseudo file systems and the
// system's tmpfs mounts under /dev, /run and /sys left out. No mount point is
// looked at, as a hung network mount would block the caller: one that is no
// folder (a container's bind-mounted /etc/hosts) is among them, and the
// drive box leaves it out once it has answered so.
std::vector<TDrive> mountedDrives();

// The same, read from the text of a mountinfo file, for tests.
std::vector<TDrive> drivesFromMountInfo(const std::string& mountInfo);

// The lettered drives of the Wine prefix that holds `file` (the settings file
// of the Windows program being served), so that the browser offers the drives
// that program sees; when `file` lies in no prefix, those of the user's own
// prefix ($WINEPREFIX, else ~/.wine); none without either.
std::vector<TDrive> wineDrives(const std::string& file);

// How a lettered drive is shown: the letter and its folder, the home folder
// written "~" ("c: ~/.wine/drive_c").
QString wineDriveLabel(char letter, const std::string& folder, std::string home);

// Lists the drives and starts at the current one: the drive whose root is the
// longest prefix of the current directory (of two with the same root, the one
// chosen last). Choosing a drive moves the linked folder list, and with it the
// process's current directory, to the folder last current on that drive;
// failing that, to its root; failing that too, the box goes back to the drive
// it was on. Each drive remembers its own current folder. Without a linked
// folder list a choice moves nothing. The box shows its drive's text
// shortened in the middle where it is too narrow for it, each entry's whole
// folder as its tooltip, and a list wide enough for every entry.
//
// The mount table is read when the box is first shown, once the window is
// loaded and the Wine prefix to offer is known, unless drives were set before.
//
// A mount may be slow to answer or never answer (a hung network mount), so
// the window never waits on one: each mount point is asked on a thread of its
// own whether it is a folder, and one that answers that it is not (a file a
// container mounts, such as /etc/hosts) leaves the list. A chosen drive is
// first asked whether it answers: one that has not within the bound is
// reported as unreadable and the box goes back; the window keeps answering
// its user meanwhile.
class TDriveComboBox : public QComboBox, public TLinkedControl, public TObject {
    Q_OBJECT

public:
    explicit TDriveComboBox(QWidget* parent = nullptr);
    ~TDriveComboBox() override;

    // The questions asked of drives, and how long each drive is given to
    // answer one: the system's own and sys::driveAnswerBound, unless set.
    void setDriveQuestions(sys::DriveQuestions questions, std::chrono::milliseconds bound);

    // Whether a drive is still being asked within its bound, whether it is a
    // folder or for a move onto it.
    bool Asking() const;

    void setDirList(const QString& name) { dirListName_ = name; }
    void setDirList(TDirectoryListBox* dirList);

    // Empty until the box is first shown, unless set.
    const std::vector<TDrive>& Drives() const { return drives_; }
    void setDrives(std::vector<TDrive> drives);

    // Where the file manager's settings lie (its WINCMD.INI, empty while
    // unknown), so that the box offers the drives the file manager sees.
    // Under Wine these are the lettered drives of the prefix that holds the
    // file (see wineDrives()); on Windows the system's own drives are what it
    // sees.
    void setFileManagerIni(const std::string& wincmdIni);

    // The index of the current drive in Drives().
    int DriveIndex() const { return currentIndex(); }

    void resolveLinks(QWidget& owner) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void readDrives();
    // The mounts not known to be other than folders, then the Wine drives.
    void showDrives();
    // Takes in what drives have answered, and goes on asking while any is due.
    void takeAnswers();
    void chooseDrive(int index);
    // Moves onto the drive being visited once it has answered, or reports it.
    void settleVisit();
    void followDirectory(const std::string& folder);
    int driveHolding(const std::string& folder) const;

    std::vector<TDrive> drives_;
    bool drivesRead_ = false;
    // The mount table as read once; the Wine drives follow the file manager's settings.
    std::vector<TDrive> mounted_;
    std::string fileManagerIni_;
    // The drive the browser is on, to go back to when a chosen drive cannot be read.
    int browsedDrive_ = -1;
    sys::DriveQuestions questions_;
    std::chrono::milliseconds bound_;
    // Whether each mount point is a folder: 0, or why not.
    sys::DriveAnswers<int> mountPoints_;
    sys::DriveVisit visit_;
    // The drive being visited, as it was chosen.
    TDrive visited_;
    QTimer* answerTimer_;
    QString dirListName_;
    QPointer<TDirectoryListBox> dirList_;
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
    void applyMask();

    std::vector<QString> masks_;
    QString fileListName_;
    QPointer<TFileListBox> fileList_;
};
