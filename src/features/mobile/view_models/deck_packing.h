#pragma once

// How the phone deck reads its tiles: spans, empty slots, which tiles keep their drags from the
// deck, and the packed pages. Pure functions over the snapshot's previews.

#include "domain/spanned_grid.h"
#include "shared/payloads/dashboard_records.h"

#include <string_view>
#include <vector>

namespace bruneld {

// The packed layout points into the previews it was built from; they must outlive it.
using DeckLayout = SpannedGridPagesLayout<const ActionButtonPreview *>;
using DeckTile = SpannedGridTile<const ActionButtonPreview *>;

// A payload span, at least 1 and at most a grid side (clampSpanToGrid).
int previewSpanValue(const ActionButtonPreview &preview, std::string_view key);
int previewRowSpan(const ActionButtonPreview &preview);
int previewColumnSpan(const ActionButtonPreview &preview);

// No preview, or one the phone's deck counts as empty: disabled and blank (isEmptyDeckSlot).
bool isEmptyActionPreviewSlot(const ActionButtonPreview *preview);

// "button", "wheel", "stick3d" or "trackpad" for keyLogic, "button" for any other kind.
std::string previewControlSurface(const ActionButtonPreview &preview);

// Tiles that handle their own drags (wheel, stick, trackpad, volume knob): a finger on them
// blocks deck swipes.
bool suppressesDeckSwipes(const ActionButtonPreview &preview);

// First-fit packing of the actions in slot order, empty slots left out; at least one page.
DeckLayout packDeck(const std::vector<ActionButtonPreview> &actions, int rows, int columns);

// How many of the grid's rows the pages' tiles reach, the lowest tile of any page counting: at
// least 1, at most rows.
int deckRowsInUse(const DeckLayout &layout, int rows);

// The stored page, lowered to the last page and never below 0.
int currentDeckPage(std::int64_t storedPage, int pageCount);

} // namespace bruneld
