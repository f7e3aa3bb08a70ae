#pragma once

// The four linked file controls of a file browser: drives, folders, files and
// a file-type filter. Names of files and folders are byte strings, exactly as
// the file system gives them; they are decoded only to be shown, so a name
// that is not valid UTF-8 is listed and handed on unchanged.

#include "TForm.h"

#include <QComboBox>
#include <QListView>
#include <QPointer>

#include <string>
#include <vector>

class FileNameModel;
class FolderModel;
class RowDelegate;

// Lists the ordinary files of one folder whose names match its mask: regular
// files (after following a symbolic link) whose names do not start with ".",
// matched ignoring ASCII letter case, sorted. One entry can be selected.
class TFileListBox : public QListView {
    Q_OBJECT

public:
    explicit TFileListBox(QWidget* parent = nullptr);
    ~TFileListBox() override;

    // One pattern or several separated by ";"; "*" and "?" are wildcards.
    QString Mask() const { return mask_; }
    void setMask(const QString& mask);

    void setItemHeight(int height);

    // The listed folder; starts as the process's current directory.
    const std::string& Directory() const { return directory_; }
    void setDirectory(const std::string& folder);

    // Reads the folder again.
    void Update();

    int Count() const;
    std::string Item(int index) const;
    int ItemIndex() const;
    void setItemIndex(int index);

    // The full path of the selected entry: the folder, "/" unless the folder
    // ends with one, the name. Empty when no entry is selected.
    std::string FileName() const;

signals:
    // A double-click with the mouse, also on empty space, where the press has
    // cleared the selection. Enter does not send it.
    void DblClick();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    FileNameModel* model_;
    RowDelegate* delegate_;
    QString mask_;
    std::string directory_;
};

// Shows the folders along the path of its directory and the folders inside it,
// hidden ones included. Opening a folder (double-click or Enter) makes it the
// process's current directory and the list's directory, and passes it on to
// the linked file list.
class TDirectoryListBox : public QListView, public TLinkedControl {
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

    // As getcwd() gives it, so symbolic links on the way are resolved.
    const std::string& Directory() const { return directory_; }

    // Moves to `folder`. A folder that cannot be entered or read leaves the
    // list where it was and is reported in a message box naming the folder and
    // the system's reason; the answer is then false.
    bool setDirectory(const std::string& folder);

    void resolveLinks(QWidget& owner) override;

signals:
    void DirectoryChanged(const std::string& folder);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void openItem(const QModelIndex& index);
    void showFolder(std::vector<std::string> subfolders);

    FolderModel* model_;
    RowDelegate* delegate_;
    std::string directory_;
    QString fileListName_;
    QPointer<TFileListBox> fileList_;
};

// One drive: the root of a mounted file system that holds files, shown by its
// mount point, with the folder that was current on it last.
struct TDrive {
    QString label;
    std::string root;
    std::string currentDirectory;
};

// The drives of the system, from the mount table: "/" first, then mounts of
// block-device, network or FUSE file systems; pseudo file systems and the
// system's tmpfs mounts under /dev, /run and /sys left out, and so is any
// mount point that is not a folder (a container's bind-mounted /etc/hosts).
// Then the lettered drives of the user's Wine prefix ($WINEPREFIX, else
// ~/.wine), shown as "c: " and the folder they lead to.
std::vector<TDrive> systemDrives();

// The same, read from the text of a mountinfo file, for tests.
std::vector<TDrive> drivesFromMountInfo(const std::string& mountInfo);

// Lists the drives and starts at the current one: the drive whose root is the
// longest prefix of the current directory. Choosing a drive moves the linked
// folder list, and with it the process's current directory, to the folder
// last current on that drive; failing that, to its root; failing that too,
// the box goes back to the drive it was on. Each drive remembers its own
// current folder. Without a linked folder list a choice moves nothing.
class TDriveComboBox : public QComboBox, public TLinkedControl {
    Q_OBJECT

public:
    explicit TDriveComboBox(QWidget* parent = nullptr);

    void setDirList(const QString& name) { dirListName_ = name; }
    void setDirList(TDirectoryListBox* dirList);

    const std::vector<TDrive>& Drives() const { return drives_; }
    void setDrives(std::vector<TDrive> drives);

    // The index of the current drive in Drives().
    int DriveIndex() const { return currentIndex(); }

    void resolveLinks(QWidget& owner) override;

private:
    void chooseDrive(int index);
    void followDirectory(const std::string& folder);
    int driveHolding(const std::string& folder) const;

    std::vector<TDrive> drives_;
    // The drive the browser is on, to go back to when a chosen drive cannot be read.
    int browsedDrive_ = -1;
    QString dirListName_;
    QPointer<TDirectoryListBox> dirList_;
};

// Offers file types from a filter of "description|mask" pairs, and applies
// the chosen type's mask to the linked file list.
class TFilterComboBox : public QComboBox, public TLinkedControl {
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
