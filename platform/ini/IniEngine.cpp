#include "IniEngine.h"

#include "IniText.h"
#include "System.h"

#include <array>
#include <optional>
#include <string>

namespace ini {
namespace {

sys::Replaced writeOnce(const std::string& fileName, std::string_view section, std::string_view key,
                        std::string_view value) {
    auto file = sys::LockedFile::open(fileName);
    if (!file || (file->contents() && isUtf16(*file->contents())))
        return sys::Replaced::Failed;
    const auto& contents = file->contents();
    const std::string_view text = contents ? std::string_view(*contents) : std::string_view();
    const auto edit = editFor(text, section, key, value);
    if (!edit)
        return sys::Replaced::Done;
    // The new content goes out in three pieces, never built whole: a second
    // copy of a large file would cost more than writing it.
    const std::array<std::string_view, 3> pieces{text.substr(0, edit->from), edit->replacement,
                                                 text.substr(edit->to)};
    return file->replace(pieces);
}

} // namespace

WriteError::WriteError(const std::string& fileName)
    : std::runtime_error("Unable to write to " + fileName)
    , fileName_(fileName) {}

std::string readString(const std::string& fileName, std::string_view section, std::string_view key,
                       std::string_view defaultValue) {
    const auto bytes = sys::readFile(fileName);
    if (!bytes || isUtf16(*bytes))
        return std::string(defaultValue);
    return findValue(*bytes, section, key).value_or(std::string(defaultValue));
}

void writeString(const std::string& fileName, std::string_view section, std::string_view key,
                 std::string_view value) {
    if (!isStorableValue(value) || !isStorableSectionName(section) || !isStorableKeyName(key))
        throw WriteError(fileName);
    // A write that lost a race starts again from what the other writer left;
    // a file that keeps changing under it ends in the write error.
    for (int attempt = 0; attempt < 5; ++attempt) {
        const sys::Replaced outcome = writeOnce(fileName, section, key, value);
        if (outcome == sys::Replaced::Done)
            return;
        if (outcome == sys::Replaced::Failed)
            break;
    }
    throw WriteError(fileName);
}

} // namespace ini
