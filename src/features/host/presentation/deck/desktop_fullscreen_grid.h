#pragma once

// The grid area of the full-window deck: one page of tiles laid out for the space it gets
// (cells 68..220 x 60..200 px, gap 12, centred, cut off at the edges, never scrolled), the
// tiles reused per cell and made only for the cells in view, their shadows, and the horizontal swipe over the whole
// area. A drag that starts inside a wheel or stick square belongs to that tile, not to the swipe.

#include "app/cached_painting.h"
#include "features/host/presentation/window/swipe_drag.h"
#include "features/host/view_models/desktop_deck_view_model.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace bruneld {

class AppStateScope;
class DesktopDeckTile;

class DesktopFullscreenGrid final : public QWidget
{
    Q_OBJECT

public:
    explicit DesktopFullscreenGrid(AppStateScope &scope, QWidget *parent = nullptr);
    ~DesktopFullscreenGrid() override;

    // The page of the profile (clamped to its pages), its view made for the cells in view.
    void setProfile(std::optional<Profile> profile, int pageIndex);
    const DesktopDeckView &view() const { return m_view; }
    // Hands the timer tiles the running timers' counts; the rest of the page stays as it is.
    void refreshTimers();
    void setOnTap(std::function<void(const ActionDefinition &)> onTap) { m_onTap = std::move(onTap); }
    // Called with the horizontal end velocity of a swipe (px/s).
    void setOnSwipe(std::function<void(double)> onSwipe) { m_onSwipe = std::move(onSwipe); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    // The tests' reach into what no owner of it calls.
    friend struct DesktopFullscreenGridParts;

    const DeckGridGeometry &geometry() const { return m_geometry; }
    // The tiles in the view's order (placeholders first); cells cut off whole by the edges have none.
    std::vector<DesktopDeckTile *> tiles() const;
    DesktopDeckTile *tileAtCell(int cell) const;

    CachedPainting<QSize> &shadowPicture(QSize size);
    DeckCellRange cellsInView() const;
    void layoutTiles();
    std::optional<Json> timerRuntime(const DeckTileEntry &entry) const;
    void observePointer(QObject *watched, QEvent *event);

    AppStateScope &m_scope;
    DesktopDeckView m_view;
    std::optional<Profile> m_profile;
    int m_pageIndex = 0;
    DeckGridGeometry m_geometry;
    std::vector<DesktopDeckTile *> m_cells; // by cell within the page; null where a span covers it
    std::vector<QRect> m_shadows;           // of the tiles that are not placeholders
    // One picture of a shadow per tile size: most tiles share one.
    std::vector<std::pair<QSize, CachedPainting<QSize>>> m_shadowPictures;
    std::function<void(const ActionDefinition &)> m_onTap;
    std::function<void(double)> m_onSwipe;
    SwipeDrag m_swipe;
};

} // namespace bruneld
