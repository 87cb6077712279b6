/*
 * Derives the spinner's state afresh from the loop and the visibility on each call, so callers
 * must call again when either changes.
 */
#include "features/common/animation/scraping_tile_motion.h"

#include <chrono>

namespace bruneld {

void syncScrapingSpinner(TileAnimation &spinner, const ScrapingFetchLoop &loop, bool visible)
{
    const bool spins = loop.isLoading() && !loop.hasValue() && visible;
    // Acts only when the state has to change, so repeated calls never restart a turning spinner.
    if (spins && !spinner.isLooping())
        spinner.loop(std::chrono::milliseconds(1000));
    else if (!spins && spinner.isLooping())
        spinner.stop();
}

void setScrapingMotionShown(ScrapingFetchLoop &loop, TileAnimation &cardFade, TileAnimation &spinner, bool shown,
                            bool visible)
{
    loop.setPaused(!shown);
    cardFade.setPaused(!shown);
    if (shown)
        syncScrapingSpinner(spinner, loop, visible);
    else
        spinner.stop();
}

} // namespace bruneld
