#pragma once

// A value animated on the scope's clock, for the live tiles' lights, rings and fades: it runs
// towards a target or loops, asks for frames only while it moves, and reads its value from the
// clock, so a tile painted late still shows the right moment and tests move it by hand.

#include "domain/epoch_time.h"

#include <chrono>
#include <functional>
#include <memory>

namespace bruneld {

class TimerHandle;
class TimerSource;

double easeOutCubic(double t);
double easeInCubic(double t);

class TileAnimation
{
public:
    using Curve = double (*)(double);

    // onFrame runs on every frame while the value moves, and once when it comes to rest.
    TileAnimation(TimerSource &timers, std::function<void()> onFrame);
    ~TileAnimation();
    TileAnimation(const TileAnimation &) = delete;
    TileAnimation &operator=(const TileAnimation &) = delete;

    double value() const;
    bool isRunning() const;

    // From the current value to the target in `duration`, along the curve (linear when none).
    void animateTo(double target, std::chrono::milliseconds duration, Curve curve = nullptr);
    // Like a controller driven forward or back: the full range takes `fullDuration`, a part of
    // it the matching part of the time.
    void runTowards(double target, std::chrono::milliseconds fullDuration);
    // 0 to 1 once per cycle, over and over, going on from the current value.
    void loop(std::chrono::milliseconds cycle);
    bool isLooping() const { return m_looping && isRunning(); }
    // Stops where it is.
    void stop();
    void jumpTo(double value);

    // While paused no frames are asked for; the value still follows the clock.
    void setPaused(bool paused);

private:
    static constexpr std::chrono::milliseconds frameInterval{16};

    void startFrames();
    void stopFrames();
    void frame();

    TimerSource &m_timers;
    std::function<void()> m_onFrame;
    std::unique_ptr<TimerHandle> m_frames;
    std::unique_ptr<TimerHandle> m_retired;
    double m_from = 0;
    double m_to = 0;
    TimePoint m_start{};
    std::chrono::milliseconds m_duration{0};
    Curve m_curve = nullptr;
    bool m_moving = false;
    bool m_looping = false;
    bool m_paused = false;
};

} // namespace bruneld
