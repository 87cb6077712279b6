#pragma once

// Frames for the screens' animations on the ticks of one timer per timer source: the interval
// of the fastest animation running, the others called on every so many of its ticks. Their
// repaints then fall into one pass of painting and one flush to the window system instead of
// one each: the backdrop behind the pairing QR card's scan line, or behind a scrolling ticker.
// GUI thread only.

#include <chrono>
#include <functional>
#include <memory>

namespace bruneld {

class TimerHandle;
class TimerSource;

// Calls `callback` about every `interval` (on a whole number of the shared ticks, at least one)
// until the handle is destroyed or cancelled.
[[nodiscard]] std::unique_ptr<TimerHandle> sharedFrames(TimerSource &timers, std::chrono::milliseconds interval,
                                                        std::function<void()> callback);

// The number of ticks of `tick` that comes closest to `interval`, at least one.
int ticksPerFrame(std::chrono::milliseconds tick, std::chrono::milliseconds interval);

} // namespace bruneld
