/*
 * Turns raw finger events into commands: one-off triggers, host events for moving, scrolling and
 * the button, and status labels. Each finger that lands starts a new measurement from the current
 * positions; moves are compared with it until one gesture is recognised, and from then on the
 * state decides how further moves are handled. Lifting the last finger finishes the gesture,
 * perhaps as a tap; lifting one of several from a recognised gesture cancels it and measures
 * afresh from the rest. Either way an open scroll gets its scroll_end and a pressed button its
 * release. Times come in with the events, so they must all be from one clock.
 */
#include "shared/gestures/magic_trackpad_state_machine.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace bruneld {

namespace {

using namespace std::chrono_literals;
using Time = MagicTrackpadStateMachine::Time;
using Pointers = std::vector<std::pair<int, QPointF>>;

// Touch timing and movement limits.
constexpr Time tapMaxDuration = 150ms;
constexpr double tapMaxTravel = 5;
constexpr Time repeatTapWindow = 300ms; // double click, tap-drag, smart zoom
constexpr Time velocityWindow = 50ms;

// Two fingers.
constexpr double pinchDistance = 10;
// 5 degrees, in radians.
constexpr double rotateAngle = std::numbers::pi / 36;
constexpr double rotateMinTravel = 3;
constexpr double swipeTwoMinDx = 30;
constexpr double swipeTwoRatio = 1.15;
constexpr double swipeTwoMinSpeed = 550;
// A share of the surface's width, counted from the left.
constexpr double notificationEdge = 0.78;
constexpr double scrollStartTravel = 8;
constexpr double scrollMinStep = 4;
constexpr double scrollGain = 1.1;
constexpr double axisLockRatio = 1.5;

// Three fingers.
constexpr double threeHorizontalRatio = 1.05;
constexpr double swipeThreeMinDx = 22;
constexpr double swipeThreeMinSpeed = 320;
// While a sideways three-finger move stays within these three limits it may still become a swipe,
// so no drag starts yet.
constexpr double swipeThreeMaxPendingDx = 30;
constexpr double swipeThreePendingSpeed = 144;
constexpr Time swipeThreePendingTime = 200ms;
constexpr double threeSlowSpeed = 208;
constexpr double threeDragTravel = 18;

// Four fingers.
constexpr double fourSpreadChange = 10;
constexpr double fourMinTravel = 30;
constexpr double fourMinSpeed = 220;
constexpr double fourVerticalRatio = 1.2;

// Pointer acceleration.
constexpr double motionDeadBand = 0.6;
constexpr double maxGain = 4;

// Time counts microseconds: 50 ms is a count of 50000 and gives 0.05.
double seconds(Time duration)
{
    return double(duration.count()) / 1e6;
}

// Host bodies carry whole milliseconds of the event's own clock.
std::int64_t timestampMs(Time time)
{
    return std::int64_t(time.count() / 1000);
}

double length(QPointF offset)
{
    return std::hypot(offset.x(), offset.y());
}

// Both ends count, so a gap of exactly 300 ms is still a repeat. A time that runs backwards gives
// a negative gap and is refused.
bool withinRepeatWindow(Time earlier, Time now)
{
    const Time gap = now - earlier;
    return gap >= 0us && gap <= repeatTapWindow;
}

// Null when the id is not there. The result points into the list, so it must not be kept across a
// put or remove.
const QPointF *find(const Pointers &pointers, int id)
{
    for (const auto &entry : pointers) {
        if (entry.first == id)
            return &entry.second;
    }
    return nullptr;
}

// A known finger is updated in place and a new one goes to the end. That keeps the fingers in
// landing order, which the distance and angle of the first two rely on.
void put(Pointers &pointers, int id, QPointF position)
{
    for (auto &entry : pointers) {
        if (entry.first == id) {
            entry.second = position;
            return;
        }
    }
    pointers.emplace_back(id, position);
}

void remove(Pointers &pointers, int id)
{
    std::erase_if(pointers, [id](const auto &entry) { return entry.first == id; });
}

// The empty list needs its own answer, as the mean would divide by zero.
QPointF centroidOf(const Pointers &pointers)
{
    if (pointers.empty())
        return {};
    QPointF sum;
    for (const auto &entry : pointers)
        sum += entry.second;
    return sum / double(pointers.size());
}

// The mean distance of the fingers from their centroid: two fingers 100 apart have a spread of 50.
double spreadOf(const Pointers &pointers)
{
    if (pointers.empty())
        return 0;
    const QPointF centre = centroidOf(pointers);
    double sum = 0;
    for (const auto &entry : pointers)
        sum += length(entry.second - centre);
    return sum / double(pointers.size());
}

QPointF firstTwoVector(const Pointers &pointers)
{
    return pointers.size() < 2 ? QPointF() : pointers[1].second - pointers[0].second;
}

double firstTwoDistance(const Pointers &pointers)
{
    return length(firstTwoVector(pointers));
}

// Runs from the earlier finger to the later one. If the two changed places in the list, the angle
// would jump by half a turn.
double firstTwoAngle(const Pointers &pointers)
{
    if (pointers.size() < 2)
        return 0;
    const QPointF v = firstTwoVector(pointers);
    return std::atan2(v.y(), v.x());
}

// The difference of two angles can leave -pi..pi: from 179 to -179 degrees it is -358, which
// becomes a turn of 2. A value that is not finite would not come into range by adding turns, so it
// counts as no turn.
double normalizeRadians(double angle)
{
    if (!std::isfinite(angle))
        return 0;
    while (angle > std::numbers::pi)
        angle -= 2 * std::numbers::pi;
    while (angle < -std::numbers::pi)
        angle += 2 * std::numbers::pi;
    return angle;
}

// Fingers are matched by id, and one without a start position fails the test. Used for rotation,
// so that a single finger circling a resting one does not count as turning both.
bool allTouchesMoved(const Pointers &active, const Pointers &start, double minimum)
{
    if (active.empty() || active.size() != start.size())
        return false;
    for (const auto &entry : active) {
        const QPointF *from = find(start, entry.first);
        if (!from || length(entry.second - *from) < minimum)
            return false;
    }
    return true;
}

MagicTrackpadCommand triggerCommand(const char *id, const char *label)
{
    return {.triggerId = id, .label = label, .kind = MagicTrackpadCommandKind::trigger, .payload = Json::object()};
}

MagicTrackpadCommand statusCommand(const char *label)
{
    return {
        .triggerId = std::nullopt, .label = label, .kind = MagicTrackpadCommandKind::status, .payload = Json::object()};
}

MagicTrackpadCommand hostEventCommand(std::optional<std::string> label, Json body)
{
    return {.triggerId = std::nullopt,
            .label = std::move(label),
            .kind = MagicTrackpadCommandKind::hostEvent,
            .payload = std::move(body)};
}

void append(MagicTrackpadCommands &to, MagicTrackpadCommands more)
{
    to.insert(to.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
}

} // namespace

// The click pressure is a share of the device's maximum, such as 0.5 for half, because it is
// compared with pressure divided by maximum.
MagicTrackpadStateMachine::MagicTrackpadStateMachine(bool tapToClick, double clickPressure)
    : m_tapToClick(tapToClick)
    , m_clickPressure(clickPressure)
{
}

// --- pointer events -------------------------------------------------------------------------

MagicTrackpadCommands MagicTrackpadStateMachine::pointerDown(int pointer, QPointF position, Time time, double pressure,
                                                             double maxPressure)
{
    MagicTrackpadCommands commands;
    // A finger joining others ends what they were doing: a second finger during a drag first sends
    // the button up, and one during a scroll first sends scroll_end.
    if (!m_activePointers.empty())
        commands = cancelGesture(time);
    // Before the new finger goes in: it may reuse the id of a finger lifted a moment ago.
    dropLiftedPointers();
    put(m_activePointers, pointer, position);
    beginGesture(time, GestureStart::fingerDown);
    append(commands, forcePressCheck(pressure, maxPressure));
    return commands;
}

MagicTrackpadCommands MagicTrackpadStateMachine::pointerMove(int pointer, QPointF position, Time time, double pressure,
                                                             double maxPressure)
{
    // Moves of unknown fingers, and of fingers lifted but still kept for a tap, are ignored.
    if (!isOnSurface(pointer))
        return {};
    MagicTrackpadCommands commands = forcePressCheck(pressure, maxPressure);
    put(m_activePointers, pointer, position);
    if (m_state == MagicTrackpadState::touchInit)
        m_state = MagicTrackpadState::possibleGesture;
    switch (m_state) {
    case MagicTrackpadState::pointerMove:
        append(commands, pointerMovement(time));
        break;
    case MagicTrackpadState::drag:
    case MagicTrackpadState::threeFingerDrag:
        append(commands, dragMovement(time));
        break;
    case MagicTrackpadState::scroll:
        append(commands, scrollMovement(time));
        break;
    case MagicTrackpadState::pinch:
    case MagicTrackpadState::rotate:
    case MagicTrackpadState::swipe:
    case MagicTrackpadState::fourFingerGesture:
        // These fire once; they stay silent until the fingers lift.
        m_lastCentroid = centroid();
        m_lastEventTime = time;
        break;
    default:
        // Still unresolved: the last centroid and time are left alone here, so the next move is
        // again measured from the gesture's beginning.
        append(commands, resolvePossibleGesture(time));
        break;
    }
    return commands;
}

MagicTrackpadCommands MagicTrackpadStateMachine::pointerUp(int pointer, QPointF position, Time time)
{
    if (!isOnSurface(pointer))
        return {};
    // The lifting position goes in first, so the tap test sees any travel since the last move.
    put(m_activePointers, pointer, position);

    const bool unresolved = m_state == MagicTrackpadState::touchInit || m_state == MagicTrackpadState::possibleGesture;
    if (unresolved && m_activePointers.size() >= 2) {
        // A multi-finger tap is judged with all its fingers, so a lifted one keeps counting.
        m_liftedPointers.push_back(pointer);
        // With two fingers down, the first lift only records the finger and sends nothing; the
        // second lift makes both counts 2 and has the touch judged as a two-finger tap.
        if (m_liftedPointers.size() < m_activePointers.size())
            return {};
        MagicTrackpadCommands commands = finishGesture(time);
        clearTouch();
        return commands;
    }
    // True for a lone finger, and also for the last finger of a recognised gesture when the others
    // were lifted before it was recognised.
    if (fingersOnSurface() == 1) {
        MagicTrackpadCommands commands = finishGesture(time);
        clearTouch();
        return commands;
    }
    // Fingers remain, so the old gesture is closed before the finger is removed. The remaining
    // ones can start another gesture but cannot end in a tap.
    MagicTrackpadCommands commands = cancelGesture(time);
    remove(m_activePointers, pointer);
    beginGesture(time, GestureStart::remainingFingers);
    return commands;
}

// Unlike a lift, a cancelled finger never produces a tap, even when it was the last one down.
MagicTrackpadCommands MagicTrackpadStateMachine::pointerCancel(int pointer, Time time)
{
    if (!isOnSurface(pointer))
        return {};
    MagicTrackpadCommands commands = cancelGesture(time);
    remove(m_activePointers, pointer);
    // Without this, a finger kept only for tap measurement would make the list look occupied, and
    // the touch would not be cleared.
    dropLiftedPointers();
    if (m_activePointers.empty())
        clearTouch();
    else
        beginGesture(time, GestureStart::remainingFingers);
    return commands;
}

// Also forgets the earlier taps, so the next tap cannot pair with one from before the cancel and
// become a double click or a smart zoom.
MagicTrackpadCommands MagicTrackpadStateMachine::cancelAll(Time time)
{
    MagicTrackpadCommands commands = cancelGesture(time);
    clearTouch();
    m_smoothedDelta = {};
    m_lastTapTime.reset();
    m_lastTwoFingerTapTime.reset();
    return commands;
}

// --- bookkeeping ----------------------------------------------------------------------------

bool MagicTrackpadStateMachine::isOnSurface(int pointer) const
{
    return find(m_activePointers, pointer)
           && std::find(m_liftedPointers.begin(), m_liftedPointers.end(), pointer) == m_liftedPointers.end();
}

// Cannot go below zero: a finger joins the lifted list once, while it is still in the active list,
// and both lists are cleaned together.
int MagicTrackpadStateMachine::fingersOnSurface() const
{
    return int(m_activePointers.size() - m_liftedPointers.size());
}

// Fingers lifted during an unresolved multi-finger touch stay for its tap measurement only; a
// new gesture counts the fingers really on the surface.
void MagicTrackpadStateMachine::dropLiftedPointers()
{
    for (int pointer : m_liftedPointers)
        remove(m_activePointers, pointer);
    m_liftedPointers.clear();
}

// Leaves the times of the last taps alone, since a double tap spans two separate touches.
void MagicTrackpadStateMachine::clearTouch()
{
    m_activePointers.clear();
    m_startPositions.clear();
    m_liftedPointers.clear();
    m_velocitySamples.clear();
    m_buttonDown = false;
    m_tapDragArmed = false;
    m_state = MagicTrackpadState::idle;
}

// Takes the fingers as they are now as the new zero point for travel, spread, distance, angle and
// time. The lifted fingers must go first, or they would be part of that zero point. Force press is
// armed again here, so it can fire once for each start.
void MagicTrackpadStateMachine::beginGesture(Time time, GestureStart start)
{
    dropLiftedPointers();
    m_state = MagicTrackpadState::touchInit;
    m_startPositions = m_activePointers;
    m_startCentroid = m_lastCentroid = centroid();
    m_startSpread = spread();
    m_startDistance = firstTwoDistance(m_activePointers);
    m_startAngle = firstTwoAngle(m_activePointers);
    m_gestureStartTime = m_lastEventTime = time;
    m_forcePressFired = false;
    m_scrollAxis.reset();
    m_velocitySamples.clear();
    // Otherwise the last fingers of a scroll, pinch or drag, lifted a moment after the others,
    // would click (or right-click) on the host at the end of nearly every such gesture.
    m_tapPossible = start == GestureStart::fingerDown;
    // A drag after a tap needs a single new finger within 300 ms of the previous tap's lift. It is
    // only armed here: the button goes down once that finger travels more than 5.
    m_tapDragArmed =
        m_tapPossible && m_activePointers.size() == 1 && m_lastTapTime && withinRepeatWindow(*m_lastTapTime, time);
    // The smoothing belongs to one gesture: carried over, a new touch would first move the
    // pointer on in the previous gesture's direction.
    m_smoothedDelta = {};
}

// Closes what the host still has open, but leaves the state as it was. Callers follow up with
// beginGesture or clearTouch; otherwise a later cancel in the scroll state would send a second
// scroll_end.
MagicTrackpadCommands MagicTrackpadStateMachine::cancelGesture(Time time)
{
    MagicTrackpadCommands commands;
    if (m_state == MagicTrackpadState::scroll)
        commands.push_back(scrollEnd(time));
    if (m_buttonDown) {
        commands.push_back(buttonEvent("up", time));
        m_buttonDown = false;
    }
    m_velocitySamples.clear();
    return commands;
}

// Lets a still unresolved touch become a tap, which cancelGesture does not. The flags are reset
// only after the switch, because the button state decides whether a release is sent.
MagicTrackpadCommands MagicTrackpadStateMachine::finishGesture(Time time)
{
    MagicTrackpadCommands commands;
    switch (m_state) {
    case MagicTrackpadState::touchInit:
    case MagicTrackpadState::possibleGesture:
        commands = finishPossibleTap(time);
        break;
    case MagicTrackpadState::drag:
    case MagicTrackpadState::threeFingerDrag:
        if (m_buttonDown)
            commands.push_back(buttonEvent("up", time));
        break;
    case MagicTrackpadState::scroll:
        commands.push_back(scrollEnd(time));
        break;
    default:
        break;
    }
    m_buttonDown = false;
    m_tapDragArmed = false;
    m_velocitySamples.clear();
    m_state = MagicTrackpadState::ended;
    return commands;
}

// The time runs from the landing of the latest finger, since each landing restarts the gesture.
// Travel is that of the centroid, so with two fingers a single one moving 8 shifts it by 4 and
// still passes the limit of 5.
MagicTrackpadCommands MagicTrackpadStateMachine::finishPossibleTap(Time time)
{
    if (!m_tapPossible || time - m_gestureStartTime > tapMaxDuration
        || length(centroid() - m_startCentroid) > tapMaxTravel)
        return {};
    switch (m_activePointers.size()) {
    case 1: {
        const std::optional<Time> previous = m_lastTapTime;
        // Kept with tap-to-click off too, so tap-and-drag still works.
        m_lastTapTime = time;
        if (!m_tapToClick)
            return {};
        // The first tap of a pair is sent at once as CLICK, without waiting for a second. Both use
        // the same trigger id and differ only in the label.
        const bool twice = previous && withinRepeatWindow(*previous, time);
        return {triggerCommand("tap", twice ? "DOUBLE CLICK" : "CLICK")};
    }
    case 2: {
        const std::optional<Time> previous = m_lastTwoFingerTapTime;
        m_lastTwoFingerTapTime = time;
        if (!previous || !withinRepeatWindow(*previous, time))
            return {{.triggerId = std::nullopt,
                     .label = "RIGHT CLICK",
                     .kind = MagicTrackpadCommandKind::twoFingerTap,
                     .payload = Json::object()}};
        // Spends the pair, so a third quick two-finger tap is a right click again and not another
        // smart zoom.
        m_lastTwoFingerTapTime.reset();
        return {triggerCommand("smartZoom", "SMART ZOOM")};
    }
    case 3:
        return {triggerCommand("threeFingerTap", "LOOK UP")};
    default:
        return {};
    }
}

// Does not change the state, so the touch goes on and can still become any gesture. A pressure of
// 3 out of 4 is 0.75, which fires at a click pressure of 0.7. The negated comparisons also turn
// away values that are not numbers.
MagicTrackpadCommands MagicTrackpadStateMachine::forcePressCheck(double pressure, double maxPressure)
{
    // A maximum of 1 is what a device without pressure sensing reports.
    if (m_forcePressFired || !(maxPressure > 1))
        return {};
    if (!(pressure / maxPressure >= m_clickPressure))
        return {};
    m_forcePressFired = true;
    return {triggerCommand("forcePress", "FORCE")};
}

// --- resolution -----------------------------------------------------------------------------

MagicTrackpadCommands MagicTrackpadStateMachine::resolvePossibleGesture(Time time)
{
    const QPointF now = centroid();
    const QPointF translation = now - m_startCentroid;
    // Until a touch resolves, the last centroid and time are those of its beginning, so this is
    // the average speed since then.
    const double elapsed = seconds(time - m_lastEventTime);
    // Travel of 40 in 50 ms is 800 per second. An event with the same time as the beginning counts
    // as speed 0, which avoids a division by zero and fails the speed tests of the swipes.
    const double speed = elapsed > 0 ? length(now - m_lastCentroid) / elapsed : 0;

    const std::size_t fingers = m_activePointers.size();
    if (fingers >= 4)
        return resolveFourFingers(translation, speed);
    if (fingers == 3)
        return resolveThreeFingers(translation, speed, time);
    if (fingers == 2)
        return resolveTwoFingers(translation, speed, time);
    if (fingers == 1 && length(translation) > tapMaxTravel) {
        // The button goes down before the first movement, so the host drags from where the pointer
        // stood. That movement then covers all the travel since the finger landed.
        if (m_tapDragArmed) {
            m_state = MagicTrackpadState::drag;
            m_buttonDown = true;
            MagicTrackpadCommands commands{buttonEvent("down", time)};
            append(commands, dragMovement(time));
            commands.push_back(statusCommand("DRAG"));
            return commands;
        }
        m_state = MagicTrackpadState::pointerMove;
        return pointerMovement(time);
    }
    return {};
}

// The order of the tests matters: pinch, then rotate, then swipe, and scroll last, since its
// limits are the loosest and a fast sideways move would pass them as well.
MagicTrackpadCommands MagicTrackpadStateMachine::resolveTwoFingers(QPointF translation, double speed, Time time)
{
    const double distance = firstTwoDistance(m_activePointers);
    const double distanceChange = distance - firstTwoDistance(m_startPositions);
    if (std::abs(distanceChange) > pinchDistance) {
        m_state = MagicTrackpadState::pinch;
        return {distanceChange > 0 ? triggerCommand("pinchOut", "PINCH OUT") : triggerCommand("pinchIn", "PINCH IN")};
    }

    const double turn = normalizeRadians(firstTwoAngle(m_activePointers) - m_startAngle);
    if (std::abs(turn) > rotateAngle && allTouchesMoved(m_activePointers, m_startPositions, rotateMinTravel)) {
        m_state = MagicTrackpadState::rotate;
        // Screen y grows downwards, so a growing angle turns clockwise.
        return {turn > 0 ? triggerCommand("rotateClockwise", "ROTATE CW")
                         : triggerCommand("rotateCounterClockwise", "ROTATE CCW")};
    }

    const double dx = translation.x();
    const double dy = translation.y();
    if (std::abs(dx) > swipeTwoMinDx && std::abs(dx) > swipeTwoRatio * std::abs(dy) && speed >= swipeTwoMinSpeed) {
        m_state = MagicTrackpadState::swipe;
        const double width = m_surfaceSize.width();
        // On a surface 400 wide, a leftward swipe must start at 312 or further right to open
        // notifications. Started elsewhere, or with no width known, it means forward.
        if (dx < 0 && width > 0 && m_startCentroid.x() >= notificationEdge * width)
            return {triggerCommand("notificationCenter", "NOTIFY")};
        return {dx > 0 ? triggerCommand("back", "BACK") : triggerCommand("forward", "FORWARD")};
    }

    const std::optional<Axis> axis = directionLock(translation);
    // Until one direction clearly leads, nothing is sent and the touch stays unresolved. The axis
    // found here is kept for the whole scroll.
    if (axis && length(translation) > scrollStartTravel && std::abs(distance - m_startDistance) < pinchDistance) {
        m_state = MagicTrackpadState::scroll;
        m_scrollAxis = axis;
        return scrollMovement(time);
    }
    return {};
}

// Separates a quick sideways swipe from a drag. For example, 20 to the right after 100 ms is 200
// per second and waits, as it may yet become a swipe; still at 20 after 150 ms it is 133 per
// second, too slow for that, and becomes a drag. A mostly vertical move has no swipe to wait for
// and drags as soon as it passes 18.
MagicTrackpadCommands MagicTrackpadStateMachine::resolveThreeFingers(QPointF translation, double speed, Time time)
{
    const double dx = translation.x();
    const bool horizontal = std::abs(dx) > threeHorizontalRatio * std::abs(translation.y());
    if (std::abs(dx) > swipeThreeMinDx && horizontal && speed >= swipeThreeMinSpeed) {
        m_state = MagicTrackpadState::swipe;
        return {dx > 0 ? triggerCommand("desktopLeft", "PREV DESKTOP")
                       : triggerCommand("desktopRight", "NEXT DESKTOP")};
    }

    const Time elapsed = time - m_gestureStartTime;
    const bool swipeStillPossible = horizontal && std::abs(dx) < swipeThreeMaxPendingDx
                                    && speed >= swipeThreePendingSpeed && elapsed <= swipeThreePendingTime;
    const bool slowHorizontal = horizontal && speed < threeSlowSpeed;
    const bool dragAllowed =
        length(translation) > threeDragTravel && (!horizontal || slowHorizontal || elapsed > swipeThreePendingTime);
    if (swipeStillPossible || !dragAllowed)
        return {};

    m_state = MagicTrackpadState::threeFingerDrag;
    m_buttonDown = true;
    MagicTrackpadCommands commands{buttonEvent("down", time)};
    append(commands, dragMovement(time));
    commands.push_back(statusCommand("3F DRAG"));
    return commands;
}

// Also serves more than four fingers. Spread is tested first and needs no speed, so fingers
// opening or closing while the hand moves count as that and not as a swipe.
MagicTrackpadCommands MagicTrackpadStateMachine::resolveFourFingers(QPointF translation, double speed)
{
    const double spreadChange = spread() - m_startSpread;
    if (std::abs(spreadChange) > fourSpreadChange) {
        m_state = MagicTrackpadState::fourFingerGesture;
        return {spreadChange > 0 ? triggerCommand("showDesktop", "DESKTOP") : triggerCommand("launchpad", "LAUNCHPAD")};
    }
    if (length(translation) < fourMinTravel || speed < fourMinSpeed)
        return {};

    m_state = MagicTrackpadState::fourFingerGesture;
    const double dx = translation.x();
    const double dy = translation.y();
    // Screen y grows downwards, so a negative dy is an upward swipe. Vertical has to lead clearly:
    // 30 up with 20 across passes (30 > 24), while an even diagonal counts as horizontal.
    if (std::abs(dy) > fourVerticalRatio * std::abs(dx))
        return {dy >= 0 ? triggerCommand("appExpose", "APP EXPOSE") : triggerCommand("missionControl", "MISSION")};
    return {dx >= 0 ? triggerCommand("fullScreenLeft", "PREV SPACE") : triggerCommand("fullScreenRight", "NEXT SPACE")};
}

// --- movement -------------------------------------------------------------------------------

MagicTrackpadCommands MagicTrackpadStateMachine::pointerMovement(Time time)
{
    const QPointF now = centroid();
    const QPointF raw = now - m_lastCentroid;
    m_lastCentroid = now;
    // The elapsed time has to be taken before the last event time is overwritten below, or it
    // would be zero and no movement would ever be sent.
    const QPointF delta = acceleratedPointerDelta(raw, time - m_lastEventTime);
    m_lastEventTime = time;
    if (delta.isNull())
        return {};
    return {hostEventCommand(
        "MOVE", {{"type", "move"}, {"dx", delta.x()}, {"dy", delta.y()}, {"timestamp", timestampMs(time)}})};
}

// The host gets ordinary move events while the button is held; only the label differs from plain
// pointer movement.
MagicTrackpadCommands MagicTrackpadStateMachine::dragMovement(Time time)
{
    MagicTrackpadCommands commands = pointerMovement(time);
    for (MagicTrackpadCommand &command : commands)
        command.label = "DRAG";
    return commands;
}

// Mixes the new movement with the previous result, weighted 0.33 to 0.67, so a steady finger
// settles at raw * 1.3 * gain. At the full gain of 4 a first raw step of 10 gives 17.16 and
// repeated ones approach 52. A jitter step inside the dead band returns nothing and leaves the
// smoothing as it was.
QPointF MagicTrackpadStateMachine::acceleratedPointerDelta(QPointF raw, Time elapsed)
{
    if (std::abs(raw.x()) < motionDeadBand && std::abs(raw.y()) < motionDeadBand)
        return {};
    if (elapsed <= 0us)
        return {};
    const double speed = length(raw) / seconds(elapsed);
    // A speed of 2 gives a gain of 1.74; a speed of 5 would give 4.875 and is held at 4.
    const double gain = std::clamp(0.85 * speed + 0.005 * speed * speed * speed, 0.0, maxGain);
    const QPointF result = raw * (1.3 * gain * 0.33) + m_smoothedDelta * 0.67;
    m_smoothedDelta = result;
    return result;
}

MagicTrackpadCommands MagicTrackpadStateMachine::scrollMovement(Time time)
{
    const QPointF now = centroid();
    const QPointF raw = now - m_lastCentroid;
    m_lastCentroid = now;
    m_lastEventTime = time;

    const std::optional<Axis> axis = m_scrollAxis ? m_scrollAxis : directionLock(raw);
    if (!axis || length(raw) < scrollMinStep)
        return {};
    const bool horizontal = *axis == Axis::horizontal;
    const double dx = horizontal ? raw.x() * scrollGain : 0.0;
    const double dy = horizontal ? 0.0 : raw.y() * scrollGain;
    // A step can be long enough and still run almost wholly across the locked axis; what is left
    // along the axis is then too small to send.
    if (std::abs(dx) < motionDeadBand && std::abs(dy) < motionDeadBand)
        return {};

    // The new sample goes in before the old ones are dropped, so at least this one remains and its
    // time ends the 50 ms window.
    m_velocitySamples.push_back({time, {dx, dy}});
    std::erase_if(m_velocitySamples,
                  [time](const VelocitySample &sample) { return time - sample.time > velocityWindow; });
    return {hostEventCommand(
        horizontal ? "H SCROLL" : "SCROLL",
        {{"type", "scroll"}, {"dx", dx}, {"dy", dy}, {"delta", dy != 0 ? dy : dx}, {"timestamp", timestampMs(time)}})};
}

// Gives the closing speed per second along each axis from the recent scroll steps: 10 and 12 with
// the older one 40 ms before the lift make 22 / 0.04 = 550. The time runs up to the lift, so
// resting the fingers before lifting lowers it. Without samples the velocity is zero.
MagicTrackpadCommand MagicTrackpadStateMachine::scrollEnd(Time time) const
{
    QPointF velocity;
    if (!m_velocitySamples.empty()) {
        QPointF sum;
        for (const VelocitySample &sample : m_velocitySamples)
            sum += sample.delta;
        // The floor of one millisecond keeps the division valid when the lift has the same time as
        // the oldest sample.
        velocity = sum / std::max(0.001, seconds(time - m_velocitySamples.front().time));
    }
    const double vx = velocity.x();
    const double vy = velocity.y();
    return hostEventCommand(std::nullopt, {{"type", "scroll_end"},
                                           {"velocityX", vx},
                                           {"velocityY", vy},
                                           {"velocity", std::abs(vy) >= std::abs(vx) ? vy : vx},
                                           {"timestamp", timestampMs(time)}});
}

MagicTrackpadCommand MagicTrackpadStateMachine::buttonEvent(const char *action, Time time)
{
    return hostEventCommand(
        std::nullopt, {{"type", "button"}, {"button", "left"}, {"action", action}, {"timestamp", timestampMs(time)}});
}

// One axis must exceed the other by more than 1.5 times: 10 across and 6 down is horizontal (10 >
// 9), 10 and 8 is undecided. No movement at all is undecided too.
std::optional<MagicTrackpadStateMachine::Axis> MagicTrackpadStateMachine::directionLock(QPointF offset)
{
    const double ax = std::abs(offset.x());
    const double ay = std::abs(offset.y());
    if (ax > axisLockRatio * ay)
        return Axis::horizontal;
    if (ay > axisLockRatio * ax)
        return Axis::vertical;
    return std::nullopt;
}

// Includes fingers lifted from an unresolved touch until they are dropped, so the centroid does
// not jump when the fingers of a tap leave one by one.
QPointF MagicTrackpadStateMachine::centroid() const
{
    return centroidOf(m_activePointers);
}

double MagicTrackpadStateMachine::spread() const
{
    return spreadOf(m_activePointers);
}

} // namespace bruneld
