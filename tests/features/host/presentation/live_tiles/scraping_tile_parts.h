/*
 * Hands each call on to the member of the same name, so a test can read a ScrapingTile's timers,
 * fetch state, results and status text from outside the class. It keeps no state of its own, and
 * every function takes the tile by const reference.
 */
#pragma once

// The tests' way into parts of scraping_tile.h that no owner of it calls.

#include "features/host/presentation/live_tiles/scraping_tile.h"

namespace bruneld {
struct ScrapingTileParts
{
    static bool hasRefreshTimer(const ScrapingTile &of) { return of.hasRefreshTimer(); }
    static bool hasRotationTimer(const ScrapingTile &of) { return of.hasRotationTimer(); }
    static bool isFetching(const ScrapingTile &of) { return of.isFetching(); }
    static bool showsCardPicture(const ScrapingTile &of) { return of.showsCardPicture(); }
    static ScrapingTile::Showing showing(const ScrapingTile &of) { return of.showing(); }
    static const QString &value(const ScrapingTile &of) { return of.value(); }
    static const std::vector<ScrapedMediaCard> &cards(const ScrapingTile &of) { return of.cards(); }
    static const std::optional<QString> &error(const ScrapingTile &of) { return of.error(); }
    static QString statusText(const ScrapingTile &of) { return of.statusText(); }
};
} // namespace bruneld
