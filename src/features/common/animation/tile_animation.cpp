/*
 * Computes an animated number from a start value, an end value and the clock; the periodic frames
 * only prompt a repaint and bring a finished run to rest. Each new motion begins at the value of
 * the moment, so a change of target halfway causes no jump. Pausing cancels the frames but leaves
 * the motion and its start time in place.
 */
#include "features/common/animation/tile_animation.h"

#include "shared/runtime/timer_source.h"

#include <algorithm>
#include <cmath>

namespace bruneld {

double easeOutCubic(double t)
{
    // Fast at first, slow at the end: t = 0.5 gives 1 - 0.125 = 0.875.
    const double u = 1 - std::clamp(t, 0.0, 1.0);
    return 1 - u * u * u;
}

double easeInCubic(double t)
{
    const double c = std::clamp(t, 0.0, 1.0);
    return c * c * c;
}

TileAnimation::TileAnimation(TimerSource &timers, std::function<void()> onFrame)
    : m_timers(timers)
    , m_onFrame(std::move(onFrame))
{
}

TileAnimation::~TileAnimation() = default;

double TileAnimation::value() const
{
    if (!m_moving)
        return m_to;
    const double elapsed =
        double(std::chrono::duration_cast<std::chrono::milliseconds>(m_timers.now() - m_start).count());
    // At least 1 ms, so the divisions below never meet a zero span.
    const double span = double(std::max<std::int64_t>(1, m_duration.count()));
    if (m_looping) {
        // Starting at 0.25 with a 1000 ms cycle, 900 ms later the sum is 1.15 and the value 0.15.
        const double t = std::fmod(m_from + std::max(0.0, elapsed) / span, 1.0);
        return t < 0 ? t + 1 : t;
    }
    const double t = std::clamp(elapsed / span, 0.0, 1.0);
    return m_from + (m_to - m_from) * (m_curve ? m_curve(t) : t);
}

bool TileAnimation::isRunning() const
{
    if (!m_moving)
        return false;
    // Goes by the clock, so it can turn false while m_moving still waits for the next frame to
    // settle it.
    return m_looping || m_timers.now() - m_start < m_duration;
}

void TileAnimation::animateTo(double target, std::chrono::milliseconds duration, Curve curve)
{
    // Read before m_looping is cleared, because value() computes a looping motion differently.
    const double from = value();
    m_looping = false;
    if (duration.count() <= 0 || from == target) {
        jumpTo(target);
        return;
    }
    m_from = from;
    m_to = target;
    m_start = m_timers.now();
    m_duration = duration;
    m_curve = curve;
    m_moving = true;
    startFrames();
}

void TileAnimation::runTowards(double target, std::chrono::milliseconds fullDuration)
{
    // Takes the full range as 1: going from 0.7 to 1 with a full duration of 200 ms takes 60 ms.
    const double part = std::abs(target - value());
    animateTo(target, std::chrono::milliseconds(std::llround(double(fullDuration.count()) * std::min(1.0, part))));
}

void TileAnimation::loop(std::chrono::milliseconds cycle)
{
    // The same loop asked for again keeps its phase and start time.
    if (isLooping() && m_duration == cycle)
        return;
    m_from = value();
    m_to = m_from;
    m_start = m_timers.now();
    m_duration = std::max(cycle, std::chrono::milliseconds(1));
    m_curve = nullptr;
    m_moving = true;
    m_looping = true;
    startFrames();
}

void TileAnimation::stop()
{
    jumpTo(value());
}

void TileAnimation::jumpTo(double value)
{
    // Remembered before the flags are cleared, so that a jump from rest does not call onFrame.
    const bool wasMoving = m_moving;
    m_from = m_to = value;
    m_moving = false;
    m_looping = false;
    stopFrames();
    if (wasMoving && m_onFrame)
        m_onFrame();
}

void TileAnimation::setPaused(bool paused)
{
    if (m_paused == paused)
        return;
    m_paused = paused;
    // A motion that ended during the pause still gets one frame here, which settles it on its end
    // value.
    if (paused)
        stopFrames();
    else if (m_moving)
        startFrames();
}

void TileAnimation::startFrames()
{
    if (m_paused || (m_frames && m_frames->isActive()))
        return;
    // The old handle may be the one whose tick is running now: it goes at the next start.
    m_retired = std::move(m_frames);
    // startFrames() also calls onFrame at once, so the first repaint does not wait for the first
    // 16 ms tick.
    m_frames = m_timers.periodic(frameInterval, [this] { frame(); });
    if (m_onFrame)
        m_onFrame();
}

void TileAnimation::stopFrames()
{
    if (m_frames)
        m_frames->cancel();
}

void TileAnimation::frame()
{
    if (!isRunning()) {
        // The last frame shows the end value exactly.
        m_from = m_to = value();
        m_moving = false;
        stopFrames();
    }
    if (m_onFrame)
        m_onFrame();
}

} // namespace bruneld
