#pragma once

// The slot model of a profile's deck on the host: one flat list of slots, page after page, where
// a tile may span several cells from its anchor slot. Every layout edit of the editor (place,
// move, resize the grid, pack, change a span, copy a template) is a pure function here: a profile
// in, a new slot list or profile out; nothing is saved.
//
// Slot s of a rows x columns grid with P = rows x columns is page s / P, row (s % P) / columns,
// column (s % P) % columns. Empty slots hold placeholders "empty-slot-<index in the whole list>",
// so ids stay unique within a profile (the database keys a profile's actions by id).
//
// Grid sides are read from stored and synced profiles: they are cut to 1..maxSpannedGridSide,
// as the spanned-grid layout does, so both always agree on the page size.

#include "domain/action_definition.h"
#include "domain/epoch_time.h"
#include "domain/profile.h"
#include "domain/spanned_grid.h"

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace bruneld {

// No action, or one the host counts as empty: disabled or blank (isEmptyHostSlot). Such a slot
// takes no cells and layout edits replace it by a placeholder. The host's grid, full-window deck
// and editor all ask this; the phone's deck has a rule of its own.
bool isEmptyActionSlot(const ActionDefinition *action);
bool isEmptyActionSlot(const ActionDefinition &action);

ActionDefinition buildEmptyActionSlot(int index);

// At least 1; 1 without a profile.
int gridPageCount(const Profile *profile);
int gridPageCount(const Profile &profile);

// The page's slots, exactly rows x columns of them; a slot beyond the list is its placeholder.
std::vector<ActionDefinition> buildResolvedPageActions(const Profile &profile, int page);

// Cells of a rectangle anchored at a slot, rows outer, columns inner. Not clipped: callers cut
// the spans to the grid first.
std::vector<int> rectSlots(int anchor, int rowSpan, int columnSpan, int columns);

// The span the action may take at the slot of that list, given the tiles around it on its page.
FittedSpan fitActionSpanForSlot(const Profile &profile, const std::vector<ActionDefinition> &slots, int slotIndex,
                                const ActionDefinition &action);

// The profile's slots with the action placed at the slot, its span fitted; the list grows to the
// end of the slot's page when needed. An empty action clears the slot. A negative slot changes
// nothing.
std::vector<ActionDefinition> actionsWithPlacedSlot(const Profile &profile, int slotIndex,
                                                    const ActionDefinition &action);

// Ids "action-<microseconds since the epoch>" for template copies, strictly increasing for the
// whole run: two copies within one clock tick must not share an id, or one of them is lost when
// the profile is saved.
class TemplateActionIds
{
public:
    using MicrosecondClock = std::function<std::int64_t()>;

    explicit TemplateActionIds(MicrosecondClock now);
    std::string next();

    // The one source of the run; the screens that copy templates come and go.
    static TemplateActionIds &forRun();

private:
    MicrosecondClock m_now;
    std::int64_t m_last = 0;
};

// An enabled copy of the template under a new id; the payload is copied.
ActionDefinition cloneTemplateAction(const ActionDefinition &templateAction,
                                     TemplateActionIds &ids = TemplateActionIds::forRun());

Json deepCopyPayload(const Json &payload);

struct AnchoredAction
{
    ActionDefinition action;
    int index = 0;

    bool operator==(const AnchoredAction &) const = default;
};

// The non-empty slots in slot order.
std::vector<AnchoredAction> collectAnchoredActions(const Profile &profile);

// Whether the action's rectangle (its spans cut to rows x columns) fits at the slot: inside one
// page and over no occupied cell.
bool canPlaceActionAtSlot(const ActionDefinition &action, int slotIndex, int columns, const std::set<int> &occupied,
                          int pageSize, int rows);

// The first slot at or after the start (at least 0) where the action can be placed.
int findNextPlacementIndex(const ActionDefinition &action, int start, int columns, const std::set<int> &occupied,
                           int pageSize, int rows);

// Every empty slot becomes the placeholder of its own index.
std::vector<ActionDefinition> reindexEmptyActionSlots(std::vector<ActionDefinition> slots);

struct MovedTile
{
    int index = 0; // where the moved tile now stands
    Profile profile;
};

// Moves the tile at `from` to the first place at or after `to` where it fits; later tiles that
// collide slide forward in slot order. A source slot without a tile answers (to, profile).
MovedTile reorderProfileActionsWithLayout(const Profile &profile, int from, int to, TimePoint now);

struct PlacedProfile
{
    std::map<std::string, int> indexById; // new slot of each placed action; the later id wins
    Profile profile;
};

// A new grid size: each tile keeps its page and, as far as it fits, its row and column.
PlacedProfile resizeProfileGrid(const Profile &profile, int rows, int columns, TimePoint now);

// Auto Pack: every tile at the first place from the start where it fits; empty trailing pages go.
PlacedProfile compactProfileActions(const Profile &profile, TimePoint now);

struct SpanResizeOptions
{
    const std::vector<ActionDefinition> *actions = nullptr; // default: the profile's, padded
    std::optional<int> effectiveRows{};                     // default: every row of the list
};

FittedSpan fitActionSpanResize(const Profile &profile, int slotIndex, int requestedRows, int requestedColumns,
                               const SpanResizeOptions &options = {});

// One tile's new span on a page profile (a profile whose list is one resolved page); a slot
// outside the page or an empty one answers the page profile unchanged.
Profile applyActionSpanResize(const Profile &pageProfile, int slotIndex, int requestedRows, int requestedColumns,
                              TimePoint now);

// Writes a page's slots back into the whole profile and renumbers every placeholder.
Profile mergePageActionsIntoProfile(const Profile &profile, int page, const std::vector<ActionDefinition> &pageSlots,
                                    TimePoint now);

} // namespace bruneld
