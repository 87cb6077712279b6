#pragma once

// Ends a wheel or stick hold whose release may never reach the tile: the tile is hidden, its
// window deactivated or hidden, a modal card opens over the window (the approval dialog over the
// deck), or the pointer comes back without its button. A held direction must not go on
// repeating after a release that went elsewhere.

#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

namespace bruneld {

class PointerHoldWatch final : public QObject
{
    Q_OBJECT

public:
    // Watches from now on; `lost` runs at most once.
    PointerHoldWatch(QWidget *tile, std::function<void()> lost);
    ~PointerHoldWatch() override;

    // The hold ended: nothing fires any more (the watch may outlive it until deleted).
    void disarm() { m_lost = nullptr; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fire();

    QPointer<QWidget> m_tile;
    QPointer<QWidget> m_window;
    std::function<void()> m_lost;
};

} // namespace bruneld
