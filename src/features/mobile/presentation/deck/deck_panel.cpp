#include "features/mobile/presentation/deck/deck_panel.h"

#include "app/paint_helpers.h"
#include "app/rich_backdrop.h"
#include "shared/off_thread.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace bruneld {

DeckPanel::DeckPanel(Handlers handlers, QWidget *parent) : QWidget(parent), m_handlers(std::move(handlers))
{
    setObjectName(QStringLiteral("mobile-deck-panel"));
    // At 92 % the panel changes by under two colour levels with the motion behind it, so the
    // backdrop's frames leave it and its tiles unpainted.
    markBackdropCover(this, backgroundRadius, {}, true);
}

QImage DeckPanel::renderBackground(QSize size, double ratio)
{
    QImage image(size * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter draw(&image);
    draw.setRenderHint(QPainter::Antialiasing);
    QPainterPath outline;
    outline.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(size)).adjusted(0.5, 0.5, -0.5, -0.5), backgroundRadius,
                           backgroundRadius);
    draw.fillPath(outline, QColor(0x10, 0x13, 0x16, 235));
    draw.setPen(QPen(QColor(255, 255, 255, 26), 1));
    draw.drawPath(outline);
    return image;
}

void DeckPanel::prepareBackgrounds(const std::vector<QSize> &sizes)
{
    const double ratio = devicePixelRatioF();
    std::vector<Background> kept;
    for (const QSize &wanted : sizes) {
        if (wanted.isEmpty())
            continue;
        const auto held = std::find_if(m_backgrounds.begin(), m_backgrounds.end(), [&](const Background &entry) {
            return entry.size == wanted && entry.ratio == ratio;
        });
        if (held != m_backgrounds.end()) {
            kept.push_back(std::move(*held)); // ready or on its way
            continue;
        }
        kept.push_back({wanted, ratio, QImage()});
        // A large antialiased fill on the GUI thread fans out to Qt's paint threads and waits
        // for them; here it costs the GUI thread nothing.
        offThreadThen(
            this, [wanted, ratio] { return renderBackground(wanted, ratio); },
            [this, wanted, ratio](QImage image) {
                // Dropped meanwhile (another size wanted) or drawn by a paint that came first.
                for (Background &entry : m_backgrounds)
                    if (entry.size == wanted && entry.ratio == ratio && entry.image.isNull())
                        entry.image = std::move(image);
            },
            "Mobile");
    }
    m_backgrounds = std::move(kept);
}

const QImage &DeckPanel::background()
{
    const double ratio = devicePixelRatioF();
    auto held = std::find_if(m_backgrounds.begin(), m_backgrounds.end(),
                             [&](const Background &entry) { return entry.size == size() && entry.ratio == ratio; });
    if (held == m_backgrounds.end())
        held = m_backgrounds.insert(m_backgrounds.end(), Background{size(), ratio, QImage()});
    // Not prepared, or still on its way: drawn here.
    if (held->image.isNull())
        held->image = renderBackground(size(), ratio);
    return held->image;
}

void DeckPanel::paintEvent(QPaintEvent *event)
{
    // Tiles repaint often (presses, images arriving); the panel beneath them is only copied.
    QPainter painter(this);
    drawPictureInRegion(painter, background(), event->region());
}

void DeckPanel::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    event->accept();
    m_drag.press(event->position(), event->timestamp());
}

void DeckPanel::mouseMoveEvent(QMouseEvent *event)
{
    event->accept();
    const std::optional<PointerDrag::Step> step = m_drag.move(event->position(), event->timestamp());
    if (!step)
        return;
    const DragAxis axis = *m_drag.axis();
    if (step->started && m_handlers.dragStart)
        m_handlers.dragStart(axis);
    if (m_handlers.dragUpdate)
        m_handlers.dragUpdate(axis, step->delta);
}

void DeckPanel::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_drag.isDown()) {
        event->ignore();
        return;
    }
    event->accept();
    const std::optional<DragAxis> axis = m_drag.axis();
    const double velocity = m_drag.release(event->position(), event->timestamp());
    if (axis && m_handlers.dragEnd)
        m_handlers.dragEnd(*axis, velocity);
}

} // namespace bruneld
