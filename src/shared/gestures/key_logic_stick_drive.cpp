/*
 * Turns a stick's offset into a clamped knob position and a direction trigger, and sends that
 * trigger repeatedly while the direction holds. Each move() compares the new trigger with the
 * active one, and a change drops the old repeat before another starts. reset() clears knob,
 * trigger and repeat together.
 */
#include "shared/gestures/key_logic_stick_drive.h"

#include "shared/gestures/key_logic_geometry.h"

#include <algorithm>
#include <cmath>

namespace bruneld {

double keyLogicPhoneStickRadius(QSizeF tileSize)
{
    return 0.22 * std::min(tileSize.width(), tileSize.height());
}

KeyLogicStickPosition keyLogicStickPosition(QPointF offset, double radius, double deadZone)
{
    if (!std::isfinite(offset.x()) || !std::isfinite(offset.y()) || !(radius > 0) || !std::isfinite(radius))
        return {};
    const double length = std::hypot(offset.x(), offset.y());
    // Scaling both coordinates keeps the direction and puts the knob on the rim: (30, 40) at
    // radius 25 has length 50 and becomes (15, 20).
    if (length > radius)
        offset *= radius / length;
    return {offset, desktopKeyLogicStickTriggerForOffset(offset, radius, deadZone)};
}

KeyLogicStickDrive::KeyLogicStickDrive(TimerSource &timers, std::function<bool(std::string_view)> hasTarget,
                                       std::function<void(std::string_view)> send)
    : m_timers(timers)
    , m_hasTarget(std::move(hasTarget))
    , m_send(std::move(send))
{
}

KeyLogicStickDrive::~KeyLogicStickDrive() = default;

KeyLogicStickDrive::Change KeyLogicStickDrive::move(QPointF offset, double radius, double deadZone,
                                                    std::chrono::milliseconds repeatPeriod)
{
    const KeyLogicStickPosition position = keyLogicStickPosition(offset, radius, deadZone);
    m_knobOffset = position.knobOffset;
    // Within one direction only the knob moves; a running repeat keeps its period even if
    // repeatPeriod now differs.
    if (position.trigger == m_activeTrigger)
        return Change::none;
    m_repeat.reset();
    m_activeTrigger = position.trigger;
    if (!m_activeTrigger)
        return Change::released;
    const std::string_view trigger = *m_activeTrigger;
    // The trigger stays active without a target, so further moves in this direction send nothing.
    if (!m_hasTarget(trigger))
        return Change::shown;
    m_send(trigger);
    // A zero period would spin; the payload reader never gives one.
    m_repeat = m_timers.periodic(std::max(repeatPeriod, std::chrono::milliseconds(1)),
                                 [this, trigger] { sendIfTargeted(trigger); });
    return Change::sent;
}

void KeyLogicStickDrive::reset()
{
    m_repeat.reset();
    m_knobOffset = {};
    m_activeTrigger.reset();
}

// Asks again on each tick, so losing the target while the stick is held stops the sends but not
// the timer.
void KeyLogicStickDrive::sendIfTargeted(std::string_view trigger)
{
    if (m_hasTarget(trigger))
        m_send(trigger);
}

} // namespace bruneld
