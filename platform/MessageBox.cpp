#include "MessageBox.h"

#include "TApplication.h"

#include <QMessageBox>

void ShowMessage(const QString& text) {
    // Without a parent the box is centred on the screen rather than on a window.
    QMessageBox box(QMessageBox::NoIcon, TApplication::instance()->Title(), text, QMessageBox::Ok);
    box.exec();
}
