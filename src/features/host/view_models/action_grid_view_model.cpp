/*
 * Computes what the action grid shows, without touching a widget: the page's tiles, cell sizes,
 * tile detail, swipe targets, resize buttons and menu entries. gridPageView() resolves one page of
 * a profile and indexes its tiles by cell, and the result's tiles and page profile are what
 * expandControlsState() works on. Slot numbers run through all pages, so slot / pageSize is the
 * page and the rest is the cell; the functions here convert between the two.
 */
#include "features/host/view_models/action_grid_view_model.h"

#include "app/app_strings.h"
#include "features/host/view_models/slot_grid.h"

#include <algorithm>
#include <cmath>

namespace bruneld {

namespace {

using SlotItem = const ActionDefinition *;

// The items are pointers into `pageSlots`, so that vector must stay alive and unchanged while the
// layout's items are read. Empty slots are kept out through `include`.
SpannedGridLayout<SlotItem> pageLayout(const std::vector<ActionDefinition> &pageSlots, int rows, int columns)
{
    std::vector<std::optional<SlotItem>> items(pageSlots.size());
    for (std::size_t i = 0; i < pageSlots.size(); ++i)
        items[i] = &pageSlots[i];
    return buildSpannedGridLayout(SpannedGridArguments<SlotItem>{
        .columnSpan = [](const SlotItem &action) { return action->columnSpan(); },
        .columns = columns,
        .include = [](const SlotItem &action) { return !isEmptyActionSlot(action); },
        .items = items,
        .rowSpan = [](const SlotItem &action) { return action->rowSpan(); },
        .rows = rows,
    });
}

} // namespace

const GridPageTile *GridPageView::tileAt(int cell) const
{
    // A tile is entered only under its own index, so the other cells it spans give null, as do
    // empty cells (-1) and cells out of range. The pointer leads into `tiles` and is valid as long
    // as that vector is unchanged.
    if (cell < 0 || cell >= int(tileAtCell.size()) || tileAtCell[std::size_t(cell)] < 0)
        return nullptr;
    return &tiles[std::size_t(tileAtCell[std::size_t(cell)])];
}

GridPageView gridPageView(const std::optional<Profile> &profile, int pageIndex, std::optional<int> selectedSlot)
{
    GridPageView view;
    if (profile) {
        view.hasProfile = true;
        view.rows = usableGridSide(profile->gridRows);
        view.columns = usableGridSide(profile->gridColumns);
        view.pageSize = view.rows * view.columns;
        view.pageCount = gridPageCount(*profile);
        // A page that no longer exists falls back to the nearest one: index 7 of 3 pages shows
        // page 2, which with 12 slots a page starts at slot 24. The clamp needs a page count of at
        // least 1.
        view.shownPage = std::clamp(pageIndex, 0, view.pageCount - 1);
        view.pageStart = view.pageSize * view.shownPage;
        // Every field but the list: a copy of the whole list for one page would cost the
        // profile's size at every refresh.
        view.pageProfile = Profile{.id = profile->id,
                                   .name = profile->name,
                                   .actions = buildResolvedPageActions(*profile, view.shownPage),
                                   .isPrimary = profile->isPrimary,
                                   .gridRows = profile->gridRows,
                                   .gridColumns = profile->gridColumns,
                                   .currentPageNumber = profile->currentPageNumber,
                                   .targetProcessName = profile->targetProcessName,
                                   .targetWindowTitle = profile->targetWindowTitle,
                                   .focusBeforeAction = profile->focusBeforeAction,
                                   .updatedAt = profile->updatedAt};
    } else {
        // Without a profile the view's default page size is filled with empty slots, and no tiles
        // are made.
        view.pageProfile.actions.reserve(std::size_t(view.pageSize));
        for (int i = 0; i < view.pageSize; ++i)
            view.pageProfile.actions.push_back(buildEmptyActionSlot(i));
    }
    view.covered.assign(std::size_t(view.pageSize), false);
    view.tileAtCell.assign(std::size_t(view.pageSize), -1);
    if (view.hasProfile) {
        const auto layout = pageLayout(view.pageProfile.actions, view.rows, view.columns);
        view.tiles.reserve(layout.tiles.size());
        for (const auto &tile : layout.tiles) {
            // Taken before the push, so the size is the index the new tile is about to get.
            view.tileAtCell[std::size_t(tile.index)] = int(view.tiles.size());
            view.tiles.push_back({tile.index, *tile.item, tile.row, tile.column, tile.rowSpan, tile.columnSpan, 0});
        }
        for (int cell : layout.occupied)
            view.covered[std::size_t(cell)] = true;
        // With 12 slots a page and page 2 shown, slot 29 becomes local index 5, while slot 36
        // belongs to the next page and selects nothing. The local index is set even when the cell
        // holds no tile.
        if (selectedSlot && *selectedSlot >= view.pageStart && *selectedSlot < view.pageStart + view.pageSize) {
            view.selectedLocalIndex = *selectedSlot - view.pageStart;
            if (const GridPageTile *tile = view.tileAt(*view.selectedLocalIndex))
                view.selectedTile = *tile;
        }
    }
    return view;
}

QSizeF GridPageGeometry::areaSize() const
{
    // Gaps lie only between cells, not around them: 3 columns of 100 with a gap of 10 are 320
    // wide.
    return {columns * cellWidth + (columns - 1) * gap, rows * cellHeight + (rows - 1) * gap};
}

QPointF GridPageGeometry::cellOrigin(int row, int column) const
{
    return {column * (cellWidth + gap), row * (cellHeight + gap)};
}

QSizeF GridPageGeometry::tileSize(int rowSpan, int columnSpan) const
{
    // A span swallows the gaps inside it, so its far edge lines up with the cells of other rows: 2
    // columns of 100 with a gap of 10 make 210.
    return {columnSpan * cellWidth + (columnSpan - 1) * gap, rowSpan * cellHeight + (rowSpan - 1) * gap};
}

GridPageGeometry gridPageGeometry(double width, double height, int rows, int columns)
{
    GridPageGeometry geometry;
    geometry.rows = std::max(rows, 1);
    geometry.columns = std::max(columns, 1);
    // NaN fails every comparison, so it is asked for by name to get the wide gap.
    geometry.gap = (std::isnan(width) || width >= 760) ? 12 : 10;
    // areaSize() solved for the cell: 760 px and 4 columns leave (760 - 3 * 12) / 4 = 181.
    const double cellWidth = (width - (geometry.columns - 1) * geometry.gap) / geometry.columns;
    const double cellHeight = (height - (geometry.rows - 1) * geometry.gap) / geometry.rows;
    // Cells grow with the room up to the full-window deck's largest, the biggest the tile look is
    // drawn at, so a large window's grid fills its card instead of sitting in a corner.
    // A card too narrow for 68-px cells gets narrower ones, down to the narrowest that still shows a
    // label, before it scrolls sideways.
    geometry.cellWidth = !std::isfinite(cellWidth) || cellWidth <= 0 ? 68.0
                         : cellWidth < 68.0                          ? std::max(cellWidth, 40.0)
                                                                     : std::min(cellWidth, 220.0);
    // std::clamp would let NaN through, hence the test for a finite value first.
    geometry.cellHeight = std::isfinite(cellHeight) ? std::clamp(cellHeight, 60.0, 200.0) : 60.0;
    geometry.isEmpty = !std::isfinite(width) || !std::isfinite(height) || width <= 0 || height <= 0;
    return geometry;
}

TileSizeClass tileSizeClass(double width, double height, bool isEmpty, bool hasSubtitle)
{
    TileSizeClass size;
    // One short side is enough for a class. The tight limits lie below the compact ones, so a
    // tight tile is compact too and has to be tested first below; 80 by 100 is compact but not
    // tight.
    size.compact = width < 82 || height < 70;
    size.tight = width < 72 || height < 62;
    size.iconOnly = height < 56 || (size.tight && width < 40);
    size.showsSubtitle = !isEmpty && hasSubtitle && width >= 108 && height >= 96;
    size.showsMenuButton = !isEmpty && width >= 90 && height >= 68;
    if (size.tight) {
        size.margins = {4, 4, 4, 4};
        size.iconSize = 14;
        size.labelFontSize = 8;
        size.labelLines = 2;
    } else if (size.compact) {
        size.margins = {10, 10, 10, 10};
        size.iconSize = 20;
        size.labelFontSize = 10;
        size.labelLines = 2;
    }
    return size;
}

std::optional<int> pageAfterSwipe(std::optional<double> velocity, int shownPage, int pageCount)
{
    if (!velocity || !std::isfinite(*velocity) || pageCount <= 1)
        return std::nullopt;
    // A negative velocity is a drag to the left, which brings the next page. The speed must exceed
    // the threshold, and the first and last page do not wrap round.
    if (*velocity < -pageSwipeVelocity && shownPage < pageCount - 1)
        return shownPage + 1;
    if (*velocity > pageSwipeVelocity && shownPage > 0)
        return shownPage - 1;
    return std::nullopt;
}

ExpandControlsState expandControlsState(const Profile &pageProfile, const GridPageTile &tile)
{
    const int rows = tile.rowSpan;
    const int columns = tile.columnSpan;
    // Asks for one more column and looks at what was granted: a tile 2 columns wide requests 3,
    // and if the fitted span is still 2 it cannot grow. Height works the same way below.
    const FittedSpan wider = fitActionSpanResize(pageProfile, tile.index, rows, columns + 1,
                                                 {.effectiveRows = usableGridSide(pageProfile.gridRows)});
    const FittedSpan taller = fitActionSpanResize(pageProfile, tile.index, rows + 1, columns,
                                                  {.effectiveRows = usableGridSide(pageProfile.gridRows)});
    return {.expandRight = wider.columnSpan > columns,
            .shrinkWidth = columns >= 2,
            .expandDown = taller.rowSpan > rows,
            .shrinkHeight = rows >= 2};
}

ExpandButtonPlacement expandButtonPlacement(QPointF tileTopLeft, QSizeF tileSize)
{
    constexpr double pair = 2 * expandButtonSize + 8; // 84
    // The width buttons start 20 px inside the right edge and are centred as a pair along it, but
    // at least 16 px from the top: a height of 120 gives (120 - 84) / 2 = 18, a height of 100
    // gives 8 and so 16. The height buttons do the same along the bottom edge.
    const double widthX = tileTopLeft.x() + tileSize.width() - 20;
    const double widthY = tileTopLeft.y() + std::max((tileSize.height() - pair) / 2, 16.0);
    const double heightX = tileTopLeft.x() + std::max((tileSize.width() - pair) / 2, 16.0);
    const double heightY = tileTopLeft.y() + tileSize.height() - 20;
    return {.expandRight = {widthX, widthY},
            .shrinkWidth = {widthX, widthY + expandButtonSize + 8},
            .expandDown = {heightX, heightY},
            .shrinkHeight = {heightX + expandButtonSize + 8, heightY}};
}

std::vector<TileMenuEntry> tileMenuEntries(const std::optional<Profile> &profile, int slot)
{
    std::vector<TileMenuEntry> entries{{TileMenuEntry::Kind::edit, 0}, {TileMenuEntry::Kind::clear, 0}};
    if (!profile)
        return entries;
    const int pageCount = gridPageCount(*profile);
    if (pageCount <= 1)
        return entries;
    const int pageSize = usableGridSide(profile->gridRows) * usableGridSide(profile->gridColumns);
    // `slot` counts through all pages: at 12 a page, slot 29 is on page 2, which is then left out
    // of the targets.
    const int ownPage = slot / pageSize;
    for (int page = 0; page < pageCount; ++page)
        if (page != ownPage)
            entries.push_back({TileMenuEntry::Kind::moveToPage, page});
    return entries;
}

QString tileMenuEntryText(const AppStrings &strings, const TileMenuEntry &entry)
{
    switch (entry.kind) {
    case TileMenuEntry::Kind::edit:
        return strings.t(QStringLiteral("Edit"), QStringLiteral("編集"));
    case TileMenuEntry::Kind::clear:
        return strings.t(QStringLiteral("Clear Slot"), QStringLiteral("スロットをクリア"));
    case TileMenuEntry::Kind::moveToPage:
        break;
    }
    // Pages are stored from 0 and shown from 1. The number is joined separately in each language
    // because it stands in the middle of the Japanese text.
    const QString number = QString::number(entry.page + 1);
    return strings.t(QStringLiteral("Move to Page ") + number,
                     QStringLiteral("ページ") + number + QStringLiteral("へ移動"));
}

std::optional<int> moveToPageTargetSlot(const Profile &profile, int slot, int targetPage)
{
    const int rows = usableGridSide(profile.gridRows);
    const int columns = usableGridSide(profile.gridColumns);
    const int pageSize = rows * columns;
    if (targetPage < 0 || targetPage == slot / pageSize)
        return std::nullopt;
    const std::vector<ActionDefinition> page = buildResolvedPageActions(profile, targetPage);
    const auto layout = pageLayout(page, rows, columns);
    // Takes the first cell that the layout does not list as occupied, and returns it as a slot
    // across all pages: cell 4 of page 1 at 12 a page is 16. A full page gives none.
    for (int cell = 0; cell < pageSize; ++cell)
        if (!layout.occupied.contains(cell))
            return targetPage * pageSize + cell;
    return std::nullopt;
}

QString gridTileAccessibleName(const AppStrings &strings, bool isEmpty, int numberInPage, const std::string &label)
{
    // The number is used as given, so the caller passes it already counted the way it should be
    // read out.
    const QString number = QString::number(numberInPage);
    if (isEmpty)
        return strings.t(QStringLiteral("Empty slot "), QStringLiteral("空きスロット ")) + number;
    return strings.t(QStringLiteral("Assigned button "), QStringLiteral("割り当て済みボタン ")) + number
           + QStringLiteral(": ") + QString::fromStdString(label);
}

} // namespace bruneld
