#include "TLabel.h"

#include "CaptionLayout.h"
#include "NameText.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <string_view>

namespace {

// The caption is laid out once: a line's width is the distance between its
// ends on that one line.
QStringList linesBrokenAtSpaces(const QString& text, const QFont& font, int width) {
    QTextLayout layout(text, font);
    layout.beginLayout();
    const QTextLine whole = layout.createLine();
    layout.endLayout();
    const auto widthOf = [&whole](std::size_t from, std::size_t to) {
        return whole.cursorToX(int(to)) - whole.cursorToX(int(from));
    };
    const std::u16string_view units(reinterpret_cast<const char16_t*>(text.utf16()),
                                    std::size_t(text.size()));
    QStringList lines;
    for (const captions::LineRange line : captions::linesBrokenAtSpaces(units, width, widthOf))
        lines << text.mid(qsizetype(line.from), qsizetype(line.to - line.from));
    return lines;
}

// Whether Qt draws `font` bold from a regular face. It emboldens such a face
// by an amount that does not grow with the scale factor, so that bold looks
// regular at a scale factor of 2. The font database knows the faces of the
// family the regular text is drawn in without loading any; the bold font's
// own face is never built, since such a label is drawn in the regular one.
bool isBoldFromRegularFace(const QFont& font) {
    if (!font.bold())
        return false;
    QFont regular = font;
    regular.setBold(false);
    const QString family = QFontInfo(regular).family();
    const QStringList styles = QFontDatabase::styles(family);
    return !styles.isEmpty() && std::ranges::none_of(styles, [&family](const QString& style) {
        return QFontDatabase::weight(family, style) >= QFont::DemiBold;
    });
}

bool isOneLine(const QString& text) {
    return !text.contains(QLatin1Char('\n')) && !text.contains(QChar::LineSeparator);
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
    const QRect client = window()->rect();
    const bool cut = captions::isCutAtTheEdge(
        {inWindow.left(), inWindow.top(), inWindow.right() + 1, inWindow.bottom() + 1},
        {client.left(), client.top(), client.right() + 1, client.bottom() + 1});
    setToolTip(cut ? text() : QString());
}

QSize TLabel::sizeHint() const {
    // The caption as paintEvent draws it, laid out once; QLabel lays it out
    // three times for its hints, and in the bold face even where the caption
    // is drawn in the regular one.
    if (wordWrap() || !isOneLine(text()))
        return QLabel::sizeHint();
    // The font's descent is rounded at the window's own pixel size: drawn at
    // a scale factor above 1, descenders reach up to a pixel below it.
    const QFontMetricsF metrics(drawnFont());
    const qreal width = metrics.horizontalAdvance(text()) + overstrikeWidth();
    const qreal height = metrics.height() + 1;
    return QSize(int(std::ceil(width)), int(std::ceil(height))).grownBy(contentsMargins());
}

bool TLabel::FitsDesignedPlace(const QFont& font, int room) const {
    if (text().trimmed().isEmpty())
        return true;
    // Drawn as Loaded() sets it up: bold without a bold face is the regular
    // face twice, each letter a pixel wider.
    QFont drawn = font;
    int overstrike = 0;
    if (isBoldFromRegularFace(font)) {
        drawn.setBold(false);
        drawn.setLetterSpacing(QFont::AbsoluteSpacing, 1);
        overstrike = 1;
    }
    const QFontMetricsF metrics(drawn);
    if (!wordWrap())
        return metrics.horizontalAdvance(text()) + overstrike <= room;
    const qreal lineHeight = std::max<qreal>(1, QFontMetrics(drawn).height());
    // A row counts as shown when most of it is: a descender may be cut.
    const auto rows = std::max<qsizetype>(1, qsizetype((height() + lineHeight / 2) / lineHeight));
    // A wrapped label keeps its designed width here, whatever its room.
    return linesBrokenAtSpaces(text(), drawn, width() - overstrike).size() <= rows;
}

QStringList TLabel::WrappedLines() const {
    return linesBrokenAtSpaces(text(), drawnFont(), width() - overstrikeWidth());
}

QFont TLabel::drawnFont() const {
    QFont face = font();
    face.setBold(face.bold() && !overstruck_);
    return face;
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
    painter.setFont(drawnFont());
    const QFontMetrics metrics = painter.fontMetrics();
    const QStringList lines = wordWrap() ? WrappedLines() : QStringList{text()};
    int baseline = metrics.ascent();
    for (const QString& line : lines) {
        painter.drawText(0, baseline, line);
        if (overstruck_)
            painter.drawText(1, baseline, line);
        baseline += metrics.height();
    }
}
