/*
 * Scrolls a line of text or headlines in an endless loop and reports taps on headlines that have a
 * link. New inputs and resizes go through measure(), which sets the width of one repetition, each
 * headline's range and the loop's duration. The animation then drives m_value from 0 to 1, and the
 * shift computed from it both places the copies in paintEvent() and finds the tapped headline in
 * linkAt(). Showing and hiding the widget resumes and pauses the animation.
 */
#include "features/mobile/presentation/tiles/ticker_marquee.h"

#include "app/app_theme.h"

#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>

#include <cmath>

namespace bruneld {

namespace {

QFont marqueeFont()
{
    QFont font = AppTheme::font(TextStyle::labelLarge);
    font.setWeight(QFont::Bold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
    return font;
}

} // namespace

TickerMarquee::TickerMarquee(QWidget *parent) : QWidget(parent), m_loop(new QVariantAnimation(this))
{
    // Set on the widget because measure() and paintEvent() both read font(); the measured ranges
    // fit the drawn text only if the two agree.
    setFont(marqueeFont());
    m_loop->setStartValue(0.0);
    m_loop->setEndValue(1.0);
    m_loop->setDuration(8000);
    m_loop->setLoopCount(-1);
    connect(m_loop, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_value = value.toDouble();
        // The row moves in whole device pixels: the animation's frames in between would
        // repaint the same picture.
        if (drawnShift() != m_paintedShift)
            update();
    });
}

TickerMarquee::~TickerMarquee() = default;

void TickerMarquee::setInputs(Inputs inputs)
{
    // Equal inputs leave the scroll alone. The flag lets the first call through even when it
    // equals the defaults, so the text still gets measured.
    if (m_hasInputs && inputs == m_inputs)
        return;
    m_hasInputs = true;
    m_inputs = std::move(inputs);
    measure();
    update();
}

void TickerMarquee::measure()
{
    const QFontMetricsF metrics(font());
    m_itemSpans.clear();
    if (!m_inputs.items.empty()) {
        double x = 0;
        for (const FeedItem &item : m_inputs.items) {
            // The separator belongs to the headline before it, for taps as well. Widths of 120 and
            // 80 give the ranges 0 to 120 and 120 to 200, and a segment of 200.
            const double width = metrics.horizontalAdvance(item.title + m_inputs.separator);
            m_itemSpans.emplace_back(x, x + width);
            x += width;
        }
        m_segment = x;
    } else {
        m_segment = metrics.horizontalAdvance(m_inputs.text + m_inputs.separator);
    }
    // With no text and no separator the widget's width stands in, since the segment is a divisor
    // in painting and hit testing. Both give up if that is 0 too.
    if (m_segment <= 0)
        m_segment = width();
    // A change of the loop's length starts the scroll over.
    const int duration = std::max(1, loopMs());
    if (m_loop->duration() != duration) {
        m_loop->stop();
        m_loop->setDuration(duration);
        m_value = 0;
    }
    // Frames only while it can be seen.
    if (isVisible() && m_loop->state() == QAbstractAnimation::Stopped)
        m_loop->start();
}

void TickerMarquee::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Paused means hidden in mid-scroll, so the row goes on from where it was. Stopped means it
    // has not run yet, or its length changed while hidden.
    if (m_loop->state() == QAbstractAnimation::Paused)
        m_loop->resume();
    else if (m_loop->state() == QAbstractAnimation::Stopped)
        m_loop->start();
}

void TickerMarquee::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (m_loop->state() == QAbstractAnimation::Running)
        m_loop->pause();
}

bool TickerMarquee::isScrolling() const
{
    return m_loop->state() == QAbstractAnimation::Running;
}

int TickerMarquee::loopMs() const
{
    const double speed = m_inputs.speed > 0 ? m_inputs.speed : 32;
    // A segment of 640 px at 32 px/s takes 20,000 ms. One of 64 px would take 2,000 and is held to
    // 4,000, so short texts move slower than the set speed.
    return std::max(4000, static_cast<int>(std::lround(m_segment / speed * 1000)));
}

double TickerMarquee::shiftAt(double value) const
{
    // The shift stays between -segment and 0 in either direction, so the first copy always starts
    // at or left of the edge. Both ends show the same picture, which hides the jump when the loop
    // restarts.
    return m_inputs.scrollsRight ? -m_segment * (1 - value) : -m_segment * value;
}

double TickerMarquee::drawnShift() const
{
    const double ratio = devicePixelRatioF();
    // At a ratio of 2, a shift of -10.3 becomes -20.6 device pixels, rounds to -21 and is drawn at
    // -10.5.
    return std::round(shiftAt(m_value) * ratio) / ratio;
}

std::optional<QString> TickerMarquee::linkAt(QPointF point) const
{
    if (m_inputs.items.empty() || m_segment <= 0)
        return std::nullopt;
    // Undoes the shift and folds the point into one repetition: with a segment of 200 and a shift
    // of -150, x = 100 gives 250, then 50.
    const double inSegment = std::fmod(point.x() - shiftAt(m_value), m_segment);
    for (std::size_t i = 0; i < m_itemSpans.size(); ++i)
        if (inSegment >= m_itemSpans[i].first && inSegment < m_itemSpans[i].second)
            return m_inputs.items[i].url.isEmpty() ? std::nullopt : std::optional<QString>(m_inputs.items[i].url);
    return std::nullopt;
}

void TickerMarquee::paintEvent(QPaintEvent *)
{
    if (m_segment <= 0)
        return;
    QPainter painter(this);
    painter.setClipRect(rect());
    painter.setPen(m_inputs.color);
    painter.setFont(font());
    const QFontMetricsF metrics(font());
    // Centres the text's ascent and descent: a height of 40 with ascent 15 and descent 5 puts the
    // baseline at 25, so the text spans 10 to 30.
    const double baseline = (height() + metrics.ascent() - metrics.descent()) / 2;
    // The extra copy covers the gap the shift opens on the right. A width of 300 and a segment of
    // 200 need 3 copies: 600 px, of which at least 400 remain after the largest shift.
    const int copies = static_cast<int>(std::ceil(width() / m_segment)) + 1;
    const double shift = drawnShift();
    m_paintedShift = shift;
    for (int copy = 0; copy < copies; ++copy) {
        const double origin = shift + copy * m_segment;
        if (m_inputs.items.empty()) {
            painter.drawText(QPointF(origin, baseline), m_inputs.text + m_inputs.separator);
            continue;
        }
        for (std::size_t i = 0; i < m_inputs.items.size(); ++i)
            painter.drawText(QPointF(origin + m_itemSpans[i].first, baseline),
                             m_inputs.items[i].title + m_inputs.separator);
    }
}

void TickerMarquee::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    measure();
}

void TickerMarquee::mousePressEvent(QMouseEvent *event)
{
    // Accepting the press makes this widget receive the release too; ignoring it hands the gesture
    // to the parent.
    if (linkAt(event->position()))
        event->accept();
    else
        event->ignore();
}

void TickerMarquee::mouseReleaseEvent(QMouseEvent *event)
{
    // Looked up again, because the row has moved since the press: the headline now under the
    // finger is the one opened.
    const std::optional<QString> link = linkAt(event->position());
    if (!link) {
        event->ignore();
        return;
    }
    event->accept();
    if (m_onOpenLink)
        m_onOpenLink(*link);
}

} // namespace bruneld
