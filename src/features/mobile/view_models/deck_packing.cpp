/*
 * Reads spans and control surfaces from action previews and packs the previews into deck pages.
 * packDeck hands the shared grid packer small callbacks built on the span and empty-slot helpers
 * here, and deckRowsInUse then measures its result. The tile's role decides whether the payload's
 * control surface matters at all. No state is held; the layout refers back to the caller's
 * previews.
 */
#include "features/mobile/view_models/deck_packing.h"

#include "domain/json_values.h"
#include "domain/spanned_grid.h"
#include "features/mobile/view_models/deck_tile_role.h"
#include "shared/payloads/key_logic_payload.h"

#include <algorithm>
#include <optional>

namespace bruneld {

int previewSpanValue(const ActionButtonPreview &preview, std::string_view key)
{
    return clampSpanToGrid(findKey(preview.payload, key));
}

int previewRowSpan(const ActionButtonPreview &preview)
{
    return previewSpanValue(preview, "rowSpan");
}

int previewColumnSpan(const ActionButtonPreview &preview)
{
    return previewSpanValue(preview, "columnSpan");
}

bool isEmptyActionPreviewSlot(const ActionButtonPreview *preview)
{
    return !preview || isEmptyDeckSlot(!preview->disabled, preview->label);
}

std::string previewControlSurface(const ActionButtonPreview &preview)
{
    return deckTileRole(preview) == DeckTileRole::keyLogic ? keyLogicControlSurface(preview.payload)
                                                           : std::string("button");
}

bool suppressesDeckSwipes(const ActionButtonPreview &preview)
{
    // The volume knob blocks swipes whatever its payload says, while a keyLogic tile does so only
    // for a surface that is dragged; one that acts as a button lets the deck swipe.
    const DeckTileRole role = deckTileRole(preview);
    if (role == DeckTileRole::volumeKnob)
        return true;
    if (role != DeckTileRole::keyLogic)
        return false;
    const std::string surface = keyLogicControlSurface(preview.payload);
    return surface == "wheel" || surface == "stick3d" || surface == "trackpad";
}

DeckLayout packDeck(const std::vector<ActionButtonPreview> &actions, int rows, int columns)
{
    // Pointers to the caller's elements, not copies, so adding to or reallocating that vector
    // breaks the layout. Empty slots are listed too and left out by the include callback.
    std::vector<std::optional<const ActionButtonPreview *>> items;
    items.reserve(actions.size());
    for (const ActionButtonPreview &action : actions)
        items.emplace_back(&action);
    return buildPackedSpannedGridPages<const ActionButtonPreview *>({
        .columnSpan = [](const ActionButtonPreview *preview) { return previewColumnSpan(*preview); },
        .columns = columns,
        .include = [](const ActionButtonPreview *preview) { return !isEmptyActionPreviewSlot(preview); },
        .items = items,
        .rowSpan = [](const ActionButtonPreview *preview) { return previewRowSpan(*preview); },
        .rows = rows,
    });
}

int deckRowsInUse(const DeckLayout &layout, int rows)
{
    // Row plus span is the count of rows reached: a tile at row 1 with span 2 reaches 3. Starting
    // at 1 covers a layout without tiles.
    int reached = 1;
    for (const DeckTile &tile : layout.tiles)
        reached = std::max(reached, tile.row + tile.rowSpan);
    // std::clamp needs an upper bound no lower than the lower one, hence the inner max when rows
    // is 0 or negative.
    return std::clamp(reached, 1, std::max(1, rows));
}

int currentDeckPage(std::int64_t storedPage, int pageCount)
{
    // Clamped in 64 bits before narrowing, so a huge stored page cannot wrap. Page 5 of 3 becomes
    // 2, and a page count of 0 gives page 0.
    return int(std::clamp<std::int64_t>(storedPage, 0, std::max(0, pageCount - 1)));
}

} // namespace bruneld
