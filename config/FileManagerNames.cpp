// The rules of the file manager's names that hold on every system.

#include "FileManagerPath.h"

namespace filemanager {

Readable readableIn(std::string_view path, sys::CodePage codePage) {
    const auto bytes = sys::toCodePage(path, codePage);
    if (!bytes)
        return Readable::NotInCodePage;
    // A double-byte character takes two bytes of the buffer, so the bytes count, not the
    // characters.
    return bytes->size() < profileBufferBytes ? Readable::Yes : Readable::TooLong;
}

std::string iconLibRefusal(std::string_view iconLibrary, std::string_view reason) {
    return std::string(iconLibrary) + " cannot be installed: " + std::string(reason) + ".";
}

std::string wcIniRefusal(std::string_view wcIniPath, std::string_view reason) {
    return std::string(wcIniPath) + " cannot be chosen: " + std::string(reason) + ".";
}

} // namespace filemanager
