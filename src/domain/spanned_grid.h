#pragma once

// The grid rules both roles share, in one place: how a tile's span is read and cut, which slot
// counts as empty, and where tiles go on a grid of rows x columns cells per page when a tile may
// cover several cells. The screens keep only their wrappers around these. Two layouts:
//  - the slot layout: item i belongs to cell i of one page and claims the free cells to its right
//    and below (host grid editor, host full-window deck, span fitting);
//  - the packed layout: items in list order, each at the first place on any page where its
//    rectangle fits (phone deck, compaction of a profile).
// Cell index on a page: row * columns + column. Pure functions, generic over the item type.
//
// Grid sides come from stored or received settings, so every function here treats a side below 1
// as 1 and above maxSpannedGridSide as maxSpannedGridSide: no division by zero, no endless loop.

#include <nlohmann/json_fwd.hpp>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <span>
#include <string_view>
#include <vector>

namespace bruneld {

inline constexpr int maxSpannedGridSide = 128;

// The side length the layouts compute with. Stored and synced sides are 64-bit: they are cut
// before any narrowing, so a huge side never wraps to a small one.
constexpr int usableGridSide(std::int64_t side)
{
    return int(std::clamp<std::int64_t>(side, 1, maxSpannedGridSide));
}

// A tile span read from a payload value: a positive integer as it is, a real rounded halves away
// from zero, a text read as a whole decimal integer; anything else (missing, below 1, non-finite,
// unreadable) gives 1. No upper bound beyond int's range: the layouts cut spans to the grid.
int clampSpan(const nlohmann::ordered_json *value);
int clampSpan(const nlohmann::ordered_json &value);
// The same, cut to the largest grid side: a larger span could never be placed whole anyway.
int clampSpanToGrid(const nlohmann::ordered_json *value);

// Which slots take no cells. The two roles differ on purpose. The host's editor and full-window
// deck count a slot as empty when its action is disabled or its label is blank: layout edits
// then replace it by a placeholder. The phone's deck leaves out only a tile that is disabled and
// blank (the host's placeholders), so whatever else the host sends still shows.
bool isEmptyHostSlot(bool enabled, std::string_view label);
bool isEmptyDeckSlot(bool enabled, std::string_view label);

template <typename Item>
struct SpannedGridTile
{
    int index = 0; // the item's index in the input list (its slot in the slot layout)
    Item item;
    int row = 0; // within its page
    int column = 0;
    int rowSpan = 1;
    int columnSpan = 1;
    int page = 0; // always 0 in the slot layout
};

template <typename Item>
struct SpannedGridLayout
{
    std::vector<SpannedGridTile<Item>> tiles; // in slot order
    std::set<int> occupied;                   // cell indices the tiles cover
};

template <typename Item>
struct SpannedGridPagesLayout
{
    std::vector<SpannedGridTile<Item>> tiles; // in item order
    int pageCount = 1;

    std::vector<SpannedGridTile<Item>> tilesForPage(int page) const
    {
        std::vector<SpannedGridTile<Item>> result;
        std::copy_if(tiles.begin(), tiles.end(), std::back_inserter(result),
                     [page](const SpannedGridTile<Item> &tile) { return tile.page == page; });
        return result;
    }
};

// Arguments of both layouts. An empty callback means every item is included / asks for span 1.
template <typename Item>
struct SpannedGridArguments
{
    std::function<int(const Item &)> columnSpan{};
    int columns = 1;
    std::function<bool(const Item &)> include{};
    std::span<const std::optional<Item>> items{}; // an absent entry is never placed
    std::function<int(const Item &)> rowSpan{};
    int rows = 1;
    std::set<int> ignoreIndices{}; // slots (item indices) to leave out
};

namespace spanned_grid_detail {

template <typename Item>
const Item *placeableItem(const SpannedGridArguments<Item> &arguments, std::size_t index)
{
    if (index >= arguments.items.size() || arguments.ignoreIndices.contains(int(index)))
        return nullptr;
    const std::optional<Item> &entry = arguments.items[index];
    if (!entry || (arguments.include && !arguments.include(*entry)))
        return nullptr;
    return &*entry;
}

inline int requested(const auto &span, const auto &item, int limit)
{
    return std::clamp(span ? span(item) : 1, 1, limit);
}

} // namespace spanned_grid_detail

template <typename Item>
SpannedGridLayout<Item> buildSpannedGridLayout(const SpannedGridArguments<Item> &arguments)
{
    using namespace spanned_grid_detail;
    const int rows = usableGridSide(arguments.rows);
    const int columns = usableGridSide(arguments.columns);
    const int cells = rows * columns;
    std::vector<bool> taken(std::size_t(cells), false);
    SpannedGridLayout<Item> layout;
    for (int i = 0; i < cells; ++i) {
        if (taken[std::size_t(i)])
            continue;
        const Item *item = placeableItem(arguments, std::size_t(i));
        if (!item)
            continue;
        const int row = i / columns;
        const int column = i % columns;
        const int rowSpan = requested(arguments.rowSpan, *item, rows - row);
        int columnSpan = requested(arguments.columnSpan, *item, columns - column);
        // Earlier tiles start at lower cells and cover rectangles, so the tile's own row has the
        // shortest free run and it is at least 1.
        for (int r = row; r < row + rowSpan; ++r) {
            int run = 0;
            while (run < columnSpan && !taken[std::size_t(r * columns + column + run)])
                ++run;
            columnSpan = std::max(1, std::min(columnSpan, run));
        }
        for (int r = row; r < row + rowSpan; ++r) {
            for (int c = column; c < column + columnSpan; ++c) {
                taken[std::size_t(r * columns + c)] = true;
                layout.occupied.insert(r * columns + c);
            }
        }
        layout.tiles.push_back({i, *item, row, column, rowSpan, columnSpan, 0});
    }
    return layout;
}

template <typename Item>
SpannedGridPagesLayout<Item> buildPackedSpannedGridPages(const SpannedGridArguments<Item> &arguments)
{
    using namespace spanned_grid_detail;
    const int rows = usableGridSide(arguments.rows);
    const int columns = usableGridSide(arguments.columns);
    const std::size_t perPage = std::size_t(rows * columns);
    std::vector<bool> taken; // all pages in a row, grown a page at a time
    const auto cell = [&](std::size_t page, int row, int column) {
        return page * perPage + std::size_t(row * columns + column);
    };
    const auto fits = [&](std::size_t page, int row, int column, int rowSpan, int columnSpan) {
        if (taken.size() < (page + 1) * perPage)
            taken.resize((page + 1) * perPage, false);
        for (int r = row; r < row + rowSpan; ++r) {
            for (int c = column; c < column + columnSpan; ++c) {
                if (taken[cell(page, r, c)])
                    return false;
            }
        }
        return true;
    };

    SpannedGridPagesLayout<Item> layout;
    int lastPage = 0;
    // Every cell before it is taken: the scan starts there, which keeps a deck of thousands of
    // tiles linear instead of rescanning every earlier page for each tile.
    std::size_t firstFree = 0;
    for (std::size_t i = 0; i < arguments.items.size(); ++i) {
        const Item *item = placeableItem(arguments, i);
        if (!item)
            continue;
        const int rowSpan = requested(arguments.rowSpan, *item, rows);
        const int columnSpan = requested(arguments.columnSpan, *item, columns);
        // Scan from the first free cell, so a small item fills a hole left on an earlier page.
        // Ends at the latest on the first unused page, since the spans fit a page.
        for (std::size_t g = firstFree;; ++g) {
            const std::size_t page = g / perPage;
            const int inPage = int(g % perPage);
            const int row = inPage / columns;
            const int column = inPage % columns;
            if (row + rowSpan > rows || column + columnSpan > columns || !fits(page, row, column, rowSpan, columnSpan))
                continue;
            for (int r = row; r < row + rowSpan; ++r) {
                for (int c = column; c < column + columnSpan; ++c)
                    taken[cell(page, r, c)] = true;
            }
            layout.tiles.push_back({int(i), *item, row, column, rowSpan, columnSpan, int(page)});
            lastPage = std::max(lastPage, int(page));
            while (firstFree < taken.size() && taken[firstFree])
                ++firstFree;
            break;
        }
    }
    layout.pageCount = lastPage + 1;
    return layout;
}

struct SpanFitRequest
{
    int slotIndex = 0;
    int columns = 1;
    const std::set<int> &occupied; // cells of one page, as a slot layout returns them
    int requestedColumnSpan = 1;
    int requestedRowSpan = 1;
    int rows = 1;
};

struct FittedSpan
{
    int columnSpan = 1;
    int rowSpan = 1;

    friend bool operator==(const FittedSpan &, const FittedSpan &) = default;
};

// How large a span can be at a slot: cut to the grid, then row by row to the free run to the
// right of the slot's column; stops at the first row where no cell is free. An occupied slot,
// or one outside the page, gives 1 by 1.
FittedSpan fitRequestedSpan(const SpanFitRequest &request);

} // namespace bruneld
