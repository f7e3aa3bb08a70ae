#pragma once

#include "GuardedHandlers.h"
#include "TObject.h"

#include <exception>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class TForm;

// The application object: carries the title that every message box shows as
// its caption and the taskbar shows for the program, owns the windows, runs
// the event loop, and shows errors that leave an event handler.
class TApplication : public GuardedHandlers<TApplication> {
public:
    // The command line is not read. The first thing the program does: from
    // here on libraries are loaded from the system's folder only, never from
    // the program's folder or the current directory, and a drive without its
    // disk fails the call that reads it instead of bringing up a system box.
    TApplication(int& argc, char** argv);
    ~TApplication();
    TApplication(const TApplication&) = delete;
    TApplication& operator=(const TApplication&) = delete;

    // The one application object; null before it is made.
    static TApplication* instance();

    // Readies the system's controls for the program's visual style.
    void Initialize();

    const std::string& Title() const { return title_; }
    void setTitle(std::string title) { title_ = std::move(title); }

    // Creates a window owned by the application; the first becomes the main window.
    template <typename Form> Form& CreateForm() {
        auto form = std::make_unique<Form>();
        Form& created = *form;
        adoptForm(std::move(form));
        return created;
    }
    TForm* MainForm() const { return forms_.empty() ? nullptr : forms_.front().get(); }

    // Shows the main window and delivers events until it is closed.
    int Run();

    // The error display: a system message box with the title as caption, a
    // stop icon, the error's message followed by ".", one OK button.
    void ShowException(const std::exception& error);

private:
    void adoptForm(std::unique_ptr<TForm> form);

    std::string title_;
    std::vector<std::unique_ptr<TForm>> forms_;
};
