#include "features/common/painters/blurred_light.h"

#include "app/paint_helpers.h"

#include <QPainter>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace bruneld {

namespace {

double normalCdf(double x)
{
    return 0.5 * std::erfc(-x / std::numbers::sqrt2);
}

// Blurred light drawn as a radial gradient whose stops follow the Gaussian-blurred profile:
// the same picture as blurring the shape, without an image blur on every frame.
constexpr int profileStops = 24;

} // namespace

void paintBlurredRing(QPainter &painter, QPointF centre, double radius, double strokeWidth, double sigma,
                      const QColor &color)
{
    const double inner = radius - strokeWidth / 2;
    const double outer = radius + strokeWidth / 2;
    const double reach = outer + 3 * sigma;
    const double start = std::max(0.0, inner - 3 * sigma);
    QRadialGradient gradient(centre, reach);
    gradient.setColorAt(0, withAlpha(color, 0));
    for (int k = 0; k <= profileStops; ++k) {
        const double r = start + (reach - start) * k / profileStops;
        const double strength = normalCdf((r - inner) / sigma) - normalCdf((r - outer) / sigma);
        gradient.setColorAt(std::min(1.0, r / reach), withAlpha(color, color.alphaF() * strength));
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawEllipse(centre, reach, reach);
}

void paintBlurredDisc(QPainter &painter, QPointF centre, double radius, double sigma, const QColor &color)
{
    const double reach = radius + 3 * sigma;
    // A small disc loses more of its light to the blur than its edge profile shows: scale the
    // profile to the true peak of a blurred disc.
    const double peak = 1 - std::exp(-radius * radius / (2 * sigma * sigma));
    const double edgeAtCentre = normalCdf(radius / sigma);
    QRadialGradient gradient(centre, reach);
    for (int k = 0; k <= profileStops; ++k) {
        const double r = reach * k / profileStops;
        const double strength = peak * normalCdf((radius - r) / sigma) / edgeAtCentre;
        gradient.setColorAt(double(k) / profileStops, withAlpha(color, color.alphaF() * strength));
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawEllipse(centre, reach, reach);
}

} // namespace bruneld
