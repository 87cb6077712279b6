/*
 * Static forwards that let tests read a scraping tile's timers, layout, texts and last result. The
 * struct keeps nothing itself, so a call gives the tile's state at that moment.
 */
#pragma once

// The tests' way into parts of scraping_tile_content.h that no owner of it calls.

#include "features/mobile/presentation/tiles/scraping_tile_content.h"

namespace bruneld {
struct ScrapingTileContentParts
{
    static bool hasRefreshTimer(const ScrapingTileContent &of) { return of.hasRefreshTimer(); }
    static bool hasRotationTimer(const ScrapingTileContent &of) { return of.hasRotationTimer(); }
    static QString positionText(const ScrapingTileContent &of) { return of.positionText(); }
    static ScrapingTileContent::Showing showing(const ScrapingTileContent &of) { return of.showing(); }
    static ScrapingFaceLayout faceLayout(const ScrapingTileContent &of) { return of.faceLayout(); }
    static QFont statusFont() { return ScrapingTileContent::statusFont(); }
    // This and the next two hand on references, not copies, so the result must not be used after
    // the tile is deleted.
    static const QString &value(const ScrapingTileContent &of) { return of.value(); }
    static const std::vector<ScrapedMediaCard> &cards(const ScrapingTileContent &of) { return of.cards(); }
    static const std::optional<QString> &error(const ScrapingTileContent &of) { return of.error(); }
    static QString statusText(const ScrapingTileContent &of) { return of.statusText(); }
};
} // namespace bruneld
