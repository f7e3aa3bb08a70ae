// The rules by which INI text is read and changed, tried on bytes in memory.

#include "IniText.h"

#include <QTest>

#include <optional>
#include <string>

using namespace std::string_literals;

namespace {

QByteArray bytes(const std::string& text) {
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

// The way back from a QByteArray, again by size, so that NUL bytes pass through the data columns
// unharmed.
std::string text(const QByteArray& bytes) {
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// A failure names the first line that differs and shows both, with line
// endings made visible, instead of two walls of bytes.
QString firstDifference(const std::string& actual, const std::string& expected) {
    // A line feed is shown as \n followed by a real line break. Bytes above 0x7F are taken as
    // Latin-1, so each one gives a character even where the text is not valid UTF-8.
    auto visible = [](std::string line) {
        QString shown;
        for (char c : line)
            shown += c == '\r'   ? QStringLiteral("\\r")
                     : c == '\n' ? QStringLiteral("\\n\n")
                                 : QString(QChar::fromLatin1(c));
        return shown;
    };
    // Counts the bytes both texts share at the start and stops at the end of the shorter one, so a
    // text that is merely cut short differs at its own length.
    std::size_t at = 0;
    while (at < actual.size() && at < expected.size() && actual[at] == expected[at])
        ++at;
    const std::size_t lineStart = expected.rfind('\n', at == 0 ? 0 : at - 1);
    const std::size_t from = lineStart == std::string::npos ? 0 : lineStart + 1;
    // At most 60 bytes of each text are shown. Both go into a single arg call, so a place marker
    // such as %4 inside the first is not filled in by the second.
    return QStringLiteral("first difference at byte %1, line %2\n  actual:   %3\n  expected: %4")
        .arg(at)
        .arg(std::count(expected.begin(), expected.begin() + static_cast<std::ptrdiff_t>(from),
                        '\n') +
             1)
        .arg(visible(actual.substr(from, 60)), visible(expected.substr(from, 60)));
}

} // namespace

// Works on strings in memory, so there is no init and no folder. Rows travel as QByteArray and are
// turned into std::string just before the calls.
class IniTextTest : public QObject {
    Q_OBJECT

private slots:
    void reading_data();
    void reading();
    void writing_data();
    void writing();
    void writingWhatIsThereAlreadyChangesNothing_data();
    void writingWhatIsThereAlreadyChangesNothing();
    void everyValueReadsBackExactly_data();
    void everyValueReadsBackExactly();
    void storableNamesAndValues_data();
    void storableNamesAndValues();
};

void IniTextTest::reading_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("section");
    QTest::addColumn<QByteArray>("key");
    // Tells a key that is missing from one whose value is empty; the value column is empty in both
    // cases.
    QTest::addColumn<bool>("found");
    QTest::addColumn<QByteArray>("value");

    auto row = [](const char* name, const std::string& file, const char* section, const char* key,
                  std::optional<std::string> value) {
        QTest::newRow(name) << bytes(file) << QByteArray(section) << QByteArray(key)
                            << value.has_value() << bytes(value.value_or(""));
    };
    row("plain", "[Configuration]\r\nIconLib=C:\\red.icl\r\n", "Configuration", "IconLib",
        "C:\\red.icl");
    row("empty file", "", "Configuration", "IconLib", std::nullopt);
    row("missing section", "[Other]\r\nIconLib=x\r\n", "Configuration", "IconLib", std::nullopt);
    row("missing key", "[Configuration]\r\nOther=x\r\n", "Configuration", "IconLib", std::nullopt);
    row("empty value is a value", "[s]\r\nk=\r\n", "s", "k", "");
    row("section and key ignore letter case", "[CONFIGURATION]\r\niconlib=v\r\n", "Configuration",
        "IconLib", "v");
    // The two byte pairs are a capital and a small letter in UTF-8. Letter case is ignored for
    // ASCII alone, so they are different names.
    row("non-ASCII letters are compared exactly", "[\xC3\x84]\r\nk=v\r\n", "\xC3\xA4", "k",
        std::nullopt);
    // The key ends at the first equals sign, and a later one belongs to the value. Blanks are cut
    // from the ends but kept inside.
    row("blanks around names and value", "[ s ]\r\n\t My Key \t=  a = b \t\r\n", "s", "My Key",
        "a = b");
    row("blanks around the names asked for", "[s]\r\nk=v\r\n", " s\t", " k ", "v");
    // Quotes are what let a value begin or end with blanks, since those outside the quotes are cut
    // off.
    row("double quotes removed, inner blanks kept", "[s]\r\nk=\" a b \"\r\n", "s", "k", " a b ");
    row("single quotes removed", "[s]\r\nk='x'\r\n", "s", "k", "x");
    row("unbalanced quote stays", "[s]\r\nk=\"x\r\n", "s", "k", "\"x");
    row("mismatched quotes stay", "[s]\r\nk=\"x'\r\n", "s", "k", "\"x'");
    // One character is both first and last here, so a pair needs at least two characters before it
    // is removed.
    row("lone quote stays", "[s]\r\nk=\"\r\n", "s", "k", "\"");
    row("semicolon line is a comment", "[s]\r\n;k=commented\r\nk=v\r\n", "s", "k", "v");
    // Blanks before the semicolon do not matter. Were this line an entry, its key would be "; k"
    // and not "k".
    row("indented comment", "[s]\r\n  ; k=commented\r\n", "s", "k", std::nullopt);
    row("hash starts no comment", "[s]\r\n#k=v\r\n", "s", "#k", "v");
    row("semicolon inside a value is kept", "[s]\r\nk=a ; b\r\n", "s", "k", "a ; b");
    row("line without equals is no entry", "[s]\r\nk\r\nk=v\r\n", "s", "k", "v");
    row("lines before any section belong to none", "k=outside\r\n[s]\r\nj=1\r\n", "s", "k",
        std::nullopt);
    row("text after the closing bracket ignored", "[s] trailing\r\nk=v\r\n", "s", "k", "v");
    // In "[a]b]" the last bracket closes the name, giving "a]b". In the row above, the last
    // bracket is the one right after "s", so both rows follow the same rule.
    row("name runs to the last bracket", "[a]b]\r\nk=v\r\n", "a]b", "k", "v");
    // "[t" opens no section, so the key after it still belongs to "s".
    row("bracket without close is no header", "[s]\r\n[t\r\nk=v\r\n", "s", "k", "v");
    row("first of duplicate sections wins", "[s]\r\nk=1\r\n[s]\r\nk=2\r\n", "s", "k", "1");
    // [S] has the same name as [s] when letter case is ignored, but sections are not merged: the
    // search ends with the first one even when the key is missing there.
    row("later duplicate section is not read", "[s]\r\nj=1\r\n[S]\r\nk=2\r\n", "s", "k",
        std::nullopt);
    row("first of duplicate keys wins", "[s]\r\nk=1\r\nK=2\r\n", "s", "k", "1");
    row("key of the next section not taken", "[s]\r\n[t]\r\nk=v\r\n", "s", "k", std::nullopt);
    row("LF endings", "[s]\nk=v\n", "s", "k", "v");
    row("CR endings", "[s]\rk=v\r", "s", "k", "v");
    // CRLF, LF and a lone CR each end a line within one file, and the last line needs no ending.
    row("mixed endings", "[a]\r\nx=1\n[s]\rk=v", "s", "k", "v");
    row("no final line ending", "[s]\r\nk=v", "s", "k", "v");
    // If the mark were not skipped, the first line would not start with a bracket and the section
    // would be lost.
    row("UTF-8 byte-order mark before the first section", "\xEF\xBB\xBF[s]\r\nk=v\r\n", "s", "k",
        "v");
    row("bytes above 0x7F and NUL kept", "[s]\r\nk=\xE9t\xE9\0x\r\n"s, "s", "k", "\xE9t\xE9\0x"s);
    // Compared in full, so a fixed buffer that cut the value would be noticed.
    row("long value comes back whole", "[s]\r\nk=" + std::string(5000, 'x') + "\r\n", "s", "k",
        std::string(5000, 'x'));
}

void IniTextTest::reading() {
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, section);
    QFETCH(QByteArray, key);
    QFETCH(bool, found);
    QFETCH(QByteArray, value);

    const auto actual = ini::findValue(text(file), text(section), text(key));
    QCOMPARE(actual.has_value(), found);
    // The value is looked at only when one is expected; the optional holds nothing otherwise.
    if (found)
        QCOMPARE(bytes(*actual), value);
}

void IniTextTest::writing_data() {
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("section");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QByteArray>("after");

    auto row = [](const char* name, const std::string& before, const char* section, const char* key,
                  const std::string& value, const std::string& after) {
        QTest::newRow(name) << bytes(before) << QByteArray(section) << QByteArray(key)
                            << bytes(value) << bytes(after);
    };
    // Holds what a careless rewrite would lose: a comment, an indented key, a line without equals,
    // a blank line and a second section.
    const std::string wincmd = "; Windows Commander settings\r\n"
                               "[Configuration]\r\n"
                               "  IconLib = C:\\old.icl  \r\n"
                               "Odd line without equals\r\n"
                               "\r\n"
                               "[Layout]\r\n"
                               "ButtonBar=1\r\n";
    // The indent before the key stays, while the blanks around the equals sign and after the old
    // value go: the line is written anew from the end of the key.
    row("replace in place, every other byte kept", wincmd, "Configuration", "IconLib",
        "/new/red.icl",
        "; Windows Commander settings\r\n"
        "[Configuration]\r\n"
        "  IconLib=/new/red.icl\r\n"
        "Odd line without equals\r\n"
        "\r\n"
        "[Layout]\r\n"
        "ButtonBar=1\r\n");
    row("replace keeps the file's spelling of names", "[CONFIGURATION]\nICONLIB=x\n",
        "Configuration", "IconLib", "y", "[CONFIGURATION]\nICONLIB=y\n");
    // The write changes the same entry that a read finds. Changing the second would leave the old
    // value to be read back.
    row("replace only the first of duplicate keys", "[s]\r\nk=1\r\nk=2\r\n", "s", "k", "3",
        "[s]\r\nk=3\r\nk=2\r\n");
    row("replace in the first of duplicate sections", "[s]\r\nk=1\r\n[s]\r\nk=2\r\n", "s", "k", "3",
        "[s]\r\nk=3\r\n[s]\r\nk=2\r\n");
    row("replace keeps a byte-order mark", "\xEF\xBB\xBF[s]\r\nk=1\r\n", "s", "k", "2",
        "\xEF\xBB\xBF[s]\r\nk=2\r\n");
    // Text with a NUL byte is edited here like any other. The refusal of such files belongs to
    // writing a file, not to this step.
    row("replace keeps mixed endings and bytes above 0x7F", "[s]\nk=1\r\n\xE9=\xFF\0\r[t]\n"s, "s",
        "k", "2", "[s]\nk=2\r\n\xE9=\xFF\0\r[t]\n"s);
    row("replace on a last line without ending", "[s]\r\nk=1", "s", "k", "2", "[s]\r\nk=2");
    row("replace with an empty value", "[s]\r\nk=1\r\n", "s", "k", "", "[s]\r\nk=\r\n");
    row("new key after the section's last line, blank lines kept", wincmd, "Layout", "IconLib", "v",
        wincmd + "IconLib=v\r\n");
    // The new line goes above the blank lines, so they still separate the two sections.
    row("new key before blank lines that precede the next section",
        "[a]\r\nx=1\r\n\r\n\r\n[b]\r\ny=2\r\n", "a", "k", "v",
        "[a]\r\nx=1\r\nk=v\r\n\r\n\r\n[b]\r\ny=2\r\n");
    // A comment counts as a line of the section, so the new key goes below it; only blank lines at
    // the end are stepped over.
    row("new key after a comment that closes the section", "[a]\nx=1\n; note\n\n[b]\n", "a", "k",
        "v", "[a]\nx=1\n; note\nk=v\n\n[b]\n");
    row("new key in an empty section", "[a]\n[b]\n", "a", "k", "v", "[a]\nk=v\n[b]\n");
    // The old last line first gets an ending of its own, or the key would be glued to "x=1".
    row("new key in a section that ends the file without line ending", "[a]\r\nx=1", "a", "k", "v",
        "[a]\r\nx=1\r\nk=v\r\n");
    // The first ending in the file is the LF after the header, so the new line ends in LF although
    // the line just before it ends in CRLF.
    row("new key takes the file's first line ending", "[a]\nx=1\r\n", "a", "k", "v",
        "[a]\nx=1\r\nk=v\n");
    // The first ending is CR, but a CR in front of the blank line's LF would be read as one CRLF
    // and the blank line would vanish. The new line therefore ends in CRLF, and the LF after it
    // remains a line.
    row("new key with CR endings before an LF blank line", "[a]\rx=1\n\n[b]\r", "a", "k", "v",
        "[a]\rx=1\nk=v\r\n\n[b]\r");
    row("new section appended without a blank line", "[a]\r\nx=1\r\n", "Configuration", "IconLib",
        "v", "[a]\r\nx=1\r\n[Configuration]\r\nIconLib=v\r\n");
    row("new section after a last line without ending", "[a]\nx=1", "s", "k", "v",
        "[a]\nx=1\n[s]\nk=v\n");
    // With no ending to copy, CRLF is used.
    row("new section in an empty file", "", "Configuration", "IconLib", "v",
        "[Configuration]\r\nIconLib=v\r\n");
    // The mark stays at the very start and the header follows it directly, with no line ending
    // between them.
    row("new section after only a byte-order mark", "\xEF\xBB\xBF", "s", "k", "v",
        "\xEF\xBB\xBF[s]\r\nk=v\r\n");
    row("new section when the name is only in a comment", "; [s]\n", "s", "k", "v",
        "; [s]\n[s]\nk=v\n");
    row("names asked with blanks are written trimmed", "", " s ", " k ", "v", "[s]\r\nk=v\r\n");
    // Written plain, the blanks would be cut off by the next read.
    row("value with blanks at its ends is quoted", "[s]\r\nk=1\r\n", "s", "k", " C:\\x.icl ",
        "[s]\r\nk=\" C:\\x.icl \"\r\n");
    // A read removes one enclosing pair, so 'x' written plain would come back as x. Wrapped in
    // double quotes it loses just those.
    row("value enclosed in quotes is quoted again", "", "s", "k", "'x'", "[s]\r\nk=\"'x'\"\r\n");
    // The value neither starts nor ends with a quote, so a read removes nothing and no wrapping is
    // needed.
    row("value with quotes inside is written plain", "", "s", "k", "a \"b\" c",
        "[s]\r\nk=a \"b\" c\r\n");
    row("value with semicolon and equals written plain", "", "s", "k", "a;b=c",
        "[s]\r\nk=a;b=c\r\n");
}

void IniTextTest::writing() {
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, section);
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, value);
    QFETCH(QByteArray, after);

    const auto written = ini::withValue(text(before), text(section), text(key), text(value));
    // withValue returns nothing when the text would stay as it is; each row here does change
    // something.
    QVERIFY2(written.has_value(), "the write was taken for one that changes nothing");
    QVERIFY2(*written == text(after), qPrintable(firstDifference(*written, text(after))));
    // The edited text must also be understood by the reader, which ties the quoting rules of
    // writing to those of reading.
    const auto readBack = ini::findValue(*written, text(section), text(key));
    QVERIFY(readBack.has_value());
    QCOMPARE(bytes(*readBack), value);
}

void IniTextTest::writingWhatIsThereAlreadyChangesNothing_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("value");
    QTest::newRow("same text") << QByteArray("[s]\r\nk=v\r\n") << QByteArray("v");
    // The comparison is made on the value as read, so different spacing alone is no reason to
    // rewrite the line.
    QTest::newRow("same value, other spacing")
        << QByteArray("[s]\r\n k = v \r\n") << QByteArray("v");
    QTest::newRow("same value in quotes") << QByteArray("[s]\r\nk=\" v\"\r\n") << QByteArray(" v");
}

void IniTextTest::writingWhatIsThereAlreadyChangesNothing() {
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, value);
    QVERIFY(!ini::withValue(text(file), "s", "k", text(value)).has_value());
}

void IniTextTest::everyValueReadsBackExactly_data() {
    QTest::addColumn<QByteArray>("value");
    // Quotes, blanks and marks that mean something elsewhere in a file, each tried as a value; the
    // last one is not valid UTF-8.
    for (const char* value : {"", " ", "\t", "\"", "''", "\"\"", " a", "a ", "\"a\"", "'a'", "\"a'",
                              "a\"", "=", ";", "[x]", "\x80\xFF"})
        QTest::newRow(value) << QByteArray(value);
}

void IniTextTest::everyValueReadsBackExactly() {
    QFETCH(QByteArray, value);
    // The three files lead to three kinds of edit: adding a section, replacing a value, and adding
    // a key to a section that exists.
    for (const std::string file : {"", "[s]\r\nk=old\r\n", "[s]\nother=1\n\n[t]\n"}) {
        // An empty result means no change was needed, and then the file as it was is the text to
        // read.
        const auto written = ini::withValue(file, "s", "k", text(value)).value_or(file);
        QCOMPARE(bytes(ini::findValue(written, "s", "k").value_or("<missing>")), value);
    }
}

void IniTextTest::storableNamesAndValues_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("value");
    QTest::addColumn<bool>("section");
    QTest::addColumn<bool>("key");
    auto row = [](const char* name, const std::string& text, bool value, bool section, bool key) {
        QTest::newRow(name) << bytes(text) << value << section << key;
    };
    row("plain", "IconLib", true, true, true);
    row("empty", "", true, false, false);
    // A name is trimmed, so blanks alone leave nothing of it. A value of blanks can be stored,
    // because it is written in quotes.
    row("blanks only", "  ", true, false, false);
    row("line feed", "a\nb", false, false, false);
    // A lone CR ends a line just as LF does, so neither can stand in a name or a value.
    row("carriage return", "a\rb", false, false, false);
    row("NUL", "a\0b"s, false, false, false);
    // A read ends the key at the first equals sign, so key "a=b" would come back as key "a". In a
    // header or a value the sign has no such meaning.
    row("equals", "a=b", true, true, false);
    // As a key this would turn its line into a comment, while in a header the opening bracket
    // comes first.
    row("starts like a comment", ";a", true, true, false);
    // As a key, "[a]=v" would be read as a header. As a section it becomes "[[a]]", and since the
    // name runs to the last bracket it reads back as "[a]".
    row("starts like a section", "[a]", true, true, false);
}

void IniTextTest::storableNamesAndValues() {
    QFETCH(QByteArray, text);
    QFETCH(bool, value);
    QFETCH(bool, section);
    QFETCH(bool, key);
    // The fetched variable named text hides the helper function, so the function is called with a
    // leading ::.
    const std::string name = ::text(text);
    QCOMPARE(ini::isStorableValue(name), value);
    QCOMPARE(ini::isStorableSectionName(name), section);
    QCOMPARE(ini::isStorableKeyName(name), key);
}

// No application object is created; these tests need no event loop.
QTEST_APPLESS_MAIN(IniTextTest)
#include "tst_initext.moc"
