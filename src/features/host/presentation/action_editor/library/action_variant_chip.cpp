/*
 * Paints a pill-shaped button and sorts its left-button input into tap, double tap and drag.
 * Press, move, release and double click share the press point, the no-tap flag and the waiting
 * tap, so the four handlers have to be read together. Selection is a separate strand: setSelected
 * drives the highlight between 0 and 1, and painting blends its colours from that value.
 */
#include "features/host/presentation/action_editor/library/action_variant_chip.h"

#include "app/app_theme.h"
#include "shared/runtime/timer_source.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <utility>

namespace bruneld {

namespace {

constexpr int kHeight = 28;
constexpr int kPadding = 12;

} // namespace

ActionVariantChip::ActionVariantChip(const QString &label, const QColor &accent, TimerSource &timers, QWidget *parent)
    : QWidget(parent)
    , m_label(label)
    , m_accent(accent)
    , m_timers(timers)
    , m_animation(new QVariantAnimation(this))
{
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(label);
    setFont(AppTheme::font(TextStyle::labelMedium));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_animation->setDuration(180);
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_highlight = value.toDouble();
        update();
    });
}

ActionVariantChip::~ActionVariantChip() = default;

void ActionVariantChip::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    m_animation->stop();
    // A hidden chip takes its end look at once; the animation is stopped first, so it can't
    // overwrite the value.
    if (!isVisible()) {
        m_highlight = selected ? 1 : 0;
        update();
        return;
    }
    // Starts from the highlight as it stands, so a change of mind at 0.4 runs on from 0.4 without
    // a jump.
    m_animation->setStartValue(m_highlight);
    m_animation->setEndValue(selected ? 1.0 : 0.0);
    m_animation->start();
}

void ActionVariantChip::setAccent(const QColor &accent)
{
    if (accent == m_accent)
        return;
    m_accent = accent;
    update();
}

void ActionVariantChip::setLabel(const QString &label)
{
    if (label == m_label)
        return;
    m_label = label;
    setAccessibleName(label);
    // The size policy is fixed, so the layout has to ask for the hint again when the label
    // changes.
    updateGeometry();
    update();
}

QSize ActionVariantChip::sizeHint() const
{
    // A label 40 px wide gives 40 + 2 * 12 = 64 by 28.
    return {fontMetrics().horizontalAdvance(m_label) + 2 * kPadding, kHeight};
}

void ActionVariantChip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor tint = m_accent;
    tint.setAlphaF(0.12);
    painter.setPen(QPen(blendColors(QColor::fromRgba(AppColors::hairline), m_accent, m_highlight), 1));
    painter.setBrush(blendColors(Qt::white, tint, m_highlight));
    painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    painter.setPen(blendColors(QColor::fromRgba(AppColors::muted), m_accent, m_highlight));
    painter.drawText(rect(), Qt::AlignCenter, m_label);
}

void ActionVariantChip::mousePressEvent(QMouseEvent *event)
{
    // Accepted for other buttons too, or the event would go on to the parent widget.
    event->accept();
    if (event->button() != Qt::LeftButton)
        return;
    m_pressPoint = event->position().toPoint();
    m_releaseIsNoTap = false;
}

void ActionVariantChip::mouseMoveEvent(QMouseEvent *event)
{
    event->accept();
    // The flag also blocks a second drag start within one press, and a drag out of a double click.
    if (!m_pressPoint || !m_onDragStart || m_releaseIsNoTap)
        return;
    // With a drag distance of 10, a move by (6, 4) counts 6 + 4 = 10 and starts the drag.
    if ((event->position().toPoint() - *m_pressPoint).manhattanLength() < QApplication::startDragDistance())
        return;
    m_releaseIsNoTap = true;
    m_pendingTap.reset();
    // The handler may start a drag that takes the pointer over: copied, in case it replaces it.
    const auto onDragStart = m_onDragStart;
    onDragStart(*m_pressPoint);
}

void ActionVariantChip::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    if (event->button() != Qt::LeftButton)
        return;
    m_pressPoint.reset();
    // Read and cleared together, so one drag or double click cancels one release only.
    const bool noTap = std::exchange(m_releaseIsNoTap, false);
    if (noTap || !rect().contains(event->position().toPoint()))
        return;
    if (!m_onDoubleTap) {
        if (m_onTap)
            m_onTap();
        return;
    }
    // Wait to see whether a second click makes this a double tap.
    if (!m_pendingTap || !m_pendingTap->isActive())
        m_pendingTap = m_timers.singleShot(std::chrono::milliseconds(QApplication::doubleClickInterval()), [this] {
            if (m_onTap)
                m_onTap();
        });
}

void ActionVariantChip::mouseDoubleClickEvent(QMouseEvent *event)
{
    event->accept();
    if (event->button() != Qt::LeftButton)
        return;
    // The first click's release has already set this tap waiting.
    m_pendingTap.reset();
    // The release that ends the second click is part of the double tap, not a new tap.
    m_pressPoint = event->position().toPoint();
    m_releaseIsNoTap = true;
    if (m_onDoubleTap)
        m_onDoubleTap();
}

} // namespace bruneld
