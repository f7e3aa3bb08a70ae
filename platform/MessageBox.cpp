#include "MessageBox.h"

#include "TApplication.h"

#include <QFile>
#include <QMessageBox>

#include <cstring>

void ShowMessage(const QString& text) {
    // Without a parent the box is centred on the screen rather than on a window.
    QMessageBox box(QMessageBox::NoIcon, TApplication::instance()->Title(), text, QMessageBox::Ok);
    box.exec();
}

void ShowUnreadableFolder(const std::string& folder, int error) {
    ShowMessage(QStringLiteral("Cannot open the folder \"%1\":\n%2.")
                    .arg(QFile::decodeName(QByteArray::fromStdString(folder)),
                         QString::fromLocal8Bit(std::strerror(error))));
}
