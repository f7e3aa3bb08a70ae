#include "FileNames.h"

#include <algorithm>
#include <cerrno>

#include <dirent.h>
#include <sys/stat.h>

namespace filenames {

namespace {

unsigned char foldAsciiCase(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 'A' && byte <= 'Z' ? static_cast<unsigned char>(byte + ('a' - 'A')) : byte;
}

// Names are sequences of characters, not bytes: neither "?" nor a "*" may stop
// inside a UTF-8 sequence, or a Latin-1 "©" in a mask would match the second
// byte of a UTF-8 "é". A byte that starts no valid sequence is one character.
std::size_t nextCharacter(std::string_view name, std::size_t at) {
    ++at;
    while (at < name.size() && (static_cast<unsigned char>(name[at]) & 0xC0) == 0x80)
        ++at;
    return at;
}

// Greedy matching that goes back only to the last "*": linear enough for the
// short patterns of a file filter, and free of fnmatch's locale and "/" rules.
bool matchesPattern(std::string_view pattern, std::string_view name) {
    std::size_t p = 0;
    std::size_t n = 0;
    std::size_t starPattern = std::string_view::npos;
    std::size_t starName = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starPattern = p++;
            starName = n;
        } else if (p < pattern.size() && pattern[p] == '?') {
            ++p;
            n = nextCharacter(name, n);
        } else if (p < pattern.size() && foldAsciiCase(pattern[p]) == foldAsciiCase(name[n])) {
            ++p;
            ++n;
        } else if (starPattern != std::string_view::npos) {
            p = starPattern + 1;
            starName = nextCharacter(name, starName);
            n = starName;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

bool equalsIgnoringAsciiCase(std::string_view left, std::string_view right) {
    return left.size() == right.size() &&
           std::equal(left.begin(), left.end(), right.begin(),
                      [](char l, char r) { return foldAsciiCase(l) == foldAsciiCase(r); });
}

bool entryExists(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0;
}

std::vector<std::string_view> splitAt(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    for (;;) {
        const std::size_t end = text.find(separator);
        parts.push_back(text.substr(0, end));
        if (end == std::string_view::npos)
            return parts;
        text.remove_prefix(end + 1);
    }
}

std::string_view trimmed(std::string_view text) {
    constexpr std::string_view blanks = " \t\n\v\f\r";
    const std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(blanks) + 1 - first);
}

enum class Kind { folder, file, other };

// The type readdir gives is trusted; only links and entries of unknown type
// cost a stat, and that stat follows the link.
Kind kindOf(int folderFd, const dirent& entry) {
    if (entry.d_type == DT_DIR)
        return Kind::folder;
    if (entry.d_type == DT_REG)
        return Kind::file;
    if (entry.d_type != DT_LNK && entry.d_type != DT_UNKNOWN)
        return Kind::other;
    struct stat status {};
    if (::fstatat(folderFd, entry.d_name, &status, 0) != 0)
        return Kind::other;
    if (S_ISDIR(status.st_mode))
        return Kind::folder;
    return S_ISREG(status.st_mode) ? Kind::file : Kind::other;
}

void take(const dirent& entry, Kind kind, const FileMask* mask, FolderListing& listing) {
    const std::string_view name(entry.d_name);
    if (kind == Kind::folder && name != "." && name != "..")
        listing.subfolders.emplace_back(name);
    else if (kind == Kind::file && mask && name.front() != '.' && mask->matches(name))
        listing.files.emplace_back(name);
}

// Answers 0, or the errno of a failed readdir.
int readEntries(DIR* stream, const FileMask* mask, FolderListing& listing) {
    const int folderFd = ::dirfd(stream);
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(stream);
        if (!entry)
            return errno;
        take(*entry, kindOf(folderFd, *entry), mask, listing);
    }
}

void sortNames(std::vector<std::string>& names) {
    std::sort(names.begin(), names.end(), lessIgnoringAsciiCase);
}

// Without a mask, files are left unread: the folder list has no use for them,
// and a folder may hold a great many.
FolderListing read(const std::string& folder, const FileMask* mask) {
    FolderListing listing;
    DIR* stream = ::opendir(folder.c_str());
    if (!stream) {
        listing.error = errno;
        return listing;
    }
    listing.error = readEntries(stream, mask, listing);
    ::closedir(stream);
    // Half a folder would look like the whole of it.
    if (listing.error != 0) {
        listing.subfolders.clear();
        listing.files.clear();
    }
    sortNames(listing.subfolders);
    sortNames(listing.files);
    return listing;
}

} // namespace

FileMask::FileMask(std::string_view mask) {
    for (const std::string_view part : splitAt(mask, ';')) {
        const std::string_view pattern = trimmed(part);
        if (pattern.empty())
            continue;
        // Windows reads "*.*" as every file, names without a dot included.
        patterns_.emplace_back(pattern == "*.*" ? "*" : pattern);
    }
}

bool FileMask::matches(std::string_view name) const {
    return patterns_.empty() ||
           std::any_of(patterns_.begin(), patterns_.end(), [name](const std::string& pattern) {
               return matchesPattern(pattern, name);
           });
}

bool lessIgnoringAsciiCase(std::string_view left, std::string_view right) {
    const std::size_t common = std::min(left.size(), right.size());
    for (std::size_t i = 0; i < common; ++i) {
        const unsigned char l = foldAsciiCase(left[i]);
        const unsigned char r = foldAsciiCase(right[i]);
        if (l != r)
            return l < r;
    }
    if (left.size() != right.size())
        return left.size() < right.size();
    return left < right;
}

FolderListing listFolder(const std::string& folder) {
    return read(folder, nullptr);
}

FolderListing listFolder(const std::string& folder, const FileMask& mask) {
    return read(folder, &mask);
}

std::vector<FileType> splitFilter(std::string_view filter) {
    const std::vector<std::string_view> parts = splitAt(filter, '|');
    std::vector<FileType> types;
    for (std::size_t i = 0; i + 1 < parts.size(); i += 2)
        types.push_back({std::string(parts[i]), std::string(parts[i + 1])});
    return types;
}

std::string childPath(const std::string& folder, std::string_view name) {
    std::string path = folder.ends_with('/') ? folder : folder + '/';
    return path.append(name);
}

std::string parentFolder(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == 0 || slash == std::string::npos ? std::string("/") : path.substr(0, slash);
}

std::string resolveLetterCase(const std::string& folder, const std::string& name) {
    // The exact name costs one stat; only a miss reads the whole folder.
    if (name.empty() || entryExists(childPath(folder, name)))
        return name;
    DIR* stream = ::opendir(folder.c_str());
    if (!stream)
        return name;
    // The exact name, where stat could not see it (a dangling link, a folder
    // that may be read but not searched), is a variant of itself: alone it is
    // found, beside others it leaves several.
    std::string found;
    int variants = 0;
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(stream);
        if (!entry)
            break;
        if (equalsIgnoringAsciiCase(entry->d_name, name)) {
            found = entry->d_name;
            ++variants;
        }
    }
    // Half a folder might hide a second variant.
    const bool failed = errno != 0;
    ::closedir(stream);
    return variants == 1 && !failed ? found : name;
}

std::string resolvePathLetterCase(const std::string& path) {
    std::string resolved = "/";
    for (const std::string_view part : splitAt(path, '/')) {
        if (part.empty())
            continue;
        resolved = childPath(resolved, resolveLetterCase(resolved, std::string(part)));
    }
    return resolved;
}

} // namespace filenames
