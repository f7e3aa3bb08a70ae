// The text of INI files for the Windows programs that read them: conversion
// to and from a code page given by its number, the file manager's limit on
// what it reads back whole, and the form a file holds its text in. The same
// rows run on Linux (iconv) and on Windows (the system's conversions).

#include "Codepage.h"
#include "FileManagerPath.h"
#include "IniEngine.h"
#include "Rows.h"
#include "TIniFile.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace std::string_literals;
using filemanager::Readable;
using testsupport::contentsOf;
using testsupport::nameOf;
using testsupport::put;
using testsupport::RowName;
using testsupport::sameBytes;
using testsupport::TemporaryFolder;

namespace {

constexpr sys::CodePage western = 1252;
constexpr sys::CodePage cyrillic = 1251;
constexpr sys::CodePage japanese = 932;

const std::string cafe = "caf\xC3\xA9";                          // "café" in UTF-8
const std::string test = "\xD0\xA2\xD0\xB5\xD1\x81\xD1\x82";     // "Тест"
const std::string nihon = "\xE6\x97\xA5\xE6\x9C\xAC";            // "日本"
const std::string euro = "\xE2\x82\xAC";                         // "€"

// Conversions: the bytes a code page gives, or none where it cannot hold the text.

struct ConversionRow {
    const char* name;
    std::string text;
    sys::CodePage codePage;
    std::optional<std::string> bytes;
};

void PrintTo(const ConversionRow& row, std::ostream* out) {
    testsupport::printRowName(row, out);
}

const ConversionRow conversionRows[] = {
    {"ASCII is itself", "C:\\Icons\\red.icl", western, "C:\\Icons\\red.icl"},
    {"a Latin letter in 1252", cafe, western, "caf\xE9"},
    {"the euro sign sits at 0x80 in 1252", euro, western, "\x80"},
    {"Cyrillic in 1251", test, cyrillic, "\xD2\xE5\xF1\xF2"},
    {"Cyrillic cannot be held by 1252", test, western, std::nullopt},
    {"a Latin letter cannot be held by 1251 as a look-alike", cafe, cyrillic, std::nullopt},
    {"Japanese in 932 takes two bytes a character", nihon, japanese, "\x93\xFA\x96{"},
    {"Japanese cannot be held by 1252", nihon, western, std::nullopt},
    {"UTF-8 holds everything", test + nihon, sys::utf8CodePage, test + nihon},
    {"bytes that are not UTF-8 are no text", "caf\xE9", western, std::nullopt},
    {"empty text", "", western, ""},
};

class Conversion : public ::testing::TestWithParam<ConversionRow> {};

TEST_P(Conversion, GivesTheCodePagesBytesOrNone) {
    const ConversionRow& row = GetParam();
    const auto bytes = sys::toCodePage(row.text, row.codePage);
    ASSERT_EQ(bytes.has_value(), row.bytes.has_value());
    if (!bytes)
        return;
    EXPECT_TRUE(sameBytes(*bytes, *row.bytes));
    // And back again, to the same text.
    EXPECT_TRUE(sameBytes(sys::fromCodePage(*bytes, row.codePage), row.text));
}

INSTANTIATE_TEST_SUITE_P(Rows, Conversion, ::testing::ValuesIn(conversionRows), RowName());

// What the file manager reads back whole: fewer than 260 bytes in its code
// page, counted in bytes, so a double-byte character counts twice.

struct LengthRow {
    const char* name;
    std::string path;
    sys::CodePage codePage;
    Readable readable;
};

void PrintTo(const LengthRow& row, std::ostream* out) {
    testsupport::printRowName(row, out);
}

// "C:\" and a name of `bytes` bytes in all, of `letter` (one character of
// `letterBytes` bytes in the code page) and ASCII to fill, ending in ".icl".
std::string pathOf(std::size_t bytes, const std::string& letter = "a", std::size_t letterBytes = 1) {
    std::string path = "C:\\";
    std::size_t length = path.size() + 4;
    while (length + letterBytes <= bytes) {
        path += letter;
        length += letterBytes;
    }
    path.append(bytes - length, 'x');
    return path + ".icl";
}

const LengthRow lengthRows[] = {
    {"259 bytes in 1252 fit", pathOf(259), western, Readable::Yes},
    {"260 bytes in 1252 do not", pathOf(260), western, Readable::TooLong},
    {"300 bytes in 1252 do not", pathOf(300), western, Readable::TooLong},
    {"259 bytes in 1252 fit, though more in UTF-8", pathOf(259, cafe.substr(3), 1),
     western, Readable::Yes},
    {"259 bytes in 932 fit, two a character", pathOf(259, nihon.substr(0, 3), 2), japanese,
     Readable::Yes},
    {"260 bytes in 932 do not", pathOf(260, nihon.substr(0, 3), 2), japanese, Readable::TooLong},
    {"a character the code page cannot hold", "C:\\" + test + ".icl", western,
     Readable::NotInCodePage},
};

class ProfileBuffer : public ::testing::TestWithParam<LengthRow> {};

TEST_P(ProfileBuffer, HoldsFewerThan260BytesInTheCodePage) {
    const LengthRow& row = GetParam();
    EXPECT_EQ(filemanager::readableIn(row.path, row.codePage), row.readable);
}

INSTANTIATE_TEST_SUITE_P(Rows, ProfileBuffer, ::testing::ValuesIn(lengthRows), RowName());

TEST(ProfileBuffer, RowsHaveTheLengthsTheyClaim) {
    EXPECT_EQ(sys::toCodePage(pathOf(259), western)->size(), 259u);
    EXPECT_EQ(sys::toCodePage(pathOf(260, nihon.substr(0, 3), 2), japanese)->size(), 260u);
    EXPECT_EQ(sys::toCodePage(pathOf(259, nihon.substr(0, 3), 2), japanese)->size(), 259u);
    // In UTF-8 the Japanese rows are half as long again, past the limit.
    EXPECT_GT(pathOf(259, nihon.substr(0, 3), 2).size(), 300u);
}

// The form a file holds its text in: the readers' code page, or UTF-8 in a
// file that begins with the UTF-8 byte-order mark, decided at each write.

struct FileTextRow {
    const char* name;
    std::string before; // "<none>": no file
    std::optional<sys::CodePage> codePage;
    std::string value;
    std::string after; // "<unreadable>" for no file
};

void PrintTo(const FileTextRow& row, std::ostream* out) {
    testsupport::printRowName(row, out);
}

const std::string mark = "\xEF\xBB\xBF";
const std::string section = "[Configuration]\r\n";

const FileTextRow fileTextRows[] = {
    {"code page 1252", section + "IconLib=C:\\old.icl\r\n", western, "C:\\" + cafe + ".icl",
     section + "IconLib=C:\\caf\xE9.icl\r\n"},
    {"a new file takes the code page", "<none>", western, "C:\\" + cafe + ".icl",
     section + "IconLib=C:\\caf\xE9.icl\r\n"},
    {"a file with the UTF-8 mark takes UTF-8", mark + section + "IconLib=C:\\old.icl\r\n", western,
     "C:\\" + cafe + ".icl", mark + section + "IconLib=C:\\" + cafe + ".icl\r\n"},
    {"the UTF-8 mark lets a name beyond the code page in", mark + section, western,
     "C:\\" + test + ".icl", mark + section + "IconLib=C:\\" + test + ".icl\r\n"},
    {"an empty file has no mark", "", western, "C:\\" + cafe + ".icl",
     section + "IconLib=C:\\caf\xE9.icl\r\n"},
    {"the mark after the start is no mark", section + "Mark=" + mark + "\r\n", western,
     "C:\\" + cafe + ".icl", section + "Mark=" + mark + "\r\nIconLib=C:\\caf\xE9.icl\r\n"},
    {"no code page: bytes as they are", section, std::nullopt, "C:\\" + cafe + ".icl",
     section + "IconLib=C:\\" + cafe + ".icl\r\n"},
    {"a double-byte code page", section, japanese, "C:\\" + nihon + ".icl",
     section + "IconLib=C:\\\x93\xFA\x96{.icl\r\n"},
};

class FileText : public ::testing::TestWithParam<FileTextRow> {
protected:
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }
    TemporaryFolder folder;
};

TEST_P(FileText, IsWrittenInTheFormTheFileHolds) {
    const FileTextRow& row = GetParam();
    const auto file = folder.path("WINCMD.INI");
    if (row.before != "<none>") {
        ASSERT_TRUE(put(file, row.before));
    }
    TIniFile ini(nameOf(file), row.codePage);
    ini.WriteString("Configuration", "IconLib", row.value);
    EXPECT_TRUE(sameBytes(contentsOf(file), row.after));
    // And it reads back as the program's text.
    EXPECT_EQ(ini.ReadString("Configuration", "IconLib", "<missing>"), row.value);
}

INSTANTIATE_TEST_SUITE_P(Rows, FileText, ::testing::ValuesIn(fileTextRows), RowName());

TEST(FileTextFailure, ANameTheCodePageCannotHoldIsRefusedAndNothingWritten) {
    TemporaryFolder folder;
    ASSERT_TRUE(folder.isValid());
    const auto file = folder.path("WINCMD.INI");
    const std::string before = section + "IconLib=C:\\old.icl\r\n";
    ASSERT_TRUE(put(file, before));
    TIniFile ini(nameOf(file), western);
    try {
        ini.WriteString("Configuration", "IconLib", "C:\\" + test + ".icl");
        ADD_FAILURE() << "the write was not refused";
    } catch (const ini::WriteError& error) {
        EXPECT_EQ(error.fileName(), nameOf(file));
        EXPECT_FALSE(error.reason().empty()) << "the refusal says no reason";
    }
    EXPECT_TRUE(sameBytes(contentsOf(file), before));
}

} // namespace
