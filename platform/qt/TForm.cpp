#include "TForm.h"

#include "CaptionLayout.h"
#include "TLabel.h"

#include <QApplication>
#include <QComboBox>
#include <QFontInfo>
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
    fitTextsToTheirRooms();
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

// Where the face found for the design's is wider than it (no face of
// Tahoma's metrics is installed), every control's text is drawn at the
// largest pixel size, measured, at which each designed caption keeps to its
// designed room; Tahoma's metrics fit at the designed size.
void TForm::fitTextsToTheirRooms() {
    std::vector<QWidget*> controls;
    std::vector<captions::Box> places;
    std::vector<bool> labels;
    for (QWidget* control : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (control->isWindow())
            continue;
        const QRect place = control->geometry();
        controls.push_back(control);
        places.push_back({place.left(), place.top(), place.right() + 1, place.bottom() + 1});
        labels.push_back(qobject_cast<TLabel*>(control) != nullptr);
    }
    const std::vector<double> rooms = captions::designedRooms(places, labels, width());
    const int designed = QFontInfo(font()).pixelSize();
    // At the designed size each label is measured in its own font, which
    // it is drawn in then: no other face is loaded.
    const auto sizedFor = [designed](QFont font, int pixels) {
        if (pixels != designed)
            font.setPixelSize(std::max(1, QFontInfo(font).pixelSize() * pixels / designed));
        return font;
    };
    const auto fitsAt = [&](int pixels) {
        for (std::size_t which = 0; which < controls.size(); ++which)
            if (const auto* label = qobject_cast<TLabel*>(controls[which]);
                label &&
                !label->FitsDesignedPlace(sizedFor(label->font(), pixels), int(rooms[which])))
                return false;
        return true;
    };
    const int fitted = captions::fittingPixelSize(designed, designed * 3 / 4, fitsAt);
    if (fitted == designed)
        return;
    const QList<QWidget*> all = findChildren<QWidget*>();
    for (QWidget* control : all)
        if (!control->isWindow())
            control->setFont(sizedFor(control->font(), fitted));
    setFont(sizedFor(font(), fitted));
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
