/*
 * Paints a card in layers from back to front: base colour, picture or placeholder, shade, pills,
 * then text. The order matters, since the shade has to darken the picture but not the text and
 * pills above it. Everything is clipped to the rounded box and faded by one opacity. The text is
 * laid out from the bottom: the subtitle takes its line first and the title gets the space left
 * above it.
 */
#include "features/common/painters/scraping_card_paint.h"

#include "features/common/painters/live_tile_paint.h"
#include "features/common/painters/material_icon_painter.h"
#include "features/common/painters/wrapped_lines.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace bruneld {

namespace {

// Draws the text in the painter's current font, so the caller must have set the font the pill was
// measured with. Pen and brush stay changed afterwards.
void paintScrapingCardPill(QPainter &painter, const QRectF &pill, const QColor &fill, const QColor &ink,
                           const QString &text)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
    painter.setPen(ink);
    painter.drawText(pill, Qt::AlignCenter, text);
}

} // namespace

QRectF scrapingCardCoverSource(const QImage &picture, const QRectF &box)
{
    // Also keeps the divisions below from a zero picture size or a zero scale.
    if (picture.isNull() || box.isEmpty())
        return {};
    // The larger ratio fills the box in both directions. A 400 x 200 picture in a 100 x 100 box
    // gives max(0.25, 0.5) = 0.5, so a 200 x 200 part is shown, starting at x = 100, y = 0.
    const double scale = std::max(box.width() / picture.width(), box.height() / picture.height());
    const QSizeF shown(box.width() / scale, box.height() / scale);
    return QRectF((picture.width() - shown.width()) / 2, (picture.height() - shown.height()) / 2, shown.width(),
                  shown.height());
}

void paintScrapingCard(QPainter &painter, const QRectF &box, const ScrapingCardLook &look, const ScrapingCardText &text,
                       const QImage &picture, bool placeholder, const MaterialIcon &icon, const QColor &accent,
                       double opacity)
{
    painter.save();
    // Multiplied with the opacity already set, so a card inside a faded tile fades with it.
    painter.setOpacity(painter.opacity() * opacity);
    QPainterPath clip;
    clip.addRoundedRect(box, look.radius, look.radius);
    painter.setClipPath(clip);
    if (look.base.alpha() > 0)
        painter.fillRect(box, look.base);

    if (!picture.isNull()) {
        painter.drawImage(box, picture, scrapingCardCoverSource(picture, box));
    } else if (placeholder) {
        // With neither picture nor placeholder this step is skipped, and only the base colour lies
        // under the shade.
        painter.fillRect(box, look.placeholder);
        const double side = look.placeholderIcon;
        paintMaterialIcon(painter, QRectF(box.center().x() - side / 2, box.center().y() - side / 2, side, side), icon,
                          accent);
    }

    QLinearGradient shade(box.topLeft(), box.bottomLeft());
    shade.setColorAt(0, QColor(0, 0, 0, look.shadeTop));
    // Without a middle stop the shade runs evenly from top to bottom, about 114 at half height for
    // the default 20 and 209.
    if (look.shadeMiddle)
        shade.setColorAt(0.5, QColor(0, 0, 0, *look.shadeMiddle));
    shade.setColorAt(1, QColor(0, 0, 0, look.shadeBottom));
    painter.fillRect(box, shade);

    const QFont pillFont = tileFont(look.pillFont, QFont::ExtraBold);
    painter.setFont(pillFont);
    paintScrapingCardPill(painter, tilePillRect(text.badge, pillFont, box.topLeft() + QPointF(8, 8), false, 7, 2),
                          withAlpha(accent, look.badgeAlpha), QColor(0, 0, 0, look.badgeInk), text.badge);
    if (!text.counter.isEmpty())
        paintScrapingCardPill(painter,
                              tilePillRect(text.counter, pillFont, box.topRight() + QPointF(-8, 8), true, 7, 2),
                              QColor(0, 0, 0, look.counterFill), Qt::white, text.counter);

    // An inset of 8 on all sides, the same distance the pills keep from the corners.
    QRectF lines = box.adjusted(8, 8, -8, -8);
    if (!text.subtitle.isEmpty()) {
        const QFont subtitleFont = tileFont(look.subtitleFont, QFont::Medium);
        const QFontMetricsF metrics(subtitleFont);
        painter.setPen(withAlpha(Qt::white, 0.84));
        painter.setFont(subtitleFont);
        const QRectF line(lines.left(), lines.bottom() - metrics.height(), lines.width(), metrics.height());
        painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter,
                         metrics.elidedText(text.subtitle, Qt::ElideRight, line.width()));
        // The title must end above the subtitle: with the line's top at 100 and a gap of 4, its
        // area ends at 96. Without a subtitle the title uses the full height.
        lines.setBottom(line.top() - look.subtitleGap);
    }
    painter.setPen(Qt::white);
    paintWrappedLines(painter, wrappedLines(text.title, look.titleFont, lines.width(), look.titleLines), look.titleFont,
                      lines, Qt::AlignLeft, true);
    painter.restore();
}

} // namespace bruneld
