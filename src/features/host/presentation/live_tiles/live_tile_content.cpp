/*
 * Maps an action to the kind of live content its tile shows, and builds the widget for that kind.
 * The kind is the link between the two steps, so a new sort of content needs a case in both
 * switches.
 */
#include "features/host/presentation/live_tiles/live_tile_content.h"

#include "features/host/presentation/live_tiles/scraping_tile.h"
#include "features/host/presentation/live_tiles/stick_tile.h"
#include "features/host/presentation/live_tiles/ticker_tile.h"
#include "features/host/presentation/live_tiles/timer_tile.h"
#include "features/host/presentation/live_tiles/wheel_tile.h"
#include "features/host/view_models/slot_grid.h"
#include "shared/payloads/key_logic_payload.h"

namespace bruneld {

LiveTileKind liveTileKindFor(const ActionDefinition &action)
{
    // A placeholder slot is ruled out first, whatever action kind it carries.
    if (isEmptyActionSlot(action))
        return LiveTileKind::none;
    switch (action.kind) {
    case ActionKind::lcdTicker:
        return LiveTileKind::lcdTicker;
    case ActionKind::timer:
        return LiveTileKind::timer;
    case ActionKind::scraping:
        return LiveTileKind::scraping;
    // Here the kind alone does not decide: the payload's surface does, and a surface other than
    // "wheel" or "stick3d" keeps the standard content.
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

LiveTileContent *makeLiveTileContent(AppStateScope &scope, LiveTileKind kind, QWidget *parent)
{
    switch (kind) {
    case LiveTileKind::none:
        return nullptr;
    case LiveTileKind::wheel:
        return new WheelTile(scope, parent);
    case LiveTileKind::stick:
        return new StickTile(scope, parent);
    case LiveTileKind::timer:
        return new TimerTile(scope, parent);
    case LiveTileKind::lcdTicker:
        return new TickerTile(scope, parent);
    case LiveTileKind::scraping:
        return new ScrapingTile(scope, parent);
    }
    // With a case for each enumerator, this is reached just by a value outside the enum.
    return nullptr;
}

} // namespace bruneld
