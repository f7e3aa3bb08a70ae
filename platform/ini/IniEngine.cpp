#include "IniEngine.h"

#include "IniText.h"
#include "System.h"

#include <array>
#include <optional>
#include <string>
#include <utility>

namespace ini {
namespace {

using sys::Failure;

// What the error display shows beneath "Unable to write to <file>.".
const char* reasonFor(Failure failure) {
    switch (failure) {
    case Failure::ReadOnly:
        return "The file is read-only.";
    case Failure::NoPermission:
        return "You have no permission to change the file or its folder.";
    case Failure::ReadOnlyDisk:
        return "The disk holding the file is read-only.";
    case Failure::MissingFolder:
        return "The folder for the file does not exist.";
    case Failure::NotAFile:
        return "A folder or a device has that name, not a file.";
    case Failure::BadName:
        return "That is not a valid file name.";
    case Failure::InUse:
        return "Another program is using the file.";
    case Failure::Busy:
        return "Another program is writing the file.";
    case Failure::ChangedMeanwhile:
        return "Another program kept changing the file.";
    case Failure::DiskFull:
        return "The disk is full.";
    case Failure::TooLarge:
        return "The file is too large to be an INI file.";
    case Failure::NotReplaced:
        return "The system could not put the changed file in place of the old one.";
    case Failure::Other:
        break;
    }
    return "The system did not allow the change.";
}

// The engine's own reasons, for what it refuses before the system is asked.
constexpr const char* notText = "The file is not a text file.";
constexpr const char* utf16Text = "The file is in UTF-16 (Unicode), which cannot be changed here.";
constexpr const char* lineBreakInValue = "The text to write holds a line break or a NUL byte.";
constexpr const char* unstorableName = "The section or key name cannot be stored.";

// Why one attempt left the file as it was.
struct Refusal {
    const char* reason;
    bool raced = false; // another program changed the file meanwhile: worth another attempt
};

// Nothing when the value is in place; else why not.
std::optional<Refusal> writeOnce(const std::string& fileName, std::string_view section,
                                 std::string_view key, std::string_view value) {
    auto opening = sys::LockedFile::open(fileName);
    if (!opening.file)
        return Refusal{reasonFor(opening.failure)};
    const auto& contents = opening.file->contents();
    const std::string_view text = contents ? std::string_view(*contents) : std::string_view();
    if (isUtf16(text))
        return Refusal{utf16Text};
    // A program file or a picture chosen by mistake: lines appended to it
    // would do it no good.
    if (holdsNulBytes(text))
        return Refusal{notText};
    const auto edit = editFor(text, section, key, value);
    if (!edit)
        return std::nullopt;
    // The new content goes out in three pieces, never built whole: a second
    // copy of a large file would cost more than writing it.
    const std::array<std::string_view, 3> pieces{text.substr(0, edit->from), edit->replacement,
                                                 text.substr(edit->to)};
    const auto failure = opening.file->replace(pieces);
    if (!failure)
        return std::nullopt;
    return Refusal{reasonFor(*failure), *failure == Failure::ChangedMeanwhile};
}

} // namespace

WriteError::WriteError(const std::string& fileName, std::string reason)
    : std::runtime_error("Unable to write to " + fileName)
    , fileName_(fileName)
    , reason_(std::move(reason)) {}

WriteError::WriteError(const std::string& fileName, sys::Failure failure)
    : WriteError(fileName, reasonFor(failure)) {}

std::string readString(const std::string& fileName, std::string_view section, std::string_view key,
                       std::string_view defaultValue) {
    const auto bytes = sys::readFile(fileName);
    if (!bytes || isUtf16(*bytes))
        return std::string(defaultValue);
    return findValue(*bytes, section, key).value_or(std::string(defaultValue));
}

void writeString(const std::string& fileName, std::string_view section, std::string_view key,
                 std::string_view value) {
    if (!isStorableValue(value))
        throw WriteError(fileName, lineBreakInValue);
    if (!isStorableSectionName(section) || !isStorableKeyName(key))
        throw WriteError(fileName, unstorableName);
    // A write that lost a race starts again from what the other writer left;
    // a file that keeps changing under it ends in the write error.
    for (int attempt = 0;; ++attempt) {
        const auto refusal = writeOnce(fileName, section, key, value);
        if (!refusal)
            return;
        if (!refusal->raced || attempt == 4)
            throw WriteError(fileName, refusal->reason);
    }
}

} // namespace ini
