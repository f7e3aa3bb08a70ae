#include "TApplication.h"

#include "IniEngine.h"
#include "TForm.h"

#include <QFile>
#include <QFontDatabase>
#include <QMessageBox>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace {

// Without a display the toolkit ends the process from inside QApplication's
// constructor, after warnings about its plugins and advice to reinstall the
// program, none of which tells the user what is wrong. So while it starts,
// its messages are held back: should it give up, the user reads one plain
// line instead and the program ends with exit code 1; once it has started,
// the held messages go out as they would have.
struct HeldMessage {
    QtMsgType type;
    QByteArray category;
    QString text;
};

std::mutex heldMessagesLock;
std::vector<HeldMessage> heldMessages;
QtMessageHandler handlerAfterStart = nullptr;

void holdWhileStarting(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtFatalMsg) {
        std::fputs("tolvane: cannot open a display"
                   " (DISPLAY or WAYLAND_DISPLAY is not set or not reachable).\n",
                   stderr);
        std::_Exit(1);
    }
    const std::lock_guard lock(heldMessagesLock);
    heldMessages.push_back({type, QByteArray(context.category), text});
}

// The command line is not read: it is cut to the program's name before the
// toolkit sees it.
int& beforeToolkitStarts(int& argc) {
    handlerAfterStart = qInstallMessageHandler(holdWhileStarting);
    argc = argc > 0 ? 1 : 0;
    return argc;
}

void afterToolkitStarted() {
    qInstallMessageHandler(handlerAfterStart);
    const std::lock_guard lock(heldMessagesLock);
    for (const HeldMessage& message : heldMessages) {
        const char* category = message.category.isNull() ? nullptr : message.category.constData();
        handlerAfterStart(message.type, QMessageLogContext(nullptr, 0, nullptr, category),
                          message.text);
    }
    heldMessages.clear();
}

// Debian's fonts-wine carries a face with Tahoma's metrics in a folder that
// fontconfig does not search. Its bold companion, tahomabd.ttf, has bold
// widths over regular strokes and would make bold labels look regular, so it
// is left out and bold labels draw their bold from the regular face.
constexpr const char* tahomaFace = "/usr/share/wine/fonts/tahoma.ttf";

} // namespace

TApplication::TApplication(int& argc, char** argv)
    : QApplication(beforeToolkitStarts(argc), argv) {
    afterToolkitStarted();
}

TApplication::~TApplication() = default;

TApplication* TApplication::instance() {
    return static_cast<TApplication*>(QApplication::instance());
}

void TApplication::Initialize() {
    if (QFile::exists(tahomaFace))
        QFontDatabase::addApplicationFont(tahomaFace);
}

void TApplication::setTitle(const QString& title) {
    // Not the toolkit's display name: that would be appended to every window
    // caption, the dialog's included.
    title_ = title;
}

void TApplication::adoptForm(std::unique_ptr<TForm> form) {
    forms_.push_back(std::move(form));
}

TForm* TApplication::MainForm() const {
    return forms_.empty() ? nullptr : forms_.front().get();
}

int TApplication::Run() {
    if (TForm* main = MainForm())
        main->show();
    return exec();
}

void TApplication::ShowException(const std::exception& error) {
    // Messages carry file names, which are bytes in the local encoding. A
    // failed write says why on a line of its own, so that the first line
    // reads as it always has.
    QString message = QFile::decodeName(error.what()) + '.';
    if (const auto* writeError = dynamic_cast<const ini::WriteError*>(&error);
        writeError && !writeError->reason().empty())
        message += '\n' + QString::fromUtf8(writeError->reason());
    QMessageBox box(QMessageBox::Critical, title_, message, QMessageBox::Ok);
    box.exec();
}
