#include "features/host/presentation/action_editor/inspector/drag_auto_scroll.h"

#include "shared/runtime/timer_source.h"
#include "state/app_state_scope.h"

#include <QApplication>
#include <QDragMoveEvent>
#include <QMimeData>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>
#include <chrono>

namespace bruneld {

namespace {

constexpr std::chrono::milliseconds kFrame{16};

} // namespace

DragAutoScroll::DragAutoScroll(QScrollArea *area, QString mimeType, const AppStateScope &scope)
    : QObject(area)
    , m_area(area)
    , m_mimeType(std::move(mimeType))
    , m_scope(scope)
{
    // Drag events go only to widgets that take drops: the viewport is offered them where no
    // target under the pointer is, so a drag over captions and gaps is heard too.
    m_area->viewport()->setAcceptDrops(true);
    qApp->installEventFilter(this);
}

DragAutoScroll::~DragAutoScroll()
{
    qApp->removeEventFilter(this);
}

bool DragAutoScroll::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::DragLeave || type == QEvent::Drop) {
        stop();
        return false;
    }
    if (type != QEvent::DragEnter && type != QEvent::DragMove)
        return false;
    auto *widget = qobject_cast<QWidget *>(watched);
    QWidget *viewport = m_area->viewport();
    if (!widget || (widget != viewport && !viewport->isAncestorOf(widget)))
        return false;
    auto *drag = static_cast<QDragMoveEvent *>(event);
    if (!drag->mimeData() || !drag->mimeData()->hasFormat(m_mimeType))
        return false;
    // Only heard, never taken: a target's own answer stands. Over the viewport, which takes none,
    // every move is a new enter.
    follow(widget->mapToGlobal(drag->position().toPoint()));
    return false;
}

int DragAutoScroll::stepAt(QPoint inViewport) const
{
    const QWidget *viewport = m_area->viewport();
    if (!viewport->rect().contains(inViewport))
        return 0;
    const int fromTop = inViewport.y();
    const int fromBottom = viewport->height() - 1 - inViewport.y();
    const auto speed = [](int distance) { return std::max(1, maxStep * (edgeBand - distance) / edgeBand); };
    if (fromTop < edgeBand && fromTop <= fromBottom)
        return -speed(fromTop);
    if (fromBottom < edgeBand)
        return speed(fromBottom);
    return 0;
}

void DragAutoScroll::follow(QPoint global)
{
    m_global = global;
    if (stepAt(m_area->viewport()->mapFromGlobal(global)) == 0) {
        stop();
        return;
    }
    // Resting near the edge scrolls on: the drag sends no moves while the pointer is still.
    if (!m_timer)
        m_timer = m_scope.timers().periodic(kFrame, [this] { scrollOnce(); });
}

void DragAutoScroll::stop()
{
    m_timer.reset();
}

void DragAutoScroll::scrollOnce()
{
    const int step = stepAt(m_area->viewport()->mapFromGlobal(m_global));
    QScrollBar *bar = m_area->verticalScrollBar();
    const int before = bar->value();
    bar->setValue(before + step);
    if (step == 0 || bar->value() == before)
        stop();
}

} // namespace bruneld
