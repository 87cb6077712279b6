#pragma once

// The live content a tile shows (a wheel, ring, ticker...): its one child of that kind, as the
// tile replaces it outright when the action's kind changes.

#include "features/host/presentation/live_tiles/live_tile_content.h"

#include <QWidget>

namespace bruneld::test {

inline LiveTileContent *liveContentOf(const QWidget *tile)
{
    // The base has no meta-object of its own, so findChild would take any widget for one.
    for (QObject *child : tile ? tile->children() : QObjectList())
        if (auto *content = dynamic_cast<LiveTileContent *>(child))
            return content;
    return nullptr;
}

} // namespace bruneld::test
