#include "features/host/presentation/live_tiles/live_tile_content.h"

#include "features/host/presentation/slot_grid.h"
#include "shared/key_logic_payload.h"

namespace bruneld {

LiveTileKind liveTileKindFor(const ActionDefinition &action)
{
    if (isEmptyActionSlot(action))
        return LiveTileKind::none;
    switch (action.kind) {
    case ActionKind::lcdTicker:
        return LiveTileKind::lcdTicker;
    case ActionKind::timer:
        return LiveTileKind::timer;
    case ActionKind::scraping:
        return LiveTileKind::scraping;
    case ActionKind::keyLogic: {
        const std::string surface = keyLogicControlSurface(action.payload);
        if (surface == "wheel")
            return LiveTileKind::wheel;
        if (surface == "stick3d")
            return LiveTileKind::stick;
        return LiveTileKind::none;
    }
    default:
        return LiveTileKind::none;
    }
}

LiveTileContent *makeLiveTileContent(AppStateScope &, LiveTileKind, QWidget *)
{
    // Every kind shows the standard content until the live tiles are in.
    return nullptr;
}

} // namespace bruneld
