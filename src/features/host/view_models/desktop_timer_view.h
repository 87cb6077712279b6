#pragma once

// What the timer tile of the host's decks shows, from the action's own payload and the payload
// merged with the running timer's values.

#include "domain/json.h"
#include "features/common/view_models/live_tile_texts.h"

namespace bruneld {

struct DesktopTimerView
{
    int remainingSeconds = 0;
    int durationSeconds = 1; // at least 1, so a duration of 0 still has a progress
    double progress = 0;     // 0..1 of the ring; full once finished
    bool finished = false;
    bool running = false;
    bool awaitingTapReset = false;
    TileText status;
    QString countdown;       // "1:30"
    QString durationCaption; // "90s"

    bool operator==(const DesktopTimerView &) const = default;
};

DesktopTimerView desktopTimerView(const Json &actionPayload, const Json &mergedPayload);

} // namespace bruneld
