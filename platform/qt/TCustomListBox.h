#pragma once

#include <QListView>

// What every list of the layer does alike: the first arrow key chooses the row the user
// stands on, where Qt's would move past it, and a list with the focus always shows it.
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
