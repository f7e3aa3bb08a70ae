#pragma once

// What the file browser and the settings file ask of the operating system
// about folders, the running program and the drives, behind one interface
// for both systems: POSIX on Linux (posix/Folders.cpp), the Win32 API on
// Windows (windows/Folders.cpp). Names are byte strings as in System.h: on
// Linux the bytes the system takes, on Windows UTF-8 with "\" as separator.
//
// An error is the system's own code for it, 0 for none: errno on Linux,
// GetLastError() on Windows.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sys {

// The process's current directory, absolute. A current directory that has
// vanished under the program gives the root of the system's first drive. On
// Linux the shell's $PWD where it names that same folder, links kept.
std::string currentDirectory();

// Makes `folder` the process's current directory: 0, or why not.
int setCurrentDirectory(const std::string& folder);

// The folder a relative name such as "./" names for this program: the folder
// its file browser shows, kept as the program's own state rather than as the
// process's current directory. The system holds the current directory open:
// on Windows without delete sharing, so that a folder made current can be
// neither renamed nor deleted, nor its USB stick ejected; on Linux it keeps
// its mount busy. Until setWorkingFolder is first called, and again whenever
// the current directory has been moved since by other means, the working
// folder is the current directory itself.
std::string workingFolder();

// Makes `folder` (absolute) the working folder, and leaves the process's
// current directory where it holds nothing a user would want to remove: "/"
// on Linux, the system folder on Windows (which the system searches first
// for its libraries anyway, so it also invites no planted one).
void setWorkingFolder(const std::string& folder);

// The absolute form of the folder `folder`, as the current directory would
// read once there: on Linux with ".", ".." and symbolic links resolved; on
// Windows with "." and ".." resolved, "\" for "/", and no closing separator
// but a root's. `folder` as it stands when the system cannot tell.
std::string fullFolderPath(const std::string& folder);

// The absolute form of `folder` as a user browsed to it: "." and ".."
// resolved by name, symbolic links kept, as file managers show a linked
// folder ("…/drive_c/linkicons", not where it leads).
std::string browsedFolderPath(const std::string& folder);

// Whether `path` names a folder, after following symbolic links.
bool isFolder(const std::string& path);

// Whether anything at all goes by `path`: a file, a folder, a device, or a
// symbolic link, even one that leads nowhere.
bool exists(const std::string& path);

// Whether this user can make a file in `folder` now: on Windows a file is
// made there and deleted again, since only trying answers for every kind of
// access rule.
bool canCreateFilesIn(const std::string& folder);

// Makes the one folder `folder`: 0, also when it is there already, or why not.
// On Linux only its owner may enter it.
int createFolder(const std::string& folder);

// The full path of the running executable, as the system reports it: on
// Linux with symbolic links resolved, on Windows its module file name.
std::string executablePath();

// The value of an environment variable; nothing when it is unset.
std::optional<std::string> environmentVariable(const std::string& name);

// The user's home folder: $HOME, else the user database's entry, else "/" on
// Linux; %USERPROFILE% on Windows.
std::string homeFolder();

// Whether a folder list shows a subfolder that the system marks hidden and
// system or not. As the system's own file dialogs do by default on Windows, a
// folder both hidden and system is left out: the legacy junctions of a
// profile ("Application Data", "My Documents") and, in C:\, "Documents and
// Settings", "System Volume Information", "$Recycle.Bin", each of which ends
// in "Access is denied" when opened. A folder merely hidden, such as AppData,
// is shown. Linux marks no folder so: a hidden ".name" is listed, so that a
// Wine prefix in ~/.wine can be reached.
constexpr bool listsFolder(bool hidden, bool system) {
    return !(hidden && system);
}

// What a folder holds for a file browser, unsorted.
struct FolderEntries {
    // Every subfolder that listsFolder() takes, hidden ones too (a Wine
    // prefix lives in ~/.wine), but not "." and "..". A symbolic link counts
    // as what it leads to.
    std::vector<std::string> folders;
    // The ordinary files: regular ones (after following a symbolic link), not
    // hidden. Hidden is a name starting with "." on Linux, the hidden or
    // system attribute on Windows.
    std::vector<std::string> files;
    // 0, or why the folder could not be read; then both lists are empty, as
    // half a folder would look like the whole of it.
    int error = 0;
};

// Whether a listing keeps the ordinary file of this name.
using FileNameFilter = std::function<bool(std::string_view name)>;

// The subfolders of `folder`, and those of its ordinary files that `keep`
// takes; none without a `keep`, as a folder list has no use for the files.
// Only a file kept costs a copy of its name: of a folder's many files, a
// file list's mask keeps few.
FolderEntries listFolder(const std::string& folder, const FileNameFilter& keep);

// The ordinary files of `folder` that `keep` takes, and no folders, for a
// list of files alone. Names that a search for `pattern` ("*.icl", letter
// case ignored) would not find are passed over before `keep` is asked: on
// Windows the system's own search is given the pattern, on Linux a pattern
// of a star and an ending is tried here. So `keep` must take no name that
// such a search would not find.
FolderEntries listFiles(const std::string& folder, const std::string& pattern,
                        const FileNameFilter& keep);

// The name of every entry of `folder`, of whatever kind, hidden too, but not
// "." and "..". Nothing when the folder cannot be read whole.
std::optional<std::vector<std::string>> entryNames(const std::string& folder);

// The roots of the drives that hold files, found without touching any of
// them, which may be slow, wake a disk or never answer (DriveQuestions.h
// asks them). On Linux "/" first, then the mount points from the mount table
// (posix/MountTable.h), none of them looked at, so a mount point that is no
// folder is among them; on Windows the lettered drives ("C:\") in letter
// order, each asked only for its type.
std::vector<std::string> driveRoots();

} // namespace sys
