#pragma once

// What the phone's deck makes of each action kind: the one place that names every kind, so a new
// kind stops the build here until it is given a tile.

#include "domain/action_kind.h"
#include "shared/payloads/dashboard_records.h"

namespace bruneld {

enum class DeckTileRole {
    card,          // an ordinary card whose tap goes to the tap handler
    navigation,    // an ordinary card whose tap is sent at once (profiles and pages)
    timer,         // a card that shows the timer's time
    scraping,      // a card that shows the scraped text or cards
    pageIndicator, // the page dots, nothing to tap
    lcdTicker,     // the scrolling ticker
    keyLogic,      // a button, wheel, stick or trackpad by its control surface
    volumeKnob,    // the knob that is turned by dragging
};

DeckTileRole deckTileRole(ActionKind kind);
// By the preview's kind name; a name this version does not know is an ordinary card.
DeckTileRole deckTileRole(const ActionButtonPreview &preview);

} // namespace bruneld
