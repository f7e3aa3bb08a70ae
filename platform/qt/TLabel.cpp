#include "TLabel.h"

#include "NameText.h"

#include <QFontDatabase>
#include <QFontInfo>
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

// Whether Qt draws `font` bold from a regular face. It emboldens such a face
// by an amount that does not grow with the scale factor, so that bold looks
// regular at a scale factor of 2.
bool isBoldFromRegularFace(const QFont& font) {
    if (!font.bold())
        return false;
    const QFontInfo face(font);
    const int weight = QFontDatabase::weight(face.family(), face.styleName());
    return weight >= 0 && weight < QFont::DemiBold;
}

} // namespace

TLabel::TLabel(QWidget* parent)
    : QLabel(parent) {
    // Text starts at the top left corner, as the layout was designed, and is
    // never read as markup: a path may hold "<".
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setTextFormat(Qt::PlainText);
}

void TLabel::setCaption(const std::string& caption) {
    setText(displayName(caption));
    fitCaption();
    showCutCaption();
}

void TLabel::Loaded() {
    // Bold without a bold face is drawn as Windows draws it: the regular face
    // twice, one pixel apart, each letter a pixel wider. Pixels here are
    // the window's, so the strokes grow with the scale factor.
    overstruck_ = isBoldFromRegularFace(font());
    if (overstruck_) {
        QFont spaced = font();
        spaced.setLetterSpacing(QFont::AbsoluteSpacing, 1);
        setFont(spaced);
    }
    // Only ever wider: the designed size holds the caption in the designed
    // font, and a substitute font may need a few pixels more.
    if (autoSize_ && !wordWrap() && !text().isEmpty())
        resize(size().expandedTo(sizeHint()));
    showCutCaption();
}

void TLabel::fitCaption() {
    // A wrapped label keeps its width; the designed height holds its lines.
    if (autoSize_ && !wordWrap())
        resize(sizeHint());
}

void TLabel::showCutCaption() {
    // A caption that runs past its window's edge, as a long path does, is
    // still there whole when the pointer rests on it.
    const QRect inWindow(mapTo(window(), QPoint(0, 0)), size());
    setToolTip(window()->rect().contains(inWindow) ? QString() : text());
}

QStringList TLabel::WrappedLines() const {
    return linesBrokenAtSpaces(text(), fontMetrics(), width());
}

void TLabel::moveEvent(QMoveEvent* event) {
    QLabel::moveEvent(event);
    showCutCaption();
}

void TLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    showCutCaption();
}

void TLabel::paintEvent(QPaintEvent* event) {
    if (!wordWrap() && !overstruck_)
        return QLabel::paintEvent(event);
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    QFont face = font();
    face.setBold(face.bold() && !overstruck_);
    painter.setFont(face);
    const QFontMetrics metrics = fontMetrics();
    const QStringList lines = wordWrap() ? WrappedLines() : QStringList{text()};
    int baseline = metrics.ascent();
    for (const QString& line : lines) {
        painter.drawText(0, baseline, line);
        if (overstruck_)
            painter.drawText(1, baseline, line);
        baseline += metrics.height();
    }
}
