/*
 * Draws the scan frame with one free function and animates it with a widget that only keeps time.
 * While the widget is shown, a periodic timer adds up running time, turns it into a progress value
 * and asks for a repaint, which hands that value to the painter function. Hiding drops the timer
 * but keeps the running time, so the sweep resumes where it stopped. Once frozen, the widget never
 * starts the timer again.
 */
#include "features/mobile/presentation/scanner_reticle.h"

#include "app/app_theme.h"
#include "features/mobile/view_models/scanner_reticle_geometry.h"
#include "shared/runtime/timer_source.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace bruneld {

void paintScannerReticle(QPainter &painter, QSizeF block, double progress)
{
    using namespace reticle;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF window = scanWindow(block);
    QPainterPath dim;
    // With the odd-even rule the area inside both shapes counts as outside, so the dimming leaves
    // the scan window clear.
    dim.setFillRule(Qt::OddEvenFill);
    dim.addRect(QRectF(QPointF(0, 0), block));
    dim.addRoundedRect(window, cornerRadius, cornerRadius);
    painter.fillPath(dim, QColor(0, 0, 0, qRound(255 * 0.34)));

    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(255, 255, 255, qRound(255 * 0.58)), 1.4));
    painter.drawRoundedRect(window, cornerRadius, cornerRadius);

    painter.setPen(QPen(QColor::fromRgba(AppColors::primary), 4.0, Qt::SolidLine, Qt::RoundCap));
    const double l = bracketLength;
    const QPointF tl = window.topLeft(), tr = window.topRight(), bl = window.bottomLeft(), br = window.bottomRight();
    painter.drawLine(tl, tl + QPointF(l, 0));
    painter.drawLine(tl, tl + QPointF(0, l));
    painter.drawLine(tr, tr + QPointF(-l, 0));
    painter.drawLine(tr, tr + QPointF(0, l));
    painter.drawLine(bl, bl + QPointF(l, 0));
    painter.drawLine(bl, bl + QPointF(0, -l));
    painter.drawLine(br, br + QPointF(-l, 0));
    painter.drawLine(br, br + QPointF(0, -l));

    // The line is 4 high and centred on y: in a window 200 high from top 50, progress 0.25 gives y
    // 100 and a line from 98 to 102.
    const double y = window.top() + window.height() * progress;
    const QRectF line(window.left() + scanLineInset, y - 2.0, window.width() - 2 * scanLineInset, 4.0);
    QLinearGradient gradient(line.topLeft(), line.topRight());
    const QColor teal = QColor::fromRgba(AppColors::primary);
    gradient.setColorAt(0.0, Qt::transparent);
    gradient.setColorAt(0.5, teal);
    gradient.setColorAt(1.0, Qt::transparent);
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawRoundedRect(line, 2.0, 2.0);
    painter.restore();
}

ScannerReticle::ScannerReticle(TimerSource &timers, QWidget *parent) : QWidget(parent), m_timers(timers)
{
    setObjectName(QStringLiteral("scannerReticle"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
}

ScannerReticle::~ScannerReticle() = default;

void ScannerReticle::freezeAt(double progress)
{
    m_frozen = true;
    m_frames.reset();
    m_progress = progress;
    update();
}

void ScannerReticle::showEvent(QShowEvent *)
{
    if (m_frozen)
        return;
    m_frames = m_timers.periodic(frameInterval, [this] {
        // Each tick counts as one fixed interval, whatever the real delay, so ten ticks are 330 ms
        // and a late tick slows the sweep instead of making it jump.
        m_running += frameInterval;
        const double next = reticle::progressAt(m_running);
        if (next == m_progress)
            return;
        m_progress = next;
        update();
    });
}

void ScannerReticle::hideEvent(QHideEvent *)
{
    m_frames.reset();
}

void ScannerReticle::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintScannerReticle(painter, size(), m_progress);
}

} // namespace bruneld
