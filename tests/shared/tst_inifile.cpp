// The INI engine on real files: what a read gives, what a write leaves on
// disk, and how a failed write leaves the file. The same rows run on Linux
// and on Windows; rows for what only one system has are marked so.

#include "IniEngine.h"
#include "Rows.h"
#include "TIniFile.h"
#include "TestFiles.h"
#include "TestSystem.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace std::string_literals;
using testsupport::contentsOf;
using testsupport::entriesOf;
using testsupport::makeReadOnly;
using testsupport::nameOf;
using testsupport::put;
using testsupport::RowName;
using testsupport::sameBytes;
using testsupport::TemporaryFolder;
namespace fs = std::filesystem;

namespace {

const std::string wincmd = "[Configuration]\r\nIconLib=C:\\old.icl\r\n[Layout]\r\nx=1\r\n";
const std::string utf16 = "\xFF\xFE[\0s\0]\0"s;

class IniFile : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }

    TemporaryFolder folder;
};

// What a read is tried on: each row's fixture makes it in the test's folder
// and gives its name.
using ReadingFixture = fs::path (*)(const TemporaryFolder&);

struct ReadingRow {
    const char* name;
    ReadingFixture make;
};

void PrintTo(const ReadingRow& row, std::ostream* out) {
    testsupport::printRowName(row, out);
}

fs::path missingFile(const TemporaryFolder& folder) {
    return folder.path("WINCMD.INI");
}

fs::path missingFolder(const TemporaryFolder& folder) {
    return folder.path("nowhere/WINCMD.INI");
}

fs::path folderOfTheName(const TemporaryFolder& folder) {
    EXPECT_TRUE(fs::create_directory(folder.path("WINCMD.INI")));
    return folder.path("WINCMD.INI");
}

fs::path utf16File(const TemporaryFolder& folder) {
    EXPECT_TRUE(put(folder.path("WINCMD.INI"), utf16));
    return folder.path("WINCMD.INI");
}

fs::path fileWithOtherSection(const TemporaryFolder& folder) {
    EXPECT_TRUE(put(folder.path("WINCMD.INI"), "[Other]\r\nIconLib=x\r\n"));
    return folder.path("WINCMD.INI");
}

#ifdef _WIN32
fs::path device(const TemporaryFolder&) {
    return "NUL";
}
#else
fs::path device(const TemporaryFolder&) {
    return "/dev/zero";
}

fs::path fifo(const TemporaryFolder& folder) {
    EXPECT_EQ(::mkfifo(folder.path("WINCMD.INI").c_str(), 0644), 0);
    return folder.path("WINCMD.INI");
}

fs::path unreadableFile(const TemporaryFolder& folder) {
    EXPECT_TRUE(put(folder.path("WINCMD.INI"), wincmd));
    EXPECT_EQ(::chmod(folder.path("WINCMD.INI").c_str(), 0200), 0);
    return folder.path("WINCMD.INI");
}
#endif

const ReadingRow readingRows[] = {
    {"missing file", missingFile},
    {"missing folder", missingFolder},
    {"a folder", folderOfTheName},
    {"a device", device},
    {"a UTF-16 file", utf16File},
    {"missing section", fileWithOtherSection},
#ifndef _WIN32
    {"a FIFO, without waiting for a writer", fifo},
    {"an unreadable file", unreadableFile},
#endif
};

class ReadingGivesTheDefault : public IniFile, public ::testing::WithParamInterface<ReadingRow> {};

TEST_P(ReadingGivesTheDefault, WhenNothingMatches) {
    const fs::path file = GetParam().make(folder);
    EXPECT_EQ(TIniFile(nameOf(file)).ReadString("Configuration", "IconLib", "default"), "default");
}

INSTANTIATE_TEST_SUITE_P(Rows, ReadingGivesTheDefault, ::testing::ValuesIn(readingRows), RowName());

// A write that must fail, as each row's fixture sets it up.
struct FailingWrite {
    fs::path file;
    std::string before; // what the file holds, where it is a file
    std::string value = "/icons/red.icl";
};

using FailingFixture = FailingWrite (*)(const TemporaryFolder&);

struct FailingRow {
    const char* name;
    FailingFixture make;
    const char* reason; // the line the error display shows beneath the first
};

// The reasons, in the user's words.
const char* const readOnly = "The file is read-only.";
const char* const missingFolderReason = "The folder for the file does not exist.";
const char* const notAFile = "A folder or a device has that name, not a file.";
const char* const notText = "The file is not a text file.";
const char* const inUtf16 = "The file is in UTF-16 (Unicode), which cannot be changed here.";
const char* const lineBreak = "The text to write holds a line break or a NUL byte.";

void PrintTo(const FailingRow& row, std::ostream* out) {
    testsupport::printRowName(row, out);
}

FailingWrite intoMissingFolder(const TemporaryFolder& folder) {
    return {folder.path("nowhere/WINCMD.INI"), {}};
}

FailingWrite intoReadOnlyFile(const TemporaryFolder& folder) {
    EXPECT_TRUE(put(folder.path("WINCMD.INI"), wincmd));
    EXPECT_TRUE(makeReadOnly(folder.path("WINCMD.INI")));
    return {folder.path("WINCMD.INI"), wincmd};
}

FailingWrite intoAFolder(const TemporaryFolder& folder) {
    return {folderOfTheName(folder), {}};
}

FailingWrite intoUtf16File(const TemporaryFolder& folder) {
    return {utf16File(folder), utf16};
}

// A program chosen in WINCMD.INI's place: the start of an executable, whose
// header holds NUL bytes, and a few lines of text further on.
FailingWrite intoAProgramFile(const TemporaryFolder& folder) {
    const std::string program = "MZ\x90\0\x03\0\0\0\x04\0\0\0\xFF\xFF\0\0"
                                "This program cannot be run in DOS mode.\r\r\n$\0\0\0"
                                "[Configuration]\r\nIconLib=C:\\old.icl\r\n"s;
    EXPECT_TRUE(put(folder.path("WINCMD.INI"), program));
    return {folder.path("WINCMD.INI"), program};
}

FailingWrite valueWith(const TemporaryFolder& folder, std::string value) {
    EXPECT_TRUE(put(folder.path("WINCMD.INI"), wincmd));
    return {folder.path("WINCMD.INI"), wincmd, std::move(value)};
}

FailingWrite valueWithLineFeed(const TemporaryFolder& folder) {
    return valueWith(folder, "/icons/red.icl\n[Injected]\nk=v");
}

FailingWrite valueWithCarriageReturn(const TemporaryFolder& folder) {
    return valueWith(folder, "/icons/red.icl\r");
}

FailingWrite valueWithNul(const TemporaryFolder& folder) {
    return valueWith(folder, "/icons/red.icl\0.txt"s);
}

#ifndef _WIN32
FailingWrite intoReadOnlyFileInReadOnlyFolder(const TemporaryFolder& folder) {
    FailingWrite write = intoReadOnlyFile(folder);
    EXPECT_EQ(::chmod(folder.root().c_str(), 0555), 0);
    return write;
}

FailingWrite intoFifo(const TemporaryFolder& folder) {
    return {fifo(folder), {}};
}
#endif

const FailingRow failingRows[] = {
    {"missing folder", intoMissingFolder, missingFolderReason},
    {"read-only file", intoReadOnlyFile, readOnly},
    {"a folder where the file should be", intoAFolder, notAFile},
    {"a UTF-16 file", intoUtf16File, inUtf16},
    {"a program file, holding NUL bytes", intoAProgramFile, notText},
    {"value with a line feed", valueWithLineFeed, lineBreak},
    {"value with a carriage return", valueWithCarriageReturn, lineBreak},
    {"value with a NUL", valueWithNul, lineBreak},
#ifndef _WIN32
    {"read-only folder and read-only file", intoReadOnlyFileInReadOnlyFolder, readOnly},
    {"a FIFO", intoFifo, notAFile},
#endif
};

class FailedWrite : public IniFile, public ::testing::WithParamInterface<FailingRow> {};

TEST_P(FailedWrite, RaisesTheWriteErrorAndLeavesTheFileAsItWas) {
    const FailingWrite write = GetParam().make(folder);
    const bool isFile = fs::is_regular_file(write.file);
    try {
        TIniFile(nameOf(write.file)).WriteString("Configuration", "IconLib", write.value);
        ADD_FAILURE() << "the write did not fail";
    } catch (const ini::WriteError& error) {
        EXPECT_EQ(std::string(error.what()), "Unable to write to " + nameOf(write.file));
        EXPECT_EQ(error.reason(), GetParam().reason);
    }
    if (isFile) {
        EXPECT_TRUE(sameBytes(contentsOf(write.file), write.before));
    }
    EXPECT_LE(entriesOf(folder.root()).size(), 1u) << "something was left beside the file";
}

INSTANTIATE_TEST_SUITE_P(Rows, FailedWrite, ::testing::ValuesIn(failingRows), RowName());

// A program that takes no turn (an editor, the file manager itself) changes
// the file after Tolvane has read it and before Tolvane's new content takes
// its place: the write starts again from what that program left, so that the
// file ends with its change and Tolvane's value, neither of them lost.
struct AnotherProgramRow {
    const char* name;
    ::testing::AssertionResult (*act)(const fs::path& file);
    std::string left;
};

const std::string editorsCopy = wincmd + "[Editor]\r\nsaved=1\r\n";

const AnotherProgramRow anotherProgramRows[] = {
    {"replaces it with its own copy",
     [](const fs::path& file) {
         const fs::path copy = fs::path(file).concat(".saved");
         std::error_code error;
         if (!put(copy, editorsCopy) || (fs::rename(copy, file, error), error))
             return ::testing::AssertionFailure() << "cannot replace " << file;
         return ::testing::AssertionSuccess();
     },
     "[Configuration]\r\nIconLib=C:\\new.icl\r\n[Layout]\r\nx=1\r\n[Editor]\r\nsaved=1\r\n"},
    {"writes its own copy in place", [](const fs::path& file) { return put(file, editorsCopy); },
     "[Configuration]\r\nIconLib=C:\\new.icl\r\n[Layout]\r\nx=1\r\n[Editor]\r\nsaved=1\r\n"},
    {"removes it",
     [](const fs::path& file) {
         std::error_code error;
         if (!fs::remove(file, error))
             return ::testing::AssertionFailure() << "cannot remove " << file;
         return ::testing::AssertionSuccess();
     },
     "[Configuration]\r\nIconLib=C:\\new.icl\r\n"},
};

void PrintTo(const AnotherProgramRow& row, std::ostream* out) {
    testsupport::printRowName(row, out);
}

class AnotherProgramMeanwhile : public IniFile,
                                public ::testing::WithParamInterface<AnotherProgramRow> {};

TEST_P(AnotherProgramMeanwhile, KeepsItsChangeAndTheValueWritten) {
    const fs::path file = folder.path("WINCMD.INI");
    ASSERT_TRUE(put(file, wincmd));
    ::testing::AssertionResult acted = ::testing::AssertionFailure() << "it never acted";
    const std::string failure = testsupport::writeWhileAnotherProgramActs(
        [&] { ini::writeString(nameOf(file), "Configuration", "IconLib", "C:\\new.icl"); },
        [&] { acted = GetParam().act(file); });
    ASSERT_EQ(failure, "");
    ASSERT_TRUE(acted);
    EXPECT_TRUE(sameBytes(contentsOf(file), GetParam().left));
    EXPECT_EQ(entriesOf(folder.root()), std::vector<std::string>{"WINCMD.INI"});
}

INSTANTIATE_TEST_SUITE_P(Rows, AnotherProgramMeanwhile, ::testing::ValuesIn(anotherProgramRows),
                         RowName());

// A file far larger than any INI file: refused before it is read, so that no
// size computed for it can wrap (a 32-bit build once wrote 1 MiB of a 4 GiB
// file back over the whole of it). The files are sparse: they take no room.
struct LargeFileRow {
    const char* name;
    std::uintmax_t size;
};

void PrintTo(const LargeFileRow& row, std::ostream* out) {
    testsupport::printRowName(row, out);
}

const LargeFileRow largeFileRows[] = {
    {"just over 64 MiB", (64u << 20) + 1},
    {"over 4 GiB, past a 32-bit size", (std::uintmax_t{4} << 30) + 1000},
};

class LargeFile : public IniFile, public ::testing::WithParamInterface<LargeFileRow> {};

TEST_P(LargeFile, IsRefusedAndLeftAsItWas) {
    const fs::path file = folder.path("WINCMD.INI");
    ASSERT_TRUE(put(file, wincmd));
    std::error_code error;
    fs::resize_file(file, GetParam().size, error);
    if (error)
        GTEST_SKIP() << "no file of " << GetParam().size << " bytes here: " << error.message();
    const auto writtenBefore = fs::last_write_time(file);
    try {
        TIniFile(nameOf(file)).WriteString("Configuration", "IconLib", "/icons/red.icl");
        ADD_FAILURE() << "the write did not fail";
    } catch (const ini::WriteError& failure) {
        EXPECT_EQ(failure.reason(), "The file is too large to be an INI file.");
    }
    EXPECT_EQ(fs::file_size(file), GetParam().size);
    EXPECT_EQ(fs::last_write_time(file), writtenBefore);
    EXPECT_EQ(TIniFile(nameOf(file)).ReadString("Configuration", "IconLib", "default"), "default");
    EXPECT_EQ(entriesOf(folder.root()), std::vector<std::string>{"WINCMD.INI"});
}

INSTANTIATE_TEST_SUITE_P(Rows, LargeFile, ::testing::ValuesIn(largeFileRows), RowName());

TEST_F(IniFile, WritingCreatesAMissingFile) {
    const fs::path file = folder.path("tolv.ini");
    TIniFile(nameOf(file)).WriteString("main", "wcini_path", "/home/user/wc/WINCMD.INI");
    EXPECT_TRUE(sameBytes(contentsOf(file), "[main]\r\nwcini_path=/home/user/wc/WINCMD.INI\r\n"));
}

TEST_F(IniFile, WritingReplacesTheValueAndLeavesNoTemporaryFile) {
    const fs::path file = folder.path("WINCMD.INI");
    ASSERT_TRUE(put(file, wincmd));
    TIniFile ini(nameOf(file));
    ini.WriteString("Configuration", "IconLib", "/icons/red.icl");
    EXPECT_TRUE(sameBytes(contentsOf(file),
                          "[Configuration]\r\nIconLib=/icons/red.icl\r\n[Layout]\r\nx=1\r\n"));
    EXPECT_EQ(ini.ReadString("Configuration", "IconLib", ""), "/icons/red.icl");
    EXPECT_EQ(entriesOf(folder.root()), std::vector<std::string>{"WINCMD.INI"});
}

// The one line that tells the file manager which icons to use is the first
// match: a write must land on it, not after it.
TEST_F(IniFile, WritingReplacesAKeyLineWithoutEquals) {
    const fs::path file = folder.path("WINCMD.INI");
    ASSERT_TRUE(put(file, "[Configuration]\r\nIconLib\r\nIconLib=C:\\later.icl\r\n"));
    TIniFile ini(nameOf(file));
    EXPECT_EQ(ini.ReadString("Configuration", "IconLib", "default"), "default");
    ini.WriteString("Configuration", "IconLib", "/icons/red.icl");
    EXPECT_TRUE(
        sameBytes(contentsOf(file),
                  "[Configuration]\r\nIconLib=/icons/red.icl\r\nIconLib=C:\\later.icl\r\n"));
    EXPECT_EQ(ini.ReadString("Configuration", "IconLib", "default"), "/icons/red.icl");
}

TEST_F(IniFile, FileNamesBeyondAsciiAreTheSystemsNames) {
    // "Ärger/Wincmd é.ini" in UTF-8: the bytes on Linux, UTF-16 for Windows.
    const std::string folderName = "\xC3\x84rger";
    const std::string fileName = folderName + "/Wincmd \xC3\xA9.ini";
    ASSERT_TRUE(fs::create_directory(folder.path(folderName)));
    TIniFile ini(nameOf(folder.path(fileName)));
    ini.WriteString("Configuration", "IconLib", "/icons/\xC3\xA9t\xC3\xA9.icl");
    EXPECT_EQ(ini.ReadString("Configuration", "IconLib", ""), "/icons/\xC3\xA9t\xC3\xA9.icl");
    EXPECT_EQ(entriesOf(folder.path(folderName)), std::vector<std::string>{"Wincmd \xC3\xA9.ini"});
#ifndef _WIN32
    // Windows keeps the value in its ANSI code page instead (tst_iniwindows).
    EXPECT_TRUE(sameBytes(contentsOf(folder.path(fileName)),
                          "[Configuration]\r\nIconLib=/icons/\xC3\xA9t\xC3\xA9.icl\r\n"));
#endif
}

TEST_F(IniFile, SymbolicLinkStaysALinkAndItsTargetIsReplaced) {
    ASSERT_TRUE(fs::create_directory(folder.path("real")));
    const fs::path target = folder.path("real/WINCMD.INI");
    const fs::path link = folder.path("link.ini");
    ASSERT_TRUE(put(target, wincmd));
    // A relative link, resolved from the link's own folder.
    const testsupport::SymbolicLink made("real/WINCMD.INI", link);
    if (!made.failure().empty())
        GTEST_SKIP() << made.failure();

    TIniFile(nameOf(link)).WriteString("Configuration", "IconLib", "/x.icl");
    EXPECT_TRUE(
        sameBytes(contentsOf(target), "[Configuration]\r\nIconLib=/x.icl\r\n[Layout]\r\nx=1\r\n"));
    // Still a link: what the target holds next shows through it.
    ASSERT_TRUE(put(target, "[Configuration]\r\nIconLib=/later.icl\r\n"));
    EXPECT_EQ(TIniFile(nameOf(link)).ReadString("Configuration", "IconLib", ""), "/later.icl");
    EXPECT_EQ(entriesOf(folder.path("real")), std::vector<std::string>{"WINCMD.INI"});
}

// A file with other names (hard links) keeps them all: every name shows the
// new content, where a replacement would leave the others with the old file.
TEST_F(IniFile, HardLinkedFileKeepsItsOtherNames) {
    const fs::path file = folder.path("WINCMD.INI");
    const fs::path other = folder.path("other name.ini");
    ASSERT_TRUE(put(file, wincmd));
    std::error_code error;
    fs::create_hard_link(file, other, error);
    if (error)
        GTEST_SKIP() << "no hard links here: " << error.message();

    TIniFile(nameOf(file)).WriteString("Configuration", "IconLib", "/x.icl");
    const std::string expected = "[Configuration]\r\nIconLib=/x.icl\r\n[Layout]\r\nx=1\r\n";
    EXPECT_TRUE(sameBytes(contentsOf(file), expected));
    EXPECT_TRUE(sameBytes(contentsOf(other), expected));
    EXPECT_TRUE(fs::equivalent(file, other));
    EXPECT_EQ(entriesOf(folder.root()), (std::vector<std::string>{"WINCMD.INI", "other name.ini"}));
}

TEST_F(IniFile, UnchangedValueWritesNothing) {
    // A read-only file that already holds the value is no failure: there is nothing to write.
    const fs::path file = folder.path("WINCMD.INI");
    ASSERT_TRUE(put(file, wincmd));
    ASSERT_TRUE(makeReadOnly(file));
    TIniFile(nameOf(file)).WriteString("configuration", "iconlib", "C:\\old.icl");
    EXPECT_TRUE(sameBytes(contentsOf(file), wincmd));
}

#ifndef _WIN32
// What only POSIX files have: modes, and folders that allow no new file.

mode_t modeOf(const fs::path& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 ? info.st_mode : 0;
}

TEST_F(IniFile, NewFileTakesTheModeTheUmaskAllows) {
    const fs::path file = folder.path("tolv.ini");
    TIniFile(nameOf(file)).WriteString("main", "wcini_path", "/home/user/wc/WINCMD.INI");
    const mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(modeOf(file) & 0777, 0666 & ~mask);
}

TEST_F(IniFile, PermissionsAreKept) {
    const fs::path file = folder.path("WINCMD.INI");
    ASSERT_TRUE(put(file, wincmd));
    ASSERT_EQ(::chmod(file.c_str(), 0600), 0);
    TIniFile(nameOf(file)).WriteString("Configuration", "IconLib", "/x.icl");
    EXPECT_EQ(modeOf(file) & 07777, mode_t(0600));
}

// A writer that keeps its turn (stopped in a debugger, hung) is waited for a
// few seconds, not for ever: the user is told another program is writing.
TEST_F(IniFile, WriterKeepingItsTurnFailsTheWriteAfterAWhile) {
    const fs::path file = folder.path("WINCMD.INI");
    ASSERT_TRUE(put(file, wincmd));
    const int holder = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX), 0);
    try {
        TIniFile(nameOf(file)).WriteString("Configuration", "IconLib", "/x.icl");
        ADD_FAILURE() << "the write did not wait for the turn";
    } catch (const ini::WriteError& error) {
        EXPECT_EQ(error.reason(), "Another program is writing the file.");
    }
    EXPECT_TRUE(sameBytes(contentsOf(file), wincmd));
    ::close(holder);
    TIniFile(nameOf(file)).WriteString("Configuration", "IconLib", "/x.icl");
    EXPECT_EQ(TIniFile(nameOf(file)).ReadString("Configuration", "IconLib", ""), "/x.icl");
}

TEST_F(IniFile, ReadOnlyFolderWithWritableFileIsRewrittenInPlace) {
    const fs::path file = folder.path("WINCMD.INI");
    ASSERT_TRUE(put(file, wincmd));
    ASSERT_EQ(::chmod(folder.root().c_str(), 0555), 0);
    TIniFile(nameOf(file)).WriteString("Configuration", "IconLib", "/x.icl");
    EXPECT_TRUE(
        sameBytes(contentsOf(file), "[Configuration]\r\nIconLib=/x.icl\r\n[Layout]\r\nx=1\r\n"));
}
#endif

} // namespace
