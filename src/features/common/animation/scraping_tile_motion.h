#pragma once

// What both decks' scraping tiles run while they are shown: the fetch loop, the card fade and
// the spinner, which turns only while a first value is loading.

#include "features/common/animation/tile_animation.h"
#include "features/common/services/scraping_fetch_loop.h"

namespace bruneld {

// The spinner turns while the loop loads with nothing to show yet and the tile is visible.
void syncScrapingSpinner(TileAnimation &spinner, const ScrapingFetchLoop &loop, bool visible);

// Hidden (another tab, a minimised window): no fetch, no card turn and no spin until it shows
// again.
void setScrapingMotionShown(ScrapingFetchLoop &loop, TileAnimation &cardFade, TileAnimation &spinner, bool shown,
                            bool visible);

} // namespace bruneld
