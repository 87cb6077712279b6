#pragma once

// The phone's trackpad on the host: trackpadEvent bodies become relative pointer motion,
// wheel input (with a glide after the fingers lift), button presses and gesture triggers.
//
// Moves are sent one behind: each arriving move sends the one before it and is itself held back
// until the stream pauses for 10 ms, so a steady stream is smoothed without lagging. GUI thread
// only; every "now" and both timers come from the TimerSource.

#include "domain/epoch_time.h"
#include "domain/json.h"

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace bruneld {

class HostInput;
class TimerHandle;
class TimerSource;

// Whole-pixel and whole-wheel-unit output that carries the lost fractions into the next call,
// so slow movement and slow scrolling still add up. The remainders live as long as the adapter.
class ProcessHostTrackpadOutputAdapter final
{
public:
    // Wheel units per scrolled logical pixel (120 units make one notch).
    static constexpr double wheelUnitsPerPixel = 10.0;

    explicit ProcessHostTrackpadOutputAdapter(HostInput &input) : m_input(input) {}

    // Relative pointer move in pixels, y downwards.
    void moveBy(double dx, double dy);
    // Scroll offset in pixels; the signs reach the wheel as they are (positive dy, positive
    // vertical delta).
    void scrollBy(double dx, double dy);
    // "right" is the right button, anything else the left; "down", "up", "doubleClick", and
    // any other action one click.
    void button(std::string_view button, std::string_view action);

private:
    HostInput &m_input;
    double m_remainderX = 0;
    double m_remainderY = 0;
    double m_horizontalWheelRemainder = 0;
    double m_verticalWheelRemainder = 0;
};

class HostTrackpadEventProcessor final
{
public:
    using GestureCallback = std::function<void(const std::string &trigger)>;

    static constexpr std::size_t maxPendingMoves = 8;
    static constexpr std::chrono::milliseconds drainInterval{4};
    static constexpr std::chrono::milliseconds idleAfter{10};
    static constexpr std::chrono::milliseconds staleAfter{90};
    static constexpr std::chrono::milliseconds glideInterval{16};
    static constexpr double smoothingGain = 0.72;
    static constexpr double glideDecayPerSecond = 6.5;
    static constexpr double glideStopVelocity = 0.01;
    // One event is one gesture step, and no step moves or scrolls more than a few screens:
    // larger values are cut to these (a scroll of 1e300 would otherwise click the wheel for
    // hours). Per axis, in pixels and pixels per second.
    static constexpr double maxStepPixels = 4000;
    static constexpr double maxGlideVelocity = 20000;

    HostTrackpadEventProcessor(ProcessHostTrackpadOutputAdapter &output, GestureCallback onGesture,
                               TimerSource &timers);
    ~HostTrackpadEventProcessor();
    HostTrackpadEventProcessor(const HostTrackpadEventProcessor &) = delete;
    HostTrackpadEventProcessor &operator=(const HostTrackpadEventProcessor &) = delete;

    // One trackpadEvent body. Never throws: a bad body is logged and dropped.
    void handleEvent(const Json &body);
    // The phone went away: pending moves and the glide stop; the output's remainders stay.
    void reset();

private:
    struct Offset
    {
        double x = 0;
        double y = 0;
    };

    void dispatch(const Json &body);
    void enqueueMove(Offset offset);
    void drainMoveBuffer();
    void stopDrain();
    void startScrollInertia(Offset velocity);
    void stopScrollInertia();

    ProcessHostTrackpadOutputAdapter &m_output;
    GestureCallback m_onGesture;
    TimerSource &m_timers;
    std::deque<Offset> m_movePackets;
    // A stopped timer may keep its handle until the next start: a timer is never destroyed from
    // inside its own tick.
    std::unique_ptr<TimerHandle> m_drainTimer;
    std::unique_ptr<TimerHandle> m_inertiaTimer;
    Offset m_smoothedMove;
    std::optional<TimePoint> m_lastMoveAt;
};

} // namespace bruneld
