// Writing any value under any names into any bytes: the value reads back
// exactly, every line the write had no business touching stays byte for
// byte, and every other key still reads as before.

#include "FuzzChecks.h"
#include "IniEditCheck.h"
#include "IniText.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const std::string section = input.ConsumeRandomLengthString(64);
    const std::string key = input.ConsumeRandomLengthString(64);
    const std::string value = input.ConsumeRandomLengthString(256);
    // Another key, read before and after, which the write must not disturb.
    const std::string otherSection = input.ConsumeRandomLengthString(64);
    const std::string otherKey = input.ConsumeRandomLengthString(64);
    const std::string text = input.ConsumeRemainingBytesAsString();

    if (!ini::isStorableValue(value) || !ini::isStorableSectionName(section) ||
        !ini::isStorableKeyName(key) || ini::isUtf16(text))
        return 0; // the engine refuses these before it gets here

    const auto before = ini::findValue(text, section, key);
    const auto written = ini::withValue(text, section, key, value);
    if (!written) {
        fuzzcheck::require(before == value, "a write was skipped though the value differs");
        return 0;
    }
    fuzzcheck::require(before != value, "a write was made though the value was there already");
    fuzzcheck::require(ini::findValue(*written, section, key) == value,
                       "the value does not read back:", value);
    const std::string damage = testsupport::whatElseChanged(text, *written);
    fuzzcheck::require(damage.empty(), "the write went beyond its line:", damage);
    if (!fuzzcheck::sameName(section, otherSection) || !fuzzcheck::sameName(key, otherKey))
        fuzzcheck::require(ini::findValue(text, otherSection, otherKey) ==
                               ini::findValue(*written, otherSection, otherKey),
                           "another key reads differently after the write");
    return 0;
}
