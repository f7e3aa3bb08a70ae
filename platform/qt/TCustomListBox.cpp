/*
 * Steps in front of QListView at two points, key presses and painting. A key goes to the base
 * class unchanged unless startsChoosing() finds that it would make the first choice in a list with
 * rows; then keyPressEvent() makes sure a row is current and selects it. Painting leaves the rows
 * to the base class and adds a focus frame on top only when no row is current.
 */
#include "TCustomListBox.h"

#include <QKeyEvent>
#include <QPainter>
#include <QStyleOptionFocusRect>

namespace {

bool isArrowKey(int key) {
    return key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Left || key == Qt::Key_Right;
}

bool isMovingKey(int key) {
    return isArrowKey(key) || key == Qt::Key_Home || key == Qt::Key_End || key == Qt::Key_PageUp ||
           key == Qt::Key_PageDown;
}

} // namespace

bool TCustomListBox::startsChoosing(const QKeyEvent& event) const {
    return isMovingKey(event.key()) && !event.modifiers().testFlag(Qt::ControlModifier) &&
           model() && model()->rowCount(rootIndex()) > 0 && !selectionModel()->hasSelection();
}

void TCustomListBox::keyPressEvent(QKeyEvent* event) {
    if (!startsChoosing(*event)) {
        QListView::keyPressEvent(event);
        return;
    }
    // An arrow key is kept from the base class, which would step off the framed row first. The
    // other keys move there, and the selection below is made only if that move left none.
    if (!isArrowKey(event->key()))
        QListView::keyPressEvent(event);
    else if (!currentIndex().isValid())
        setCurrentIndex(model()->index(0, 0, rootIndex()));
    if (!selectionModel()->hasSelection())
        selectionModel()->setCurrentIndex(currentIndex(), QItemSelectionModel::ClearAndSelect);
    event->accept();
}

void TCustomListBox::paintEvent(QPaintEvent* event) {
    QListView::paintEvent(event);
    if (!hasFocus() || currentIndex().isValid())
        return;
    QStyleOptionFocusRect frame;
    frame.initFrom(this);
    frame.rect = QRect(0, 0, viewport()->width(), itemHeight_);
    frame.backgroundColor = palette().color(QPalette::Base);
    frame.state |= QStyle::State_HasFocus;
    if (window()->testAttribute(Qt::WA_KeyboardFocusChange))
        frame.state |= QStyle::State_KeyboardFocusChange;
    QPainter painter(viewport());
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &frame, &painter, this);
}
