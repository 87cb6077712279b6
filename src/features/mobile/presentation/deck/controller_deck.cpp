/*
 * Shows one page of actions as tile widgets on a panel, with a pager row below, and turns drags
 * into page or profile changes. New state enters through setContent, which packs the actions into
 * pages and runs relayout and then placeTiles, where widgets are kept from one pass to the next by
 * action id. Drags from the panel pass through m_swipes, which is also told which fingers rest on
 * tile controls. Page turns go to the scope's state and leave m_page alone, so they show only once
 * setContent brings the new stored page. Tiles reach the deck through m_context, whose callbacks
 * point back into it, so they must not outlive it.
 */
#include "features/mobile/presentation/deck/controller_deck.h"

#include "app/app_strings.h"
#include "features/mobile/presentation/deck/deck_panel.h"
#include "features/mobile/presentation/deck/page_pager_row.h"
#include "features/mobile/presentation/deck/profile_switch.h"
#include "features/mobile/presentation/deck/span_badge.h"
#include "features/mobile/presentation/deck/swipe_suppression_surface.h"
#include "features/mobile/view_models/deck_geometry.h"
#include "features/mobile/view_models/deck_texts.h"
#include "platform/phone/phone_services.h"
#include "state/app_state_scope.h"
#include "state/mobile_views.h"
#include "state/settings/ui_settings_state.h"

#include <QLayout>

#include <cmath>

namespace bruneld {

// The context's callbacks capture this and look things up when called, so a tile asking for the
// snapshot gets the one held now, not the one it was created under.
ControllerDeck::ControllerDeck(AppStateScope &scope, ControllerTabHooks hooks, QWidget *parent)
    : QWidget(parent)
    , m_scope(scope)
    , m_hooks(std::move(hooks))
    , m_context{
          .scope = scope,
          .images = m_images,
          .hooks = m_hooks,
          .tapAction = [this](const std::string &id) { tap(id); },
          .snapshot = [this]() -> const MobileDashboardSnapshot & { return m_snapshot; },
      }
{
    setObjectName(QStringLiteral("mobile-controller-deck"));
    m_panel = new DeckPanel({
                                .dragStart = [this](DragAxis axis) { onDragStart(axis); },
                                .dragUpdate = [this](DragAxis axis, double delta) { onDragUpdate(axis, delta); },
                                .dragEnd = [this](DragAxis axis, double velocity) { onDragEnd(axis, velocity); },
                            },
                            this);
    // Both buttons read the page count at the moment of the press, as no content has been laid out
    // yet when they are wired here.
    m_pager = new PagePagerRow([this] { turnBack(m_layout.pageCount); },
                               [this] {
                                   if (MobileProfileControl *pages = m_scope.mobileProfiles())
                                       pages->nextPage(m_layout.pageCount);
                               },
                               this);
    m_pager->hide();
    // Styled and laid out now rather than when a profile first has two pages: polishing its
    // style sheets then took most of a frame.
    m_pager->ensurePolished();
    m_pager->layout()->activate();
}

ControllerDeck::~ControllerDeck()
{
    // Tiles hold the context by reference: they go before it does.
    m_tiles.clear();
    // Clearing the map only drops the entries; the tile widgets go with the panel. Left to the
    // QWidget base, the panel would be destroyed after the members, when m_context is already
    // gone.
    delete m_panel;
}

void ControllerDeck::setContent(MobileDashboardSnapshot snapshot, std::int64_t storedPage, DeckInputs inputs)
{
    // m_hasContent lets the first call through even if its values equal the default members; later
    // calls with nothing changed stop here and cost no layout.
    if (m_hasContent && snapshot == m_snapshot && storedPage == m_storedPage && inputs == m_inputs)
        return;
    // Has to be worked out before m_inputs is overwritten below.
    const bool languageChanged = m_hasContent && inputs.language != m_inputs.language;
    m_hasContent = true;
    m_snapshot = std::move(snapshot);
    m_storedPage = storedPage;
    m_inputs = inputs;
    // The layout points into the snapshot's previews, so it is rebuilt whenever they are replaced.
    m_layout = packDeck(m_snapshot.actions, m_inputs.rows, m_inputs.columns);
    // m_storedPage keeps the number as given, for the comparison above, while m_page is the page
    // that can be shown with this page count.
    m_page = currentDeckPage(m_storedPage, m_layout.pageCount);
    relayout();
    // A tile repaints itself when its preview or size changes; the language is not part of
    // either.
    if (languageChanged)
        for (const auto &[id, placed] : m_tiles)
            if (placed.view)
                placed.view->update();
}

// Existing tiles of this kind came from the earlier factory, so they are removed and placeTiles
// makes them again with the new one.
void ControllerDeck::setTileFactory(DeckTileKind kind, DeckTileFactory factory)
{
    m_chooser.setFactory(kind, std::move(factory));
    for (auto entry = m_tiles.begin(); entry != m_tiles.end();) {
        // The successor is taken first because removeTile erases the entry, which invalidates that
        // iterator but no other in the map.
        auto next = std::next(entry);
        if (entry->second.kind == kind)
            removeTile(entry);
        entry = next;
    }
    placeTiles();
}

void ControllerDeck::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The panel takes one of these two sizes, with the pager row below it or without.
    m_panel->prepareBackgrounds({size(), QSize(width(), height() - PagePagerRow::buttonSide - pagerGap)});
    relayout();
}

void ControllerDeck::relayout()
{
    const bool pagerShown = m_inputs.showPager && m_layout.pageCount >= 2;
    const int pagerHeight = pagerShown ? PagePagerRow::buttonSide + pagerGap : 0;
    // The height stops at zero when the deck is shorter than the pager row and its gap.
    m_panel->setGeometry(0, 0, width(), std::max(0, height() - pagerHeight));
    m_pager->setVisible(pagerShown);
    if (pagerShown) {
        m_pager->setGeometry(0, height() - PagePagerRow::buttonSide, width(), PagePagerRow::buttonSide);
        // Pages count from zero. With three pages, page 0 gives false and true for the two flags,
        // page 1 gives true for both, and page 2 gives true and false.
        m_pager->setPage(deckPagerLabel(AppStrings::of(m_scope), m_page, m_layout.pageCount), m_page > 0,
                         m_page < m_layout.pageCount - 1);
    }
    placeTiles();
}

// Brings the widgets in line with the current page: keeps, creates or replaces one for each id on
// it, then removes the rest. Runs after m_layout, m_page and the panel's size are set, since it
// reads all three.
void ControllerDeck::placeTiles()
{
    const QRect inner = m_panel->rect().adjusted(DeckPanel::innerMargin, DeckPanel::innerMargin,
                                                 -DeckPanel::innerMargin, -DeckPanel::innerMargin);
    const std::optional<DeckCellGeometry> geometry = deckCellGeometry({
        .inner = QSizeF(inner.size()),
        .rows = m_inputs.landscape ? deckRowsInUse(m_layout, m_inputs.rows) : m_inputs.rows,
        .columns = m_inputs.columns,
        .spacing = m_inputs.spacing,
        .aspectRatio = m_inputs.aspectRatio,
        .heightScale = m_inputs.heightScale,
        .alignment = m_inputs.alignment,
        .fillAvailableSpace = m_inputs.fillAvailableSpace,
    });
    // Without a usable geometry the list is empty, so the loop places nothing and the sweep at the
    // end removes every tile.
    const std::vector<DeckTile> tiles = geometry ? m_layout.tilesForPage(m_page) : std::vector<DeckTile>{};
    std::set<std::string> shown;
    for (const DeckTile &tile : tiles) {
        const ActionButtonPreview &preview = *tile.item;
        if (!shown.insert(preview.id).second)
            continue; // a second action with the same id would fight over one tile
        const DeckTileKind kind = deckTileKind(preview);
        auto found = m_tiles.find(preview.id);
        // A tile is built for one kind, so an action whose kind changed needs a new widget; so
        // does an entry whose view no longer exists.
        if (found != m_tiles.end() && (found->second.kind != kind || !found->second.view)) {
            removeTile(found);
            found = m_tiles.end();
        }
        if (found == m_tiles.end()) {
            PlacedTile placed;
            placed.kind = kind;
            placed.view = m_chooser.make(kind, m_context, m_panel);
            placed.view->setObjectName(QStringLiteral("deck-tile-%1").arg(QString::fromStdString(preview.id)));
            if (suppressesDeckSwipes(preview)) {
                // The callbacks copy the id, because preview refers into m_snapshot, which the
                // next setContent replaces while the tile may live on.
                new DeckSwipeSuppressionSurface(
                    placed.view, [this, id = preview.id](int pointer) { onControlPointerDown(id, pointer); },
                    [this, id = preview.id](int pointer) { onControlPointerEnd(id, pointer); });
            }
            found = m_tiles.emplace(preview.id, std::move(placed)).first;
        }
        PlacedTile &placed = found->second;
        const QRectF rect = deckTileRect(*geometry, tile.row, tile.column, tile.rowSpan, tile.columnSpan)
                                .translated(QPointF(inner.topLeft()));
        // Edges are rounded rather than sizes, so tiles sharing an edge meet without overlap.
        // QRect's bottom right corner is inclusive, hence the -1: edges 10.4 and 50.6 cover pixels
        // 10 to 50, and a neighbour starting at 50.6 begins at 51.
        placed.view->setGeometry(QRect(QPoint(int(std::round(rect.left())), int(std::round(rect.top()))),
                                       QPoint(int(std::round(rect.right())) - 1, int(std::round(rect.bottom())) - 1)));
        // Every timer tick and sync comes through here: a tile whose preview did not change
        // is left as it is drawn.
        placed.view->setPreview(preview);
        placed.view->show();
        if (tile.rowSpan > 1 || tile.columnSpan > 1) {
            if (!placed.badge)
                placed.badge = new SpanBadge(m_panel);
            placed.badge->setSpan(tile.columnSpan, tile.rowSpan);
            // The badge is a child of the panel, not of the tile, so it must be moved along with
            // the tile and raised above it by hand.
            placed.badge->move(placed.view->geometry().topLeft() + QPoint(10, 10));
            placed.badge->show();
            placed.badge->raise();
        } else if (placed.badge) {
            delete placed.badge;
        }
    }
    // Whatever was not met on this page goes, including tiles of the page just left.
    for (auto entry = m_tiles.begin(); entry != m_tiles.end();) {
        auto next = std::next(entry);
        if (!shown.contains(entry->first))
            removeTile(entry);
        entry = next;
    }
}

// Erases the entry, so the caller's iterator is invalid afterwards.
void ControllerDeck::removeTile(std::map<std::string, PlacedTile>::iterator entry)
{
    // A tile that goes while a finger is on it never reports that finger's end.
    for (int pointer : entry->second.controlPointers)
        m_swipes.controlPointerEnd(pointer);
    if (entry->second.view) {
        // Hidden at once because deleteLater waits for the event loop; deferring it keeps a tile
        // from being destroyed inside its own event handler.
        entry->second.view->hide();
        entry->second.view->deleteLater();
    }
    if (entry->second.badge)
        entry->second.badge->deleteLater();
    m_tiles.erase(entry);
}

// Null for an action that has no tile on the page now shown.
DeckTileView *ControllerDeck::tileFor(const std::string &actionId) const
{
    const auto found = m_tiles.find(actionId);
    return found == m_tiles.end() ? nullptr : found->second.view.data();
}

void ControllerDeck::onControlPointerDown(const std::string &actionId, int pointer)
{
    const auto found = m_tiles.find(actionId);
    if (found != m_tiles.end())
        found->second.controlPointers.insert(pointer);
    m_swipes.controlPointerDown(pointer);
}

void ControllerDeck::onControlPointerEnd(const std::string &actionId, int pointer)
{
    const auto found = m_tiles.find(actionId);
    if (found != m_tiles.end())
        found->second.controlPointers.erase(pointer);
    // Told even when the tile's entry is gone, so the finger does not stay counted as down.
    m_swipes.controlPointerEnd(pointer);
}

// Vertical drags switch profiles and horizontal ones switch pages, each under its own setting;
// without settings both are on.
bool ControllerDeck::axisEnabled(DragAxis axis) const
{
    const UiSettingsState *settings = m_scope.settings();
    if (!settings)
        return true;
    return axis == DragAxis::vertical ? settings->mobileSwipeProfileSwitchEnabled()
                                      : settings->mobileSwipePageSwitchEnabled();
}

void ControllerDeck::onDragStart(DragAxis axis)
{
    m_swipes.dragStart(axis);
}

void ControllerDeck::onDragUpdate(DragAxis axis, double delta)
{
    // The setting is read anew on each update and again at the end, so a change during a drag
    // counts from the next event.
    m_swipes.dragUpdate(axis, delta, axisEnabled(axis));
}

void ControllerDeck::onDragEnd(DragAxis axis, double velocity)
{
    const SwipeDirection direction = m_swipes.dragEnd(axis, velocity, axisEnabled(axis));
    if (direction == SwipeDirection::none)
        return;
    if (axis == DragAxis::vertical) {
        // The negative direction goes forward on both axes: +1 profile here, nextPage below.
        switchRelativeProfileWithToast(m_scope, m_hooks, direction == SwipeDirection::negative ? +1 : -1);
        return;
    }
    const MobileReading *mobile = m_scope.mobileReading();
    if (!mobile || !mobile->activeProfile())
        return;
    // The page count as the state stands now, not as the last refresh saw it, on the grid as the
    // deck shows it.
    const MobileDashboardSnapshot fresh = mobile->toSnapshot();
    const ShownGrid grid = shownGrid(fresh.gridRows, fresh.gridColumns, m_inputs.landscape);
    // Only the count is kept, as the layout points into the local snapshot.
    const int pageCount = packDeck(fresh.actions, grid.rows, grid.columns).pageCount;
    if (direction == SwipeDirection::positive)
        turnBack(pageCount);
    else
        m_scope.mobileProfiles()->nextPage(pageCount);
}

// The caller supplies the count: the pager button passes the one laid out, a swipe one packed
// afresh. With 3 pages, a stored page 5 is above 2 and takes the extra call first, while a stored
// 2 goes straight to previousPage.
void ControllerDeck::turnBack(int pageCount)
{
    const MobileReading *mobile = m_scope.mobileReading();
    if (!mobile || !mobile->activeProfile())
        return;
    MobileProfileControl *pages = m_scope.mobileProfiles();
    // A stored page beyond the last shows as the last; bring it there first, or one step back
    // would land beyond the last again and the page would not move.
    if (mobile->activeProfile()->currentPageNumber > pageCount - 1)
        pages->nextPage(pageCount);
    pages->previousPage();
}

// Reached from tiles through the context's tapAction. Haptics and the action control are each
// optional, and the impact comes before the action runs.
void ControllerDeck::tap(const std::string &actionId)
{
    if (Haptics *haptics = m_scope.phoneServices().haptics)
        haptics->mediumImpact();
    if (MobileActionControl *actions = m_scope.mobileActions())
        actions->executeAction(actionId);
}

} // namespace bruneld
