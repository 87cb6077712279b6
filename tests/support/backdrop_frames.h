#pragma once

#include "app/rich_backdrop.h"
#include "shared/runtime/timer_source.h"

#include <QCoreApplication>

namespace bruneld::test {

// Advances the clock a backdrop frame at a time until the backdrop has made `count` more frames
// that repaint its whole area (they come at least every wholeAreaAtLeastEvery frames, more
// often where the motion is fast), so that what it shows afterwards is all of one moment.
inline void advanceWholeFrames(ManualTimerSource &timers, const RichBackdrop &backdrop, int count)
{
    const std::uint64_t until = backdrop.wholeFrames() + std::uint64_t(count);
    for (int i = 0; i < count * RichBackdrop::wholeAreaAtLeastEvery && backdrop.wholeFrames() < until; ++i) {
        timers.advance(RichBackdrop::frameInterval);
        QCoreApplication::processEvents(); // the frame's repaint
    }
}

} // namespace bruneld::test
