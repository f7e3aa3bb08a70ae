#include "TForm.h"

#include "TLabel.h"

#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

#include <vector>

TForm::TForm(QWidget* parent)
    : QWidget(parent) {}

void TForm::Loaded() {
    Qt::WindowFlags flags =
        Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
    if (borderIcons_ & biSystemMenu)
        flags |= Qt::WindowSystemMenuHint;
    if (borderIcons_ & biMinimize)
        flags |= Qt::WindowMinimizeButtonHint;
    if (borderIcons_ & biMaximize && borderStyle_ == bsSizeable)
        flags |= Qt::WindowMaximizeButtonHint;
    setWindowFlags(flags);
    if (borderStyle_ == bsSingle)
        setFixedSize(size());

    // The first window's icon is the program's: message boxes and the error
    // display, which belong to no window, show it too.
    if (QApplication::windowIcon().isNull())
        QApplication::setWindowIcon(windowIcon());
    for (TLabel* label : findChildren<TLabel*>())
        label->Loaded();
    nameComboBoxesByLabels();
    std::vector<TLinkedControl*> linkedControls;
    for (QObject* child : findChildren<QObject*>())
        if (auto* linked = dynamic_cast<TLinkedControl*>(child))
            linkedControls.push_back(linked);
    for (TLinkedControl* linked : linkedControls)
        linked->resolveLinks(*this);
    for (TLinkedControl* linked : linkedControls)
        linked->linksResolved();
}

void TForm::nameComboBoxesByLabels() {
    // Qt on Linux names a combo box by the entry it shows; screen readers
    // take the box's name from a label whose buddy it is.
    for (QComboBox* box : findChildren<QComboBox*>(Qt::FindDirectChildrenOnly)) {
        if (box->accessibleName().isEmpty())
            continue;
        auto* name = new QLabel(box->accessibleName(), this);
        name->setBuddy(box);
        name->hide();
    }
}

void TForm::showEvent(QShowEvent* event) {
    if (!placed_ && position_ == poScreenCenter) {
        const QScreen* screen = QGuiApplication::primaryScreen();
        if (screen) {
            QRect frame = frameGeometry();
            frame.moveCenter(screen->availableGeometry().center());
            move(frame.topLeft());
        }
    }
    placed_ = true;
    QWidget::showEvent(event);
}
