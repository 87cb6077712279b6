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

// The small pill of a tile's corner (the wheel's step, the stick's direction, a refresh period):
// the text in the accent, extra-bold, on black with a border of the accent.
struct TilePillLook
{
    double fontSize = 9;
    double borderAlpha = 0.22;
    int fillAlpha = 87; // black at 34 %
};
QRectF tilePillBox(const QString &text, const TilePillLook &look, QPointF topRight);
void paintTilePill(QPainter &painter, QPointF topRight, const QString &text, const QColor &accent,
                   const TilePillLook &look);

// A pill of that fill holding the text, with its right or left edge at the given x.
QRectF tilePillRect(const QString &text, const QFont &font, QPointF anchor, bool anchorRight, double padX = 6,
                    double padY = 2);

// A circular spinner of that diameter whose arc turns with phase (0..1).
void paintTileSpinner(QPainter &painter, QPointF centre, double diameter, double stroke, const QColor &color,
                      double phase);

} // namespace bruneld
