#pragma once

// The phone trackpad's gesture recogniser: raw touches in, an ordered list of commands out
// (bodies for the host, named gestures, status words). Pure logic: it runs no timers and reads
// no clock; every time is the pointer event's own time stamp. Positions are the surface's
// logical pixels, y downwards.

#include "domain/enum_names.h"
#include "domain/json.h"

#include <QPointF>
#include <QSizeF>

#include <array>
#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace bruneld {

enum class MagicTrackpadState {
    idle,
    touchInit,
    possibleGesture,
    pointerMove,
    drag,
    scroll,
    pinch,
    rotate,
    swipe,
    threeFingerDrag,
    fourFingerGesture,
    ended,
};

template <>
struct EnumTraits<MagicTrackpadState>
{
    static constexpr std::string_view typeName = "MagicTrackpadState";
    static constexpr std::array names = {
        std::string_view("idle"),
        std::string_view("touchInit"),
        std::string_view("possibleGesture"),
        std::string_view("pointerMove"),
        std::string_view("drag"),
        std::string_view("scroll"),
        std::string_view("pinch"),
        std::string_view("rotate"),
        std::string_view("swipe"),
        std::string_view("threeFingerDrag"),
        std::string_view("fourFingerGesture"),
        std::string_view("ended"),
    };
    static_assert(names.size() == std::size_t(MagicTrackpadState::ended) + 1);
};

enum class MagicTrackpadCommandKind {
    hostEvent,    // payload is a trackpadEvent body for the host
    trigger,      // triggerId names a gesture
    twoFingerTap, // a first two-finger tap; the tile turns it into a delayed secondary click
    status,       // label is a word for the tile's status line only
};

template <>
struct EnumTraits<MagicTrackpadCommandKind>
{
    static constexpr std::string_view typeName = "MagicTrackpadCommandKind";
    static constexpr std::array names = {std::string_view("hostEvent"), std::string_view("trigger"),
                                         std::string_view("twoFingerTap"), std::string_view("status")};
    static_assert(names.size() == std::size_t(MagicTrackpadCommandKind::status) + 1);
};

struct MagicTrackpadCommand
{
    std::optional<std::string> triggerId;
    std::optional<std::string> label;
    MagicTrackpadCommandKind kind = MagicTrackpadCommandKind::status;
    Json payload = Json::object(); // empty for every kind but hostEvent

    bool operator==(const MagicTrackpadCommand &) const = default;
};

using MagicTrackpadCommands = std::vector<MagicTrackpadCommand>;

class MagicTrackpadStateMachine
{
public:
    using Time = std::chrono::microseconds;

    MagicTrackpadStateMachine(bool tapToClick, double clickPressure);

    bool tapToClick() const { return m_tapToClick; }
    double clickPressure() const { return m_clickPressure; }
    MagicTrackpadState state() const { return m_state; }

    // Only the two-finger swipe reads it (the right-edge test); a width of 0 means unknown.
    void setSurfaceSize(QSizeF size) { m_surfaceSize = size; }

    // Pressure is compared as pressure / maximum; a maximum of 1 or less never force-presses.
    MagicTrackpadCommands pointerDown(int pointer, QPointF position, Time time, double pressure, double maxPressure);
    MagicTrackpadCommands pointerMove(int pointer, QPointF position, Time time, double pressure, double maxPressure);
    MagicTrackpadCommands pointerUp(int pointer, QPointF position, Time time);
    MagicTrackpadCommands pointerCancel(int pointer, Time time);

    // Lets go of everything the running gesture holds on the host (a scroll ends, a pressed
    // button comes up) and forgets every finger. For an owner that replaces or drops this
    // recogniser, or stops feeding it, mid-gesture.
    MagicTrackpadCommands cancelAll(Time time);

private:
    // The tests' read of the held button.
    friend struct MagicTrackpadStateMachineParts;
    bool buttonDown() const { return m_buttonDown; }

    enum class Axis { horizontal, vertical };

    struct VelocitySample
    {
        Time time;
        QPointF delta;
    };

    using Pointers = std::vector<std::pair<int, QPointF>>;

    bool isOnSurface(int pointer) const;
    int fingersOnSurface() const;
    void dropLiftedPointers();
    void clearTouch();

    // Fingers left on the surface after a resolved gesture go on with a gesture of their own,
    // but they were not put down as a touch: that gesture can be no tap.
    enum class GestureStart { fingerDown, remainingFingers };
    void beginGesture(Time time, GestureStart start);
    MagicTrackpadCommands cancelGesture(Time time);
    MagicTrackpadCommands finishGesture(Time time);
    MagicTrackpadCommands finishPossibleTap(Time time);
    MagicTrackpadCommands forcePressCheck(double pressure, double maxPressure);

    MagicTrackpadCommands resolvePossibleGesture(Time time);
    MagicTrackpadCommands resolveTwoFingers(QPointF translation, double speed, Time time);
    MagicTrackpadCommands resolveThreeFingers(QPointF translation, double speed, Time time);
    MagicTrackpadCommands resolveFourFingers(QPointF translation, double speed);

    MagicTrackpadCommands pointerMovement(Time time);
    MagicTrackpadCommands dragMovement(Time time);
    MagicTrackpadCommands scrollMovement(Time time);
    QPointF acceleratedPointerDelta(QPointF raw, Time elapsed);
    MagicTrackpadCommand scrollEnd(Time time) const;
    static MagicTrackpadCommand buttonEvent(const char *action, Time time);
    static std::optional<Axis> directionLock(QPointF offset);

    QPointF centroid() const;
    double spread() const;

    bool m_tapToClick;
    double m_clickPressure;
    QSizeF m_surfaceSize{0, 0};
    MagicTrackpadState m_state = MagicTrackpadState::idle;

    Pointers m_activePointers; // in touch-down order: the first two are "the first two fingers"
    Pointers m_startPositions;
    std::vector<int> m_liftedPointers;
    QPointF m_startCentroid;
    QPointF m_lastCentroid;
    QPointF m_smoothedDelta;
    double m_startSpread = 0;
    double m_startDistance = 0;
    double m_startAngle = 0;
    Time m_gestureStartTime{0};
    Time m_lastEventTime{0};
    std::optional<Time> m_lastTapTime;
    std::optional<Time> m_lastTwoFingerTapTime;
    bool m_forcePressFired = false;
    bool m_buttonDown = false;
    bool m_tapDragArmed = false;
    bool m_tapPossible = true;
    std::optional<Axis> m_scrollAxis;
    std::vector<VelocitySample> m_velocitySamples;
};

} // namespace bruneld
