/*
 * Listens to a tile and its window through event filters and runs a callback at the first sign
 * that a press was lost.
 */
#include "features/host/presentation/live_tiles/pointer_hold_watch.h"

#include "features/host/presentation/window/modal_card.h"

#include <QChildEvent>
#include <QMouseEvent>
#include <QWidget>

namespace bruneld {

PointerHoldWatch::PointerHoldWatch(QWidget *tile, std::function<void()> lost)
    : m_tile(tile)
    , m_window(tile ? tile->window() : nullptr)
    , m_lost(std::move(lost))
{
    if (m_tile)
        m_tile->installEventFilter(this);
    // A tile that is its own window already has the filter from above.
    if (m_window && m_window != m_tile)
        m_window->installEventFilter(this);
}

PointerHoldWatch::~PointerHoldWatch()
{
    // Both pointers turn null when their widget is destroyed, so the watch may outlive either.
    if (m_tile)
        m_tile->removeEventFilter(this);
    if (m_window)
        m_window->removeEventFilter(this);
}

bool PointerHoldWatch::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Hide:
    case QEvent::WindowDeactivate:
    case QEvent::UngrabMouse:
        fire();
        break;
    case QEvent::ChildPolished:
        // A card shown over the window takes the pointer from whatever it covers.
        if (watched == m_window && qobject_cast<ModalCard *>(static_cast<QChildEvent *>(event)->child()))
            fire();
        break;
    case QEvent::MouseMove:
        if (watched == m_tile && !(static_cast<QMouseEvent *>(event)->buttons() & Qt::LeftButton))
            fire();
        break;
    default:
        break;
    }
    // Events are observed and passed on, so the tile still handles them itself.
    return false;
}

void PointerHoldWatch::fire()
{
    // Emptied before the call, so an event raised by the callback finds nothing left to run.
    if (auto lost = std::exchange(m_lost, nullptr))
        lost();
}

} // namespace bruneld
