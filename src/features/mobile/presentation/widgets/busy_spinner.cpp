/*
 * A repeating timer, held from the show event to the hide event, advances one angle that the paint
 * event turns into a 270-degree arc over a faint full ring.
 */
#include "features/mobile/presentation/widgets/busy_spinner.h"

#include "shared/runtime/timer_source.h"

#include <QPainter>

namespace bruneld {

BusySpinner::BusySpinner(TimerSource &timers, QColor color, int size, QWidget *parent)
    : QWidget(parent)
    , m_timers(timers)
    , m_color(color)
{
    setFixedSize(size, size);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

BusySpinner::~BusySpinner() = default;

void BusySpinner::setColor(QColor color)
{
    if (color == m_color)
        return;
    m_color = color;
    update();
}

void BusySpinner::showEvent(QShowEvent *)
{
    m_frames = m_timers.periodic(std::chrono::milliseconds(33), [this] {
        // 12 degrees every 33 ms is a full turn in 30 ticks, about one second; the modulo keeps
        // the angle between 0 and 359.
        m_angle = (m_angle + 12) % 360;
        update();
    });
}

void BusySpinner::hideEvent(QHideEvent *)
{
    m_frames.reset();
}

void BusySpinner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double stroke = std::max(3.0, width() / 10.0);
    const QRectF ring = QRectF(rect()).adjusted(stroke, stroke, -stroke, -stroke);
    QColor track = m_color;
    track.setAlphaF(0.2);
    painter.setPen(QPen(track, stroke));
    painter.drawEllipse(ring);
    painter.setPen(QPen(m_color, stroke, Qt::SolidLine, Qt::RoundCap));
    // Qt counts arc angles in sixteenths of a degree, anticlockwise, so the negated angle turns
    // the arc clockwise.
    painter.drawArc(ring, -m_angle * 16, 270 * 16);
}

} // namespace bruneld
