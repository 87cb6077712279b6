#pragma once

// The main card of the Profiles tab: one page of the shown profile's slot grid as tiles, with
// the controls row above it (grid size, Auto Pack, expand mode, Tap Preview, the profile bar and
// full-window toggles) and the page bar under it. It owns only its view state (expand mode, Tap
// Preview, the drag in progress); the profile, page and selection come in through setInputs at
// every refresh, and every change goes out through the callbacks.

#include "app/card_frame.h"
#include "domain/action_definition.h"
#include "domain/profile.h"
#include "features/host/presentation/profiles/tile_drag_controller.h"
#include "features/host/presentation/window/swipe_drag.h"
#include "features/host/view_models/action_grid_view_model.h"

#include <QFrame>
#include <QMenu>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <tuple>
#include <vector>

class QMenu;
class QPushButton;
class QScrollArea;
class QToolButton;

namespace bruneld {

class AppStateScope;
class ExpandControls;
class GridPageBar;
class GridStepper;
class GridTile;
struct GridTileInputs;
class HostReading;

struct ActionGridInputs
{
    std::optional<Profile> profile;
    int pageIndex = 0;
    std::optional<int> selectedSlot;
    std::function<void(int slot)> onSelectSlot;
    std::function<void()> onClearSelection;
    std::function<void(const ActionDefinition &action)> onExecuteAction;
    std::function<void(int page)> onPageChanged;
    std::function<void()> onAddPage;
    std::function<void(int page)> onDeletePage;
    std::function<void(int rows, int columns)> onResizeGrid;
    std::function<void(int slot, const ActionDefinition &templateAction)> onAssignTemplate;
    // Answers the moved tile's new index.
    std::function<int(int from, int to)> onReorderSlot;
    std::function<void(int slot)> onClearSlot;
    std::function<void(const Profile &profile)> onProfileChanged;
    bool showProfileBar = true;
    std::function<void()> onToggleProfileBar;
};

class ActionGrid final : public CardFrame
{
    Q_OBJECT

public:
    explicit ActionGrid(AppStateScope &scope, QWidget *parent = nullptr);
    ~ActionGrid() override;

    void setInputs(ActionGridInputs inputs);

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The widget at that cell of the shown page (hidden when a tile covers the cell).
    GridTile *tileAtCell(int cell) const;
    GridTile *tileForSlot(int slot) const;
    // The tile menu of that slot at a global point (the menu button and a secondary click).
    void showTileMenu(QPoint globalPosition, int slot);
    void refresh();
    void refreshControls();
    void layoutTiles();
    // The running timers' counts for the timer tiles shown; nothing else is laid out again.
    void refreshTimers();
    void setTimerValues(GridTileInputs &in, const HostReading &host) const;
    GridTile *makeTile();
    // The page area's part that is in the view, and a cell around it.
    QRect viewWindow() const;
    void releaseTile(std::size_t cell);
    void handleTap(int slot);
    void startTileDrag(int slot, QPoint globalPosition, QPoint grabOffset);
    bool canAcceptTileDrop(int slot, const TileDragPayload &payload) const;
    void handleDragHover(int slot, const TileDragPayload &payload, bool inside);
    void handleTileDrop(int slot, const TileDragPayload &payload);
    void completeTileDrag();
    void resetTileDragState();
    void packCurrentProfile();
    void adjustSelectedSpan(int columnDelta, int rowDelta);
    void applyMenuEntry(const TileMenuEntry &entry, int slot);
    void moveActionToPage(int slot, int targetPage);
    void handleSwipeRelease(QPointF globalPosition, TimePoint at);

    AppStateScope &m_scope;
    ActionGridInputs m_inputs;
    GridPageView m_view;
    GridPageGeometry m_geometry;

    QWidget *m_controls = nullptr;
    GridStepper *m_rows = nullptr;
    GridStepper *m_columns = nullptr;
    QToolButton *m_autoPack = nullptr;
    QPushButton *m_expandToggle = nullptr;
    QPushButton *m_tapToggle = nullptr;
    QToolButton *m_profileBarToggle = nullptr;
    QToolButton *m_fullscreen = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_pageArea = nullptr;
    GridPageBar *m_pageBar = nullptr;
    ExpandControls *m_expand = nullptr;
    // One per cell of the shown page, built only for cells in or next to the view: a page of
    // 128 x 128 cells would otherwise hold the window for seconds. Null for the others.
    std::vector<GridTile *> m_tiles;
    std::vector<GridTile *> m_spareTiles; // hidden, for the next cells that come into view
    bool m_layingOut = false;
    QPointer<QMenu> m_menu;

    bool m_expandMode = false;
    bool m_tapPreview = true;
    std::optional<int> m_dragSourceSlot;
    std::optional<int> m_dragHoverSlot;
    bool m_dropHandled = false;
    bool m_styledExpand = false;
    bool m_styledTap = false;
    bool m_styledOnce = false;

    // The press over the page view that may become a swipe, sampled on the scope's clock.
    SwipeDrag m_swipe;
    QPointF m_swipeStart;
    std::tuple<int, quint64, QPointF> m_lastEvent{};
    // A press on the card's background that may become a tap clearing the selection.
    bool m_backgroundPress = false;
    QPointF m_backgroundPressAt;
};

} // namespace bruneld
