#pragma once

// Blurred light for the tiles' glows, drawn as radial gradients whose stops follow the
// Gaussian-blurred profile of the shape: the picture of an image blur, at the cost of one
// gradient fill per frame.

#include <QColor>
#include <QPointF>

class QPainter;

namespace bruneld {

// A ring of that stroke width blurred with that sigma; the colour's alpha is its peak.
void paintBlurredRing(QPainter &painter, QPointF centre, double radius, double strokeWidth, double sigma,
                      const QColor &color);

// A filled disc blurred with that sigma.
void paintBlurredDisc(QPainter &painter, QPointF centre, double radius, double sigma, const QColor &color);

} // namespace bruneld
