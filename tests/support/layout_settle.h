#pragma once

// Turns of the event loop until a shown window's layout has come to rest.

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QRect>
#include <QWidget>

#include <utility>
#include <vector>

namespace bruneld::test {

// The layout requests the application delivers while it lives.
class LayoutRequestCount final : public QObject
{
public:
    LayoutRequestCount() { QCoreApplication::instance()->installEventFilter(this); }
    int seen = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::LayoutRequest)
            ++seen;
        return false;
    }
};

// Turns of the event loop, with the deletions asked for, until two in a row move, resize, show or
// hide nothing in `window` and carry no layout request; false if it is still changing after 100.
// A changed size hint climbs one widget a turn (each layout's pass asks its parent's for the next
// turn), often moving nothing until it reaches a scroll area, so a still window alone is no sign
// the passes are done.
inline bool settleLayoutOf(const QWidget &window)
{
    const auto placed = [&window] {
        std::vector<std::pair<QRect, bool>> all;
        for (const QWidget *widget : window.findChildren<QWidget *>())
            all.emplace_back(widget->geometry(), widget->isVisible());
        return all;
    };
    LayoutRequestCount requests;
    for (int pass = 0, still = 0; pass < 100; ++pass) {
        const auto before = placed();
        requests.seen = 0;
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        still = placed() == before && requests.seen == 0 ? still + 1 : 0;
        if (still == 2)
            return true;
    }
    return false;
}

} // namespace bruneld::test
