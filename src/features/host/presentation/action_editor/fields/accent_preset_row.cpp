/*
 * Paints the accent presets as round swatches that wrap to the width, and reports a mouse or
 * keyboard pick through onPicked. A pick does not move the selection itself: the dark ring moves
 * when setSelected gets the new colour, which AccentPresetRow passes on from setInputs. One
 * animation drives two rings, growing the new one while the previous one shrinks. Painting and hit
 * testing both use swatchRect, so they agree at any width.
 */
#include "features/host/presentation/action_editor/fields/accent_preset_row.h"

#include "features/host/presentation/action_editor/fields/inspector_input_style.h"
#include "features/host/presentation/tiles/tile_look.h"
#include "features/host/presentation/window/section_header.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QRadialGradient>
#include <QVBoxLayout>

#include <algorithm>

namespace bruneld {

namespace {

// A cell is a swatch with glow on both sides, 30 + 2 * 4 = 38. The step from one swatch to the
// next is 30 + 8 = 38 as well, so neighbouring glows just touch.
constexpr int cell = AccentSwatchStrip::swatchSize + 2 * AccentSwatchStrip::glow;
constexpr int step = AccentSwatchStrip::swatchSize + AccentSwatchStrip::gap;
constexpr qreal thinRing = 1.0;
constexpr qreal thickRing = 2.5;

} // namespace

AccentSwatchStrip::AccentSwatchStrip(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("accentPresetSwatches"));
    setCursor(Qt::PointingHandCursor);
    // A click does not take the focus, so the dotted focus ring is left to keyboard users.
    setFocusPolicy(Qt::TabFocus);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    m_ring.setDuration(180);
    m_ring.setStartValue(0.0);
    m_ring.setEndValue(1.0);
    m_ring.setEasingCurve(QEasingCurve::OutCubic);
    connect(&m_ring, &QVariantAnimation::valueChanged, this, [this] { update(); });
}

void AccentSwatchStrip::setSelected(QRgb selected)
{
    int index = -1;
    for (std::size_t i = 0; i < accentPresets.size(); ++i)
        if (accentPresets[i] == selected)
            index = int(i);
    // Setting the same swatch again leaves a running animation alone.
    if (index == m_selected)
        return;
    // If this comes in the middle of an animation, the older previous swatch drops to the thin
    // ring at once.
    m_previous = m_selected;
    m_selected = index;
    // A colour outside the presets gives -1. The keys then stay where they were, as m_keyboard
    // must remain a valid index.
    if (index >= 0)
        m_keyboard = index;
    m_ring.stop();
    // Not shown yet: no one would see the animation.
    if (isVisible())
        m_ring.start();
    update();
}

int AccentSwatchStrip::perRow(int width) const
{
    // A row of n swatches takes cell + (n - 1) * step pixels, solved here for n: a width of 200
    // gives 200 / 38 = 5. The minimum of 1 keeps the callers from dividing by zero.
    return std::max(1, (width - cell + step) / step);
}

QRect AccentSwatchStrip::swatchRect(int index) const
{
    const int columns = perRow(width());
    // With 5 columns, index 6 falls in column 1 of row 1, at x = 4 + 38 = 42 and y = 42.
    return QRect(glow + (index % columns) * step, glow + (index / columns) * step, swatchSize, swatchSize);
}

qreal AccentSwatchStrip::ringWidth(int index) const
{
    // A stopped animation counts as finished, so a strip that was never animated still has its
    // full ring. At a progress of 0.5 both moving rings are 1.75 wide.
    const qreal progress = m_ring.state() == QAbstractAnimation::Running ? m_ring.currentValue().toReal() : 1.0;
    if (index == m_selected)
        return thinRing + (thickRing - thinRing) * progress;
    if (index == m_previous)
        return thickRing - (thickRing - thinRing) * progress;
    return thinRing;
}

int AccentSwatchStrip::heightForWidth(int width) const
{
    const int columns = perRow(width);
    // Rounds up: 7 presets in 5 columns make (7 + 4) / 5 = 2 rows, 76 pixels high.
    const int rows = (int(accentPresets.size()) + columns - 1) / columns;
    return cell + (rows - 1) * step;
}

QSize AccentSwatchStrip::sizeHint() const
{
    return QSize(cell + (int(accentPresets.size()) - 1) * step, cell);
}

QSize AccentSwatchStrip::minimumSizeHint() const
{
    return QSize(cell, cell);
}

void AccentSwatchStrip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool animating = m_ring.state() == QAbstractAnimation::Running;
    for (int i = 0; i < int(accentPresets.size()); ++i) {
        const QColor preset = QColor::fromRgba(accentPresets[std::size_t(i)]);
        const QRectF box = swatchRect(i);
        QRadialGradient glowFill(box.center(), swatchSize / 2.0 + glow);
        QColor soft = preset;
        soft.setAlphaF(0.18);
        // 0.6 of the 19-pixel radius is 11.4, which lies under the 15-pixel swatch, so only the
        // fading part of the glow shows around it.
        glowFill.setColorAt(0.6, soft);
        soft.setAlphaF(0);
        glowFill.setColorAt(1, soft);
        painter.setPen(Qt::NoPen);
        painter.setBrush(glowFill);
        painter.drawEllipse(box.adjusted(-glow, -glow, glow, glow));
        painter.setBrush(harmonizeAccent(preset));
        const qreal ring = ringWidth(i);
        // The previous swatch stays dark while its ring shrinks. m_previous is not cleared
        // afterwards, hence the test for a running animation.
        const bool marked = i == m_selected || (animating && i == m_previous);
        painter.setPen(QPen(marked ? QColor(0, 0, 0, 222) : QColor(0, 0, 0, 31), ring));
        painter.drawEllipse(box.adjusted(ring / 2, ring / 2, -ring / 2, -ring / 2));
        if (hasFocus() && i == m_keyboard) {
            painter.setPen(QPen(QColor::fromRgba(0xFF00A7A0), 1.5, Qt::DotLine));
            painter.setBrush(Qt::NoBrush);
            painter.drawEllipse(box.adjusted(-3, -3, 3, 3));
        }
    }
}

void AccentSwatchStrip::keyPressEvent(QKeyEvent *event)
{
    const int count = int(accentPresets.size());
    switch (event->key()) {
    case Qt::Key_Left:
        // Adding the count first keeps the result from going negative: Left from 0 gives (0 + 7 -
        // 1) % 7 = 6.
        m_keyboard = (m_keyboard + count - 1) % count;
        update();
        return;
    case Qt::Key_Right:
        m_keyboard = (m_keyboard + 1) % count;
        update();
        return;
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (onPicked)
            onPicked(accentPresets[std::size_t(m_keyboard)]);
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void AccentSwatchStrip::mousePressEvent(QMouseEvent *event)
{
    for (int i = 0; i < int(accentPresets.size()); ++i) {
        const QRectF box = swatchRect(i);
        const QPointF offset = event->position() - box.center();
        // Compares squared distances, so a hit lies within 15 * 15 = 225 of the centre. The glow
        // and the corners of the square do not count.
        if (QPointF::dotProduct(offset, offset) <= (swatchSize / 2.0) * (swatchSize / 2.0)) {
            if (onPicked)
                onPicked(accentPresets[std::size_t(i)]);
            return;
        }
    }
    QWidget::mousePressEvent(event);
}

AccentPresetRow::AccentPresetRow(QWidget *parent)
    : QWidget(parent)
    , m_caption(makeInspectorCaption(QString(), this))
    , m_swatches(new AccentSwatchStrip(this))
{
    setObjectName(QStringLiteral("accentPresetRow"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(m_caption);
    layout->addWidget(m_swatches);
}

void AccentPresetRow::setInputs(const QString &caption, QRgb selected, std::function<void(QRgb preset)> onChanged)
{
    setTextIfChanged(m_caption, caption);
    m_swatches->setAccessibleName(caption);
    m_swatches->onPicked = std::move(onChanged);
    // setSelected does not call onPicked, so a colour set by the owner is not reported back to it.
    m_swatches->setSelected(selected);
}

} // namespace bruneld
