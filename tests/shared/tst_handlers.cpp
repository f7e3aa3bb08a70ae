// The window's three handlers, compiled unchanged against a scripted layer
// with no toolkit: what each one writes, shows and keeps, for every answer
// the user can give and every write that can fail.

#include "FakeLayer.h"
#include "Paths.h"
#include "Unit1.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

using fakelayer::Box;
using fakelayer::DialogAnswer;
using fakelayer::layer;
using fakelayer::settingsFile;
using fakelayer::Shown;

namespace fakelayer {

void PrintTo(const Shown& shown, std::ostream* out) {
    *out << (shown.box == Box::Error ? "error \"" : "message \"") << shown.text << '"';
}

} // namespace fakelayer

namespace {

const std::string oldWincmd = "/old/WINCMD.INI";
const std::string newWincmd = "/new/wincmd.ini";
// A name the file manager could not open, and what the user is told of it.
const std::string refusedWincmd = "/\xD0\xA2\xD0\xB5\xD1\x81\xD1\x82/WINCMD.INI";
const std::string wincmdRefusal = refusedWincmd + " cannot be chosen: its name holds characters "
                                                  "that the file manager cannot open.";
const DialogAnswer cancel = std::nullopt;

std::optional<std::string> rememberedWincmdIni() {
    const auto& files = layer().script.iniFiles;
    const auto file = files.find(settingsFile);
    if (file == files.end())
        return std::nullopt;
    const auto entry = file->second.find({"main", "wcini_path"});
    return entry == file->second.end() ? std::nullopt : std::optional(entry->second);
}

std::optional<std::string> installedIconLib(const std::string& wincmdIni) {
    const auto& files = layer().script.iniFiles;
    const auto file = files.find(wincmdIni);
    if (file == files.end())
        return std::nullopt;
    const auto entry = file->second.find({"Configuration", "IconLib"});
    return entry == file->second.end() ? std::nullopt : std::optional(entry->second);
}

// Rows are named for their case, in test names and in failures.
template <typename Row> std::string rowName(const ::testing::TestParamInfo<Row>& row) {
    return row.param.name;
}

void remember(const std::string& wincmdIni) {
    layer().script.iniFiles[settingsFile][{"main", "wcini_path"}] = wincmdIni;
}

class HandlerTest : public ::testing::Test {
protected:
    void SetUp() override {
        fakelayer::reset();
        layer().script.wcIniRefusals[refusedWincmd] = wincmdRefusal;
    }

    void TearDown() override {
        EXPECT_FALSE(layer().record.unscriptedDialog) << "the dialog ran more often than scripted";
        EXPECT_TRUE(layer().script.dialogAnswers.empty())
            << "the dialog ran less often than scripted";
    }

    // Every INI object is released right after its one read or write, failed
    // or not, while the window lives on.
    static void expectNoIniObjectAlive() { EXPECT_EQ(layer().record.liveIniObjects, 0); }
};

// The first start: the stored path, or the dialog's answer.

struct StartRow {
    const char* name;
    std::optional<std::string> stored;
    std::vector<DialogAnswer> answers;
    bool settingsUnwritable;
    std::string label;
    std::string wcIniPath;
    std::optional<std::string> remembered;
    std::vector<Shown> shown;
};

const StartRow startRows[] = {
    {"StoredPathShownWithoutAsking", oldWincmd, {}, false, oldWincmd, oldWincmd, oldWincmd, {}},
    {"FirstRunCancelled", std::nullopt, {cancel}, false, "not defined!!!", "", std::nullopt, {}},
    {"FirstRunChosen", std::nullopt, {newWincmd}, false, newWincmd, newWincmd, newWincmd, {}},
    {"StoredEmptyValueAsksAgain", "", {newWincmd}, false, newWincmd, newWincmd, newWincmd, {}},
    // Refused before it is stored: nothing is written, and the next start asks again.
    {"FirstRunChosenNameRefused",
     std::nullopt,
     {refusedWincmd},
     false,
     "not defined!!!",
     "",
     std::nullopt,
     {{Box::Message, wincmdRefusal}}},
    // As a hand-edited file may hold it: the file beside the settings file,
    // not one in whatever folder is browsed; the stored value stays as it is.
    {"StoredRelativePathLiesBesideTheSettingsFile",
     "wincmd.ini",
     {},
     false,
     "/program/wincmd.ini",
     "/program/wincmd.ini",
     "wincmd.ini",
     {}},
    // The handler ends at the failed write; the window is still made.
    {"FirstRunChosenSettingsUnwritable",
     std::nullopt,
     {newWincmd},
     true,
     "",
     "",
     std::nullopt,
     {{Box::Error, "Unable to write to " + settingsFile + "."}}},
};

void PrintTo(const StartRow& row, std::ostream* out) {
    *out << row.name;
}

class FormCreateTest : public HandlerTest, public ::testing::WithParamInterface<StartRow> {};

TEST_P(FormCreateTest, FindsWincmdIni) {
    const StartRow& row = GetParam();
    if (row.stored)
        remember(*row.stored);
    layer().script.dialogAnswers.assign(row.answers.begin(), row.answers.end());
    if (row.settingsUnwritable)
        layer().script.unwritable.insert(settingsFile);

    TForm1 form;

    EXPECT_TRUE(form.loaded());
    expectNoIniObjectAlive();
    EXPECT_EQ(form.Label3->Caption(), row.label);
    EXPECT_EQ(form.wcIniPath(), row.wcIniPath);
    EXPECT_EQ(rememberedWincmdIni(), row.remembered);
    EXPECT_EQ(layer().record.shown, row.shown);
    if (!row.settingsUnwritable) {
        EXPECT_EQ(form.DriveComboBox1->fileManagerIni(), row.wcIniPath);
    }
    // The settings file is read once at every start, and written only after
    // a choice that is not refused.
    const bool chosen = !row.answers.empty() && row.answers.front() != cancel &&
                        row.answers.front() != refusedWincmd;
    const std::size_t writes = chosen ? 1 : 0;
    EXPECT_EQ(layer().record.iniOpenings, std::vector<std::string>(1 + writes, settingsFile));
}

INSTANTIATE_TEST_SUITE_P(Rows, FormCreateTest, ::testing::ValuesIn(startRows), rowName<StartRow>);

TEST_F(HandlerTest, DialogIsPreparedBeforeItFirstRuns) {
    layer().script.dialogAnswers = {cancel};
    TForm1 form;
    ASSERT_EQ(layer().record.dialogRuns.size(), 1u);
    const fakelayer::DialogRun& run = layer().record.dialogRuns.front();
    EXPECT_EQ(run.title, "Select the location of WINCMD.INI");
    EXPECT_EQ(run.initialDir, (std::string{'.', paths::separatorOf()}));
    EXPECT_EQ(run.options, TOpenDialog::ofAllowMultiSelect);
    EXPECT_EQ(run.filter, "WINCMD.INI file|wincmd.ini");
}

// "Change...": the new path is remembered before it is used.

struct ChangeRow {
    const char* name;
    DialogAnswer answer;
    bool settingsUnwritable;
    std::string wcIniPath;
    std::vector<Shown> shown;
};

const ChangeRow changeRows[] = {
    {"Cancelled", cancel, false, oldWincmd, {}},
    {"Chosen", newWincmd, false, newWincmd, {}},
    {"ChosenSettingsUnwritable",
     newWincmd,
     true,
     oldWincmd,
     {{Box::Error, "Unable to write to " + settingsFile + "."}}},
    // The settings file is not even opened, so it cannot fail for the wrong file.
    {"ChosenNameRefusedKeepsThePreviousChoice",
     refusedWincmd,
     true,
     oldWincmd,
     {{Box::Message, wincmdRefusal}}},
};

void PrintTo(const ChangeRow& row, std::ostream* out) {
    *out << row.name;
}

class Button1ClickTest : public HandlerTest, public ::testing::WithParamInterface<ChangeRow> {};

TEST_P(Button1ClickTest, ChangesWincmdIni) {
    const ChangeRow& row = GetParam();
    remember(oldWincmd);
    TForm1 form;
    layer().script.dialogAnswers = {row.answer};
    if (row.settingsUnwritable)
        layer().script.unwritable.insert(settingsFile);

    form.Button1->Click();

    expectNoIniObjectAlive();
    EXPECT_EQ(layer().record.dialogRuns.size(), 1u);
    EXPECT_EQ(form.wcIniPath(), row.wcIniPath);
    EXPECT_EQ(form.Label3->Caption(), row.wcIniPath);
    EXPECT_EQ(form.DriveComboBox1->fileManagerIni(), row.wcIniPath);
    // A failed write leaves the remembered path as it was, like the field.
    EXPECT_EQ(rememberedWincmdIni(), row.wcIniPath);
    EXPECT_EQ(layer().record.shown, row.shown);
}

INSTANTIATE_TEST_SUITE_P(Rows, Button1ClickTest, ::testing::ValuesIn(changeRows),
                         rowName<ChangeRow>);

TEST_F(HandlerTest, ChangeAfterCancelledFirstRunDefinesWincmdIni) {
    layer().script.dialogAnswers = {cancel};
    TForm1 form;
    layer().script.dialogAnswers = {newWincmd};
    form.Button1->Click();
    EXPECT_EQ(form.wcIniPath(), newWincmd);
    EXPECT_EQ(form.Label3->Caption(), newWincmd);
    EXPECT_EQ(rememberedWincmdIni(), newWincmd);
}

// The double-click that installs an icon library.

const std::string redIcl = "/icons/red.icl";

struct InstallRow {
    const char* name;
    bool wincmdKnown;
    std::string selected;
    std::optional<std::string> fileManagerName;
    std::optional<std::string> refusal;
    bool wincmdUnwritable;
    std::optional<std::string> installed;
    std::vector<Shown> shown;
};

const InstallRow installRows[] = {
    {"Installs",
     true,
     redIcl,
     std::nullopt,
     std::nullopt,
     false,
     redIcl,
     {{Box::Message, "Icon library changed!"}}},
    {"InstallsTheFileManagersName",
     true,
     redIcl,
     "C:\\icons\\red.icl",
     std::nullopt,
     false,
     "C:\\icons\\red.icl",
     {{Box::Message, "Icon library changed!"}}},
    {"WithoutWincmdIniAsksForIt",
     false,
     redIcl,
     std::nullopt,
     std::nullopt,
     false,
     std::nullopt,
     {{Box::Message, "Error! Select WINCMD.INI first!"}}},
    {"NothingSelectedWritesNothing", true, "", std::nullopt, std::nullopt, false, std::nullopt, {}},
    {"RefusedNameIsNamedAndNotWritten",
     true,
     redIcl,
     std::nullopt,
     redIcl + " cannot be installed: its name holds a line break.",
     false,
     std::nullopt,
     {{Box::Message, redIcl + " cannot be installed: its name holds a line break."}}},
    {"WincmdIniUnwritable",
     true,
     redIcl,
     std::nullopt,
     std::nullopt,
     true,
     std::nullopt,
     {{Box::Error, "Unable to write to " + oldWincmd + "."}}},
};

void PrintTo(const InstallRow& row, std::ostream* out) {
    *out << row.name;
}

class FileListBox1DblClickTest : public HandlerTest,
                                 public ::testing::WithParamInterface<InstallRow> {};

TEST_P(FileListBox1DblClickTest, InstallsIconLibrary) {
    const InstallRow& row = GetParam();
    if (row.wincmdKnown)
        remember(oldWincmd);
    else
        layer().script.dialogAnswers = {cancel};
    TForm1 form;
    const std::size_t openingsAtStart = layer().record.iniOpenings.size();
    form.FileListBox1->select(row.selected);
    if (row.fileManagerName)
        layer().script.fileManagerNames[row.selected] = *row.fileManagerName;
    if (row.refusal)
        layer().script.refusals[row.selected] = *row.refusal;
    if (row.wincmdUnwritable)
        layer().script.unwritable.insert(oldWincmd);

    form.FileListBox1->DblClick();

    expectNoIniObjectAlive();
    EXPECT_EQ(installedIconLib(oldWincmd), row.installed);
    EXPECT_EQ(layer().record.shown, row.shown);
    // WINCMD.INI is opened only for a write that is meant to happen.
    const bool writes = row.installed || row.wincmdUnwritable;
    EXPECT_EQ(layer().record.iniOpenings.size(), openingsAtStart + (writes ? 1 : 0));
    EXPECT_EQ(form.wcIniPath(), row.wincmdKnown ? oldWincmd : "");
}

INSTANTIATE_TEST_SUITE_P(Rows, FileListBox1DblClickTest, ::testing::ValuesIn(installRows),
                         rowName<InstallRow>);

// WINCMD.INI and the copy Windows keeps of it for a virtualized file manager:
// each file the file manager may read gets the value, in order, in the code
// page its readers read; the first write that fails ends the install.

const std::string storedCopy = "/store/WINCMD.INI";

struct CopiesRow {
    const char* name;
    std::vector<std::string> unwritable;
    std::optional<std::string> inWincmd;
    std::optional<std::string> inCopy;
    std::vector<Shown> shown;
};

void PrintTo(const CopiesRow& row, std::ostream* out) {
    *out << row.name;
}

const CopiesRow copiesRows[] = {
    {"BothWritten", {}, redIcl, redIcl, {{Box::Message, "Icon library changed!"}}},
    {"FirstFailsNothingWritten",
     {oldWincmd},
     std::nullopt,
     std::nullopt,
     {{Box::Error, "Unable to write to " + oldWincmd + "."}}},
    {"SecondFailsTheErrorNamesIt",
     {storedCopy},
     redIcl,
     std::nullopt,
     {{Box::Error, "Unable to write to " + storedCopy + "."}}},
};

class WcIniCopiesTest : public HandlerTest, public ::testing::WithParamInterface<CopiesRow> {};

TEST_P(WcIniCopiesTest, EachGetsTheValue) {
    const CopiesRow& row = GetParam();
    remember(oldWincmd);
    TForm1 form;
    const std::size_t openingsAtStart = layer().record.iniOpenings.size();
    layer().script.wcIniFiles[oldWincmd] = {{oldWincmd, 1252u}, {storedCopy, 932u}};
    layer().script.unwritable.insert(row.unwritable.begin(), row.unwritable.end());
    form.FileListBox1->select(redIcl);

    form.FileListBox1->DblClick();

    expectNoIniObjectAlive();
    EXPECT_EQ(installedIconLib(oldWincmd), row.inWincmd);
    EXPECT_EQ(installedIconLib(storedCopy), row.inCopy);
    EXPECT_EQ(layer().record.shown, row.shown);
    // Label3 and the settings keep the path the user chose.
    EXPECT_EQ(form.Label3->Caption(), oldWincmd);
    EXPECT_EQ(rememberedWincmdIni(), oldWincmd);
    // Opened in order, each in its readers' code page, up to the first that fails.
    const auto fromStart = static_cast<std::ptrdiff_t>(openingsAtStart);
    const std::ptrdiff_t openings = row.inWincmd ? 2 : 1;
    const std::vector<std::string> files{oldWincmd, storedCopy};
    const std::vector<std::optional<unsigned>> codePages{1252u, 932u};
    EXPECT_EQ(std::vector(layer().record.iniOpenings.begin() + fromStart,
                          layer().record.iniOpenings.end()),
              std::vector(files.begin(), files.begin() + openings));
    EXPECT_EQ(std::vector(layer().record.iniCodePages.begin() + fromStart,
                          layer().record.iniCodePages.end()),
              std::vector(codePages.begin(), codePages.begin() + openings));
}

INSTANTIATE_TEST_SUITE_P(Rows, WcIniCopiesTest, ::testing::ValuesIn(copiesRows),
                         rowName<CopiesRow>);

TEST_F(HandlerTest, InstallingTwiceWritesAndConfirmsTwice) {
    remember(oldWincmd);
    TForm1 form;
    form.FileListBox1->select(redIcl);
    form.FileListBox1->DblClick();
    layer().script.iniFiles[oldWincmd].clear();
    form.FileListBox1->DblClick();
    EXPECT_EQ(installedIconLib(oldWincmd), redIcl);
    EXPECT_EQ(layer().record.shown,
              (std::vector<Shown>(2, {Box::Message, "Icon library changed!"})));
}

TEST_F(HandlerTest, EveryEventRunsItsHandlerWithItsControlAsSender) {
    remember(oldWincmd);
    TForm1 form;
    std::vector<TObject*> senders;
    const TNotifyEvent click = form.Button1->OnClick;
    const TNotifyEvent dblClick = form.FileListBox1->OnDblClick;
    ASSERT_TRUE(click && dblClick && form.OnCreate);
    form.Button1->OnClick = [&](TObject* Sender) {
        senders.push_back(Sender);
    };
    form.FileListBox1->OnDblClick = [&](TObject* Sender) {
        senders.push_back(Sender);
    };
    form.Button1->Click();
    form.FileListBox1->DblClick();
    EXPECT_EQ(senders, (std::vector<TObject*>{form.Button1, form.FileListBox1}));
    // The bound handlers are the window's own: "Change..." runs the dialog,
    // the double-click installs the selected library.
    layer().script.dialogAnswers = {cancel};
    click(form.Button1);
    EXPECT_EQ(layer().record.dialogRuns.size(), 1u);
    form.FileListBox1->select(redIcl);
    dblClick(form.FileListBox1);
    EXPECT_EQ(installedIconLib(oldWincmd), redIcl);
    EXPECT_EQ(layer().record.shown, (std::vector<Shown>{{Box::Message, "Icon library changed!"}}));
}

} // namespace
