/*
 * Shows one page of a profile's actions as a grid of tiles, with controls above it and a page bar
 * below. New inputs replace the old set whole; refresh() derives the page view from them, updates
 * the controls and lays out the tiles. Gestures end in the inputs' callbacks, and such a callback
 * may hand in new inputs before it returns, so handlers copy whatever they need afterwards before
 * calling one. Tile widgets exist for cells in or near the view and are passed from cell to cell
 * through a list of spares. A drag's source slot is kept across layouts, so that its widget stays
 * in place until the drag ends.
 */
#include "features/host/presentation/profiles/action_grid.h"

#include "app/app_strings.h"
#include "app/app_theme.h"
#include "app/flow_layout.h"
#include "features/host/presentation/profiles/expand_controls.h"
#include "features/host/presentation/profiles/grid_page_bar.h"
#include "features/host/presentation/profiles/grid_stepper.h"
#include "features/host/presentation/profiles/grid_tile.h"
#include "features/host/presentation/profiles/tile_menu.h"
#include "features/host/presentation/tiles/material_icon_view.h"
#include "features/host/presentation/tiles/tile_look.h"
#include "features/host/view_models/slot_grid.h"
#include "platform/memory_release.h"
#include "shared/off_thread.h"
#include "shared/payloads/timer_runtime_payload.h"
#include "shared/runtime/timer_source.h"
#include "state/app_state_scope.h"
#include "state/settings/ui_settings_state.h"
#include "state/state_views.h"

#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace bruneld {

namespace {

// Accent of a tile whose timer has finished, used in place of the action's own colour.
constexpr QRgb kFinishedRed = 0xFFD75A44;
// Around the tiles on the dark page surface; also room for the expand buttons that straddle the
// last row's and column's edges.
constexpr int kPagePadding = 20;
// How many hidden tiles a layout may leave for reuse; the ones beyond that are deleted.
constexpr std::size_t kSpareTiles = 64;

// Both marks in the style take the same colour, so one arg() call fills the background and the
// border. QColor::name() leaves the alpha out.
QString toggleStyle(QRgb background, bool on)
{
    if (!on)
        return QStringLiteral("QPushButton { padding: 6px 14px; border-radius: 16px; }");
    return QStringLiteral("QPushButton { background: %1; color: white; border: 1px solid %1; padding: 6px 14px; "
                          "border-radius: 16px; }")
        .arg(QColor::fromRgba(background).name());
}

QToolButton *iconButton(QWidget *parent, const char *name, std::string_view icon)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setIcon(namedIcon(icon, QColor::fromRgba(AppColors::ink), 20));
    button->setIconSize(QSize(20, 20));
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// A callback may refresh this grid, which replaces the inputs holding it: call a copy.
template <typename... Params, typename... Args>
void call(const std::function<void(Params...)> &callback, Args &&...args)
{
    // The copy keeps the function object and its captures alive while it runs. An empty callback
    // is skipped, so callers need no check of their own.
    const std::function<void(Params...)> copy = callback;
    if (copy)
        copy(std::forward<Args>(args)...);
}

// Gives back the slot the callback reports for the moved action, which the callers then select.
// Without a callback nothing moves and the answer is `from`.
int reorder(const std::function<int(int, int)> &callback, int from, int to)
{
    const std::function<int(int, int)> copy = callback;
    return copy ? copy(from, to) : from;
}

} // namespace

// The closing refresh() touches every child widget, so all of them have to exist before it runs.
ActionGrid::ActionGrid(AppStateScope &scope, QWidget *parent) : CardFrame(parent), m_scope(scope)
{
    setObjectName(QStringLiteral("actionGrid"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 16);
    layout->setSpacing(0);

    m_controls = new QWidget(this);
    m_controls->setObjectName(QStringLiteral("gridControls"));
    auto *flow = new FlowLayout(m_controls, 8, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    m_rows = new GridStepper(QStringLiteral("rowsStepper"), m_controls);
    m_columns = new GridStepper(QStringLiteral("columnsStepper"), m_controls);
    m_autoPack = iconButton(m_controls, "auto-pack-grid", "auto_awesome_mosaic");
    m_expandToggle = new QPushButton(m_controls);
    m_expandToggle->setObjectName(QStringLiteral("expandModeToggle"));
    m_expandToggle->setProperty("outlined", true);
    m_tapToggle = new QPushButton(m_controls);
    m_tapToggle->setObjectName(QStringLiteral("tap-preview-toggle"));
    m_tapToggle->setProperty("outlined", true);
    m_profileBarToggle = iconButton(m_controls, "profile-bar-toggle", "visibility_off");
    m_fullscreen = iconButton(m_controls, "fullscreen-toggle", "fullscreen");
    // The order of this list is the order of the controls in the flow.
    for (QWidget *control : std::initializer_list<QWidget *>{m_rows, m_columns, m_autoPack, m_expandToggle, m_tapToggle,
                                                             m_profileBarToggle, m_fullscreen}) {
        flow->addWidget(control);
        control->setCursor(Qt::PointingHandCursor);
    }
    layout->addWidget(m_controls);
    layout->addSpacing(24);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("gridPageView"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    // layoutTiles() sizes the page area itself; a resizable one would be stretched to the view and
    // could not scroll or be centred.
    m_scroll->setWidgetResizable(false);
    // A grid smaller than its view sits in the middle of it.
    m_scroll->setAlignment(Qt::AlignCenter);
    // The tiles' dark surface: their accents are harmonised against it.
    m_scroll->setStyleSheet(QStringLiteral("#gridPageView { background: %1; border-radius: 18px; }")
                                .arg(QColor::fromRgba(editorTileSurface).name()));
    // Made without a parent because setWidget() takes ownership of it.
    m_pageArea = new QWidget;
    m_pageArea->setObjectName(QStringLiteral("gridPageArea"));
    m_scroll->setWidget(m_pageArea);
    m_scroll->viewport()->setAutoFillBackground(false);
    // setWidget() turns auto-fill on for the widget it is given, so this has to come after it, or
    // the page would paint over the dark surface.
    m_pageArea->setAutoFillBackground(false);
    layout->addWidget(m_scroll, 1);
    layout->addSpacing(12);
    m_pageBar = new GridPageBar(this);
    layout->addWidget(m_pageBar);

    // A child of the page area, so that the buttons share the tiles' coordinates and scroll along
    // with them.
    m_expand = new ExpandControls(m_pageArea,
                                  [this](int columnDelta, int rowDelta) { adjustSelectedSpan(columnDelta, rowDelta); });

    connect(m_autoPack, &QToolButton::clicked, this, &ActionGrid::packCurrentProfile);
    connect(m_expandToggle, &QPushButton::clicked, this, [this] {
        m_expandMode = !m_expandMode;
        refresh();
    });
    connect(m_tapToggle, &QPushButton::clicked, this, [this] {
        m_tapPreview = !m_tapPreview;
        refresh();
    });
    connect(m_profileBarToggle, &QToolButton::clicked, this, [this] {
        if (m_inputs.profile)
            call(m_inputs.onToggleProfileBar);
    });
    connect(m_fullscreen, &QToolButton::clicked, this, [this] {
        if (m_inputs.profile && m_scope.settings())
            m_scope.settings()->toggleDesktopFullscreen();
    });
    // Watching the whole application shows the mouse events of tiles and other children too,
    // whichever of them is the target; eventFilter() sorts out the ones that matter.
    qApp->installEventFilter(this);
    connect(&m_scope, &AppStateScope::timerRefresh, this, &ActionGrid::refreshTimers);
    // Cells that scroll into view get their tiles.
    for (QScrollBar *bar : {m_scroll->horizontalScrollBar(), m_scroll->verticalScrollBar()})
        connect(bar, &QScrollBar::valueChanged, this, [this] {
            if (!m_layingOut)
                layoutTiles();
        });
    refresh();
}

// The drag controller was given each tile by makeTile(), and a spare stays registered. Both lists
// are therefore taken out of it here, before the base destructors delete the tiles as children.
ActionGrid::~ActionGrid()
{
    qApp->removeEventFilter(this);
    for (GridTile *tile : m_tiles)
        if (tile)
            TileDragController::of(this).removeTarget(tile);
    for (GridTile *tile : m_spareTiles)
        TileDragController::of(this).removeTarget(tile);
}

// Replaces the callbacks as well as the data. References into the old inputs end here, which is
// why handlers that call back work on copies.
void ActionGrid::setInputs(ActionGridInputs inputs)
{
    m_inputs = std::move(inputs);
    refresh();
}

// Null for a cell outside the page, and also for one without a widget because it is out of view or
// has not needed one yet.
GridTile *ActionGrid::tileAtCell(int cell) const
{
    return cell >= 0 && cell < int(m_tiles.size()) ? m_tiles[std::size_t(cell)] : nullptr;
}

// Slots count through the whole profile and cells through the page: with a page start of 12, slot
// 15 is cell 3. Visibility is asked relative to the page area, so a hidden window above it makes
// no difference.
GridTile *ActionGrid::tileForSlot(int slot) const
{
    GridTile *tile = tileAtCell(slot - m_view.pageStart);
    return tile && tile->isVisibleTo(m_pageArea) ? tile : nullptr;
}

// The view comes first, since both later steps read it. This also drops the previous view, so
// pointers from tileAt() must not be used after a call that may refresh.
void ActionGrid::refresh()
{
    m_view = gridPageView(m_inputs.profile, m_inputs.pageIndex, m_inputs.selectedSlot);
    refreshControls();
    layoutTiles();
}

void ActionGrid::refreshControls()
{
    const AppStrings strings = AppStrings::of(m_scope);
    const bool hasProfile = m_view.hasProfile;
    const int rows = m_view.rows;
    const int columns = m_view.columns;
    // Binds the new size at refresh time. With 3 rows and 4 columns, the row stepper gets calls
    // for 2 by 4 and 4 by 4. At 1, at the upper limit or without a profile, it gets an empty
    // function for that direction.
    const auto resize = [this](int r, int c) {
        return [this, r, c] {
            if (m_inputs.profile)
                call(m_inputs.onResizeGrid, r, c);
        };
    };
    m_rows->setState(strings.t(QStringLiteral("Rows"), QStringLiteral("行")), rows,
                     hasProfile && rows > 1 ? resize(rows - 1, columns) : std::function<void()>(),
                     hasProfile && rows < maxSpannedGridSide ? resize(rows + 1, columns) : std::function<void()>());
    m_columns->setState(strings.t(QStringLiteral("Columns"), QStringLiteral("列")), columns,
                        hasProfile && columns > 1 ? resize(rows, columns - 1) : std::function<void()>(),
                        hasProfile && columns < maxSpannedGridSide ? resize(rows, columns + 1)
                                                                   : std::function<void()>());
    m_autoPack->setEnabled(hasProfile);
    m_autoPack->setToolTip(strings.t(QStringLiteral("Auto Pack"), QStringLiteral("自動で詰める")));
    m_autoPack->setAccessibleName(m_autoPack->toolTip());

    m_expandToggle->setEnabled(hasProfile);
    m_expandToggle->setText(m_expandMode ? strings.t(QStringLiteral("Done Expanding"), QStringLiteral("拡張完了"))
                                         : strings.t(QStringLiteral("Expand Mode"), QStringLiteral("拡張モード")));
    m_tapToggle->setEnabled(hasProfile);
    m_tapToggle->setText(m_tapPreview ? strings.t(QStringLiteral("Tap Preview"), QStringLiteral("タップ実行"))
                                      : strings.t(QStringLiteral("Tap Preview Off"), QStringLiteral("タップ実行オフ")));
    // Setting a style sheet makes Qt work out the widget's style again, so it is left out while
    // neither mode has changed. The first pass has to be forced, because the remembered flags may
    // already equal the modes.
    if (!m_styledOnce || m_styledExpand != m_expandMode || m_styledTap != m_tapPreview) {
        m_styledOnce = true;
        m_styledExpand = m_expandMode;
        m_styledTap = m_tapPreview;
        m_expandToggle->setStyleSheet(toggleStyle(AppColors::primary, m_expandMode));
        m_expandToggle->setIcon(
            namedIcon("open_in_full", m_expandMode ? QColor(Qt::white) : QColor::fromRgba(AppColors::ink), 16));
        m_tapToggle->setStyleSheet(toggleStyle(AppColors::green, m_tapPreview));
        m_tapToggle->setIcon(m_tapPreview ? namedIcon("check", QColor(Qt::white), 16)
                                          : namedIcon("close", QColor::fromRgba(AppColors::ink), 16));
    }
    m_profileBarToggle->setEnabled(hasProfile);
    const QString barTip =
        m_inputs.showProfileBar
            ? strings.t(QStringLiteral("Hide profile bar"), QStringLiteral("プロファイルバーを隠す"))
            : strings.t(QStringLiteral("Show profile bar"), QStringLiteral("プロファイルバーを表示"));
    // The text stands for both the bar's state and the language. It differs whenever the icon has
    // to, so comparing it is enough to decide on the icon too.
    if (m_profileBarToggle->toolTip() != barTip) {
        m_profileBarToggle->setToolTip(barTip);
        m_profileBarToggle->setAccessibleName(barTip);
        m_profileBarToggle->setIcon(
            namedIcon(m_inputs.showProfileBar ? "visibility_off" : "visibility", QColor::fromRgba(AppColors::ink), 20));
    }
    m_fullscreen->setEnabled(hasProfile);
    m_fullscreen->setToolTip(strings.t(QStringLiteral("Fullscreen"), QStringLiteral("フルスクリーン")));
    m_fullscreen->setAccessibleName(m_fullscreen->toolTip());

    // These functions read the inputs when they run, not when they are made, so they reach the
    // callbacks that are current at the click.
    m_pageBar->setState(strings, {.pageCount = m_view.pageCount,
                                  .shownPage = m_view.shownPage,
                                  .hasProfile = hasProfile,
                                  .onPageChanged = [this](int page) { call(m_inputs.onPageChanged, page); },
                                  .onAddPage =
                                      [this] {
                                          if (m_inputs.profile)
                                              call(m_inputs.onAddPage);
                                      },
                                  .onDeletePage =
                                      [this](int page) {
                                          if (m_inputs.profile)
                                              call(m_inputs.onDeletePage, page);
                                      }});
}

// Handlers receive the slot from the tile instead of capturing one, so a widget can serve another
// cell after a scroll. Each tile is registered as a drop target here and has to be taken out of
// the controller before it is deleted.
GridTile *ActionGrid::makeTile()
{
    auto *tile = new GridTile(
        m_scope,
        {.tapped = [this](int slot) { handleTap(slot); },
         .secondaryClicked = [this](int slot, QPoint at) { showTileMenu(at, slot); },
         .menuClicked =
             [this](int slot, QWidget *button) {
                 // The menu opens at the button's lower left corner, in screen coordinates.
                 showTileMenu(button->mapToGlobal(QPoint(0, button->height())), slot);
             },
         .longPressed = [this](int slot, QPoint at, QPoint offset) { startTileDrag(slot, at, offset); },
         .canAccept = [this](int slot, const TileDragPayload &payload) { return canAcceptTileDrop(slot, payload); },
         .hover = [this](int slot, const TileDragPayload &payload,
                         bool inside) { handleDragHover(slot, payload, inside); },
         .dropped = [this](int slot, const TileDragPayload &payload) { handleTileDrop(slot, payload); }},
        m_pageArea);
    TileDragController::of(this).addTarget(tile, tile);
    return tile;
}

// Brings the widgets in line with the view: works out the geometry, fits the cell list to the
// page, takes widgets from cells out of view, then fills the cells in view. It runs on refresh,
// resize and scroll, and so has to cope with cells that already have a widget.
void ActionGrid::layoutTiles()
{
    // Taken from the scroll area and not its viewport, whose size changes as scroll bars come and
    // go; the result would otherwise depend on the previous layout.
    const QSize space = m_scroll->size() - QSize(2 * kPagePadding, 2 * kPagePadding);
    m_geometry = gridPageGeometry(space.width(), space.height(), m_view.rows, m_view.columns);
    // A grid taller than its view gets a vertical bar: the cells share the width it leaves.
    if (!m_geometry.isEmpty && m_geometry.areaSize().height() > space.height()) {
        // For example, 560 pixels of space and a 14 pixel bar leave 546 for the columns. The cells
        // are then worked out again, instead of letting the bar cover the last column.
        const int bar = m_scroll->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_scroll);
        m_geometry = gridPageGeometry(space.width() - bar, space.height(), m_view.rows, m_view.columns);
    }
    const int cells = m_view.pageSize;
    // Restored on every way out, including the early return for an empty geometry.
    const QScopedValueRollback<bool> layingOut(m_layingOut, true);
    // A smaller grid drops the extra cells, but never the tile a drag holds the mouse on.
    while (int(m_tiles.size()) > cells) {
        GridTile *tile = m_tiles.back();
        // Stopping here leaves the list longer than the page. The cells beyond the end are hidden
        // further down, and a layout after the drag removes them.
        if (tile && m_dragSourceSlot && tile->inputs().slot == *m_dragSourceSlot)
            break;
        releaseTile(m_tiles.size() - 1);
        m_tiles.pop_back();
    }
    // New cells start without a widget; the second loop below makes one if the cell is in view.
    if (int(m_tiles.size()) < cells)
        m_tiles.resize(std::size_t(cells), nullptr);
    // With no room for cells there are no bounds to give the widgets, so they all go to the spares
    // until a later layout has space.
    if (m_geometry.isEmpty) {
        for (std::size_t cell = 0; cell < m_tiles.size(); ++cell)
            releaseTile(cell);
        m_expand->hide();
        return;
    }
    const QSizeF area = m_geometry.areaSize();
    // Rounded up so that a fraction of a pixel is not cut off: an area 500.4 wide gives 501 + 40 =
    // 541.
    m_pageArea->resize(int(std::ceil(area.width())) + 2 * kPagePadding,
                       int(std::ceil(area.height())) + 2 * kPagePadding);
    // Read after the resize above, which can change the scroll bars' ranges and with them their
    // values.
    const QRect window = viewWindow();

    const AppStrings strings = AppStrings::of(m_scope);
    const QString emptyLabel = strings.t(QStringLiteral("Empty"), QStringLiteral("空き"));
    const QString menuTip = strings.t(QStringLiteral("Button Menu"), QStringLiteral("ボタンメニュー"));
    const HostReading *host = m_scope.hostReading();
    const QColor surface = QColor::fromRgba(editorTileSurface);
    QColor emptyAccent(Qt::white);
    emptyAccent.setAlphaF(0.22f);

    // A tile brings its own place and spans, while an empty cell is found from its index: with 4
    // columns, cell 6 is row 1, column 2. Both loops use this, so that a cell is judged out of
    // view by the same bounds it would be placed at.
    const auto boundsOf = [this](int cell, const GridPageTile *tile) {
        const int row = tile ? tile->row : cell / m_view.columns;
        const int column = tile ? tile->column : cell % m_view.columns;
        const QSizeF size = m_geometry.tileSize(tile ? tile->rowSpan : 1, tile ? tile->columnSpan : 1);
        const QPointF at = m_geometry.cellOrigin(row, column) + QPointF(kPagePadding, kPagePadding);
        return QRect(QPoint(int(std::round(at.x())), int(std::round(at.y()))),
                     QSize(int(std::round(size.width())), int(std::round(size.height()))));
    };
    // First the cells that left the view give their widgets up, then the cells in view take
    // them: a scroll moves widgets instead of making new ones.
    for (int cell = 0; cell < int(m_tiles.size()); ++cell) {
        GridTile *widget = m_tiles[std::size_t(cell)];
        if (!widget || (m_dragSourceSlot && widget->inputs().slot == *m_dragSourceSlot))
            continue; // the tile a drag holds the mouse on stays
        const GridPageTile *tile = m_view.tileAt(cell);
        // A cell covered by a larger tile has no bounds of its own to test. The next loop hides
        // its widget if it has one.
        if (!tile && m_view.covered[std::size_t(cell)])
            continue;
        if (!boundsOf(cell, tile).intersects(window))
            releaseTile(std::size_t(cell));
    }
    for (int cell = 0; cell < int(m_tiles.size()); ++cell) {
        // A reference, so that a widget taken or made below is stored in the list at once.
        GridTile *&widget = m_tiles[std::size_t(cell)];
        // Such cells remain when the shrinking loop stopped at the dragged tile. They have no
        // place on the page, so their widgets are hidden but kept.
        if (cell >= cells) {
            if (widget)
                widget->hide();
            continue;
        }
        const GridPageTile *tile = m_view.tileAt(cell);
        if (!tile && m_view.covered[std::size_t(cell)]) {
            if (widget)
                widget->hide();
            continue;
        }
        const QRect bounds = boundsOf(cell, tile);
        // Cells out of view stay without a widget, which bounds the number of widgets on a large
        // page. One that still has its widget, such as a drag's source, is updated all the same.
        if (!widget && !bounds.intersects(window))
            continue;
        if (!widget) {
            if (!m_spareTiles.empty()) {
                // A spare still carries its last cell's inputs; the full set given below replaces
                // them.
                widget = m_spareTiles.back();
                m_spareTiles.pop_back();
            } else {
                widget = makeTile();
            }
        }
        const int slot = m_view.pageStart + cell;

        GridTileInputs in;
        in.slot = slot;
        in.indexInPage = cell;
        in.isEmpty = !tile;
        // An empty cell gets a placeholder action for its slot, so the tile has an action to read
        // in either case.
        in.action = tile ? tile->item : buildEmptyActionSlot(slot);
        in.selected = m_inputs.selectedSlot && *m_inputs.selectedSlot == slot && m_view.hasProfile;
        in.assigned = m_view.hasProfile && tile;
        // Matches handleTap(): with the preview on, a click runs the action just when its tile is
        // already selected.
        in.previewLive = in.selected && m_tapPreview;
        in.accent = emptyAccent;
        if (tile) {
            // Relies on gridPageView() giving tiles only when there is a profile.
            in.profileId = m_inputs.profile->id;
            // Has to come before the accent, which depends on whether the timer has finished.
            // Without a host reading the tile gets no runtime values.
            if (tile->item.kind == ActionKind::timer && host)
                setTimerValues(in, *host);
            in.accent = in.finishedTimer ? harmonizeAccent(QColor::fromRgba(kFinishedRed), surface, 0.08)
                                         : harmonizeAccent(accentColor(tile->item.accentValue), surface);
        }
        in.dragSource = m_dragSourceSlot && *m_dragSourceSlot == slot && tile;
        in.emptyLabel = emptyLabel;
        // The name counts cells from 1, the index from 0.
        in.accessibleName = gridTileAccessibleName(strings, !tile, cell + 1, in.action.label);
        in.menuTooltip = menuTip;
        // Place and inputs are set before the tile is shown, so that a reused widget does not
        // appear at its old place or with its old action.
        widget->setGeometry(bounds);
        widget->setInputs(std::move(in));
        widget->show();
    }
    // A few spares stay for the next scroll; leaving a large page gives the rest back.
    const bool leftLargePage = m_spareTiles.size() > kSpareTiles;
    // With 100 spares, 36 go. Each leaves the drag controller before it is deleted, as the
    // controller would otherwise keep a pointer to a dead widget.
    while (m_spareTiles.size() > kSpareTiles) {
        TileDragController::of(this).removeTarget(m_spareTiles.back());
        delete m_spareTiles.back();
        m_spareTiles.pop_back();
    }
    // The page's tiles and view are freed by then; the allocator would keep their memory.
    if (leftLargePage)
        QTimer::singleShot(0, this, [] { (void)offThread([] { releaseFreedMemory(); }); });

    if (m_expandMode && m_view.hasProfile && m_view.selectedTile) {
        const GridPageTile &tile = *m_view.selectedTile;
        // The placement adds the same padding as the tiles' bounds, so that the buttons line up
        // with the edges of the selected tile.
        m_expand->show(
            strings, expandControlsState(m_view.pageProfile, tile),
            expandButtonPlacement(m_geometry.cellOrigin(tile.row, tile.column) + QPointF(kPagePadding, kPagePadding),
                                  m_geometry.tileSize(tile.rowSpan, tile.columnSpan)));
    } else {
        m_expand->hide();
    }
}

// The visible part in page coordinates, widened by one cell and its gap on each side so that tiles
// are ready before they scroll in. Cells of 100 by 80 with a gap of 8 give a margin of 108. On a
// page smaller than the view both bars are at 0, and the window covers all of it.
QRect ActionGrid::viewWindow() const
{
    const QSize view = m_scroll->viewport()->size();
    const int margin = int(std::ceil(std::max(m_geometry.cellWidth, m_geometry.cellHeight) + m_geometry.gap));
    return QRect(QPoint(m_scroll->horizontalScrollBar()->value(), m_scroll->verticalScrollBar()->value()), view)
        .adjusted(-margin, -margin, margin, margin);
}

// Empties the cell and hides its widget among the spares, where it stays a child of the page and a
// registered drop target. A cell without a widget is left alone, so callers need not check.
void ActionGrid::releaseTile(std::size_t cell)
{
    GridTile *&widget = m_tiles[cell];
    if (!widget)
        return;
    widget->hide();
    m_spareTiles.push_back(widget);
    widget = nullptr;
}

// Lays the host's runtime values over the action's stored payload and judges from the merged
// result whether the timer has finished. Callers must have a profile, as it is used without a
// check.
void ActionGrid::setTimerValues(GridTileInputs &in, const HostReading &host) const
{
    const std::optional<Json> runtime = host.timerRuntimePayloadForAction(in.action, *m_inputs.profile);
    in.timerPayload = mergeTimerRuntimePayload(in.action.payload, runtime ? &*runtime : nullptr);
    in.finishedTimer = timerIsFinishedPayload(in.timerPayload);
}

// Updates the running timers without a new layout: each shown timer tile gets its present inputs
// back with fresh timer values. Hidden widgets are passed over, since layoutTiles() sets their
// inputs again before it shows them.
void ActionGrid::refreshTimers()
{
    const HostReading *host = m_scope.hostReading();
    if (!host || !m_view.hasProfile || !m_inputs.profile)
        return;
    for (GridTile *widget : m_tiles) {
        if (!widget || widget->isHidden() || widget->inputs().isEmpty
            || widget->inputs().action.kind != ActionKind::timer)
            continue;
        GridTileInputs in = widget->inputs();
        setTimerValues(in, *host);
        widget->setInputs(std::move(in));
    }
}

void ActionGrid::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    // The page view does not depend on the widget's size, so the layout alone is enough here.
    layoutTiles();
}

// The first click on slot 5 selects it, and a second one runs its action if the preview is on. An
// empty cell can be selected too, but has no action to run. Whether the slot was selected has to
// be read before the callback, which may change the selection.
void ActionGrid::handleTap(int slot)
{
    const GridPageTile *tile = m_view.tileAt(slot - m_view.pageStart);
    // Copied first: selecting refreshes the grid.
    const std::optional<ActionDefinition> action =
        tile && m_view.hasProfile ? std::optional<ActionDefinition>(tile->item) : std::nullopt;
    // A click that selects a tile never runs it (a Shutdown tile is one click away); the click
    // on the tile already selected is the preview.
    const bool wasSelected = m_inputs.selectedSlot && *m_inputs.selectedSlot == slot;
    call(m_inputs.onSelectSlot, slot);
    if (action && m_tapPreview && wasSelected)
        call(m_inputs.onExecuteAction, *action);
}

// Needs a filled tile whose widget is shown, because the drag is started from that widget. If the
// controller refuses, the drag state here stays as it was.
void ActionGrid::startTileDrag(int slot, QPoint globalPosition, QPoint grabOffset)
{
    const GridPageTile *tile = m_view.tileAt(slot - m_view.pageStart);
    GridTile *source = tileForSlot(slot);
    if (!tile || !m_view.hasProfile || !source)
        return;
    TileDragController &drags = TileDragController::of(this);
    // The flag passed at the end is ignored: completeTileDrag() goes by m_dropHandled, which
    // handleTileDrop() sets.
    if (!drags.start(source, GridTileDragData{.sourceSlot = slot, .action = tile->item}, globalPosition, grabOffset,
                     [this](bool) { completeTileDrag(); }))
        return;
    // Set before the selection callback, whose refresh then marks the source tile and keeps its
    // widget from being released or reused.
    m_dragSourceSlot = slot;
    m_dragHoverSlot.reset();
    m_dropHandled = false;
    // Without a callback nothing else would lay the tiles out again, and the source would not be
    // marked as dragged.
    if (m_inputs.onSelectSlot)
        call(m_inputs.onSelectSlot, slot);
    else
        refresh();
}

// A template may go on any slot of the page, filled or not. A tile from the grid may not be
// dropped on its own slot, and an empty one may not be moved at all.
bool ActionGrid::canAcceptTileDrop(int slot, const TileDragPayload &payload) const
{
    if (!m_view.hasProfile)
        return false;
    if (std::holds_alternative<ActionDefinition>(payload))
        return true;
    const auto &tile = std::get<GridTileDragData>(payload);
    return tile.sourceSlot != slot && !isEmptyActionSlot(tile.action);
}

void ActionGrid::handleDragHover(int slot, const TileDragPayload &payload, bool inside)
{
    // Only moves within the grid need the hovered slot; completeTileDrag() falls back on it.
    if (!std::holds_alternative<GridTileDragData>(payload))
        return;
    // A leave clears the slot only if it is still the current one. If slot 4 is entered before
    // slot 3 reports its leave, 4 remains.
    if (inside)
        m_dragHoverSlot = slot;
    else if (m_dragHoverSlot == slot)
        m_dragHoverSlot.reset();
}

void ActionGrid::handleTileDrop(int slot, const TileDragPayload &payload)
{
    if (!canAcceptTileDrop(slot, payload))
        return;
    if (const auto *templateAction = std::get_if<ActionDefinition>(&payload)) {
        // Copied because the first callback may refresh the grid, and what the payload refers to
        // may not outlast that.
        const ActionDefinition copy = *templateAction;
        call(m_inputs.onAssignTemplate, slot, copy);
        call(m_inputs.onSelectSlot, slot);
        return;
    }
    const GridTileDragData tile = std::get<GridTileDragData>(payload);
    // Set before the move, so that completeTileDrag() does not move the tile a second time when
    // the drag ends.
    m_dropHandled = true;
    // The selection follows the slot the callback returns, which need not be the one dropped on.
    const int moved = reorder(m_inputs.onReorderSlot, tile.sourceSlot, slot);
    call(m_inputs.onSelectSlot, moved);
}

// Runs when a drag started here ends. If no tile handled the drop but another slot was still
// hovered, the move is made to that slot. The callback is checked first, as otherwise the source
// slot would be selected although nothing moved.
void ActionGrid::completeTileDrag()
{
    if (!m_dropHandled && m_dragSourceSlot && m_dragHoverSlot && *m_dragSourceSlot != *m_dragHoverSlot
        && m_inputs.onReorderSlot) {
        const int moved = reorder(m_inputs.onReorderSlot, *m_dragSourceSlot, *m_dragHoverSlot);
        call(m_inputs.onSelectSlot, moved);
    }
    resetTileDragState();
}

// The refresh comes last: with the source slot cleared, the layout is free to release the widget
// it kept for the drag and to drop cells beyond the page.
void ActionGrid::resetTileDragState()
{
    m_dragSourceSlot.reset();
    m_dragHoverSlot.reset();
    m_dropHandled = false;
    refresh();
}

// Packing changes slot numbers, so the selection is followed by the action's id. If the selected
// action goes from slot 7 to slot 3, slot 3 is selected afterwards.
void ActionGrid::packCurrentProfile()
{
    if (!m_inputs.profile)
        return;
    const Profile &profile = *m_inputs.profile;
    std::optional<std::string> selectedId;
    // The selected slot may lie past the stored actions, for example on an empty cell; there is
    // then no id to follow.
    if (m_inputs.selectedSlot && *m_inputs.selectedSlot >= 0 && *m_inputs.selectedSlot < int(profile.actions.size()))
        selectedId = profile.actions[std::size_t(*m_inputs.selectedSlot)].id;
    // Worked out in full before the first callback, since `profile` refers into the inputs that
    // the callback may replace.
    const PlacedProfile packed = compactProfileActions(profile, m_scope.timers().now());
    // The callbacks below refresh this grid: keep what they need.
    const auto onSelect = m_inputs.onSelectSlot;
    const auto onClear = m_inputs.onClearSelection;
    call(m_inputs.onProfileChanged, packed.profile);
    // No selection and an id that is not in the packed profile both end at end(), and the
    // selection is then cleared.
    const auto found = selectedId ? packed.indexById.find(*selectedId) : packed.indexById.end();
    if (found != packed.indexById.end()) {
        if (onSelect)
            onSelect(found->second);
    } else if (onClear) {
        onClear();
    }
}

// The resize works on the page's own copy of the actions, with an index local to the page, and the
// result is then merged into the whole profile. The deltas are added to the present spans: 1 row
// by 2 columns with a column delta of 1 asks for 1 by 3.
void ActionGrid::adjustSelectedSpan(int columnDelta, int rowDelta)
{
    if (!m_inputs.profile || !m_view.selectedLocalIndex)
        return;
    const int index = *m_view.selectedLocalIndex;
    // Refers into the view and so is good only until the profile callback below, which may rebuild
    // it.
    const ActionDefinition &action = m_view.pageProfile.actions[std::size_t(index)];
    if (isEmptyActionSlot(action))
        return;
    // Read once, so that the resize and the merge work with the same time.
    const TimePoint now = m_scope.timers().now();
    const Profile page = applyActionSpanResize(m_view.pageProfile, index, action.rowSpan() + rowDelta,
                                               action.columnSpan() + columnDelta, now);
    const Profile merged = mergePageActionsIntoProfile(*m_inputs.profile, m_view.shownPage, page.actions, now);
    // Taken before the callback as well, because the page start belongs to the present view.
    const int slot = m_view.pageStart + index;
    const auto onSelect = m_inputs.onSelectSlot;
    call(m_inputs.onProfileChanged, merged);
    if (onSelect)
        onSelect(slot);
}

void ActionGrid::showTileMenu(QPoint globalPosition, int slot)
{
    const GridPageTile *tile = m_view.tileAt(slot - m_view.pageStart);
    if (!tile || !m_view.hasProfile)
        return;
    // An earlier menu is closed first, so that two are not open at once for different slots.
    if (m_menu)
        m_menu->close();
    // The choice comes later, when the view may have been rebuilt; the handler therefore keeps the
    // slot number and not the tile pointer.
    m_menu = openTileMenu(this, AppStrings::of(m_scope), tileMenuEntries(m_inputs.profile, slot), globalPosition,
                          [this, slot](const TileMenuEntry &entry) { applyMenuEntry(entry, slot); });
}

void ActionGrid::applyMenuEntry(const TileMenuEntry &entry, int slot)
{
    switch (entry.kind) {
    case TileMenuEntry::Kind::edit:
        // Editing amounts to selecting the slot here.
        call(m_inputs.onSelectSlot, slot);
        break;
    case TileMenuEntry::Kind::clear:
        call(m_inputs.onClearSlot, slot);
        break;
    case TileMenuEntry::Kind::moveToPage:
        moveActionToPage(slot, entry.page);
        break;
    }
}

// Moves the action by reordering it into a target slot on the other page. Nothing happens if no
// target is found or there is no reorder callback, so the page does not change without a move.
void ActionGrid::moveActionToPage(int slot, int targetPage)
{
    if (!m_inputs.profile)
        return;
    const std::optional<int> target = moveToPageTargetSlot(*m_inputs.profile, slot, targetPage);
    if (!target || !m_inputs.onReorderSlot)
        return;
    const auto onPage = m_inputs.onPageChanged;
    const auto onSelect = m_inputs.onSelectSlot;
    const int moved = reorder(m_inputs.onReorderSlot, slot, *target);
    // The page changes before the selection, so that the selected slot is on the page shown by
    // then.
    if (onPage)
        onPage(targetPage);
    if (onSelect)
        onSelect(moved);
}

// Reads clicks on the background and swipes between pages. It returns false on every path, so the
// events still reach their targets and tiles and buttons work as usual.
bool ActionGrid::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    // Qt delivers a mouse event to the window object before the widget, and the filter sees both.
    // Anything that is not a widget is passed over, which also makes the cast below valid.
    if ((type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
        || !watched->isWidgetType())
        return false;
    auto *widget = static_cast<QWidget *>(watched);
    auto *mouse = static_cast<QMouseEvent *>(event);
    // An event nobody accepts passes every parent on its way up: read it once, at its target.
    const std::tuple<int, quint64, QPointF> identity{int(type), mouse->timestamp(), mouse->globalPosition()};
    if (identity == m_lastEvent)
        return false;
    // Stored before any handling, as the callbacks below may cause further events to pass through
    // here.
    m_lastEvent = identity;
    const QPointF global = mouse->globalPosition();
    const TimePoint now = m_scope.timers().now();
    const bool overPage = widget == m_scroll || m_scroll->isAncestorOf(widget);
    if (type == QEvent::MouseButtonPress) {
        if (mouse->button() != Qt::LeftButton)
            return false;
        // Drops a swipe whose release was not seen. A new one begins only over the page and while
        // no tile is being dragged.
        m_swipe.cancel();
        if (overPage && !TileDragController::of(this).isDragging())
            m_swipe.begin(global, now);
        m_swipeStart = global;
        // The press counts as background when its target is one of the bare surfaces themselves; a
        // tile or a button on them is a different widget.
        m_backgroundPress = widget == this || widget == m_controls || widget == m_pageArea
                            || widget == m_scroll->viewport() || widget == m_pageBar;
        m_backgroundPressAt = global;
        return false;
    }
    if (type == QEvent::MouseMove) {
        m_swipe.move(global, now);
        return false;
    }
    if (mouse->button() != Qt::LeftButton)
        return false;
    if (m_backgroundPress) {
        // Cleared before the callback, so that one press clears the selection at most once.
        m_backgroundPress = false;
        // Small movements still count as a click: with a drag distance of 10, a release 6 across
        // and 3 down adds up to 9 and clears the selection. Such a release is also too short for
        // the swipe below, so one press does not do both.
        if ((global - m_backgroundPressAt).manhattanLength() <= QApplication::startDragDistance())
            call(m_inputs.onClearSelection);
    }
    if (m_swipe.isActive())
        handleSwipeRelease(global, now);
    return false;
}

void ActionGrid::handleSwipeRelease(QPointF globalPosition, TimePoint at)
{
    // The speed over the drag's last moments, not its last step: a mouse's release comes where
    // its last move was.
    const std::optional<double> velocity = m_swipe.end(globalPosition, at);
    // Only the horizontal distance from the press counts, so a mostly vertical drag does not turn
    // the page. Without a velocity there is nothing to judge.
    if (!velocity || std::abs(globalPosition.x() - m_swipeStart.x()) <= QApplication::startDragDistance())
        return;
    // No value means that the shown page stays.
    const std::optional<int> page = pageAfterSwipe(velocity, m_view.shownPage, m_view.pageCount);
    if (page)
        call(m_inputs.onPageChanged, *page);
}

} // namespace bruneld
