#include "IniText.h"

#include "AsciiCase.h"
#include "ByteSearch.h"

#include <algorithm>
#include <utility>

namespace ini {
namespace {

constexpr std::string_view utf8ByteOrderMark = "\xEF\xBB\xBF";

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view trimBlanks(std::string_view text) {
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

std::string_view trimTrailingBlanks(std::string_view text) {
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

bool holdsLineBreakOrNul(std::string_view text) {
    return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

// One line of the file as offsets into its bytes: the text runs from `begin`
// to `end`, its line ending (if any) from `end` to `next`.
struct Line {
    std::size_t begin = 0;
    std::size_t end = 0;
    std::size_t next = 0;

    std::string_view textIn(std::string_view file) const { return file.substr(begin, end - begin); }
    bool hasLineEnding() const { return next > end; }
};

// The lines of a file, one after the other. A line ends at its first CR or
// LF: the next LF is looked for once and kept until the lines reach it, and
// a CR only up to that LF, so that each byte is looked at about once,
// whichever line ending the file has.
class Lines {
public:
    explicit Lines(std::string_view file)
        : file_(file) {}

    Line at(std::size_t begin) {
        if (!lookedForLineFeed_ || nextLineFeed_ < begin) {
            nextLineFeed_ = findByte(file_, '\n', begin, file_.size());
            lookedForLineFeed_ = true;
        }
        std::size_t end = findByte(file_, '\r', begin, nextLineFeed_);
        if (end == std::string_view::npos)
            end = nextLineFeed_ == std::string_view::npos ? file_.size() : nextLineFeed_;
        std::size_t next = end;
        if (next < file_.size()) {
            const bool crlf = file_[next] == '\r' && next + 1 < file_.size() && file_[next + 1] == '\n';
            next += crlf ? 2u : 1u;
        }
        return {begin, end, next};
    }

private:
    std::string_view file_;
    bool lookedForLineFeed_ = false;
    std::size_t nextLineFeed_ = 0; // npos once no LF is left
};

std::size_t firstLineStart(std::string_view file) {
    return file.starts_with(utf8ByteOrderMark) ? utf8ByteOrderMark.size() : 0;
}

// The line ending that new lines take: the file's first, or CR LF as Windows
// programs write these files.
std::string_view lineEndingOf(std::string_view file) {
    const std::size_t at = file.find_first_of("\r\n");
    if (at == std::string_view::npos || file.compare(at, 2, "\r\n") == 0)
        return "\r\n";
    return file[at] == '\r' ? "\r" : "\n";
}

// "[name]" with blanks allowed around the name and text allowed after the last "]".
std::optional<std::string_view> sectionNameOf(std::string_view line) {
    line = trimBlanks(line);
    // Most lines are no header: the "[" tells without a look for the "]".
    if (!line.starts_with('['))
        return std::nullopt;
    const std::size_t close = line.rfind(']');
    if (close == std::string_view::npos)
        return std::nullopt;
    return trimBlanks(line.substr(1, close - 1));
}

struct Entry {
    std::string_view key;
    std::optional<std::string_view> value; // as stored: blanks and quotes still there
};

// A line holding "=" is an entry. So is a line that is just a key's name: the
// Windows functions take it as that key with no value (a read gives the
// default, a write makes it "key=value"), and the file manager, which reads
// the first match, would never see a line added after it.
std::optional<Entry> entryOf(std::string_view line) {
    if (trimBlanks(line).starts_with(';'))
        return std::nullopt;
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos)
        return Entry{trimBlanks(line), std::nullopt};
    return Entry{trimBlanks(line.substr(0, equals)), line.substr(equals + 1)};
}

std::string_view unquoted(std::string_view storedValue) {
    storedValue = trimBlanks(storedValue);
    const bool enclosed = storedValue.size() >= 2 && storedValue.front() == storedValue.back() &&
                          (storedValue.front() == '"' || storedValue.front() == '\'');
    return enclosed ? storedValue.substr(1, storedValue.size() - 2) : storedValue;
}

// How a value is written so that reading gives exactly it back: in double
// quotes when blanks at either end or enclosing quotes would otherwise be lost.
std::string storedForm(std::string_view value) {
    if (unquoted(value) == value)
        return std::string(value);
    return '"' + std::string(value) + '"';
}

// Where a key stands in a file, or where it would go.
struct Place {
    std::optional<Line> section;                 // header of the first section of that name
    std::optional<Line> lastFilled;              // that section's last non-blank line
    std::optional<Line> keyLine;                 // first line of that key in the section
    std::optional<std::string_view> storedValue; // the key line's text after its "=", if any
};

// Where the first section header at or after the line start `from` begins,
// or npos: a line whose first byte after any blanks is "[". Until the section
// asked for, nothing but its header matters, and most lines hold no "[" at
// all, so the search goes from "[" to "[" rather than line by line; one
// counts only where blanks alone stand between it and its line's start.
std::size_t nextHeaderStart(std::string_view file, std::size_t firstLine, std::size_t from) {
    for (std::size_t at = from;
         (at = findByte(file, '[', at, file.size())) != std::string_view::npos; ++at) {
        std::size_t begin = at;
        while (begin > firstLine && isBlank(file[begin - 1]))
            --begin;
        if (begin == firstLine || file[begin - 1] == '\r' || file[begin - 1] == '\n')
            return begin;
    }
    return std::string_view::npos;
}

Place findKey(std::string_view file, std::string_view section, std::string_view key) {
    Place place;
    Lines lines(file);
    const std::size_t firstLine = firstLineStart(file);
    for (std::size_t at = firstLine; !place.section;) {
        const std::size_t begin = nextHeaderStart(file, firstLine, at);
        if (begin == std::string_view::npos)
            return place;
        const Line line = lines.at(begin);
        at = line.next;
        if (const auto name = sectionNameOf(line.textIn(file));
            name && equalsIgnoringAsciiCase(*name, section))
            place.section = place.lastFilled = line;
    }
    for (std::size_t at = place.section->next; at < file.size();) {
        const Line line = lines.at(at);
        at = line.next;
        const std::string_view text = line.textIn(file);
        if (sectionNameOf(text))
            break; // only the first section of the name is read
        if (!trimBlanks(text).empty())
            place.lastFilled = line;
        if (const auto entry = entryOf(text); entry && equalsIgnoringAsciiCase(entry->key, key)) {
            place.keyLine = line;
            place.storedValue = entry->value;
            break;
        }
    }
    return place;
}

} // namespace

std::optional<std::string> findValue(std::string_view text, std::string_view section,
                                     std::string_view key) {
    const Place place = findKey(text, trimBlanks(section), trimBlanks(key));
    if (!place.storedValue)
        return std::nullopt;
    return std::string(unquoted(*place.storedValue));
}

std::optional<Edit> editFor(std::string_view text, std::string_view section, std::string_view key,
                            std::string_view value) {
    section = trimBlanks(section);
    key = trimBlanks(key);
    const Place place = findKey(text, section, key);
    const std::string stored = storedForm(value);
    std::string_view lineEnding = lineEndingOf(text);

    if (place.keyLine) {
        if (place.storedValue && unquoted(*place.storedValue) == value)
            return std::nullopt;
        // The line keeps its indentation, its spelling of the key and its line
        // ending; a key line without "=" gains one.
        const Line line = *place.keyLine;
        const std::string_view old = line.textIn(text);
        const std::string keyPart(trimTrailingBlanks(old.substr(0, old.find('='))));
        return Edit{line.begin, line.end, keyPart + '=' + stored};
    }

    if (place.section) {
        // After the section's last non-blank line, so blank lines before the
        // next section stay where they are.
        const Line last = *place.lastFilled;
        // A lone CR ending right before an LF would merge with it into one
        // line ending and swallow the blank line that follows.
        if (lineEnding == "\r" && last.next < text.size() && text[last.next] == '\n')
            lineEnding = "\r\n";
        std::string lines = last.hasLineEnding() ? "" : std::string(lineEnding);
        lines.append(key).append("=").append(stored).append(lineEnding);
        return Edit{last.next, last.next, std::move(lines)};
    }

    const bool endsOpen =
        text.size() > firstLineStart(text) && text.back() != '\n' && text.back() != '\r';
    std::string lines = endsOpen ? std::string(lineEnding) : "";
    lines.append("[").append(section).append("]").append(lineEnding);
    lines.append(key).append("=").append(stored).append(lineEnding);
    return Edit{text.size(), text.size(), std::move(lines)};
}

std::string Edit::appliedTo(std::string_view text) const {
    std::string result;
    result.reserve(text.size() - (to - from) + replacement.size());
    result.append(text.substr(0, from)).append(replacement).append(text.substr(to));
    return result;
}

std::optional<std::string> withValue(std::string_view text, std::string_view section,
                                     std::string_view key, std::string_view value) {
    const auto edit = editFor(text, section, key, value);
    if (!edit)
        return std::nullopt;
    return edit->appliedTo(text);
}

bool isStorableValue(std::string_view value) {
    return !holdsLineBreakOrNul(value);
}

bool isStorableSectionName(std::string_view section) {
    return !trimBlanks(section).empty() && !holdsLineBreakOrNul(section);
}

bool isStorableKeyName(std::string_view key) {
    key = trimBlanks(key);
    return !key.empty() && !holdsLineBreakOrNul(key) && key.find('=') == std::string_view::npos &&
           !key.starts_with(';') && !key.starts_with('[');
}

bool holdsNulBytes(std::string_view text) {
    return findByte(text, '\0', 0, text.size()) != std::string_view::npos;
}

bool isUtf16(std::string_view text) {
    return text.starts_with("\xFF\xFE") || text.starts_with("\xFE\xFF");
}

} // namespace ini
