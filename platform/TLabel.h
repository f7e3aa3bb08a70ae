#pragma once

#include <QLabel>

// A line of text. With AutoSize on (the default) it takes the size of its
// caption when the window is loaded and each time the caption changes,
// growing past its window's edge rather than cutting the text. With WordWrap
// on, lines break at spaces only, never inside a word such as "Double-click".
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

    // After the window description is loaded: an auto-sized label grows to
    // hold its caption in the font actually used, which may be a few pixels
    // wider than the one it was designed with.
    void Loaded();

    // The lines a word-wrapped label shows at its present width.
    QStringList WrappedLines() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void fitCaption();

    bool autoSize_ = true;
};
