#pragma once

// The open-file dialog: the system's own, owned by the window that owns this
// component while that window is on screen, and centred on the screen. The
// system's current dialog (address bar, search box) runs wherever it exists;
// the classic one only where it does not (before Windows Vista).
//
// Its caption is Title; it starts in InitialDir, read at the moment it runs,
// where a relative folder (".\") is taken from the process's current
// directory of that moment, with the whole of FileName offered as the
// starting name. Its file types are the entries of Filter, in order. Several
// files can be chosen at once when Options hold ofAllowMultiSelect. A typed
// name is accepted whether or not the file or its folder exists, and the
// system finds a name typed in another letter case. A read-only check box is
// shown; its state is not used. The process's current directory is the same
// after the dialog as before.
//
// After a choice, FileName is the full path of the first file the dialog
// reports and Files the full paths of all of them; after a cancel both keep
// their previous values. File names are UTF-8.
//
// FileEditStyle is kept for the window description; the system's dialog
// draws its name field in its own way.

#include "OpenDialogProperties.h"
#include "TObject.h"

#include <string>
#include <vector>

class TForm;

class TOpenDialog : public TObject, public OpenDialogProperties {
public:
    explicit TOpenDialog(TForm& owner)
        : owner_(owner) {}

    const std::string& Name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }

    const std::string& Title() const { return title_; }
    void setTitle(const std::string& title) { title_ = title; }

    // Runs the dialog modally; true when files were chosen, false on cancel.
    // Throws std::runtime_error when the system cannot show the dialog, or,
    // in the classic dialog, when more names were typed at once than it can
    // hand back (it then gives back none of them).
    bool Execute();

    // Which of the system's dialogs Execute(which) runs: the current one,
    // falling back to the classic one where the system has none, or the
    // classic one, as systems before Windows Vista show it.
    enum class SystemDialog { current, classic };
    bool Execute(SystemDialog which);

private:
    TForm& owner_;
    std::string name_;
    std::string title_;
};
