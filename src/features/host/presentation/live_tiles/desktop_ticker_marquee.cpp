/*
 * Scrolls a ticker row by drawing its repeated text once into a pixmap and then only changing the
 * offset at which that pixmap is painted. setContent stores what to show and marks it dirty,
 * layout measures and renders it, and paint places the result from the clock. A content change
 * therefore reaches the cached row only through the next layout call, which has to come before
 * paint.
 */
#include "features/host/presentation/live_tiles/desktop_ticker_marquee.h"

#include "app/app_theme.h"
#include "features/host/view_models/desktop_lcd_ticker.h"
#include "shared/runtime/timer_source.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace bruneld {

DesktopTickerMarquee::DesktopTickerMarquee(TimerSource &timers) : m_timers(timers), m_start(timers.now()) {}

QFont DesktopTickerMarquee::font()
{
    QFont font = AppTheme::font(TextStyle::labelLarge);
    font.setWeight(QFont::Bold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.7);
    return font;
}

// The direction is stored without marking the row dirty, because it only affects shift and the
// rendered picture stays valid.
void DesktopTickerMarquee::setContent(const QString &text, const QString &separator, const QColor &colour, double speed,
                                      bool scrollsRight)
{
    const QString segment = text + separator;
    if (segment != m_segment || colour != m_colour || speed != m_speed)
        m_dirty = true;
    m_segment = segment;
    m_colour = colour;
    m_speed = speed;
    m_scrollsRight = scrollsRight;
}

void DesktopTickerMarquee::layout(double availableWidth, double rowHeight, qreal devicePixelRatio)
{
    if (!m_dirty && availableWidth == m_width && rowHeight == m_rowHeight && devicePixelRatio == m_ratio)
        return;
    m_dirty = false;
    m_width = availableWidth;
    m_rowHeight = rowHeight;
    m_ratio = devicePixelRatio;
    const QFont rowFont = font();
    // An empty segment measures 0 wide; the available width then stands in, so the copy count and
    // the cycle are not computed from zero.
    double w = QFontMetricsF(rowFont).horizontalAdvance(m_segment);
    if (!(w > 0))
        w = availableWidth;
    m_segmentWidth = w;
    m_copies = tickerMarqueeCopies(availableWidth, w);
    const std::chrono::milliseconds cycle = tickerMarqueeCycle(w, m_speed);
    // A new colour or height redraws the row but leaves the start time alone, so the text does not
    // jump.
    if (cycle != m_cycle) {
        m_cycle = cycle;
        m_start = m_timers.now();
    }

    // One row of the copies, drawn once; frames only move it.
    const double rowWidth = w * m_copies;
    // The limit counts device pixels: a row 20000 wide at ratio 2 is 40000, so it gets no pixmap
    // and paint draws the copies itself.
    if (!(rowWidth > 0) || !(rowHeight > 0) || rowWidth * devicePixelRatio > 32767) {
        m_row = QPixmap();
        return;
    }
    m_row = QPixmap(QSize(int(std::ceil(rowWidth * devicePixelRatio)), int(std::ceil(rowHeight * devicePixelRatio))));
    m_row.setDevicePixelRatio(devicePixelRatio);
    m_row.fill(Qt::transparent);
    QPainter painter(&m_row);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(rowFont);
    painter.setPen(m_colour);
    // Copies start exactly one segment width apart; the extra 4 only widens the box so the last
    // glyph is not cut off.
    for (int i = 0; i < m_copies; ++i)
        painter.drawText(QRectF(i * w, 0, w + 4, rowHeight), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         m_segment);
}

double DesktopTickerMarquee::progress() const
{
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(m_timers.now() - m_start).count();
    const auto cycle = std::max<std::int64_t>(1, m_cycle.count());
    // The second modulo keeps the result positive if the clock reads before the start: with a
    // cycle of 8000, -500 becomes 7500, and 8500 becomes 500.
    const auto within = ((elapsed % cycle) + cycle) % cycle;
    return double(within) / double(cycle);
}

double DesktopTickerMarquee::shift() const
{
    return tickerMarqueeShift(m_segmentWidth, progress(), m_scrollsRight);
}

void DesktopTickerMarquee::paint(QPainter &painter, const QRectF &box)
{
    painter.save();
    // The row is wider than the box and usually starts left of it, so the overhang has to be
    // clipped.
    painter.setClipRect(box);
    if (!m_row.isNull()) {
        painter.drawPixmap(QPointF(box.left() + shift(), box.top()), m_row);
    } else {
        // Too wide a row for one picture: draw the copies directly.
        painter.setFont(font());
        painter.setPen(m_colour);
        for (int i = 0; i < m_copies; ++i)
            painter.drawText(
                QRectF(box.left() + shift() + i * m_segmentWidth, box.top(), m_segmentWidth + 4, box.height()),
                Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, m_segment);
    }
    painter.restore();
}

} // namespace bruneld
