#pragma once

#include <QListView>

// What every list of the layer does alike, the file list, the folder list and
// the open-file dialog's list: the way the keyboard starts a choice, and a
// focus that can always be seen.
//
// Taking the focus, a list frames a row without choosing it, and an arrow key
// would move on from there: the first Down chose the second row. While
// nothing is chosen, the framed row is where the user stands: an arrow key
// chooses that row (the first when none is framed), and Home, End and the
// page keys go where they lead and choose the row they reach. With Ctrl, keys
// move the frame alone, as they always do.
//
// A list with the focus and no current row, an empty one among them, shows a
// focus frame where its first row is or would be.
class TCustomListBox : public QListView {
public:
    using QListView::QListView;

    // The height of each row, in pixels of the window's design.
    int ItemHeight() const { return itemHeight_; }

protected:
    // For the lists' own setters, which also give their rows that height.
    void rememberItemHeight(int height) { itemHeight_ = height; }

    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool startsChoosing(const QKeyEvent& event) const;

    int itemHeight_ = 13;
};
