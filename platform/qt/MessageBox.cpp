#include "MessageBox.h"

#include "NameText.h"

#include "TApplication.h"

#include <QMessageBox>

#include <cstring>

namespace {

void showMessageText(const QString& text) {
    // Without a parent the box is centred on the screen rather than on a window.
    QMessageBox box(QMessageBox::NoIcon, TApplication::instance()->Title(), text, QMessageBox::Ok);
    box.exec();
}

} // namespace

void ShowMessage(const std::string& text) {
    showMessageText(displayName(text));
}

void ShowUnreadableFolder(const std::string& folder, int error) {
    // The folder's name and the system's reason come in encodings of their own.
    showMessageText(QStringLiteral("Cannot open the folder \"%1\":\n%2.")
                        .arg(displayName(folder), QString::fromLocal8Bit(std::strerror(error))));
}
