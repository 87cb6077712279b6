#pragma once

// Text wrapped to a width in at most a few lines, the last one cut with an ellipsis when the
// text runs on: the one rule every tile face and card title follows.

#include <QFont>
#include <QRectF>
#include <QStringList>
#include <QTextOption>

class QPainter;

namespace bruneld {

// Each line trimmed; the last allowed line, when more text follows it, holds the rest with its
// spaces collapsed, elided; so does a line whose word alone is wider than the width. Nothing for
// an empty text, no width or no lines.
QStringList wrappedLines(const QString &text, const QFont &font, double width, int maxLines,
                         QTextOption::WrapMode wrap = QTextOption::WordWrap);

// Draws the lines one font height apart from the box's top, or ending at its bottom, each aligned
// in the box's width; returns their height.
double paintWrappedLines(QPainter &painter, const QStringList &lines, const QFont &font, const QRectF &box,
                         Qt::Alignment horizontal, bool fromBottom = false);

} // namespace bruneld
