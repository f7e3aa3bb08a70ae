#include "TLabel.h"

TLabel::TLabel(QWidget* parent) : QLabel(parent) {
    // Text starts at the top left corner, as the layout was designed.
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setTextFormat(Qt::PlainText);
}

void TLabel::setCaption(const QString& caption) {
    setText(caption);
    if (autoSize_)
        resize(sizeHint());
}
