#pragma once

// File names as the file browsers of this program treat them: byte strings,
// exactly as the file system gives them, matched against the masks of file
// types and sorted the way a Windows user expects, letter case ignored. The
// system is asked through its layer (Folders.h), so this builds for both.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace filenames {

// One pattern or several separated by ";", blanks around each ignored. "*"
// stands for any run of characters, "?" for exactly one character (a whole
// UTF-8 sequence), anything else for itself, ASCII letters in either case
// (icon libraries copied from Windows are often named ".ICL"). "*.*" is
// every file, names without a dot included, as on Windows; a mask
// without any pattern is every file too.
class FileMask {
public:
    FileMask() = default;
    explicit FileMask(std::string_view mask);

    bool matches(std::string_view name) const;

    // A pattern for the system's own search that finds every name the mask
    // matches, and more maybe: the mask's one pattern where it is a "*" and
    // an ending of plain ASCII with no dot after its first character
    // ("*.icl"), whose meaning is the same to every system; "*" otherwise.
    std::string searchPattern() const;

private:
    struct Pattern {
        std::string text;
        // "*" then no wildcard: an ending to compare the name's end with.
        bool endingOnly = false;
    };
    std::vector<Pattern> patterns_;
};

// The order of a listing: ASCII letter case ignored; names that differ only
// in case by their bytes, so that the order is total and never changes.
bool lessIgnoringAsciiCase(std::string_view left, std::string_view right);

// Sorts `names`, none of which holds a NUL byte, in the order of
// lessIgnoringAsciiCase, as a listing comes.
void sortNames(std::vector<std::string>& names);

// What a folder holds for a file browser, each list in the order of
// lessIgnoringAsciiCase. A symbolic link counts as what it leads to; a
// dangling link, a device or a pipe is neither a folder nor a file.
struct FolderListing {
    // Every subfolder, hidden ones too: a Wine prefix lives in ~/.wine.
    std::vector<std::string> subfolders;
    // The ordinary files the mask matches, hidden ones left out (sys::listFolder).
    std::vector<std::string> files;
    // 0, or the system's code for the failure to read the folder (errno on
    // Linux, GetLastError() on Windows); then both lists are empty.
    int error = 0;
};

// One row of a folder list: a folder, the name shown for it, how many steps
// it stands below the root, and whether it is open (on the way down to the
// list's folder, or that folder itself) rather than closed (inside it).
struct FolderRow {
    std::string path;
    std::string name;
    int depth = 0;
    bool open = false;

    friend bool operator==(const FolderRow&, const FolderRow&) = default;
};

// The rows a folder list shows for the absolute `folder`: its root, then each
// folder on the way down to it, open, each a step further in; then its
// `subfolders`, closed, a step further still.
std::vector<FolderRow> folderRows(const std::string& folder, std::vector<std::string> subfolders);

// The files of `folder` that `mask` matches, and no subfolders.
FolderListing listFiles(const std::string& folder, const FileMask& mask);

// The subfolders of `folder` alone; files are not looked at.
FolderListing listFolder(const std::string& folder);
// The subfolders of `folder` and its files that `mask` matches.
FolderListing listFolder(const std::string& folder, const FileMask& mask);

// The listing that `read` gives of `folder` or, when it has vanished, of
// the nearest folder above it that `read` can list; `folder` becomes the
// folder listed. A folder still there but unreadable is reported, not left.
FolderListing nearestListing(std::string& folder,
                             const std::function<FolderListing(const std::string&)>& read);

// One file type of a filter: "Icon Libraries (*.icl)" and "*.icl".
struct FileType {
    std::string description;
    std::string mask;
};

// The file types of a filter of "description|mask" pairs. A description
// without its mask at the end makes no file type.
std::vector<FileType> splitFilter(std::string_view filter);

// The spelling under which `folder` holds `name` (one component, no separator),
// found as Windows finds a name typed in any letter case: `name` itself when
// an entry of exactly that name exists; else the one entry whose name differs
// from it in ASCII letter case alone; else, when none does or several do,
// `name` as it stands. Entries of every kind count, folders too: Windows keeps
// one name for a file or a folder, so "sub" means the folder "Sub". A folder
// that is missing or cannot be read leaves `name` as it stands.
std::string resolveLetterCase(const std::string& folder, const std::string& name);

// The absolute `path`, free of "." and "..", with each component resolved by
// resolveLetterCase in the folder resolved before it:
// "/HOME/u/WC/wincmd.ini" can become "/home/u/wc/WINCMD.INI". Components from
// the first missing folder on stand as they are. (Windows finds such names
// itself; the rule is the same there, its root "C:\" kept as it stands.)
std::string resolvePathLetterCase(const std::string& path);

} // namespace filenames
