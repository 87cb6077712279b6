#pragma once

#include "app/rich_backdrop.h"
#include "app/rich_backdrop_parts.h"
#include "shared/runtime/timer_source.h"

#include <QCoreApplication>

namespace bruneld::test {

// Advances the clock a backdrop frame at a time until the backdrop has made `count` more frames
// that repaint its whole area (they come at least every wholeAreaAtLeastEvery frames, more
// often where the motion is fast), so that what it shows afterwards is all of one moment.
inline void advanceWholeFrames(ManualTimerSource &timers, const RichBackdrop &backdrop, int count)
{
    const std::uint64_t until = RichBackdropParts::wholeFrames(backdrop) + std::uint64_t(count);
    for (int i = 0; i < count * RichBackdrop::wholeAreaAtLeastEvery && RichBackdropParts::wholeFrames(backdrop) < until;
         ++i) {
        timers.advance(RichBackdropParts::frameInterval);
        QCoreApplication::processEvents(); // the frame's repaint
    }
}

} // namespace bruneld::test
