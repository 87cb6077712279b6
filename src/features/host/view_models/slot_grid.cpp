/*
 * Does the slot arithmetic of a profile's tile grid. A profile is one flat vector in which a page
 * is rows × columns consecutive entries, and free cells hold placeholder actions whose ids carry
 * their index. Edits therefore pad the vector before writing to it and keep the placeholders
 * numbered by slot. Moving a tile and changing the grid collect the real actions, place them one
 * after another against a growing set of occupied cells, and write them into fresh placeholders. A
 * wide tile covers cells that remain entries of their own, so another tile can lie hidden under
 * it. Profiles passed in are not changed; the results are copies.
 */
#include "features/host/view_models/slot_grid.h"

#include "domain/json_values.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <utility>

namespace bruneld {

namespace {

constexpr std::int64_t placeholderIcon = 0xE047;
constexpr std::int64_t placeholderAccent = 0xFF9E9E9E;

using SlotItem = const ActionDefinition *;

// The sides of one page in cells; a slot number divided by pageSize() gives its page, and the
// remainder its cell on that page.
struct Grid
{
    int rows = 1;
    int columns = 1;
    int pageSize() const { return rows * columns; }
};

// Take the sides from here rather than from the profile's raw fields, so that the functions agree
// on where a page begins.
Grid gridOf(const Profile &profile)
{
    return {usableGridSide(profile.gridRows), usableGridSide(profile.gridColumns)};
}

// Rounds up, for a value of 0 or more and a positive divisor: 10 actions on pages of 9 give (10 +
// 8) / 9 = 2 pages.
int ceilDiv(int value, int by)
{
    return (value + by - 1) / by;
}

// The three item functions every layout call passes: placeholders and disabled or unlabelled
// actions never take cells.
SpannedGridArguments<SlotItem> layoutArguments(std::span<const std::optional<SlotItem>> items, int rows, int columns)
{
    // items is a view, so callers hold the vector behind it in a named variable until the layout
    // is built.
    return {
        .columnSpan = [](const SlotItem &action) { return action->columnSpan(); },
        .columns = columns,
        .include = [](const SlotItem &action) { return !isEmptyActionSlot(action); },
        .items = items,
        .rowSpan = [](const SlotItem &action) { return action->rowSpan(); },
        .rows = rows,
    };
}

// The result has exactly count entries, with cells past the end of slots left as nullopt. The
// pointers lead into slots, so that vector must not grow or go away while the items are in use.
std::vector<std::optional<SlotItem>> slotItems(const std::vector<ActionDefinition> &slots, std::size_t first,
                                               std::size_t count)
{
    std::vector<std::optional<SlotItem>> items(count);
    for (std::size_t i = 0; i < count && first + i < slots.size(); ++i)
        items[i] = &slots[first + i];
    return items;
}

// Only grows the vector. The current size is the slot number of the entry about to be added, which
// keeps placeholder ids in step with their positions.
void padWithPlaceholders(std::vector<ActionDefinition> &slots, std::size_t length)
{
    slots.reserve(length);
    while (slots.size() < length)
        slots.push_back(buildEmptyActionSlot(int(slots.size())));
}

std::vector<ActionDefinition> placeholders(int length)
{
    std::vector<ActionDefinition> slots;
    padWithPlaceholders(slots, std::size_t(std::max(length, 0)));
    return slots;
}

// Cuts the span to the grid just as canPlaceActionAtSlot does, so the cells marked here are the
// ones that were tested there.
void occupy(std::set<int> &occupied, const ActionDefinition &action, int slot, const Grid &grid)
{
    for (int cell : rectSlots(slot, std::min(action.rowSpan(), grid.rows), std::min(action.columnSpan(), grid.columns),
                              grid.columns))
        occupied.insert(cell);
}

// Cells are numbered across all pages and the set is sorted, so its last element is the furthest
// cell. With 9 cells a page and cell 20 taken, 20 / 9 + 1 = 3 pages or 27 slots are needed; a
// higher old page count wins, so no page disappears.
int lengthForPages(int oldPageCount, const std::set<int> &occupied, int pageSize)
{
    const int last = occupied.empty() ? 0 : *occupied.rbegin();
    return pageSize * std::max(oldPageCount, last / pageSize + 1);
}

std::int64_t systemMicroseconds()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

} // namespace

// A null action counts as empty. The test looks at the enabled flag and the label, not at the id.
bool isEmptyActionSlot(const ActionDefinition *action)
{
    return !action || isEmptyHostSlot(action->isEnabled, action->label);
}

bool isEmptyActionSlot(const ActionDefinition &action)
{
    return isEmptyActionSlot(&action);
}

// Since the id holds the index, a placeholder cannot simply be moved: it has to be built again for
// its new slot.
ActionDefinition buildEmptyActionSlot(int index)
{
    return {
        .id = "empty-slot-" + std::to_string(index),
        .label = "",
        .subtitle = "",
        .kind = ActionKind::toggle,
        .iconCodePoint = placeholderIcon,
        .accentValue = placeholderAccent,
        .isEnabled = false,
        .payload = Json::object(),
        .hapticPattern = HapticPattern::press,
    };
}

int gridPageCount(const Profile *profile)
{
    if (!profile)
        return 1;
    const int pageSize = gridOf(*profile).pageSize();
    // At least one full page is counted, even for a profile without actions, and a partly filled
    // last page counts whole.
    return std::max(1, ceilDiv(std::max(int(profile->actions.size()), pageSize), pageSize));
}

int gridPageCount(const Profile &profile)
{
    return gridPageCount(&profile);
}

// A negative page is read as page 0, and a page past the end consists of placeholders. These are
// numbered by slot in the profile, not on the page: with 9 cells a page, page 2 begins with
// "empty-slot-18".
std::vector<ActionDefinition> buildResolvedPageActions(const Profile &profile, int page)
{
    const int pageSize = gridOf(profile).pageSize();
    const int first = std::max(page, 0) * pageSize;
    std::vector<ActionDefinition> slots;
    slots.reserve(std::size_t(pageSize));
    for (int s = first; s < first + pageSize; ++s)
        slots.push_back(s < int(profile.actions.size()) ? profile.actions[std::size_t(s)] : buildEmptyActionSlot(s));
    return slots;
}

// Cells of a rectangle, row by row: anchor 4 with a 2×2 span on 3 columns gives 4, 5, 7 and 8. The
// anchor may lie on a later page, as a page is a whole number of rows. Bounds are not checked: a
// span too wide for its row would run on into the next one, so cut it first.
std::vector<int> rectSlots(int anchor, int rowSpan, int columnSpan, int columns)
{
    columns = std::max(columns, 1);
    const int row = anchor / columns;
    const int column = anchor % columns;
    std::vector<int> cells;
    cells.reserve(std::size_t(std::max(rowSpan, 0) * std::max(columnSpan, 0)));
    for (int i = 0; i < rowSpan; ++i) {
        for (int j = 0; j < columnSpan; ++j)
            cells.push_back(column + columns * (row + i) + j);
    }
    return cells;
}

FittedSpan fitActionSpanForSlot(const Profile &profile, const std::vector<ActionDefinition> &slots, int slotIndex,
                                const ActionDefinition &action)
{
    if (slotIndex < 0)
        return {};
    const Grid grid = gridOf(profile);
    const int pageSize = grid.pageSize();
    // The layout sees one page alone, so the slot is made local to it: with 9 cells a page, slot
    // 13 is cell 4 of page 1. Tiles on other pages have no say in the fit.
    const int page = slotIndex / pageSize;
    const int local = slotIndex - page * pageSize;
    const auto items = slotItems(slots, std::size_t(page * pageSize), std::size_t(pageSize));
    auto arguments = layoutArguments(items, grid.rows, grid.columns);
    // The slot's current occupant does not count, while tiles hidden under it do.
    arguments.ignoreIndices = {local};
    const auto layout = buildSpannedGridLayout(arguments);
    return fitRequestedSpan({.slotIndex = local,
                             .columns = grid.columns,
                             .occupied = layout.occupied,
                             .requestedColumnSpan = action.columnSpan(),
                             .requestedRowSpan = action.rowSpan(),
                             .rows = grid.rows});
}

std::vector<ActionDefinition> actionsWithPlacedSlot(const Profile &profile, int slotIndex,
                                                    const ActionDefinition &action)
{
    if (slotIndex < 0)
        return profile.actions;
    const Grid grid = gridOf(profile);
    const int page = slotIndex / grid.pageSize();
    std::vector<ActionDefinition> working = profile.actions;
    // Fills up to the end of the slot's page so that the index exists: slot 13 with 9 cells a page
    // needs at least 18 entries.
    padWithPlaceholders(working, std::max(working.size(), std::size_t(grid.pageSize() * (page + 1))));

    // The span is settled before the action is stored, and whatever was in the slot is then
    // replaced.
    const FittedSpan span = fitActionSpanForSlot(profile, working, slotIndex, action);
    working[std::size_t(slotIndex)] = action.copyWithSpan(span.columnSpan, span.rowSpan);
    // Tiles hidden under the new rectangle stay; only empty cells are renumbered, below.
    return reindexEmptyActionSlots(std::move(working));
}

TemplateActionIds::TemplateActionIds(MicrosecondClock now) : m_now(std::move(now)) {}

std::string TemplateActionIds::next()
{
    // Ids rise even when the clock stands still or is set back: after 100, a clock still at 100
    // gives 101.
    m_last = std::max(m_now(), m_last + 1);
    return "action-" + std::to_string(m_last);
}

// One generator shared by the whole process and created on first use, so ids handed out in one run
// do not repeat.
TemplateActionIds &TemplateActionIds::forRun()
{
    static TemplateActionIds ids(systemMicroseconds);
    return ids;
}

// The caller gets a value of its own, and a payload that is not an object becomes an empty one.
Json deepCopyPayload(const Json &payload)
{
    return payload.is_object() ? payload : Json::object();
}

// The fresh id lets one template be placed many times. Enabling the copy matters as well: a
// disabled action would count as an empty slot and take no cells.
ActionDefinition cloneTemplateAction(const ActionDefinition &templateAction, TemplateActionIds &ids)
{
    ActionDefinition copy = templateAction;
    copy.id = ids.next();
    copy.isEnabled = true;
    copy.payload = deepCopyPayload(templateAction.payload);
    return copy;
}

// The list comes out in ascending slot order. Reordering relies on this to find its insertion
// point, and placement to let earlier tiles claim their cells first.
std::vector<AnchoredAction> collectAnchoredActions(const Profile &profile)
{
    std::vector<AnchoredAction> anchored;
    for (std::size_t i = 0; i < profile.actions.size(); ++i) {
        if (!isEmptyActionSlot(profile.actions[i]))
            anchored.push_back({profile.actions[i], int(i)});
    }
    return anchored;
}

// The fit inside the page is tested with page-local rows and columns, while occupied holds slot
// numbers across all pages. On 3 columns, a tile 2 wide at slot 2 is refused because 2 + 2 > 3; it
// may not wrap onto the next row.
bool canPlaceActionAtSlot(const ActionDefinition &action, int slotIndex, int columns, const std::set<int> &occupied,
                          int pageSize, int rows)
{
    columns = std::max(columns, 1);
    rows = std::max(rows, 1);
    pageSize = std::max(pageSize, 1);
    if (slotIndex < 0)
        return false;
    const int rowSpan = std::min(action.rowSpan(), rows);
    const int columnSpan = std::min(action.columnSpan(), columns);
    const int local = slotIndex % pageSize;
    const int row = local / columns;
    const int column = local % columns;
    if (row + rowSpan > rows || column + columnSpan > columns)
        return false;
    for (int cell : rectSlots(slotIndex, rowSpan, columnSpan, columns)) {
        if (occupied.contains(cell))
            return false;
    }
    return true;
}

// Searches forward only, cell by cell and on over page borders, so gaps before start are left
// alone. A span is cut to the grid before the test, which is why an empty page can take any tile.
// Pass rows * columns as pageSize.
int findNextPlacementIndex(const ActionDefinition &action, int start, int columns, const std::set<int> &occupied,
                           int pageSize, int rows)
{
    // Ends at the latest on the first page wholly after the last occupied cell.
    int slot = std::max(start, 0);
    while (!canPlaceActionAtSlot(action, slot, columns, occupied, pageSize, rows))
        ++slot;
    return slot;
}

// Real actions keep their index. Whatever counts as empty is rebuilt, so that ids and positions
// match again after an edit.
std::vector<ActionDefinition> reindexEmptyActionSlots(std::vector<ActionDefinition> slots)
{
    for (std::size_t i = 0; i < slots.size(); ++i) {
        if (isEmptyActionSlot(slots[i]))
            slots[i] = buildEmptyActionSlot(int(i));
    }
    return slots;
}

// Puts the moved tile in front of the first one at or after the target, then places all tiles in
// that order. With single-cell tiles A, B, C in slots 0 to 2, moving 0 to 2 gives the order B, A,
// C: B stays in 1, A takes 2, and C is pushed from 2 to 3. Slot 0 is left empty.
MovedTile reorderProfileActionsWithLayout(const Profile &profile, int from, int to, TimePoint now)
{
    if (from == to)
        return {from, profile};
    std::vector<AnchoredAction> records = collectAnchoredActions(profile);
    const auto source = std::find_if(records.begin(), records.end(),
                                     [from](const AnchoredAction &record) { return record.index == from; });
    // No real action at from: the profile comes back unchanged, its time of change included.
    if (source == records.end())
        return {to, profile};
    // A copy, because the erase below invalidates the iterator.
    const AnchoredAction moved = *source;
    records.erase(source);
    const auto target =
        std::find_if(records.begin(), records.end(), [to](const AnchoredAction &record) { return record.index >= to; });
    // Worked out before the insert, which may reallocate the vector and invalidate target.
    const std::size_t movedPosition = std::size_t(target - records.begin());
    records.insert(target, moved);

    const Grid grid = gridOf(profile);
    std::set<int> occupied;
    std::vector<AnchoredAction> placed;
    placed.reserve(records.size());
    int movedIndex = to;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const AnchoredAction &record = records[i];
        // The other tiles start from the slot they had, so those not in the way stay put.
        const int start = record.action.id == moved.action.id ? to : record.index;
        const int slot =
            findNextPlacementIndex(record.action, start, grid.columns, occupied, grid.pageSize(), grid.rows);
        placed.push_back({record.action, slot});
        occupy(occupied, record.action, slot, grid);
        // The tile may land after the requested slot if its span does not fit there, so the caller
        // is told where it really went.
        if (i == movedPosition)
            movedIndex = slot;
    }

    std::vector<ActionDefinition> slots =
        placeholders(lengthForPages(gridPageCount(profile), occupied, grid.pageSize()));
    for (const AnchoredAction &record : placed)
        slots[std::size_t(record.index)] = record.action; // stored span kept as it is
    return {movedIndex, profile.copyWith({.actions = std::move(slots), .updatedAt = now})};
}

// Keeps tiles on their page and as near as possible to their old row and column. Spans are cut to
// the new grid and stored that way, so a later return to a larger grid does not bring the old
// sizes back.
PlacedProfile resizeProfileGrid(const Profile &profile, int rows, int columns, TimePoint now)
{
    const Grid old = gridOf(profile);
    const Grid grid{usableGridSide(rows), usableGridSide(columns)};
    std::set<int> occupied;
    std::vector<AnchoredAction> placed;
    std::map<std::string, int> indexById;
    for (const AnchoredAction &record : collectAnchoredActions(profile)) {
        const int oldPage = record.index / old.pageSize();
        const int oldRow = (record.index % old.pageSize()) / old.columns;
        const int oldColumn = (record.index % old.pageSize()) % old.columns;
        const int rowSpan = std::clamp(record.action.rowSpan(), 1, grid.rows);
        const int columnSpan = std::clamp(record.action.columnSpan(), 1, grid.columns);
        const ActionDefinition action = record.action.copyWithSpan(columnSpan, rowSpan);
        // Pulls the anchor in until the whole tile fits. A single cell in slot 15 of a 4×4 grid is
        // at row 3, column 3; on 3×3 both become 2, giving slot 3 * 2 + 2 = 8. If that is taken,
        // the search goes on from there.
        const int start = grid.pageSize() * oldPage + grid.columns * std::min(oldRow, grid.rows - rowSpan)
                          + std::min(oldColumn, grid.columns - columnSpan);
        const int slot = findNextPlacementIndex(action, start, grid.columns, occupied, grid.pageSize(), grid.rows);
        placed.push_back({action, slot});
        indexById[action.id] = slot;
        occupy(occupied, action, slot, grid);
    }

    // Pages are counted under the old grid, so larger pages do not lower their number, even if the
    // last ones end up empty.
    std::vector<ActionDefinition> slots =
        placeholders(lengthForPages(gridPageCount(profile), occupied, grid.pageSize()));
    for (const AnchoredAction &record : placed)
        slots[std::size_t(record.index)] = record.action;
    return {std::move(indexById), profile.copyWith({.actions = reindexEmptyActionSlots(std::move(slots)),
                                                    .gridRows = grid.rows,
                                                    .gridColumns = grid.columns,
                                                    .updatedAt = now})};
}

// Closes the gaps by packing the tiles anew. The page count comes from the packing alone, so pages
// it no longer needs are dropped, unlike in a move or a change of grid.
PlacedProfile compactProfileActions(const Profile &profile, TimePoint now)
{
    const Grid grid = gridOf(profile);
    const auto items = slotItems(profile.actions, 0, profile.actions.size());
    const auto layout = buildPackedSpannedGridPages(layoutArguments(items, grid.rows, grid.columns));

    std::vector<ActionDefinition> slots = placeholders(grid.pageSize() * layout.pageCount);
    std::map<std::string, int> indexById;
    for (const auto &tile : layout.tiles) {
        // Page, row and column back to one slot number: on 3×3, column 0 of row 2 on page 1 is 0 +
        // 3 * (2 + 3 * 1) = 15.
        const int slot = tile.column + grid.columns * (tile.row + grid.rows * tile.page);
        // Stores the span the packing worked with, so the tile covers just the cells reserved for
        // it.
        slots[std::size_t(slot)] = tile.item->copyWithSpan(tile.columnSpan, tile.rowSpan);
        indexById[tile.item->id] = slot;
    }
    return {std::move(indexById), profile.copyWith({.actions = std::move(slots), .updatedAt = now})};
}

namespace {

// Treats the actions as one tall grid instead of separate pages. With 3×3 pages and 20 actions, 20
// / 3 rounded up gives 7 rows. A row count in the options takes precedence.
int effectiveRowsOf(const Profile &profile, const SpanResizeOptions &options)
{
    if (options.effectiveRows)
        return std::max(*options.effectiveRows, 1);
    const Grid grid = gridOf(profile);
    return std::max(grid.rows, ceilDiv(std::max(int(profile.actions.size()), grid.pageSize()), grid.columns));
}

} // namespace

FittedSpan fitActionSpanResize(const Profile &profile, int slotIndex, int requestedRows, int requestedColumns,
                               const SpanResizeOptions &options)
{
    const int columns = gridOf(profile).columns;
    const int rows = effectiveRowsOf(profile, options);
    // Declared outside the branch because slots, and later the items, point into it until the
    // layout is done.
    std::vector<ActionDefinition> padded;
    const std::vector<ActionDefinition> *slots = options.actions;
    if (!slots) {
        padded = profile.actions;
        padWithPlaceholders(padded, std::max(padded.size(), std::size_t(rows * columns)));
        slots = &padded;
    }
    const auto items = slotItems(*slots, 0, std::size_t(rows * columns));
    auto arguments = layoutArguments(items, rows, columns);
    // The tile being resized must not block itself, so its own cells are left out of the occupied
    // set.
    arguments.ignoreIndices = {slotIndex};
    const auto layout = buildSpannedGridLayout(arguments);
    return fitRequestedSpan({.slotIndex = slotIndex,
                             .columns = columns,
                             .occupied = layout.occupied,
                             .requestedColumnSpan = requestedColumns,
                             .requestedRowSpan = requestedRows,
                             .rows = rows});
}

Profile applyActionSpanResize(const Profile &pageProfile, int slotIndex, int requestedRows, int requestedColumns,
                              TimePoint now)
{
    const int columns = gridOf(pageProfile).columns;
    const int rows = effectiveRowsOf(pageProfile, {});
    // Rejects slots outside the tall grid before anything is indexed; an empty slot, further down,
    // also returns the profile as it was.
    if (slotIndex < 0 || slotIndex >= columns * rows)
        return pageProfile;
    std::vector<ActionDefinition> slots = pageProfile.actions;
    padWithPlaceholders(slots, std::max(slots.size(), std::size_t(columns * rows)));
    // A copy, since its old span is still needed when its entry in slots is overwritten.
    const ActionDefinition action = slots[std::size_t(slotIndex)];
    if (isEmptyActionSlot(action))
        return pageProfile;

    // Hands over the padded slots and the row count already worked out, so that the fit and the
    // cells below refer to the same grid.
    const FittedSpan span = fitActionSpanResize(pageProfile, slotIndex, requestedRows, requestedColumns,
                                                {.actions = &slots, .effectiveRows = rows});
    // The stored span may be larger than the grid: its old rectangle is the part inside the grid.
    const int row = slotIndex / columns;
    const int column = slotIndex % columns;
    // At column 1 of 3, a stored width of 3 counts as min(3, 3 - 1) = 2 here; otherwise the
    // rectangle would spill into the next row.
    std::vector<int> cells = rectSlots(slotIndex, std::min(action.rowSpan(), rows - row),
                                       std::min(action.columnSpan(), columns - column), columns);
    // Adds the new rectangle to the old one without repeats, so cells given up by shrinking and
    // cells gained by growing are both visited.
    for (int cell : rectSlots(slotIndex, span.rowSpan, span.columnSpan, columns)) {
        if (std::find(cells.begin(), cells.end(), cell) == cells.end())
            cells.push_back(cell);
    }
    slots[std::size_t(slotIndex)] = action.copyWithSpan(span.columnSpan, span.rowSpan);
    for (int cell : cells) {
        // Hidden tiles under either rectangle stay where they are.
        if (cell != slotIndex && cell < int(slots.size()) && isEmptyActionSlot(slots[std::size_t(cell)]))
            slots[std::size_t(cell)] = buildEmptyActionSlot(cell);
    }
    return pageProfile.copyWith({.actions = std::move(slots), .updatedAt = now});
}

// Writes an edited page back, the counterpart of buildResolvedPageActions. With 9 cells a page,
// page 1 goes to slots 9 to 17. Entries beyond one page are ignored, and a shorter list leaves the
// remaining cells as they were.
Profile mergePageActionsIntoProfile(const Profile &profile, int page, const std::vector<ActionDefinition> &pageSlots,
                                    TimePoint now)
{
    const int pageSize = gridOf(profile).pageSize();
    const std::size_t start = std::size_t(std::max(page, 0) * pageSize);
    std::vector<ActionDefinition> slots = profile.actions;
    padWithPlaceholders(slots, std::max(slots.size(), start + std::size_t(pageSize)));
    for (std::size_t i = 0; i < pageSlots.size() && i < std::size_t(pageSize) && start + i < slots.size(); ++i)
        slots[start + i] = pageSlots[i];
    // Page slots can bring placeholders numbered for another position, so the empty ones are
    // renumbered over the whole profile.
    return profile.copyWith({.actions = reindexEmptyActionSlots(std::move(slots)), .updatedAt = now});
}

} // namespace bruneld
