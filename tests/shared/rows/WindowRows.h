#pragma once

// What the main window is, as rows that the window tests of both builds read:
// the Linux one on Qt and the Windows one on the Win32 API state the same
// behaviour from the same table. Paths in texts are written with "%1" for the
// test's own folder or file, which each build fills in its own way.

#include <optional>
#include <string_view>

namespace windowrows {

// Every control in the order of its creation, where the design puts it: in
// pixels of the design at 96 dots per inch.
struct DesignedControl {
    std::string_view name;
    int left;
    int top;
    int width;
    int height;
};

inline constexpr DesignedControl designedControls[] = {
    {"Bevel4", 344, 312, 153, 49},
    {"Bevel3", 344, 112, 153, 97},
    {"Bevel2", 0, 64, 337, 297},
    {"Bevel1", 0, 0, 503, 57},
    {"Label1", 24, 8, 125, 13},
    {"Label3", 155, 8, 6, 17},
    {"Label2", 56, 72, 209, 25},
    {"Label4", 352, 88, 132, 13},
    {"Label5", 352, 120, 121, 13},
    {"Label6", 352, 136, 119, 13},
    {"Label7", 352, 168, 142, 13},
    {"Label8", 352, 184, 90, 13},
    {"Label10", 352, 320, 137, 33},
    {"Button1", 24, 32, 113, 17},
    {"FileListBox1", 168, 120, 145, 209},
    {"DirectoryListBox1", 16, 120, 145, 209},
    {"FilterComboBox1", 168, 336, 145, 21},
    {"DriveComboBox1", 16, 336, 145, 19},
};

// Where each designed text must end, in pixels of the design, whatever face
// stands in for the designed one: at the next control on its row, at the
// bevel that holds it or at the window's edge; a wrapped one also within its
// designed height. Label3's caption is set at run time.
struct DesignedRoom {
    std::string_view label;
    int right;
    int bottom; // for a wrapped label
};

inline constexpr DesignedRoom designedRooms[] = {
    {"Label1", 155, 0}, {"Label2", 337, 97}, {"Label4", 503, 0}, {"Label5", 497, 0},
    {"Label6", 497, 0}, {"Label7", 497, 0},  {"Label8", 497, 0}, {"Label10", 497, 353},
};

// The pixel height of the design's text, Tahoma at 8 points and 96 dots per inch.
inline constexpr int designedTextPixels = 11;

inline constexpr int clientWidth = 503;
inline constexpr int clientHeight = 363;

// Where Tab takes the focus, from Button1 round to Button1 again.
inline constexpr std::string_view tabOrder[] = {
    "Button1", "FileListBox1", "DirectoryListBox1", "FilterComboBox1", "DriveComboBox1", "Button1",
};

// What the user does with the WINCMD.INI dialog.
enum class Answer {
    cancel,
    // Types a file's name and presses Enter.
    choose,
    // Chooses, but the settings file cannot be written.
    chooseSettingsUnwritable,
};

// The first start: the dialog comes up before the window. Afterwards Label3
// reads `label` and the window remembers `remembered` ("%1": the file chosen;
// an empty label: the write failed and the handler ended before it set the
// label); the settings file names `stored` as WINCMD.INI, or there is no
// settings file (nullopt); and the write error is the one message shown, when
// `writeFails`, else there is none.
struct FirstStartRow {
    std::string_view name;
    Answer answer;
    std::string_view label;
    std::string_view remembered;
    std::optional<std::string_view> stored;
    bool writeFails;
};

inline constexpr FirstStartRow firstStartRows[] = {
    {"dialog cancelled", Answer::cancel, "not defined!!!", "", std::nullopt, false},
    {"a file chosen", Answer::choose, "%1", "%1", "%1", false},
    {"settings file cannot be written", Answer::chooseSettingsUnwritable, "", "", std::nullopt,
     true},
};

// Which WINCMD.INI: the one remembered before "Change...", or the one chosen.
enum class Named { before, chosen };

// "Change...": only a choice whose write succeeds changes the remembered
// file and the label. Afterwards the window and its Label3 name `remembered`;
// the settings file names `stored`, or there is no settings file (nullopt);
// and the write error is the one message shown, when `writeFails`.
struct ChangeRow {
    std::string_view name;
    Answer answer;
    Named remembered;
    std::optional<Named> stored;
    bool writeFails;
};

inline constexpr ChangeRow changeRows[] = {
    {"cancelled", Answer::cancel, Named::before, Named::before, false},
    {"a new file chosen", Answer::choose, Named::chosen, Named::chosen, false},
    {"settings file cannot be written", Answer::chooseSettingsUnwritable, Named::before,
     std::nullopt, true},
};

// A double-click on an icon library: WINCMD.INI before and after ("%1": the
// icon library's full path); no `before` means no file yet.
struct InstallRow {
    std::string_view name;
    std::optional<std::string_view> before;
    std::string_view after;
};

inline constexpr InstallRow installRows[] = {
    {"replaces the value, other bytes kept",
     "; mine\r\n[Configuration]\r\nIconLib = C:\\old.icl\r\nx=1\r\n\r\n[Layout]\r\n",
     "; mine\r\n[Configuration]\r\nIconLib=%1\r\nx=1\r\n\r\n[Layout]\r\n"},
    {"adds the section", "[Layout]\nx=1\n", "[Layout]\nx=1\n[Configuration]\nIconLib=%1\n"},
    {"creates a missing file", std::nullopt, "[Configuration]\r\nIconLib=%1\r\n"},
};

// The messages of the window, as they stand.
inline constexpr std::string_view installedMessage = "Icon library changed!";
inline constexpr std::string_view selectFirstMessage = "Error! Select WINCMD.INI first!";
inline constexpr std::string_view dialogTitle = "Select the location of WINCMD.INI";
inline constexpr std::string_view notDefined = "not defined!!!";

} // namespace windowrows
