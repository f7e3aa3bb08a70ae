// The baseline of the start-up benchmark: the main window as uic makes it
// from ui/Unit1.ui on plain Qt widgets (the build maps each class of our
// layer to the Qt class it extends, see PlainForm.cmake), with the same
// Tahoma-metric face made known, and no code of ours. It prints the moment
// its window is first painted and ends.

#include "FirstPaint.h"
#include "ui_PlainForm.h"

#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    // As the program does, so that both draw their text in the same face.
    const QString tahoma = QStringLiteral("/usr/share/wine/fonts/tahoma.ttf");
    if (QFile::exists(tahoma))
        QFontDatabase::addApplicationFont(tahoma);
    QWidget window;
    Ui::TForm1 form;
    form.setupUi(&window);
    bench::showAndWaitForFirstPaint(window);
    bench::printShownTime();
    return 0;
}
