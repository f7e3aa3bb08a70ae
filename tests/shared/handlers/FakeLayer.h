#pragma once

// A layer under the window's handlers with no toolkit and no system behind
// it: each control, the open-file dialog, the message box, the INI files, the
// settings file's place and the file manager's naming are played from a
// script and record what the handlers did with them. The handlers and the
// window class are compiled against it unchanged.

#include "TObject.h"

#include <deque>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace fakelayer {

enum class Box { Message, Error };

// A message box or the error display as the user saw it.
struct Shown {
    Box box;
    std::string text;
    friend bool operator==(const Shown&, const Shown&) = default;
};

// What the open-file dialog held while it ran.
struct DialogRun {
    std::string title;
    std::string initialDir;
    int options;
    std::string filter;
};

// One run of the open-file dialog as the user answers it: a chosen file, or
// nothing for a cancel.
using DialogAnswer = std::optional<std::string>;

struct IniEntry {
    std::string section;
    std::string key;
    auto operator<=>(const IniEntry&) const = default;
};
using IniFileContents = std::map<IniEntry, std::string>;

struct Script {
    // Answers for the runs of the dialog, in order; a run with none left fails the test.
    std::deque<DialogAnswer> dialogAnswers;
    // The INI files, by full name.
    std::map<std::string, IniFileContents> iniFiles;
    // Files a write to which fails, as a write-protected file does.
    std::set<std::string> unwritable;
    // The file manager's names for icon libraries; a library not listed
    // keeps its own. A refusal instead of a name.
    std::map<std::string, std::string> fileManagerNames;
    std::map<std::string, std::string> refusals;
    // Names of WINCMD.INI the file manager cannot open, with the refusal.
    std::map<std::string, std::string> wcIniRefusals;
    // The files the file manager reads its settings from, by the WINCMD.INI
    // chosen, with their code page; WINCMD.INI not listed is read alone, as
    // bytes.
    std::map<std::string, std::vector<std::pair<std::string, std::optional<unsigned>>>> wcIniFiles;
};

struct Record {
    std::vector<Shown> shown;
    std::vector<DialogRun> dialogRuns;
    // Every INI object made, by file name, in order, and the code page of each.
    std::vector<std::string> iniOpenings;
    std::vector<std::optional<unsigned>> iniCodePages;
    int liveIniObjects = 0;
    // A dialog run with no answer scripted for it.
    bool unscriptedDialog = false;
};

// The one layer of the test program, reset before each test.
struct Layer {
    Script script;
    Record record;
};
Layer& layer();
void reset();

// The settings file's full name in this layer.
inline const std::string settingsFile = "/program/tolv.ini";

// Where an event enters the program: the handler bound to it runs, and an
// error that leaves it goes to the error display.
void dispatch(const TNotifyEvent& event, TObject* Sender);

} // namespace fakelayer
