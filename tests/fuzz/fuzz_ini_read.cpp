// Reading any bytes at all: never a crash, and an answer that obeys the
// reading rules whatever the file holds.

#include "FuzzChecks.h"
#include "IniText.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

// The same name as asked differently: other letter case, blanks around it.
std::string askedDifferently(std::string_view name) {
    std::string other = " \t";
    for (const char c : name)
        other += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    return other + "\t ";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const std::string section = input.ConsumeRandomLengthString(64);
    const std::string key = input.ConsumeRandomLengthString(64);
    const std::string text = input.ConsumeRemainingBytesAsString();

    const auto value = ini::findValue(text, section, key);
    const auto again = ini::findValue(text, askedDifferently(section), askedDifferently(key));
    fuzzcheck::require(value == again,
                       "letter case or blanks of the names asked changed the answer");
    if (!value)
        return 0;
    // A value is read from within one line of the file.
    fuzzcheck::require(value->find_first_of("\r\n") == std::string::npos,
                       "a value spans lines:", *value);
    fuzzcheck::require(text.find(*value) != std::string::npos, "a value not in the file:", *value);
    return 0;
}
