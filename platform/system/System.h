#pragma once

// What Tolvane asks of the operating system, behind one interface for both
// systems: POSIX on Linux (posix/), the Win32 API on Windows (windows/).
// Neither Qt nor any system header shows through here, so code above this
// layer builds unchanged for both.
//
// File names are byte strings: on Linux the bytes the system takes, on
// Windows UTF-8, which the layer turns into the UTF-16 names of the system's
// wide ("W") functions.

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace sys {

// The whole content of a regular file. Nothing when the file is missing or
// cannot be read, and when the name leads to something other than a regular
// file (a folder, a device, a pipe), which is not waited on.
std::optional<std::string> readFile(const std::string& fileName);

// How an attempt to replace a locked file ended.
enum class Replaced {
    Done,
    Failed, // the file is as it was
    Raced,  // a program that does not take turns changed or made the file meanwhile
};

// One writer's turn at rewriting a file: the file a name finally leads to,
// through symbolic links, read while no other writer of it may run.
//
// Writers of one file that all go through this class take turns, so none
// starts from content that another is about to replace. A writer killed at
// any moment leaves the file whole, with its old or its new content, and
// nothing beside it that the next writer's `replace` does not remove.
class LockedFile {
public:
    // Takes the turn, waiting while another writer has it, and reads the
    // file. Nothing when the turn cannot be taken or the file not read: the
    // name leads to a folder or a device, its folder is missing, or the file
    // is held open by another program that shares it with no one.
    static std::optional<LockedFile> open(const std::string& fileName);

    LockedFile(LockedFile&&) noexcept;
    LockedFile& operator=(LockedFile&&) noexcept;
    ~LockedFile(); // ends the turn

    // The bytes the file held when the turn began, or nothing when there was
    // no file yet.
    const std::optional<std::string>& contents() const;

    // Puts `pieces`, one after the other, in place of the file in one step:
    // they go to a new file in the same folder, reach the disk, take the old
    // file's permissions (on Windows its attributes), and only then take its
    // name. A missing file is created, and never over one that appeared
    // meanwhile. A write-protected file is refused. (On Linux, a writable
    // file in a folder that allows no new file is rewritten in place instead,
    // which no kill can be made safe against.)
    Replaced replace(std::span<const std::string_view> pieces);

    struct State; // what each system keeps for the turn, defined with its code

private:
    explicit LockedFile(std::unique_ptr<State> state);

    std::unique_ptr<State> state_;
};

} // namespace sys
