#include "features/common/painters/wrapped_lines.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextBoundaryFinder>
#include <QTextLayout>

namespace bruneld {

namespace {

// Katakana, its prolonged sound mark and the half-width forms: a run of them is one word, which
// the line-breaking rules would still break between any two of its letters. The middle dot
// between two such words is left out: a line may end after it.
bool isKatakana(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x30A1 && u <= 0x30FF && u != 0x30FB) || (u >= 0x31F0 && u <= 0x31FF) || (u >= 0xFF66 && u <= 0xFF9F);
}

// Where a line that the layout ended at `end` ends instead: at the last break the line-breaking
// rules allow that is not inside a katakana word; `end` itself when it is not; 0 when the line
// holds no such break.
qsizetype breakOutsideWords(const QString &text, qsizetype end)
{
    if (end <= 0 || end >= text.size() || !isKatakana(text.at(end - 1)) || !isKatakana(text.at(end)))
        return end;
    QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, text);
    for (qsizetype at = end - 1; at > 0; --at)
        if (!(isKatakana(text.at(at - 1)) && isKatakana(text.at(at)))
            && (breaks.setPosition(at), breaks.isAtBoundary()))
            return at;
    return 0;
}

} // namespace

QStringList wrappedLines(const QString &text, const QFont &font, double width, int maxLines, QTextOption::WrapMode wrap)
{
    QStringList lines;
    if (text.isEmpty() || !(width > 0) || maxLines < 1)
        return lines;
    QTextOption option;
    option.setWrapMode(wrap);
    const bool keepsWords = wrap == QTextOption::WordWrap || wrap == QTextOption::WrapAtWordBoundaryOrAnywhere;
    qsizetype start = 0;
    while (lines.size() < maxLines && start < text.size()) {
        // Laid out from the line's own start, since a line may end before where the layout ended it.
        const QString rest = text.mid(start);
        QTextLayout layout(rest, font);
        layout.setTextOption(option);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        qsizetype length = line.textLength();
        bool overlong = line.naturalTextWidth() > width;
        layout.endLayout();
        if (keepsWords) {
            const qsizetype kept = breakOutsideWords(rest, length);
            // A word of the whole line: cut, unless the mode lets words break anywhere.
            if (kept == 0 && wrap == QTextOption::WordWrap)
                overlong = true;
            else if (kept > 0)
                length = kept;
        }
        // A word longer than the width is cut too, never left to overflow.
        if ((lines.size() == maxLines - 1 && start + length < text.size()) || overlong) {
            lines.append(QFontMetricsF(font).elidedText(rest.simplified(), Qt::ElideRight, width));
            break;
        }
        lines.append(rest.left(length).trimmed());
        start += length;
    }
    return lines;
}

double paintWrappedLines(QPainter &painter, const QStringList &lines, const QFont &font, const QRectF &box,
                         Qt::Alignment horizontal, bool fromBottom)
{
    const double lineHeight = QFontMetricsF(font).height();
    const double height = lineHeight * double(lines.size());
    double y = fromBottom ? box.bottom() - height : box.top();
    painter.setFont(font);
    for (const QString &line : lines) {
        painter.drawText(QRectF(box.left(), y, box.width(), lineHeight), horizontal | Qt::AlignVCenter, line);
        y += lineHeight;
    }
    return height;
}

} // namespace bruneld
