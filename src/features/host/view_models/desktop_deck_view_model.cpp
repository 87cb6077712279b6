/*
 * Works out the deck's cell sizes, the cells in view, the tiles of one page and the page a swipe
 * leads to. Geometry comes first, deckCellsInView turns it into a range of rows and columns, and
 * desktopDeckView makes entries for that range, which cellRect can place. These steps pass the
 * grid sides through usableGridSide, so they agree on the grid even when a profile holds unusable
 * numbers.
 */
#include "features/host/view_models/desktop_deck_view_model.h"

#include "domain/json_values.h"
#include "domain/spanned_grid.h"
#include "features/host/view_models/slot_grid.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace bruneld {

namespace {

constexpr double swipeVelocity = 300;

// A window too small for the smallest cells gets smaller ones down to this, so that no tile is cut
// at its edge; only below it does the grid reach past the area.
constexpr double smallestSide = 24;

// Shares the space among count cells after taking off the gaps between them. With limits 68 and
// 300, 1000 px for 4 columns gives (1000 - 36) / 4 = 241; 400 px for 8 gives 39.5, kept although
// it is below 68; 200 px for 8 gives 14.5, raised to 24.
double cellSide(double space, int count, double low, double high)
{
    const double side = (space - (count - 1) * deckGridGap) / count;
    // A NaN would pass through the comparisons below unchanged and spoil the whole geometry, so it
    // becomes the low limit here.
    if (!std::isfinite(side))
        return low;
    return side < low ? std::max(side, smallestSide) : std::min(side, high);
}

// The slot counts through all pages, not within one, so placeholders on different pages get
// different ids.
ActionDefinition deckPlaceholder(int slot)
{
    return ActionDefinition{.id = "empty-slot-" + std::to_string(slot),
                            .label = "",
                            .kind = ActionKind::toggle,
                            .iconCodePoint = 0xE047,
                            .accentValue = 0xFF5C6773,
                            .isEnabled = false};
}

} // namespace

// A span also covers the gaps between its cells: two columns of 100 px make a rectangle 212 px
// wide.
QRectF DeckGridGeometry::cellRect(int row, int column, int rowSpan, int columnSpan) const
{
    return QRectF(grid.left() + column * (cellWidth + deckGridGap), grid.top() + row * (cellHeight + deckGridGap),
                  columnSpan * cellWidth + (columnSpan - 1) * deckGridGap,
                  rowSpan * cellHeight + (rowSpan - 1) * deckGridGap);
}

DeckGridGeometry deckGridGeometry(QSizeF area, int rows, int columns)
{
    rows = usableGridSide(rows);
    columns = usableGridSide(columns);
    DeckGridGeometry geometry;
    // A large window is filled by larger tiles rather than left as margins.
    geometry.cellWidth = cellSide(area.width(), columns, 68, 300);
    geometry.cellHeight = cellSide(area.height(), rows, 60, 260);
    const double width = columns * geometry.cellWidth + (columns - 1) * deckGridGap;
    const double height = rows * geometry.cellHeight + (rows - 1) * deckGridGap;
    // When the smallest cells do not fit, the offset turns negative and the overflow is shared by
    // both sides: 8 columns of 24 px need 276 px, so in an area 200 px wide the grid starts at
    // -38.
    geometry.grid = QRectF((area.width() - width) / 2, (area.height() - height) / 2, width, height);
    return geometry;
}

// One short side is enough to make a tile smaller, but the large look needs both sides, so 300 x
// 70 is compact. The order matters, as the tight limits lie inside the compact ones. Fields not
// named in a result keep the defaults of the struct.
DeckTileSizeClass deckTileSizeClass(double width, double height)
{
    if (width < 72 || height < 62)
        return {.compact = true,
                .tight = true,
                .innerMargin = 4,
                .iconSize = 16,
                .labelFontSize = 9,
                .labelLineHeight = 1.0,
                .labelMaxLines = 1,
                .iconToLabel = 2};
    if (width < 90 || height < 78)
        return {.compact = true,
                .tight = false,
                .innerMargin = 10,
                .iconSize = 22,
                .labelFontSize = 11,
                .labelLineHeight = 1.1,
                .labelMaxLines = 1,
                .iconToLabel = 6};
    if (width >= 200 && height >= 170)
        return {.innerMargin = 18, .iconSize = 42, .labelFontSize = 17, .iconToLabel = 10, .subtitleFontSize = 13};
    return {};
}

bool deckTileShowsSubtitle(const ActionDefinition &action, double width, double height)
{
    // The subtitle is trimmed first, so one made of blanks counts as none.
    return !isEmptyActionSlot(action) && !trimmed(action.subtitle).empty() && width >= 108 && height >= 96;
}

// Both ends are inclusive, hence the - 1: a tile at row 0 with a span of 3 ends at row 2 and
// reaches a range that starts there.
bool DeckCellRange::reaches(int row, int column, int rowSpan, int columnSpan) const
{
    return row <= lastRow && row + rowSpan - 1 >= firstRow && column <= lastColumn
           && column + columnSpan - 1 >= firstColumn;
}

// Equal ranges hold each other.
bool DeckCellRange::holds(const DeckCellRange &other) const
{
    return firstRow <= other.firstRow && lastRow >= other.lastRow && firstColumn <= other.firstColumn
           && lastColumn >= other.lastColumn;
}

DeckCellRange deckCellsInView(const DeckGridGeometry &geometry, QSizeF area, int rows, int columns, double reach)
{
    // The first and last of `count` cells of that side and step whose span, widened by the
    // reach, meets 0..space.
    const auto span = [reach](double start, double side, double space, int count) {
        const double step = side + deckGridGap;
        // The negated comparison catches a NaN step too. Without a usable step or start the whole
        // side counts as in view, which costs entries but loses no tile.
        if (!(step > 0) || !std::isfinite(start))
            return std::pair(0, count - 1);
        // The first cell whose far edge passes 0 and the last whose near edge is short of the
        // space, each one further out.
        const double first = std::floor((-reach - side - start) / step);
        // With start 0, side 100, step 112, space 500 and no reach, this gives ceil(4.46) = 5:
        // cell 4, at 448, is the last one visible and cell 5 is the extra one. first becomes -1
        // and is cut to 0.
        const double last = std::ceil((space + reach - start) / step);
        // The clamp works on doubles before the conversion, because converting a double beyond the
        // range of int is undefined.
        const auto cut = [count](double index) { return int(std::clamp(index, 0.0, double(count - 1))); };
        return std::pair(cut(first), cut(last));
    };
    rows = usableGridSide(rows);
    columns = usableGridSide(columns);
    const auto [firstRow, lastRow] = span(geometry.grid.top(), geometry.cellHeight, area.height(), rows);
    const auto [firstColumn, lastColumn] = span(geometry.grid.left(), geometry.cellWidth, area.width(), columns);
    return {.firstRow = firstRow, .lastRow = lastRow, .firstColumn = firstColumn, .lastColumn = lastColumn};
}

DesktopDeckView desktopDeckView(const std::optional<Profile> &profile, int pageIndex, const DeckCellRange &cells)
{
    DesktopDeckView view;
    if (!profile)
        return view;
    view.hasProfile = true;
    view.profileId = profile->id;
    view.name = profile->name;
    view.rows = usableGridSide(profile->gridRows);
    view.columns = usableGridSide(profile->gridColumns);
    view.pageCount = gridPageCount(*profile);
    // std::clamp needs its upper bound not to be below the lower one, so this relies on a page
    // count of at least 1.
    view.shownPage = std::clamp(pageIndex, 0, view.pageCount - 1);
    // The range is stored as it was asked for; only the loops below cut it to the grid.
    view.cells = cells;
    const int pageSize = view.rows * view.columns;

    // The layout needs every cell (a span reaches from an earlier one) but only their actions'
    // places: it runs over pointers into the profile, and only entries in range are copies. A
    // slot beyond the list is an empty one, which the layout leaves out like a missing item.
    const std::size_t first = std::size_t(view.shownPage) * std::size_t(pageSize);
    // The pointers are valid only while the profile is, which is enough here: each entry in the
    // view gets its own copy of the action.
    std::vector<std::optional<const ActionDefinition *>> items(static_cast<std::size_t>(pageSize));
    for (std::size_t slot = 0; slot < items.size() && first + slot < profile->actions.size(); ++slot)
        items[slot] = &profile->actions[first + slot];
    const SpannedGridLayout<const ActionDefinition *> layout = buildSpannedGridLayout<const ActionDefinition *>({
        .columnSpan = [](const ActionDefinition *action) { return action->columnSpan(); },
        .columns = view.columns,
        .include = [](const ActionDefinition *action) { return !isEmptyActionSlot(action); },
        .items = items,
        .rowSpan = [](const ActionDefinition *action) { return action->rowSpan(); },
        .rows = view.rows,
    });
    for (int row = std::max(cells.firstRow, 0); row <= std::min(cells.lastRow, view.rows - 1); ++row) {
        for (int column = std::max(cells.firstColumn, 0); column <= std::min(cells.lastColumn, view.columns - 1);
             ++column) {
            const int cell = row * view.columns + column;
            if (layout.occupied.contains(cell))
                continue;
            // The cell counts within the page, the id across pages: on page index 1 of a grid with
            // 3 rows and 4 columns, row 1, column 2 is cell 6 and slot 18.
            view.tiles.push_back({.action = deckPlaceholder(view.shownPage * pageSize + cell),
                                  .cell = cell,
                                  .row = row,
                                  .column = column,
                                  .placeholder = true});
        }
    }
    // The test uses the whole span, so a tile anchored outside the range is still included when it
    // extends into it.
    for (const SpannedGridTile<const ActionDefinition *> &tile : layout.tiles)
        if (cells.reaches(tile.row, tile.column, tile.rowSpan, tile.columnSpan))
            view.tiles.push_back({.action = *tile.item,
                                  .cell = tile.index,
                                  .row = tile.row,
                                  .column = tile.column,
                                  .rowSpan = tile.rowSpan,
                                  .columnSpan = tile.columnSpan});
    return view;
}

// A negative velocity is a swipe to the left. Both comparisons are strict, so exactly 300 keeps
// the page; -450 on page 0 of 3 gives page 1, and on page 2 it changes nothing.
int deckPageAfterSwipe(int shownPage, int pageCount, double velocityX)
{
    if (velocityX < -swipeVelocity && shownPage < pageCount - 1)
        return shownPage + 1;
    if (velocityX > swipeVelocity && shownPage > 0)
        return shownPage - 1;
    return shownPage;
}

} // namespace bruneld
