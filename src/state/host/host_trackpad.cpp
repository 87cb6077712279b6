/*
 * Turns trackpad events from JSON into pointer moves, wheel steps, button actions and gesture
 * callbacks. Moves pass through a short queue that a periodic timer drains with smoothing, while
 * scrolls go straight out and a scroll end starts a second timer that glides to a stop. The output
 * adapter then rounds the fractional amounts to whole units and carries the rest over to the next
 * call. Exceptions are caught and logged both at the event entry and in each timer callback, so
 * one bad event or tick does not end the input.
 */
#include "state/host/host_trackpad.h"

#include "domain/json_values.h"
#include "platform/host/host_automation.h"
#include "shared/runtime/log.h"
#include "shared/runtime/timer_source.h"

#include <cmath>
#include <exception>
#include <limits>

namespace bruneld {

namespace {

constexpr const char *kTag = "Trackpad";

// Whole units of value + remainder, the fraction carried in remainder. A sum that does not fit
// an int is clamped and carries nothing, so one absurd value cannot push every later output;
// a non-finite sum is dropped and leaves the remainder as it was.
int takeWhole(double value, double &remainder)
{
    const double total = value + remainder;
    const auto whole = roundToInteger(total);
    if (!whole)
        return 0;
    constexpr auto low = std::numeric_limits<int>::min();
    constexpr auto high = std::numeric_limits<int>::max();
    if (*whole < low || *whole > high) {
        remainder = 0;
        return *whole < low ? low : high;
    }
    // With 2.0 coming in and 0.25 carried, the total 2.25 sends 2 and carries 0.25 again, so slow
    // motion adds up instead of being lost.
    remainder = total - double(*whole);
    return int(*whole);
}

void logFailure(std::string_view what, const AutomationResult &result)
{
    if (!result)
        logLine(kTag, std::string(what) + " failed: " + result.error);
}

double readDouble(const Json &body, std::string_view key, double fallback = 0)
{
    return readLenientNumber(findKey(body, key)).value_or(fallback);
}

// Cuts one axis of a gesture step to ±limit, saying so once per event.
double bounded(double value, double limit, bool &cut)
{
    if (std::abs(value) <= limit)
        return value;
    cut = true;
    return value < 0 ? -limit : limit;
}

double secondsBetween(TimePoint from, TimePoint to)
{
    return std::chrono::duration<double>(to - from).count();
}

} // namespace

void ProcessHostTrackpadOutputAdapter::moveBy(double dx, double dy)
{
    const int x = takeWhole(dx, m_remainderX);
    const int y = takeWhole(dy, m_remainderY);
    // Nothing is sent while both axes are still below a whole unit; the fractions wait in the
    // remainders.
    if (x != 0 || y != 0)
        logFailure("Pointer move", m_input.moveMouse(x, y));
}

void ProcessHostTrackpadOutputAdapter::scrollBy(double dx, double dy)
{
    const int vertical = takeWhole(dy * wheelUnitsPerPixel, m_verticalWheelRemainder);
    const int horizontal = takeWhole(dx * wheelUnitsPerPixel, m_horizontalWheelRemainder);
    // The wheel call takes the vertical amount first, the reverse of the x, y order used here.
    if (vertical != 0 || horizontal != 0)
        logFailure("Wheel", m_input.scrollMouse(vertical, horizontal));
}

void ProcessHostTrackpadOutputAdapter::button(std::string_view button, std::string_view action)
{
    // Any name other than "right" means the left button, and further down any unlisted action is a
    // plain click.
    const MouseButton which = button == "right" ? MouseButton::right : MouseButton::left;
    if (action == "down") {
        logFailure("Button press", m_input.setMouseButton(which, true));
    } else if (action == "up") {
        logFailure("Button release", m_input.setMouseButton(which, false));
    } else if (action == "doubleClick") {
        logFailure("Click", m_input.clickMouse(which));
        logFailure("Click", m_input.clickMouse(which));
    } else {
        logFailure("Click", m_input.clickMouse(which));
    }
}

HostTrackpadEventProcessor::HostTrackpadEventProcessor(ProcessHostTrackpadOutputAdapter &output,
                                                       GestureCallback onGesture, TimerSource &timers)
    : m_output(output)
    , m_onGesture(std::move(onGesture))
    , m_timers(timers)
{
}

HostTrackpadEventProcessor::~HostTrackpadEventProcessor() = default;

void HostTrackpadEventProcessor::handleEvent(const Json &body)
{
    try {
        dispatch(body);
    } catch (const std::exception &error) {
        logLine(kTag, std::string("Dropped a trackpad event: ") + error.what());
    }
}

void HostTrackpadEventProcessor::dispatch(const Json &body)
{
    const std::string type = readText(body, "type", Trim::no, "");
    bool cut = false;
    const auto step = [&cut](double x, double y, double limit) {
        return Offset{bounded(x, limit, cut), bounded(y, limit, cut)};
    };
    if (type == "move") {
        enqueueMove(step(readDouble(body, "dx"), readDouble(body, "dy"), maxStepPixels));
    } else if (type == "scroll") {
        // A new scroll takes over from a glide still running, so the two do not add up.
        stopScrollInertia();
        // The vertical amount is taken from "delta" when "dy" does not read as a number;
        // "velocity" stands in for "velocityY" in the same way below.
        const Offset scroll =
            step(readDouble(body, "dx"), readDouble(body, "dy", readDouble(body, "delta")), maxStepPixels);
        m_output.scrollBy(scroll.x, scroll.y);
    } else if (type == "scroll_end") {
        startScrollInertia(step(readDouble(body, "velocityX"),
                                readDouble(body, "velocityY", readDouble(body, "velocity")), maxGlideVelocity));
    } else if (type == "button") {
        m_output.button(readText(body, "button", Trim::no, "left"), readText(body, "action", Trim::no, "click"));
    } else if (type == "gesture") {
        const std::string trigger = readText(body, "trigger", Trim::no, "");
        if (!trigger.empty() && m_onGesture)
            m_onGesture(trigger);
    }
    if (cut)
        logLine(kTag, "Cut an oversized \"" + type + "\" event to one gesture step");
}

// Drops queued moves and both timers without sending anything. The smoothing and the last move
// time go too, so the next move starts as the first one did.
void HostTrackpadEventProcessor::reset()
{
    m_movePackets.clear();
    m_drainTimer.reset();
    m_inertiaTimer.reset();
    m_smoothedMove = {};
    m_lastMoveAt.reset();
}

void HostTrackpadEventProcessor::enqueueMove(Offset offset)
{
    if (offset.x == 0 && offset.y == 0)
        return;
    m_lastMoveAt = m_timers.now();
    m_movePackets.push_back(offset);
    // When moves arrive faster than they drain, the oldest are given up, which bounds how far the
    // pointer can lag behind the finger.
    while (m_movePackets.size() > maxPendingMoves)
        m_movePackets.pop_front();
    if (!m_drainTimer || !m_drainTimer->isActive()) {
        m_drainTimer = m_timers.periodic(drainInterval, [this] {
            try {
                drainMoveBuffer();
            } catch (const std::exception &error) {
                logLine(kTag, std::string("Pointer drain failed: ") + error.what());
            }
        });
    }
    // A second move releases the first at once instead of waiting for the next tick. For moves A
    // and B, A goes out when B arrives, and B is held until another move comes or the idle time
    // passes.
    if (m_movePackets.size() > 1)
        drainMoveBuffer();
}

void HostTrackpadEventProcessor::drainMoveBuffer()
{
    const auto age = m_lastMoveAt ? std::optional(m_timers.now() - *m_lastMoveAt) : std::nullopt;
    if (age && *age > staleAfter) {
        // Ticks came too late (a blocked event loop): old motion is dropped, not replayed.
        m_movePackets.clear();
        stopDrain();
        return;
    }
    // After a pause no further move is expected, so the one held back may go out as well.
    const bool idle = age && *age >= idleAfter;
    if (m_movePackets.size() < 2 && !idle)
        return; // the newest move waits while more may follow
    if (m_movePackets.empty()) {
        stopDrain();
        return;
    }
    const Offset packet = m_movePackets.front();
    m_movePackets.pop_front();
    // A running average: each output mixes the new packet with the previous output, which evens
    // out jitter. After a stop the average restarts from zero, so the first output of a new motion
    // is only the packet's share.
    m_smoothedMove = {packet.x * smoothingGain + m_smoothedMove.x * (1 - smoothingGain),
                      packet.y * smoothingGain + m_smoothedMove.y * (1 - smoothingGain)};
    m_output.moveBy(m_smoothedMove.x, m_smoothedMove.y);
    if (m_movePackets.empty() && idle)
        stopDrain();
}

void HostTrackpadEventProcessor::stopDrain()
{
    // The handle is cancelled but kept, since this can run inside that timer's own callback.
    // enqueueMove() starts a new timer once it finds this one inactive.
    if (m_drainTimer)
        m_drainTimer->cancel();
    m_smoothedMove = {};
}

void HostTrackpadEventProcessor::startScrollInertia(Offset velocity)
{
    stopScrollInertia();
    // The glide needs only one axis fast enough; too slow an end just stops any earlier glide.
    if (std::abs(velocity.x) < glideStopVelocity && std::abs(velocity.y) < glideStopVelocity)
        return;
    const TimePoint start = m_timers.now();
    // Shared so that the tick can update it from a lambda whose captures are constant.
    auto previous = std::make_shared<TimePoint>(start);
    m_inertiaTimer = m_timers.periodic(glideInterval, [this, velocity, start, previous] {
        try {
            const TimePoint now = m_timers.now();
            const double t = secondsBetween(start, now);
            const double dt = secondsBetween(*previous, now);
            *previous = now;
            // The decay is worked out from the starting velocity and the whole time elapsed, not
            // step by step, so late or uneven ticks do not change the curve.
            const double decay = std::exp(-glideDecayPerSecond * t);
            const Offset v{velocity.x * decay, velocity.y * decay};
            if (std::abs(v.x) < glideStopVelocity && std::abs(v.y) < glideStopVelocity) {
                stopScrollInertia();
                return;
            }
            // Velocity times the real time since the last tick: 500 pixels per second over 0.016 s
            // scrolls 8 pixels, and a late tick scrolls correspondingly more.
            m_output.scrollBy(v.x * dt, v.y * dt);
        } catch (const std::exception &error) {
            logLine(kTag, std::string("Scroll glide failed: ") + error.what());
        }
    });
}

void HostTrackpadEventProcessor::stopScrollInertia()
{
    if (m_inertiaTimer)
        m_inertiaTimer->cancel();
}

} // namespace bruneld
