#pragma once

// What the key-logic stick tiles (phone and host) do with the knob, without the widget: the
// knob held on the rim, the direction it points to, and the repeat of a held direction. The
// tile keeps the drawing, the haptics and the light.

#include "shared/runtime/timer_source.h"

#include <QPointF>
#include <QSizeF>

#include <functional>
#include <memory>
#include <optional>
#include <string_view>

namespace bruneld {

struct KeyLogicStickPosition
{
    QPointF knobOffset;                      // never longer than the travel radius
    std::optional<std::string_view> trigger; // none inside the dead zone
};

// The phone's travel radius: 0.22 of the whole tile's shorter side.
double keyLogicPhoneStickRadius(QSizeF tileSize);

// The offset from the stick's centre scaled back onto the rim when it reaches past it, and the
// direction of that offset; a ratio to the radius equal to the dead zone already counts.
KeyLogicStickPosition keyLogicStickPosition(QPointF offset, double radius, double deadZone);

class KeyLogicStickDrive
{
public:
    // What a move did to the held direction, for the tile's feedback.
    enum class Change {
        none,     // same direction (or still none): a running repeat goes on
        released, // back in the dead zone: the repeat stopped
        shown,    // a new direction without a target: highlighted only
        sent,     // a new direction with a target: sent at once, repeating from now
    };

    // hasTarget and send are asked again at every send, so a repeat follows the tile's latest
    // payload and enabled state.
    KeyLogicStickDrive(TimerSource &timers, std::function<bool(std::string_view)> hasTarget,
                       std::function<void(std::string_view)> send);
    ~KeyLogicStickDrive();

    // A pan start or update. The repeat period is taken when a new direction starts; a held
    // direction keeps the period it started with.
    Change move(QPointF offset, double radius, double deadZone, std::chrono::milliseconds repeatPeriod);

    // Pan end or cancel, and whenever the tile can no longer see the finger (hidden, removed,
    // lost grab): the knob goes back to the centre and nothing repeats.
    void reset();

    QPointF knobOffset() const { return m_knobOffset; }
    std::optional<std::string_view> activeTrigger() const { return m_activeTrigger; }
    bool repeating() const { return m_repeat && m_repeat->isActive(); }

private:
    void sendIfTargeted(std::string_view trigger);

    TimerSource &m_timers;
    std::function<bool(std::string_view)> m_hasTarget;
    std::function<void(std::string_view)> m_send;
    QPointF m_knobOffset;
    std::optional<std::string_view> m_activeTrigger;
    std::unique_ptr<TimerHandle> m_repeat;
};

} // namespace bruneld
