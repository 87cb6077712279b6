#pragma once

// What the host's slot-grid editor shows, worked out without widgets: the shown page and its
// tile layout, the page view's cell geometry, a tile's size class, the page swipe, the expand
// controls' enablement and place, and the tile menu with its "Move to Page" target.

#include "domain/action_definition.h"
#include "domain/profile.h"
#include "domain/spanned_grid.h"

#include <QPointF>
#include <QSizeF>
#include <QString>

#include <optional>
#include <vector>

namespace bruneld {

class AppStrings;

// The grid without a profile.
inline constexpr int defaultGridRows = 3;
inline constexpr int defaultGridColumns = 5;

using GridPageTile = SpannedGridTile<ActionDefinition>;

// One shown page of a profile (or of the empty 3 x 5 grid without one).
struct GridPageView
{
    int rows = defaultGridRows;
    int columns = defaultGridColumns;
    int pageSize = defaultGridRows * defaultGridColumns;
    int pageCount = 1;
    int shownPage = 0;
    int pageStart = 0;
    bool hasProfile = false;
    Profile pageProfile{};             // the profile with the resolved shown page as its list, same updatedAt
    std::vector<GridPageTile> tiles{}; // in slot order
    std::vector<int> tileAtCell{};     // per cell of the page: the index into tiles, -1 for none
    std::vector<bool> covered{};       // per cell of the page
    std::optional<int> selectedLocalIndex{};
    std::optional<GridPageTile> selectedTile{};

    // The tile anchored at that cell of the page, if one is.
    const GridPageTile *tileAt(int cell) const;
};

GridPageView gridPageView(const std::optional<Profile> &profile, int pageIndex, std::optional<int> selectedSlot);

// The page view's cells for the space it gets.
struct GridPageGeometry
{
    double gap = 12;
    double cellWidth = 0;
    double cellHeight = 0;
    bool isEmpty = true; // nothing to draw in that space
    int rows = 1;
    int columns = 1;

    QSizeF areaSize() const;
    QPointF cellOrigin(int row, int column) const;
    QSizeF tileSize(int rowSpan, int columnSpan) const;
};

GridPageGeometry gridPageGeometry(double width, double height, int rows, int columns);

struct TileMargins
{
    int left = 12;
    int top = 12;
    int right = 12;
    int bottom = 14;

    bool operator==(const TileMargins &) const = default;
};

struct TileSizeClass
{
    bool compact = false;
    bool tight = false;
    bool iconOnly = false;
    bool showsSubtitle = false;
    bool showsMenuButton = false;
    TileMargins margins{};
    int iconSize = 26;
    int labelFontSize = 11;
    int labelLines = 4;

    bool operator==(const TileSizeClass &) const = default;
};

TileSizeClass tileSizeClass(double width, double height, bool isEmpty, bool hasSubtitle);

// Faster than this (strictly), a horizontal drag over the page view turns the page.
inline constexpr double pageSwipeVelocity = 280.0; // logical px per second

// The page a swipe ending at that velocity shows, none when it shows the same.
std::optional<int> pageAfterSwipe(std::optional<double> velocity, int shownPage, int pageCount);

struct ExpandControlsState
{
    bool expandRight = false;
    bool shrinkWidth = false;
    bool expandDown = false;
    bool shrinkHeight = false;

    bool operator==(const ExpandControlsState &) const = default;
};

// From the drawn span of the selected tile of a page profile.
ExpandControlsState expandControlsState(const Profile &pageProfile, const GridPageTile &tile);

inline constexpr int expandButtonSize = 38;

// Top-left corners of the two width buttons (stacked) and the two height buttons (side by side).
struct ExpandButtonPlacement
{
    QPointF expandRight;
    QPointF shrinkWidth;
    QPointF expandDown;
    QPointF shrinkHeight;
};

ExpandButtonPlacement expandButtonPlacement(QPointF tileTopLeft, QSizeF tileSize);

struct TileMenuEntry
{
    enum class Kind { edit, clear, moveToPage };
    Kind kind = Kind::edit;
    int page = 0; // the target page of moveToPage, from 0

    bool operator==(const TileMenuEntry &) const = default;
};

// "Edit", "Clear Slot", then a "Move to Page" entry per other page when there is more than one.
std::vector<TileMenuEntry> tileMenuEntries(const std::optional<Profile> &profile, int slot);
QString tileMenuEntryText(const AppStrings &strings, const TileMenuEntry &entry);

// The slot "Move to Page" aims at: the first cell of the target page that no tile covers;
// none when every cell is covered or it is the tile's own page.
std::optional<int> moveToPageTargetSlot(const Profile &profile, int slot, int targetPage);

QString gridTileAccessibleName(const AppStrings &strings, bool isEmpty, int numberInPage, const std::string &label);

} // namespace bruneld
