/*
 * Measures and draws the tiles' shared pieces: blended colours, text pills and the spinner's arc.
 * A pill's size comes from its text and font, and painting uses the same measurement that callers
 * can ask for beforehand, so layout and picture agree. The painting functions restore the
 * painter's state when they finish.
 */
#include "features/common/painters/live_tile_paint.h"

#include "app/app_theme.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace bruneld {

QColor mixColors(const QColor &from, const QColor &to, double t)
{
    // Values outside 0..1 give one of the end colours, which keeps the channels in the range
    // fromRgbF accepts.
    const double u = std::clamp(t, 0.0, 1.0);
    const auto mix = [u](float a, float b) { return a + (b - a) * float(u); };
    return QColor::fromRgbF(mix(from.redF(), to.redF()), mix(from.greenF(), to.greenF()), mix(from.blueF(), to.blueF()),
                            mix(from.alphaF(), to.alphaF()));
}

QFont tileFont(double pixelSize, QFont::Weight weight)
{
    // Pixel sizes are whole numbers, so 9.5 becomes 10.
    return pixelFont(int(std::lround(pixelSize)), weight);
}

QRectF tilePillRect(const QString &text, const QFont &font, QPointF anchor, bool anchorRight, double padX, double padY)
{
    const QFontMetricsF metrics(font);
    const double width = metrics.horizontalAdvance(text) + 2 * padX;
    const double height = metrics.height() + 2 * padY;
    // The anchor is a top corner: a pill 40 wide anchored at x = 100 spans 60 to 100 with
    // anchorRight, otherwise 100 to 140.
    return QRectF(anchorRight ? anchor.x() - width : anchor.x(), anchor.y(), width, height);
}

QRectF tilePillBox(const QString &text, const TilePillLook &look, QPointF topRight)
{
    // Font weight and padding must match paintTilePill(), or the box reported here differs from
    // the pill drawn.
    return tilePillRect(text, tileFont(look.fontSize, QFont::ExtraBold), topRight, true, 6, 2);
}

void paintTilePill(QPainter &painter, QPointF topRight, const QString &text, const QColor &accent,
                   const TilePillLook &look)
{
    const QFont font = tileFont(look.fontSize, QFont::ExtraBold);
    const QRectF pill = tilePillRect(text, font, topRight, true, 6, 2);
    painter.save();
    painter.setPen(QPen(withAlpha(accent, look.borderAlpha), 1));
    painter.setBrush(QColor(0, 0, 0, look.fillAlpha));
    painter.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
    painter.setFont(font);
    painter.setPen(accent);
    painter.drawText(pill, Qt::AlignCenter, text);
    painter.restore();
}

void paintTileSpinner(QPainter &painter, QPointF centre, double diameter, double stroke, const QColor &color,
                      double phase)
{
    // The pen straddles the path, so the path is drawn in by half a stroke: diameter 18 and stroke
    // 2 give radius 8, with the outer edge at 9.
    const double radius = (diameter - stroke) / 2;
    const QRectF box(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    painter.save();
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(color, stroke, Qt::SolidLine, Qt::RoundCap));
    // Qt counts arcs counter-clockwise in sixteenths of a degree: turning clockwise.
    const int start = int(std::lround(-phase * 360 * 16)) + 90 * 16;
    // Phase 0 starts at twelve o'clock (1440 sixteenths) and phase 0.25 at three o'clock (0). The
    // negative span sweeps 270 degrees clockwise.
    painter.drawArc(box, start, -270 * 16);
    painter.restore();
}

} // namespace bruneld
