#include "FileNames.h"

#include "AsciiCase.h"
#include "Folders.h"
#include "Paths.h"

#include <algorithm>
#include <utility>

namespace filenames {

namespace {

// Names are sequences of characters, not bytes: neither "?" nor a "*" may stop
// inside a UTF-8 sequence, or a Latin-1 "©" in a mask would match the second
// byte of a UTF-8 "é". A byte that starts no valid sequence is one character.
std::size_t nextCharacter(std::string_view name, std::size_t at) {
    ++at;
    while (at < name.size() && (static_cast<unsigned char>(name[at]) & 0xC0) == 0x80)
        ++at;
    return at;
}

// "*" and a literal ending, the shape of nearly every file type's mask
// ("*.icl"): the name's end is compared once. It must begin a character, as
// a run that "*" stands for ends at one.
bool matchesEnding(std::string_view ending, std::string_view name) {
    if (name.size() < ending.size())
        return false;
    const std::size_t start = name.size() - ending.size();
    const bool startsCharacter = start == 0 || start == name.size() ||
                                 (static_cast<unsigned char>(name[start]) & 0xC0) != 0x80;
    return startsCharacter && equalsIgnoringAsciiCase(name.substr(start), ending);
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

} // namespace

void sortNames(std::vector<std::string>& names) {
    // Each name is folded once, not at every comparison; names equal but for
    // case go by their bytes.
    std::vector<std::pair<std::string, std::string>> keyed;
    keyed.reserve(names.size());
    for (std::string& name : names) {
        std::string folded(name.size(), '\0');
        std::ranges::transform(name, folded.begin(),
                               [](char c) { return static_cast<char>(foldAsciiCase(c)); });
        keyed.emplace_back(std::move(folded), std::move(name));
    }
    std::ranges::sort(keyed);
    for (std::size_t index = 0; index < names.size(); ++index)
        names[index] = std::move(keyed[index].second);
}

namespace {

// Without a mask, files are left unread: the folder list has no use for them,
// and a folder may hold a great many.
FolderListing read(const std::string& folder, const FileMask* mask) {
    // The mask is tried while the folder is read: a name is copied only for
    // a file it keeps, which made listing a large folder twice as fast.
    sys::FolderEntries entries =
        mask ? sys::listFolder(folder, [mask](std::string_view name) { return mask->matches(name); })
             : sys::listFolder(folder, sys::FileNameFilter());
    FolderListing listing{std::move(entries.folders), std::move(entries.files), entries.error};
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
        std::string text(pattern == "*.*" ? "*" : pattern);
        const bool endingOnly =
            text.starts_with('*') && text.find_first_of("*?", 1) == std::string::npos;
        patterns_.push_back({std::move(text), endingOnly});
    }
}

bool FileMask::matches(std::string_view name) const {
    return patterns_.empty() ||
           std::any_of(patterns_.begin(), patterns_.end(), [name](const Pattern& pattern) {
               return pattern.endingOnly
                          ? matchesEnding(std::string_view(pattern.text).substr(1), name)
                          : matchesPattern(pattern.text, name);
           });
}

std::string FileMask::searchPattern() const {
    if (patterns_.size() != 1 || !patterns_.front().endingOnly)
        return "*";
    const std::string_view ending = std::string_view(patterns_.front().text).substr(1);
    const bool plain = !ending.empty() && std::ranges::all_of(ending, [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte > 0x20 && byte < 0x7F;
    });
    // A later dot has the Windows search treat the star as running to the
    // name's last dot alone.
    return plain && ending.find('.', 1) == std::string_view::npos ? patterns_.front().text : "*";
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

std::vector<FolderRow> folderRows(const std::string& folder, std::vector<std::string> subfolders) {
    std::string path = paths::rootOf(folder);
    std::vector<FolderRow> rows{{path, path, 0, true}};
    int depth = 0;
    for (std::size_t start = path.size(); start < folder.size();) {
        std::size_t end = start;
        while (end < folder.size() && !paths::isSeparator(folder[end]))
            ++end;
        if (end > start) {
            std::string component = folder.substr(start, end - start);
            path = paths::childPath(path, component);
            rows.push_back({path, std::move(component), ++depth, true});
        }
        start = end + 1;
    }
    for (std::string& name : subfolders) {
        std::string subfolder = paths::childPath(folder, name);
        rows.push_back({std::move(subfolder), std::move(name), depth + 1, false});
    }
    return rows;
}

FolderListing listFiles(const std::string& folder, const FileMask& mask) {
    sys::FolderEntries entries = sys::listFiles(
        folder, mask.searchPattern(), [&mask](std::string_view name) { return mask.matches(name); });
    FolderListing listing{{}, std::move(entries.files), entries.error};
    sortNames(listing.files);
    return listing;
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

std::string resolveLetterCase(const std::string& folder, const std::string& name) {
    // The exact name costs one look; only a miss reads the whole folder.
    if (name.empty() || sys::exists(paths::childPath(folder, name)))
        return name;
    // Half a folder might hide a second variant.
    const auto names = sys::entryNames(folder);
    if (!names)
        return name;
    // The exact name, where the look could not see it (a folder that may be
    // read but not searched), is a variant of itself: alone it is found,
    // beside others it leaves several.
    const auto isVariant = [&name](const std::string& entry) {
        return equalsIgnoringAsciiCase(entry, name);
    };
    const auto found = std::ranges::find_if(*names, isVariant);
    return std::ranges::count_if(*names, isVariant) == 1 ? *found : name;
}

std::string resolvePathLetterCase(const std::string& path) {
    // The root stands as it is; each name below it is resolved in turn.
    std::string resolved = paths::rootOf(path);
    for (std::size_t start = resolved.size(); start < path.size();) {
        std::size_t end = start;
        while (end < path.size() && !paths::isSeparator(path[end]))
            ++end;
        if (end > start)
            resolved = paths::childPath(
                resolved, resolveLetterCase(resolved, path.substr(start, end - start)));
        start = end + 1;
    }
    return resolved;
}

FolderListing nearestListing(std::string& folder,
                             const std::function<FolderListing(const std::string&)>& read) {
    FolderListing listing = read(folder);
    if (listing.error == 0 || sys::isFolder(folder))
        return listing;
    while (listing.error != 0 && paths::parentFolder(folder) != folder) {
        folder = paths::parentFolder(folder);
        listing = read(folder);
    }
    return listing;
}

} // namespace filenames
