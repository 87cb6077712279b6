/*
 * Listens in on a tile's press, release and touch events and reports each pointer's start and end
 * by id. It holds no set of pressed pointers; the two callbacks' owner has to keep that.
 */
#include "features/mobile/presentation/deck/swipe_suppression_surface.h"

#include <QEventPoint>
#include <QPointerEvent>

namespace bruneld {

DeckSwipeSuppressionSurface::DeckSwipeSuppressionSurface(QObject *tile, std::function<void(int)> onPointerDown,
                                                         std::function<void(int)> onPointerEnd)
    : QObject(tile)
    , m_onPointerDown(std::move(onPointerDown))
    , m_onPointerEnd(std::move(onPointerEnd))
{
    // The tile is also this object's parent, so the filter goes away with it.
    tile->installEventFilter(this);
}

bool DeckSwipeSuppressionSurface::eventFilter(QObject *, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel: {
        const auto *pointer = static_cast<const QPointerEvent *>(event);
        for (const QEventPoint &point : pointer->points()) {
            // A cancel ends each of its points whatever state it carries, or an id would stay down
            // for good.
            const bool cancelled = event->type() == QEvent::TouchCancel;
            if (!cancelled && point.state() == QEventPoint::Pressed)
                m_onPointerDown(point.id());
            else if (cancelled || point.state() == QEventPoint::Released)
                m_onPointerEnd(point.id());
        }
        break;
    }
    default:
        break;
    }
    // Passes the event on, so the tile still handles it.
    return false;
}

} // namespace bruneld
