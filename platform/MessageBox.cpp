#include "MessageBox.h"

#include "NameText.h"

#include "TApplication.h"

#include <QMessageBox>

#include <cstring>

void ShowMessage(const QString& text) {
    // Without a parent the box is centred on the screen rather than on a window.
    QMessageBox box(QMessageBox::NoIcon, TApplication::instance()->Title(), text, QMessageBox::Ok);
    box.exec();
}

void ShowUnreadableFolder(const std::string& folder, int error) {
    ShowMessage(QStringLiteral("Cannot open the folder \"%1\":\n%2.")
                    .arg(displayName(folder), QString::fromLocal8Bit(std::strerror(error))));
}
