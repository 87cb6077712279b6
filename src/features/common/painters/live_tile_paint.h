#pragma once

// Small drawing pieces the live tiles share.

#include "app/paint_helpers.h"

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>

class QPainter;

namespace bruneld {

QColor mixColors(const QColor &from, const QColor &to, double t);

// The theme's font at that pixel size and weight.
QFont tileFont(double pixelSize, QFont::Weight weight);

// The wheel's and stick's pill: 6 px from the top and right edges of the square, the text in
// the accent, extra-bold, on black at 34 % with a border of the accent at 22 %.
void paintTilePill(QPainter &painter, const QRectF &square, const QString &text, const QColor &accent, bool compact);

// A pill of that fill holding the text, with its right or left edge at the given x.
QRectF tilePillRect(const QString &text, const QFont &font, QPointF anchor, bool anchorRight, double padX = 6,
                    double padY = 2);

// A circular spinner of that diameter whose arc turns with phase (0..1).
void paintTileSpinner(QPainter &painter, QPointF centre, double diameter, double stroke, const QColor &color,
                      double phase);

} // namespace bruneld
