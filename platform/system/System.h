#pragma once

// What Tolvane asks of the operating system, behind one interface for both
// systems: POSIX on Linux (posix/), the Win32 API on Windows (windows/).
// Neither Qt nor any system header shows through here, so code above this
// layer builds unchanged for both.
//
// File names are byte strings: on Linux the bytes the system takes, on
// Windows UTF-8, which the layer turns into the UTF-16 names of the system's
// wide ("W") functions.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace sys {

// A file larger than this is no INI file that any program wrote by hand or
// by its settings code: it is neither read nor written. The bound also keeps
// every size the layer computes far from the end of a 32-bit size_t.
constexpr std::uint64_t largestIniFile = 64u << 20;

// The whole content of a regular file. Nothing when the file is missing or
// cannot be read, when it is larger than `largestIniFile`, and when the name
// leads to something other than a regular file (a folder, a device, a pipe),
// which is not waited on.
std::optional<std::string> readFile(const std::string& fileName);

// Why a file could not be rewritten, in terms a user can act on.
enum class Failure {
    ReadOnly,         // the file is marked read-only, or grants no one write permission
    NoPermission,     // the system denies this user the file or its folder
    ReadOnlyDisk,     // the file system is mounted read-only
    MissingFolder,    // the folder the file would be in does not exist
    NotAFile,         // the name leads to a folder, a device or a pipe
    BadName,          // the name is no name the system can give a file
    InUse,            // another program holds the file open and lets no one write it
    Busy,             // another writer has had its turn longer than a user should wait
    ChangedMeanwhile, // a program that does not take turns changed or made the file meanwhile
    DiskFull,         // the disk, or the user's quota on it, is full
    TooLarge,         // the file is larger than `largestIniFile`
    NotReplaced,      // the system's replacement failed midway; the file was put back as it was
    Other,            // anything else the system reports
};

// One writer's turn at rewriting a file: the file a name finally leads to,
// through symbolic links, read while no other writer of it may run.
//
// Writers of one file that all go through this class take turns, so none
// starts from content that another is about to replace. A writer killed at
// any moment leaves the file whole, with its old or its new content, and
// nothing beside it that the next writer's `replace` does not remove; the
// one exception is a file that `replace` rewrites in place (see there).
class LockedFile {
public:
    // A turn, or why none could be had.
    struct Opening;

    // Takes the turn, waiting a few seconds at most while another writer has
    // it (a user is waiting on the window meanwhile), and reads the file.
    // Fails when the turn cannot be taken or the file not read: the name
    // leads to a folder or a device, its folder is missing, the file is
    // larger than `largestIniFile`, or it is held open by another program
    // that shares it with no one.
    static Opening open(const std::string& fileName);

    LockedFile(LockedFile&&) noexcept;
    LockedFile& operator=(LockedFile&&) noexcept;
    ~LockedFile(); // ends the turn

    // The bytes the file held when the turn began, or nothing when there was
    // no file yet.
    const std::optional<std::string>& contents() const;

    // Puts `pieces`, one after the other, in place of the file in one step:
    // they go to a new file in the same folder, reach the disk, and only then
    // take the file's place, the file's permissions with them (on Windows the
    // system's replacement keeps its attributes, security, streams and
    // identity). A missing file is created, and never over one that appeared
    // meanwhile (ChangedMeanwhile, as for a file that another program changed
    // since it was read). A write-protected file is refused, on Linux for
    // root too. A file with other names (hard links), which a replacement
    // would leave with the old content, and a writable file in a folder that
    // allows no new file are rewritten in place instead: the room is claimed
    // first, so a full disk fails before the first byte changes, but no kill
    // can be made safe against the rewrite itself.
    // Nothing when the pieces are in place; else why not, the file as it was.
    std::optional<Failure> replace(std::span<const std::string_view> pieces);

    struct State; // what each system keeps for the turn, defined with its code

private:
    explicit LockedFile(std::unique_ptr<State> state);

    std::unique_ptr<State> state_;
};

struct LockedFile::Opening {
    std::optional<LockedFile> file;
    Failure failure = Failure::Other; // why there is no file to rewrite
};

} // namespace sys
