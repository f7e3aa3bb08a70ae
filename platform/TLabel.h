#pragma once

#include <QLabel>

// A line of text. With AutoSize on (the default) it takes the size of its
// caption each time the caption changes, growing past its window's edge
// rather than cutting the text.
class TLabel : public QLabel {
    Q_OBJECT

public:
    explicit TLabel(QWidget* parent = nullptr);

    QString Caption() const { return text(); }
    void setCaption(const QString& caption);

    bool AutoSize() const { return autoSize_; }
    void setAutoSize(bool autoSize) { autoSize_ = autoSize; }

    // A transparent label lets what lies behind it (a bevel) show through.
    void setTransparent(bool transparent) { setAutoFillBackground(!transparent); }

private:
    bool autoSize_ = true;
};
