// The rules by which INI text is read and changed, tried on bytes in memory.
// The same rows run on Linux and on Windows.

#include "ByteSearch.h"
#include "IniText.h"
#include "Rows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

using namespace std::string_literals;
using testsupport::RowName;
using testsupport::sameBytes;

namespace {

// One file text and one lookup in it. The texts are std::string so that a row can carry NUL bytes,
// and `value` is optional because an absent key and an empty one differ: "k=" expects "", while a
// file without the key expects nothing.
struct ReadingRow {
    const char* name;
    std::string file;
    std::string section;
    std::string key;
    std::optional<std::string> value; // nothing: the caller gets the default
};

// GoogleTest finds this through argument-dependent lookup, so it has to stay in the same namespace
// as the row type. Without it a failing row would be shown as a dump of the struct's raw bytes.
void PrintTo(const ReadingRow& row, std::ostream* out) {
    testsupport::printRowName(row, out);
}

// Literals with a NUL need the s suffix: built from a plain pointer, the string would stop at the
// NUL and the row would lose the "x" that follows it. Two rules act in order here: blanks around a
// value go first, then one matching pair of enclosing quotes, so k=" a b " gives " a b " with its
// blanks. Among duplicate sections the lookup stays in the first: with j in [s] and k in a later
// [S], k is not found.
const ReadingRow readingRows[] = {
    {"plain", "[Configuration]\r\nIconLib=C:\\red.icl\r\n", "Configuration", "IconLib",
     "C:\\red.icl"},
    {"empty file", "", "Configuration", "IconLib", std::nullopt},
    {"missing section", "[Other]\r\nIconLib=x\r\n", "Configuration", "IconLib", std::nullopt},
    {"missing key", "[Configuration]\r\nOther=x\r\n", "Configuration", "IconLib", std::nullopt},
    {"empty value is a value", "[s]\r\nk=\r\n", "s", "k", ""},
    {"section and key ignore letter case", "[CONFIGURATION]\r\niconlib=v\r\n", "Configuration",
     "IconLib", "v"},
    {"non-ASCII letters are compared exactly", "[\xC3\x84]\r\nk=v\r\n", "\xC3\xA4", "k",
     std::nullopt},
    {"blanks around names and value", "[ s ]\r\n\t My Key \t=  a = b \t\r\n", "s", "My Key",
     "a = b"},
    {"blanks around the names asked for", "[s]\r\nk=v\r\n", " s\t", " k ", "v"},
    {"double quotes removed, inner blanks kept", "[s]\r\nk=\" a b \"\r\n", "s", "k", " a b "},
    {"single quotes removed", "[s]\r\nk='x'\r\n", "s", "k", "x"},
    {"unbalanced quote stays", "[s]\r\nk=\"x\r\n", "s", "k", "\"x"},
    {"mismatched quotes stay", "[s]\r\nk=\"x'\r\n", "s", "k", "\"x'"},
    {"lone quote stays", "[s]\r\nk=\"\r\n", "s", "k", "\""},
    {"semicolon line is a comment", "[s]\r\n;k=commented\r\nk=v\r\n", "s", "k", "v"},
    {"indented comment", "[s]\r\n  ; k=commented\r\n", "s", "k", std::nullopt},
    {"hash starts no comment", "[s]\r\n#k=v\r\n", "s", "#k", "v"},
    {"semicolon inside a value is kept", "[s]\r\nk=a ; b\r\n", "s", "k", "a ; b"},
    // The Windows functions take a line that is just the key's name as that
    // key, with no value: the first match, so a later "k=v" is not read.
    {"key line without equals gives the default", "[s]\r\nk\r\nk=v\r\n", "s", "k", std::nullopt},
    {"key line without equals, blanks and letter case aside", "[s]\r\n\t ICONLIB \r\nIconLib=v\r\n",
     "s", "IconLib", std::nullopt},
    {"other line without equals is no entry", "[s]\r\nk2\r\nk=v\r\n", "s", "k", "v"},
    {"commented key name is no entry", "[s]\r\n;k\r\nk=v\r\n", "s", "k", "v"},
    {"lines before any section belong to none", "k=outside\r\n[s]\r\nj=1\r\n", "s", "k",
     std::nullopt},
    {"text after the closing bracket ignored", "[s] trailing\r\nk=v\r\n", "s", "k", "v"},
    {"name runs to the last bracket", "[a]b]\r\nk=v\r\n", "a]b", "k", "v"},
    {"bracket without close is no header", "[s]\r\n[t\r\nk=v\r\n", "s", "k", "v"},
    {"first of duplicate sections wins", "[s]\r\nk=1\r\n[s]\r\nk=2\r\n", "s", "k", "1"},
    {"later duplicate section is not read", "[s]\r\nj=1\r\n[S]\r\nk=2\r\n", "s", "k", std::nullopt},
    {"first of duplicate keys wins", "[s]\r\nk=1\r\nK=2\r\n", "s", "k", "1"},
    {"key of the next section not taken", "[s]\r\n[t]\r\nk=v\r\n", "s", "k", std::nullopt},
    {"LF endings", "[s]\nk=v\n", "s", "k", "v"},
    {"CR endings", "[s]\rk=v\r", "s", "k", "v"},
    {"mixed endings", "[a]\r\nx=1\n[s]\rk=v", "s", "k", "v"},
    {"no final line ending", "[s]\r\nk=v", "s", "k", "v"},
    {"UTF-8 byte-order mark before the first section", "\xEF\xBB\xBF[s]\r\nk=v\r\n", "s", "k", "v"},
    // A header is a line whose first byte after blanks is "[", wherever the
    // line starts: after CR LF, LF, a lone CR, the byte-order mark.
    {"indented header", "[a]\r\n \t[s]\r\nk=v\r\n", "s", "k", "v"},
    {"indented header after a lone CR", "[a]\rx=1\r  [s]\rk=v", "s", "k", "v"},
    {"indented header after the byte-order mark", "\xEF\xBB\xBF\t[s]\r\nk=v\r\n", "s", "k", "v"},
    {"bracket inside a line before the section is no header",
     "[a]\r\nx= [s]\r\nk=wrong\r\n[s]\r\nk=v\r\n", "s", "k", "v"},
    {"bracket without close before the section is no header", "[s\r\nk=wrong\r\n[s]\r\nk=v\r\n",
     "s", "k", "v"},
    {"header after a long line without brackets",
     "[a]\r\nx=" + std::string(300, 'y') + "\r\n[s]\r\nk=v\r\n", "s", "k", "v"},
    {"bytes above 0x7F and NUL kept", "[s]\r\nk=\xE9t\xE9\0x\r\n"s, "s", "k", "\xE9t\xE9\0x"s},
    {"long value comes back whole", "[s]\r\nk=" + std::string(5000, 'x') + "\r\n", "s", "k",
     std::string(5000, 'x')},
};

class Reading : public ::testing::TestWithParam<ReadingRow> {};

// Runs one lookup per row. Presence is compared before content, so a key that is missing and one
// that is empty cannot pass for each other.
TEST_P(Reading, GivesTheStoredValueOrNothing) {
    const ReadingRow& row = GetParam();
    const auto actual = ini::findValue(row.file, row.section, row.key);
    // Has to be fatal: the next step dereferences `row.value` whenever `actual` holds something,
    // which is valid just when both sides agree on presence.
    ASSERT_EQ(actual.has_value(), row.value.has_value());
    if (actual) {
        EXPECT_TRUE(sameBytes(*actual, *row.value));
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, Reading, ::testing::ValuesIn(readingRows), RowName());

// One write, with the whole file before and after it. A row has to describe a real change, because
// the test fails when the write reports that nothing is to be done; cases without a change belong
// in UnchangedRow.
struct WritingRow {
    const char* name;
    std::string before;
    std::string section;
    std::string key;
    std::string value;
    // The complete expected text rather than the key's line alone, so that a byte lost or altered
    // elsewhere in the file fails the row too.
    std::string after;
};

void PrintTo(const WritingRow& row, std::ostream* out) {
    testsupport::printRowName(row, out);
}

// Has to stand above `writingRows`, which copies it: objects like these are built in order of
// definition within a file. It puts blanks around "=" and after the value, so replacing the value
// shows what survives: the indentation stays, while "IconLib = C:\old.icl  " closes up to
// "IconLib=/new/red.icl".
const std::string wincmd = "; Windows Commander settings\r\n"
                           "[Configuration]\r\n"
                           "  IconLib = C:\\old.icl  \r\n"
                           "Odd line without equals\r\n"
                           "\r\n"
                           "[Layout]\r\n"
                           "ButtonBar=1\r\n";

// An added line takes the file's first line ending, or CR LF where the file has none, as with an
// empty file or a lone byte-order mark. One row departs from that for a reason: in
// "[a]\rx=1\n\n[b]\r" the first ending is CR, but "k=v\r" placed before the blank line's "\n"
// would join it into a single CR LF and swallow the blank line. The new line therefore ends in CR
// LF, and the old "\n" still stands as a line of its own.
const WritingRow writingRows[] = {
    {"replace in place, every other byte kept", wincmd, "Configuration", "IconLib", "/new/red.icl",
     "; Windows Commander settings\r\n"
     "[Configuration]\r\n"
     "  IconLib=/new/red.icl\r\n"
     "Odd line without equals\r\n"
     "\r\n"
     "[Layout]\r\n"
     "ButtonBar=1\r\n"},
    {"replace keeps the file's spelling of names", "[CONFIGURATION]\nICONLIB=x\n", "Configuration",
     "IconLib", "y", "[CONFIGURATION]\nICONLIB=y\n"},
    {"replace only the first of duplicate keys", "[s]\r\nk=1\r\nk=2\r\n", "s", "k", "3",
     "[s]\r\nk=3\r\nk=2\r\n"},
    {"replace in the first of duplicate sections", "[s]\r\nk=1\r\n[s]\r\nk=2\r\n", "s", "k", "3",
     "[s]\r\nk=3\r\n[s]\r\nk=2\r\n"},
    {"replace keeps a byte-order mark", "\xEF\xBB\xBF[s]\r\nk=1\r\n", "s", "k", "2",
     "\xEF\xBB\xBF[s]\r\nk=2\r\n"},
    {"replace keeps mixed endings and bytes above 0x7F", "[s]\nk=1\r\n\xE9=\xFF\0\r[t]\n"s, "s",
     "k", "2", "[s]\nk=2\r\n\xE9=\xFF\0\r[t]\n"s},
    {"replace on a last line without ending", "[s]\r\nk=1", "s", "k", "2", "[s]\r\nk=2"},
    {"replace with an empty value", "[s]\r\nk=1\r\n", "s", "k", "", "[s]\r\nk=\r\n"},
    // As the Windows functions do: the first matching line is the key's, with
    // or without "=", and a line added after it would never be read.
    {"key line without equals is replaced", "[Configuration]\r\nIconLib\r\nIconLib=C:\\x.icl\r\n",
     "Configuration", "IconLib", "/new/red.icl",
     "[Configuration]\r\nIconLib=/new/red.icl\r\nIconLib=C:\\x.icl\r\n"},
    {"key line without equals keeps indentation, spelling and ending", "[s]\n  ICONLIB \t\n[t]\n",
     "s", "IconLib", "v", "[s]\n  ICONLIB=v\n[t]\n"},
    {"key line without equals takes an empty value", "[s]\r\nk", "s", "k", "", "[s]\r\nk="},
    {"commented key name is not replaced", "[s]\r\n;k\r\n", "s", "k", "v", "[s]\r\n;k\r\nk=v\r\n"},
    {"new key after the section's last line, blank lines kept", wincmd, "Layout", "IconLib", "v",
     wincmd + "IconLib=v\r\n"},
    {"new key before blank lines that precede the next section",
     "[a]\r\nx=1\r\n\r\n\r\n[b]\r\ny=2\r\n", "a", "k", "v",
     "[a]\r\nx=1\r\nk=v\r\n\r\n\r\n[b]\r\ny=2\r\n"},
    {"new key after a comment that closes the section", "[a]\nx=1\n; note\n\n[b]\n", "a", "k", "v",
     "[a]\nx=1\n; note\nk=v\n\n[b]\n"},
    {"new key in an empty section", "[a]\n[b]\n", "a", "k", "v", "[a]\nk=v\n[b]\n"},
    {"new key in a section that ends the file without line ending", "[a]\r\nx=1", "a", "k", "v",
     "[a]\r\nx=1\r\nk=v\r\n"},
    {"new key takes the file's first line ending", "[a]\nx=1\r\n", "a", "k", "v",
     "[a]\nx=1\r\nk=v\n"},
    {"new key with CR endings before an LF blank line", "[a]\rx=1\n\n[b]\r", "a", "k", "v",
     "[a]\rx=1\nk=v\r\n\n[b]\r"},
    {"new section appended without a blank line", "[a]\r\nx=1\r\n", "Configuration", "IconLib", "v",
     "[a]\r\nx=1\r\n[Configuration]\r\nIconLib=v\r\n"},
    {"new section after a last line without ending", "[a]\nx=1", "s", "k", "v",
     "[a]\nx=1\n[s]\nk=v\n"},
    {"new section in an empty file", "", "Configuration", "IconLib", "v",
     "[Configuration]\r\nIconLib=v\r\n"},
    {"new section after only a byte-order mark", "\xEF\xBB\xBF", "s", "k", "v",
     "\xEF\xBB\xBF[s]\r\nk=v\r\n"},
    {"new section when the name is only in a comment", "; [s]\n", "s", "k", "v",
     "; [s]\n[s]\nk=v\n"},
    {"names asked with blanks are written trimmed", "", " s ", " k ", "v", "[s]\r\nk=v\r\n"},
    {"value with blanks at its ends is quoted", "[s]\r\nk=1\r\n", "s", "k", " C:\\x.icl ",
     "[s]\r\nk=\" C:\\x.icl \"\r\n"},
    {"value enclosed in quotes is quoted again", "", "s", "k", "'x'", "[s]\r\nk=\"'x'\"\r\n"},
    {"value with quotes inside is written plain", "", "s", "k", "a \"b\" c",
     "[s]\r\nk=a \"b\" c\r\n"},
    {"value with semicolon and equals written plain", "", "s", "k", "a;b=c", "[s]\r\nk=a;b=c\r\n"},
};

class Writing : public ::testing::TestWithParam<WritingRow> {};

// Checks the bytes and then the meaning. The second half ties the writer's quoting to the reader's
// unquoting: the value " C:\x.icl " must be written inside double quotes, since the reader would
// trim its blanks, and 'x' gets an outer pair because the reader strips one pair.
TEST_P(Writing, ChangesOnlyTheKeysLineAndReadsBack) {
    const WritingRow& row = GetParam();
    const auto written = ini::withValue(row.before, row.section, row.key, row.value);
    // An empty result means the key already holds the value. The check is fatal because `written`
    // is dereferenced right after it.
    ASSERT_TRUE(written.has_value()) << "the write was taken for one that changes nothing";
    EXPECT_TRUE(sameBytes(*written, row.after));
    // Looks up with the row's own spelling of the names, not the file's, so a row asking for " s "
    // and " k " must find what was stored under [s] and k.
    const auto readBack = ini::findValue(*written, row.section, row.key);
    ASSERT_TRUE(readBack.has_value());
    EXPECT_TRUE(sameBytes(*readBack, row.value));
}

INSTANTIATE_TEST_SUITE_P(Rows, Writing, ::testing::ValuesIn(writingRows), RowName());

// Carries no section or key: the test asks for "k" in "s", so a new row's file has to use those
// names.
struct UnchangedRow {
    const char* name;
    std::string file;
    std::string value;
};

void PrintTo(const UnchangedRow& row, std::ostream* out) {
    testsupport::printRowName(row, out);
}

// What counts is the value as the reader gives it, not the text of the line. " k = v " already
// holds "v", so writing "v" must not tidy the spacing, and k=" v" already holds the value with its
// leading blank.
const UnchangedRow unchangedRows[] = {
    {"same text", "[s]\r\nk=v\r\n", "v"},
    {"same value, other spacing", "[s]\r\n k = v \r\n", "v"},
    {"same value in quotes", "[s]\r\nk=\" v\"\r\n", " v"},
};

class WritingWhatIsThereAlready : public ::testing::TestWithParam<UnchangedRow> {};

// The answer has to be an empty optional, not a copy of the same text, so that a caller can tell
// that there is nothing to write.
TEST_P(WritingWhatIsThereAlready, ChangesNothing) {
    EXPECT_FALSE(ini::withValue(GetParam().file, "s", "k", GetParam().value).has_value());
}

INSTANTIATE_TEST_SUITE_P(Rows, WritingWhatIsThereAlready, ::testing::ValuesIn(unchangedRows),
                         RowName());

// A key line without "=" holds no value, not an empty one: writing the empty
// value there must still write.
TEST(KeyLineWithoutEquals, HoldsNoValueSoAnEmptyOneIsWritten) {
    // Comparing the optional itself with the text makes an empty result an ordinary mismatch, with
    // no dereference needed.
    EXPECT_EQ(ini::withValue("[s]\r\nk\r\n", "s", "k", ""), "[s]\r\nk=\r\n");
}

// Large files are searched many bytes at a time; a byte must be found
// wherever it stands against those steps, at the start, inside or at the end
// of one, in a step's tail, and also once the text starts off their bounds.
TEST(SearchingLargeText, FindsAByteAtEveryPlace) {
    constexpr std::size_t length = 300;
    // Cutting 0, 1 or 2 bytes off the front of the view moves its start address against the
    // string's buffer, which is how the search gets to begin at different alignments.
    for (std::size_t skipped = 0; skipped < 3; ++skipped) {
        const std::string plain(length, 'x');
        // Also guards the end of the range: the string's own terminating NUL lies directly behind
        // the view, so a search that looked one byte too far would report it.
        EXPECT_FALSE(ini::holdsNulBytes(std::string_view(plain).substr(skipped)));
        // Starts at `skipped` because the bytes before it are cut out of the view. With `skipped`
        // at 1, a NUL at index 0 would rightly go unreported and the check below would fail.
        for (std::size_t at = skipped; at < length; ++at) {
            std::string text = plain;
            text[at] = '\0';
            EXPECT_TRUE(ini::holdsNulBytes(std::string_view(text).substr(skipped))) << at;
        }
    }
    // Moves the header, the key and their line breaks along by one byte per round. The filler line
    // holds neither "[" nor "=" and comes before any section, so the answer stays "v" throughout;
    // with no filler the text begins with an empty line.
    for (std::size_t filler = 0; filler < length; ++filler) {
        const std::string text = std::string(filler, 'x') + "\n[s]\nk=v\n";
        EXPECT_EQ(ini::findValue(text, "s", "k"), "v") << filler;
    }
}

// A value to write and read back. It must be one that can be stored, so without line breaks or
// NUL.
struct ValueRow {
    const char* name;
    std::string value;
};

void PrintTo(const ValueRow& row, std::ostream* out) {
    testsupport::printRowName(row, out);
}

// Mostly values that a plain "k=" line would not give back, or that resemble other syntax. Written
// bare, " a" would lose its blank and two double quotes would be read as an enclosing pair around
// nothing.
const ValueRow values[] = {
    {"empty", ""},
    {"space", " "},
    {"tab", "\t"},
    {"double quote", "\""},
    {"two single quotes", "''"},
    {"two double quotes", "\"\""},
    {"leading blank", " a"},
    {"trailing blank", "a "},
    {"in double quotes", "\"a\""},
    {"in single quotes", "'a'"},
    {"mismatched quotes", "\"a'"},
    {"trailing quote", "a\""},
    {"equals", "="},
    {"semicolon", ";"},
    {"like a section header", "[x]"},
    {"bytes 0x80 and 0xFF", "\x80\xFF"},
};

class EveryValue : public ::testing::TestWithParam<ValueRow> {};

// The four files lead the write down different paths: creating the section, replacing a value,
// adding a key ahead of a blank line, and filling in a key line that has no "=".
TEST_P(EveryValue, ReadsBackExactly) {
    const std::string& value = GetParam().value;
    for (const std::string file : {"", "[s]\r\nk=old\r\n", "[s]\nother=1\n\n[t]\n", "[s]\nk\n"}) {
        SCOPED_TRACE("file: " + testsupport::visible(file));
        // Where the write reports no change, the file is read as it stands, so a value wrongly
        // taken for present shows up in the comparison below.
        const auto written = ini::withValue(file, "s", "k", value).value_or(file);
        // The marker keeps a missing key from passing for an empty value, which is the first row;
        // no row may use the marker's text as its value.
        EXPECT_TRUE(sameBytes(ini::findValue(written, "s", "k").value_or("<missing>"), value));
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, EveryValue, ::testing::ValuesIn(values), RowName());

// One text judged in three roles, as the rules differ: "a=b" will do as a value or a section name
// but not as a key.
struct NameRow {
    const char* name;
    std::string text;
    bool storableValue;
    bool storableSection;
    bool storableKey;
};

void PrintTo(const NameRow& row, std::ostream* out) {
    testsupport::printRowName(row, out);
}

// Line breaks and NUL are refused in all three roles. Blanks alone make a value, which can be
// quoted, but no name, since names are trimmed down to nothing. As a key, "a=b" would be split at
// its first "=", ";a" would be a comment and "[a]" a header. As a section name "[a]" works,
// because in "[[a]]" the name runs to the last bracket.
const NameRow names[] = {
    {"plain", "IconLib", true, true, true},
    {"empty", "", true, false, false},
    {"blanks only", "  ", true, false, false},
    {"line feed", "a\nb", false, false, false},
    {"carriage return", "a\rb", false, false, false},
    {"NUL", "a\0b"s, false, false, false},
    {"equals", "a=b", true, true, false},
    {"starts like a comment", ";a", true, true, false},
    {"starts like a section", "[a]", true, true, false},
};

class StorableNamesAndValues : public ::testing::TestWithParam<NameRow> {};

TEST_P(StorableNamesAndValues, AreThoseThatReadBack) {
    const NameRow& row = GetParam();
    EXPECT_EQ(ini::isStorableValue(row.text), row.storableValue);
    EXPECT_EQ(ini::isStorableSectionName(row.text), row.storableSection);
    EXPECT_EQ(ini::isStorableKeyName(row.text), row.storableKey);
}

INSTANTIATE_TEST_SUITE_P(Rows, StorableNamesAndValues, ::testing::ValuesIn(names), RowName());

} // namespace

namespace {

// The engine's byte search, a word at a time, against the plain search of
// each byte: at every place within and around a word's reach, at every
// alignment, and among bytes with the high bit set, which its test of a
// word's bytes would take for the one sought if it were wrong.
TEST(FindByteWordAtATime, FindsTheFirstWithinItsRangeOnly) {
    // The fillers need at least 44 bytes, as the loops below write up to index 40 + 3. The second
    // has exactly 44, so lengthen both before raising the limit of `at`.
    const std::string_view fillers[] = {
        "abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJKLMN",
        "\x80\xFF\x7F\x81\xFE\x01\xC3\xA5\x80\xFF\x7F\x81\xFE\x01\xC3"
        "\xA5\x80\xFF\x7F\x81\xFE\x01\xC3\xA5\x80\xFF\x7F\x81\xFE\x01"
        "\xC3\xA5\x80\xFF\x7F\x81\xFE\x01\xC3\xA5\x80\xFF\x7F\x81"};
    for (const std::string_view filler : fillers)
        for (const char sought : {'\n', '\r', '[', '\0', '\x80'})
            for (std::size_t at = 0; at <= 40; ++at) {
                // A fresh copy for each position, so that bytes placed in earlier rounds do not
                // remain and give an earlier match.
                std::string text(filler);
                text[at] = sought;
                text[at + 3] = sought; // a second one, never the answer
                // Steps of 3 share no factor with 8, so the starts 0, 3, 6, 9, 12, 15, 18 and 21
                // cover all eight offsets modulo 8. The ends leave the placed byte just outside
                // the range, make it the last one inside, take in the whole text, or lie 5 past
                // its end, where the search must stop at the text's size. With `from` at `at + 1`
                // and `to` at `at`, the range is reversed and holds nothing.
                for (std::size_t from = 0; from <= at + 1; from += 3)
                    for (const std::size_t to : {at, at + 1, text.size(), text.size() + 5}) {
                        std::size_t expected = std::string_view::npos;
                        // The expected place is worked out rather than taken from `at`, because a
                        // filler may hold the sought byte itself: the second one starts with 0x80,
                        // so a search for that from 0 gives 0 even when the byte was placed at 5.
                        for (std::size_t i = from; i < std::min(to, text.size()); ++i)
                            if (text[i] == sought) {
                                expected = i;
                                break;
                            }
                        ASSERT_EQ(ini::findByteWordAtATime(text, sought, from, to), expected)
                            << "sought " << int(sought) << " placed at " << at << ", from " << from
                            << " to " << to;
                    }
            }
}

// Ranges that are empty from the outset: no text, a start at the text's end, and a start beyond
// both the end of the text and `to`. They must give npos, not wrap round when a length is computed
// from them.
TEST(FindByteWordAtATime, NothingToSearch) {
    EXPECT_EQ(ini::findByteWordAtATime("", '\n', 0, 0), std::string_view::npos);
    EXPECT_EQ(ini::findByteWordAtATime("a\nb", '\n', 3, 3), std::string_view::npos);
    EXPECT_EQ(ini::findByteWordAtATime("a\nb", '\n', 5, 2), std::string_view::npos);
    // `to` is exclusive: the line feed at index 1 lies outside the range 0 to 1 and inside 0 to 2,
    // as the next check shows.
    EXPECT_EQ(ini::findByteWordAtATime("a\nb", '\n', 0, 1), std::string_view::npos);
    EXPECT_EQ(ini::findByteWordAtATime("a\nb", '\n', 0, 2), 1u);
}

} // namespace
