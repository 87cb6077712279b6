#pragma once

// The paged deck: packs the active profile's tiles into pages, shows the current page in the
// panel with the pager row below it, and turns swipes that reach it into profile switches
// (vertical) and page turns (horizontal), except while a finger is on a control-surface tile.
// Tiles are kept by action id across refreshes and only re-placed.

#include "features/mobile/presentation/deck/deck_tile_view.h"
#include "features/mobile/presentation/deck/tile_chooser.h"
#include "features/mobile/presentation/tiles/synced_image_loader.h"
#include "features/mobile/view_models/deck_packing.h"
#include "features/mobile/view_models/deck_swipe.h"
#include "state/settings/ui_settings_enums.h"

#include <QPointer>
#include <QWidget>

#include <map>
#include <set>
#include <string>

namespace bruneld {

class DeckPanel;
class PagePagerRow;
class SpanBadge;

struct DeckInputs
{
    int rows = 3;
    int columns = 5;
    double spacing = 12;
    double aspectRatio = 0.9;
    double heightScale = 1.0;
    MobileControllerGridAlignment alignment = MobileControllerGridAlignment::top;
    bool fillAvailableSpace = false;
    // The room is wider than high: rows and columns are the grid as turned for it, and the deck's
    // height is shared by the rows its tiles reach, not by every row of the grid (a turned phone
    // has little height: rows left empty would squeeze the tiles into the top of the deck).
    bool landscape = false;
    bool showPager = true;
    AppLanguage language = AppLanguage::english; // the tiles' texts follow it

    bool operator==(const DeckInputs &) const = default;
};

class ControllerDeck final : public QWidget
{
    Q_OBJECT

public:
    static constexpr int pagerGap = 12;

    ControllerDeck(AppStateScope &scope, ControllerTabHooks hooks, QWidget *parent = nullptr);
    ~ControllerDeck() override;

    // What to show; does nothing when nothing changed. storedPage is the active profile's.
    void setContent(MobileDashboardSnapshot snapshot, std::int64_t storedPage, DeckInputs inputs);

    // Later tile kinds plug in here; tiles of that kind on the page are made anew.
    void setTileFactory(DeckTileKind kind, DeckTileFactory factory);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // The tests' reach into what no owner of it calls.
    friend struct ControllerDeckParts;

    SyncedImageLoader &images() { return m_images; }
    int currentPage() const { return m_page; }
    int pageCount() const { return m_layout.pageCount; }
    DeckPanel *panel() const { return m_panel; }
    // The tile of an action on the current page, or null.
    DeckTileView *tileFor(const std::string &actionId) const;

    struct PlacedTile
    {
        DeckTileKind kind = DeckTileKind::action;
        QPointer<DeckTileView> view;
        QPointer<SpanBadge> badge;
        std::set<int> controlPointers;
    };

    void relayout();
    void placeTiles();
    void removeTile(std::map<std::string, PlacedTile>::iterator entry);
    void onControlPointerDown(const std::string &actionId, int pointer);
    void onControlPointerEnd(const std::string &actionId, int pointer);
    void onDragStart(DragAxis axis);
    void onDragUpdate(DragAxis axis, double delta);
    void onDragEnd(DragAxis axis, double velocity);
    bool axisEnabled(DragAxis axis) const;
    void tap(const std::string &actionId);
    void turnBack(int pageCount);

    AppStateScope &m_scope;
    ControllerTabHooks m_hooks;
    SyncedImageLoader m_images;
    DeckTileChooser m_chooser;
    DeckTileContext m_context;
    MobileDashboardSnapshot m_snapshot;
    std::int64_t m_storedPage = 0;
    DeckInputs m_inputs;
    bool m_hasContent = false;
    DeckLayout m_layout;
    int m_page = 0;
    DeckSwipeTracker m_swipes;
    std::map<std::string, PlacedTile> m_tiles;
    DeckPanel *m_panel = nullptr;
    PagePagerRow *m_pager = nullptr;
};

} // namespace bruneld
