#pragma once

#include "GuardedHandlers.h"
#include "TObject.h"

#include <QApplication>
#include <QString>

#include <exception>
#include <memory>
#include <utility>
#include <vector>

class TForm;

// The application object: starts the toolkit, carries the title that every
// message box shows as its caption, owns the main window, runs the event loop,
// and shows errors that leave an event handler.
class TApplication : public QApplication, public GuardedHandlers<TApplication> {
    Q_OBJECT

public:
    // The command line is not read: `argc` is cut to the program's name before
    // the toolkit sees it. Qt keeps a reference to it, so it must outlive this object.
    // When no display can be opened, says so on stderr and ends the process
    // with exit code 1.
    TApplication(int& argc, char** argv);
    ~TApplication() override;

    static TApplication* instance();

    // Makes the Tahoma-metric face known, when installed, so that the window
    // keeps its designed text widths.
    void Initialize();

    const QString& Title() const { return title_; }
    void setTitle(const QString& title);

    // Creates a window owned by the application; the first becomes the main window.
    template <typename Form> Form& CreateForm() {
        auto form = std::make_unique<Form>();
        Form& created = *form;
        adoptForm(std::move(form));
        return created;
    }
    TForm* MainForm() const;

    // Shows the main window and delivers events until it is closed.
    int Run();

    // The error display: a stop icon, the error's message followed by ".", one OK button.
    void ShowException(const std::exception& error);

private:
    void adoptForm(std::unique_ptr<TForm> form);

    QString title_;
    std::vector<std::unique_ptr<TForm>> forms_;
};
