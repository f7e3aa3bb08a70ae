#pragma once

// Mouse input on a view, sent through its top-level window as the platform
// delivers it: in Qt 6.4 a double-click sent to a view's viewport does not
// emit the view's doubleClicked signal.

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QPoint>
#include <QTest>
#include <QWidget>
#include <QWindow>

namespace testsupport {

// The centre of a row of the view, in the view's viewport.
inline QPoint rowCentre(const QAbstractItemView& view, int row) {
    return view.visualRect(view.model()->index(row, 0)).center();
}

// A point of the view's viewport, in the view's top-level window.
inline QPoint inWindow(const QAbstractScrollArea& view, QPoint inViewport) {
    return view.viewport()->mapTo(view.window(), inViewport);
}

inline void click(const QAbstractScrollArea& view, QPoint inViewport,
                  Qt::KeyboardModifiers modifiers = {}) {
    QTest::mouseClick(view.window()->windowHandle(), Qt::LeftButton, modifiers,
                      inWindow(view, inViewport));
}

inline void doubleClick(const QAbstractScrollArea& view, QPoint inViewport) {
    QTest::mouseDClick(view.window()->windowHandle(), Qt::LeftButton, {},
                       inWindow(view, inViewport));
}

// A click that picks the point first, then a double-click there: a user who
// first selects a file and then opens it.
inline void clickThenDoubleClick(const QAbstractScrollArea& view, QPoint inViewport) {
    click(view, inViewport);
    doubleClick(view, inViewport);
}

inline void clickRow(const QAbstractItemView& view, int row, Qt::KeyboardModifiers modifiers = {}) {
    click(view, rowCentre(view, row), modifiers);
}

inline void doubleClickRow(const QAbstractItemView& view, int row) {
    doubleClick(view, rowCentre(view, row));
}

} // namespace testsupport
