/*
 * Draws a small dark pill with a tile's column and row span, and tells layouts how much room it
 * takes. The size is computed by static functions without a badge widget, so a tile can keep its
 * text clear of the pill while laying out its face.
 */
#include "features/mobile/presentation/deck/span_badge.h"

#include "app/app_theme.h"
#include "features/mobile/view_models/deck_packing.h"

#include <QPainter>

namespace bruneld {

namespace {

QFont badgeFont()
{
    QFont font = AppTheme::font(TextStyle::labelMedium);
    font.setPixelSize(10);
    font.setBold(true);
    return font;
}

QString spanBadgeText(int columnSpan, int rowSpan)
{
    return QStringLiteral("%1×%2").arg(columnSpan).arg(rowSpan);
}

} // namespace

SpanBadge::SpanBadge(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("deck-span-badge"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void SpanBadge::setSpan(int columnSpan, int rowSpan)
{
    m_text = spanBadgeText(columnSpan, rowSpan);
    setAccessibleName(m_text);
    setFixedSize(sizeFor(columnSpan, rowSpan));
    update();
}

QRectF SpanBadge::areaOver(const ActionButtonPreview &preview)
{
    const int rows = previewRowSpan(preview);
    const int columns = previewColumnSpan(preview);
    // One direction above a single cell is enough: a tile of 1 column and 2 rows gets the area for
    // "1×2".
    if (rows <= 1 && columns <= 1)
        return {};
    return QRectF(QPointF(10, 10), QSizeF(sizeFor(columns, rows)));
}

QSize SpanBadge::sizeFor(int columnSpan, int rowSpan)
{
    const QFontMetrics metrics(badgeFont());
    // Leaves 7 px at each side and 3 px above and below the centred text. It must measure with the
    // font paintEvent draws with.
    return QSize(metrics.horizontalAdvance(spanBadgeText(columnSpan, rowSpan)) + 14, metrics.height() + 6);
}

void SpanBadge::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 190));
    painter.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    painter.setFont(badgeFont());
    painter.setPen(Qt::white);
    painter.drawText(rect(), Qt::AlignCenter, m_text);
}

} // namespace bruneld
