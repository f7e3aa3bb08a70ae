#pragma once

#include "TObject.h"

#include <QLabel>

#include <string>

// A line of text on QLabel: its size, its breaks at spaces and the tooltip
// of a cut caption follow the rules both toolkits share (CaptionLayout).
class TLabel : public QLabel, public TObject {
    Q_OBJECT

public:
    explicit TLabel(QWidget* parent = nullptr);

    // The caption as shown, in UTF-8.
    std::string Caption() const { return text().toStdString(); }
    // The caption's bytes may name a file: they are shown as displayName()
    // shows a file name, so that a name that is not valid UTF-8 still reads right.
    void setCaption(const std::string& caption);

    bool AutoSize() const { return autoSize_; }
    void setAutoSize(bool autoSize) { autoSize_ = autoSize; }

    // A transparent label lets what lies behind it (a bevel) show through.
    void setTransparent(bool transparent) { setAutoFillBackground(!transparent); }

    // After the window description is loaded: an auto-sized label grows to
    // hold its caption in the font actually used, which may be a few pixels
    // wider than the one it was designed with, and a bold label without a
    // bold face is set up to draw its own bold.
    void Loaded();

    // The lines a word-wrapped label shows at its present width.
    QStringList WrappedLines() const;

    // Whether the caption, drawn in `font` as this label draws it, keeps to
    // its designed place: on one line no wider than `room`, or wrapped at its
    // designed width, in no more lines than its designed height holds. Asked
    // before Loaded().
    bool FitsDesignedPlace(const QFont& font, int room) const;

    QSize sizeHint() const override;

protected:
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void fitCaption();
    void showCutCaption();
    // The face the caption is drawn in, and the pixel the second stroke of an
    // overstruck caption adds.
    QFont drawnFont() const;
    int overstrikeWidth() const { return overstruck_ ? 1 : 0; }

    bool autoSize_ = true;
    // Bold drawn from the regular face, twice, one pixel apart.
    bool overstruck_ = false;
};
