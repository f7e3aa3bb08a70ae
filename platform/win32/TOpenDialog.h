#pragma once

// The open-file dialog: the system's own, as Windows users know it; the classic one
// only where the system has no current one (before Windows Vista).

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
