/*
 * Turns the text of a mountinfo file into a list of directories, and holds the descriptor that
 * tells of changes to the mount table. Each line is cut into fields, its file system type and
 * source decide whether it counts, and its mount point is unescaped before it joins the list. The
 * parser takes text and opens nothing itself, and it shares no state with the notice.
 */
#include "MountTable.h"

#include <algorithm>
#include <iterator>

#include <fcntl.h>
#include <unistd.h>

namespace sys::posix {
namespace {

// Mount points escape blanks, newlines and backslashes as three octal digits.
std::string unescapeMountPath(std::string_view field) {
    std::string path;
    const auto isOctalDigit = [](char c) {
        return c >= '0' && c <= '7';
    };
    for (std::size_t i = 0; i < field.size(); ++i) {
        // The bound comes first, so a backslash with fewer than three characters after it is kept
        // as it stands.
        const bool octal = field[i] == '\\' && i + 3 < field.size() && isOctalDigit(field[i + 1]) &&
                           isOctalDigit(field[i + 2]) && isOctalDigit(field[i + 3]);
        if (octal) {
            // "\040" gives 0 * 64 + 4 * 8 + 0 = 32, a blank.
            path.push_back(static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 +
                                             (field[i + 3] - '0')));
            i += 3;
        } else {
            path.push_back(field[i]);
        }
    }
    return path;
}

// The fields are views into `line`, good only while its text lives. Blanks in a row yield no empty
// field.
std::vector<std::string_view> splitFields(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    while (start <= line.size()) {
        const std::size_t space = line.find(' ', start);
        const std::size_t end = space == std::string_view::npos ? line.size() : space;
        if (end > start)
            fields.push_back(line.substr(start, end - start));
        // After the last field this is size + 1, which ends the loop.
        start = end + 1;
    }
    return fields;
}

bool isPseudoFileSystem(std::string_view type) {
    static constexpr std::string_view pseudo[] = {
        "proc",    "sysfs",     "devpts",      "devtmpfs", "cgroup",     "cgroup2", "securityfs",
        "debugfs", "tracefs",   "mqueue",      "pstore",   "bpf",        "autofs",  "configfs",
        "fusectl", "hugetlbfs", "binfmt_misc", "efivarfs", "rpc_pipefs", "nsfs",    "selinuxfs"};
    return std::find(std::begin(pseudo), std::end(pseudo), type) != std::end(pseudo);
}

bool isNetworkFileSystem(std::string_view type) {
    static constexpr std::string_view network[] = {"nfs",   "nfs4",      "cifs",  "smb3",
                                                   "smbfs", "sshfs",     "9p",    "ceph",
                                                   "afs",   "glusterfs", "davfs", "ncpfs"};
    return std::find(std::begin(network), std::end(network), type) != std::end(network);
}

// Memory file systems sit on no device, so the system's tmpfs mounts
// (/dev/shm, /run, /sys/fs/cgroup) are left out with them.
bool holdsFiles(std::string_view type, std::string_view source) {
    if (isPseudoFileSystem(type))
        return false;
    // A tmpfs whose source reads "tmpfs" matches none of these.
    return source.starts_with("/dev/") || isNetworkFileSystem(type) || type.starts_with("fuse.") ||
           type == "fuse" || type == "fuseblk";
}

} // namespace

std::vector<std::string> mountPointsFromMountInfo(std::string_view mountInfo) {
    // Being there from the start, "/" is not added again by its own line.
    std::vector<std::string> roots{"/"};
    std::string_view rest = mountInfo;
    while (!rest.empty()) {
        const std::size_t newline = rest.find('\n');
        const std::string_view line = rest.substr(0, newline);
        rest = newline == std::string_view::npos ? std::string_view() : rest.substr(newline + 1);

        // ID, parent, device, root, mount point, options, optional fields, "-",
        // file system type, source, super options.
        const std::vector<std::string_view> fields = splitFields(line);
        // The search starts at index 6, past the fixed fields, so a "-" among them is not taken
        // for the separator; a shorter line starts at its end.
        const auto firstOptional = fields.begin() + std::min<std::ptrdiff_t>(6, std::ssize(fields));
        const auto separator = std::find(firstOptional, fields.end(), "-");
        // Separator, type and source must all be there. This also proves that fields[4] exists, as
        // the separator lies at index 6 or later.
        if (std::distance(separator, fields.end()) < 3)
            continue;
        std::string mountPoint = unescapeMountPath(fields[4]);
        // Only listed points count as seen: one refused for its type can still enter through a
        // later line.
        if (std::ranges::find(roots, mountPoint) == roots.end() &&
            holdsFiles(separator[1], separator[2]))
            roots.push_back(std::move(mountPoint));
    }
    return roots;
}

// O_CLOEXEC keeps the descriptor out of programs this process executes.
MountNotice::MountNotice()
    : descriptor_(::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC)) {}

MountNotice::~MountNotice() {
    if (descriptor_ >= 0)
        ::close(descriptor_);
}

} // namespace sys::posix
