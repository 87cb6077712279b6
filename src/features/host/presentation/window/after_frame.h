#pragma once

#include <QMetaObject>
#include <QWidget>

#include <utility>

namespace bruneld {

// Runs `fn` once the current event-loop turn (and the refresh it is part of) is done, and only
// if `widget` still exists then: the call is queued on the widget, so it dies with it.
template <typename Fn>
void afterFrame(QWidget *widget, Fn fn)
{
    QMetaObject::invokeMethod(widget, std::move(fn), Qt::QueuedConnection);
}

} // namespace bruneld
