#pragma once

#include <QObject>

#include <functional>

namespace bruneld {

// Watches a control-surface tile's pointers without taking any of its events: pointer down
// reports the id, pointer up and cancel report its end, so the deck refuses swipes meanwhile.
class DeckSwipeSuppressionSurface final : public QObject
{
    Q_OBJECT

public:
    DeckSwipeSuppressionSurface(QObject *tile, std::function<void(int)> onPointerDown,
                                std::function<void(int)> onPointerEnd);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::function<void(int)> m_onPointerDown;
    std::function<void(int)> m_onPointerEnd;
};

} // namespace bruneld
