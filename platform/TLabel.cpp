#include "TLabel.h"

#include <QPainter>

namespace {

// Greedy breaking at runs of spaces; the spaces at a break are dropped, and a
// word wider than the label keeps a line of its own.
QStringList linesBrokenAtSpaces(const QString& text, const QFontMetrics& metrics, int width) {
    QStringList lines;
    QString line;
    qsizetype at = 0;
    while (at < text.size()) {
        qsizetype wordStart = at;
        while (wordStart < text.size() && text[wordStart] == ' ')
            ++wordStart;
        qsizetype wordEnd = text.indexOf(' ', wordStart);
        if (wordEnd < 0)
            wordEnd = text.size();
        const QString spacedWord = text.mid(at, wordEnd - at);
        if (line.isEmpty() || metrics.horizontalAdvance(line + spacedWord) <= width) {
            line += line.isEmpty() ? text.mid(wordStart, wordEnd - wordStart) : spacedWord;
        } else {
            lines << line;
            line = text.mid(wordStart, wordEnd - wordStart);
        }
        at = wordEnd;
    }
    if (!line.isEmpty())
        lines << line;
    return lines;
}

} // namespace

TLabel::TLabel(QWidget* parent)
    : QLabel(parent) {
    // Text starts at the top left corner, as the layout was designed, and is
    // never read as markup: a path may hold "<".
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setTextFormat(Qt::PlainText);
}

void TLabel::setCaption(const QString& caption) {
    setText(caption);
    fitCaption();
}

void TLabel::Loaded() {
    // Only ever wider: the designed size holds the caption in the designed
    // font, and a substitute font may need a few pixels more.
    if (autoSize_ && !wordWrap() && !text().isEmpty())
        resize(size().expandedTo(sizeHint()));
}

void TLabel::fitCaption() {
    // A wrapped label keeps its width; the designed height holds its lines.
    if (autoSize_ && !wordWrap())
        resize(sizeHint());
}

QStringList TLabel::WrappedLines() const {
    return linesBrokenAtSpaces(text(), fontMetrics(), width());
}

void TLabel::paintEvent(QPaintEvent* event) {
    if (!wordWrap())
        return QLabel::paintEvent(event);
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    const QFontMetrics metrics = fontMetrics();
    int baseline = metrics.ascent();
    for (const QString& line : WrappedLines()) {
        painter.drawText(0, baseline, line);
        baseline += metrics.height();
    }
}
