#include "features/common/painters/wrapped_lines.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

namespace bruneld {

QStringList wrappedLines(const QString &text, const QFont &font, double width, int maxLines, QTextOption::WrapMode wrap)
{
    QStringList lines;
    if (text.isEmpty() || !(width > 0) || maxLines < 1)
        return lines;
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(wrap);
    layout.setTextOption(option);
    layout.beginLayout();
    while (lines.size() < maxLines) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        const int end = line.textStart() + line.textLength();
        // A word longer than the width is cut too, never left to overflow.
        if ((lines.size() == maxLines - 1 && end < text.size()) || line.naturalTextWidth() > width) {
            const QString rest = text.mid(line.textStart()).simplified();
            lines.append(QFontMetricsF(font).elidedText(rest, Qt::ElideRight, width));
            break;
        }
        lines.append(text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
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
