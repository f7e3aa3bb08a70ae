#include "TApplication.h"

#include "TForm.h"

#include <QFile>
#include <QFontDatabase>
#include <QMessageBox>

namespace {

int& programNameOnly(int& argc) {
    argc = argc > 0 ? 1 : 0;
    return argc;
}

// Debian's fonts-wine carries a face with Tahoma's metrics in a folder that
// fontconfig does not search. Its bold companion, tahomabd.ttf, has bold
// widths over regular strokes and would make bold labels look regular, so it
// is left out and bold labels draw their bold from the regular face.
constexpr const char* tahomaFace = "/usr/share/wine/fonts/tahoma.ttf";

} // namespace

TApplication::TApplication(int& argc, char** argv)
    : QApplication(programNameOnly(argc), argv) {}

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
    // Messages carry file names, which are bytes in the local encoding.
    const QString message = QFile::decodeName(error.what()) + '.';
    QMessageBox box(QMessageBox::Critical, title_, message, QMessageBox::Ok);
    box.exec();
}
