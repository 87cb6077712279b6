#include "features/host/presentation/deck/desktop_fullscreen_grid.h"

#include "features/host/presentation/deck/desktop_fullscreen_tile.h"
#include "features/host/presentation/live_tiles/live_tile_content.h"
#include "shared/runtime/timer_source.h"
#include "state/app_state_scope.h"
#include "state/state_views.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace bruneld {

namespace {

// A tile's shadow reaches 8 px below it and 4 px to its sides.
constexpr int shadowReach = 8;

} // namespace

DesktopFullscreenGrid::DesktopFullscreenGrid(AppStateScope &scope, QWidget *parent) : QWidget(parent), m_scope(scope)
{
    setObjectName(QStringLiteral("fullscreenGrid"));
    setAttribute(Qt::WA_NoSystemBackground);
}

DesktopFullscreenGrid::~DesktopFullscreenGrid() = default;

void DesktopFullscreenGrid::setProfile(std::optional<Profile> profile, int pageIndex)
{
    m_profile = std::move(profile);
    m_pageIndex = pageIndex;
    m_view = desktopDeckView(m_profile, m_pageIndex, cellsInView());
    layoutTiles();
}

DeckCellRange DesktopFullscreenGrid::cellsInView() const
{
    if (!m_profile)
        return {};
    const int rows = usableGridSide(m_profile->gridRows);
    const int columns = usableGridSide(m_profile->gridColumns);
    return deckCellsInView(deckGridGeometry(size(), rows, columns), size(), rows, columns, shadowReach);
}

std::vector<DesktopDeckTile *> DesktopFullscreenGrid::tiles() const
{
    std::vector<DesktopDeckTile *> result;
    for (const DeckTileEntry &entry : m_view.tiles)
        if (DesktopDeckTile *tile = tileAtCell(entry.cell))
            result.push_back(tile);
    return result;
}

DesktopDeckTile *DesktopFullscreenGrid::tileAtCell(int cell) const
{
    return cell >= 0 && cell < int(m_cells.size()) ? m_cells[std::size_t(cell)] : nullptr;
}

void DesktopFullscreenGrid::layoutTiles()
{
    // A larger area shows cells the view has no entries for yet.
    if (const DeckCellRange needed = cellsInView(); m_profile && !m_view.cells.holds(needed))
        m_view = desktopDeckView(m_profile, m_pageIndex, needed);
    const int cells = m_view.hasProfile ? m_view.rows * m_view.columns : 0;
    m_geometry = deckGridGeometry(size(), m_view.rows, m_view.columns);
    // Tiles made or removed by the hundred each mark their place dirty, and the region of those
    // places grows with every one: a page that comes or goes repaints the grid once instead.
    bool held = false;
    const auto changeTiles = [this, &held] {
        if (!held && isVisible() && updatesEnabled()) {
            held = true;
            setUpdatesEnabled(false);
        }
    };
    std::vector<bool> used(std::size_t(cells), false);
    for (const DeckTileEntry &entry : m_view.tiles)
        used[std::size_t(entry.cell)] = true;
    // Cells a span now covers (or beyond a smaller grid) lose their tile.
    for (std::size_t cell = 0; cell < m_cells.size(); ++cell) {
        if (m_cells[cell] && (cell >= used.size() || !used[cell])) {
            changeTiles();
            delete m_cells[cell];
            m_cells[cell] = nullptr;
        }
    }
    m_cells.resize(std::size_t(cells), nullptr);

    std::vector<QRect> shadows;
    for (const DeckTileEntry &entry : m_view.tiles) {
        DesktopDeckTile *&tile = m_cells[std::size_t(entry.cell)];
        const QRect place = m_geometry.cellRect(entry.row, entry.column, entry.rowSpan, entry.columnSpan).toRect();
        // A large page reaches far past the edges: only the tiles that show (or whose shadow
        // does) are widgets, so the page costs a window's worth of them, not its size.
        if (!rect().intersects(place.adjusted(-4, 0, 4, shadowReach))) {
            if (tile) {
                changeTiles();
                delete tile;
                tile = nullptr;
            }
            continue;
        }
        const bool made = !tile;
        if (made) {
            changeTiles();
            tile = new DesktopDeckTile(m_scope, this);
            tile->setPointerObserver(this);
        }
        tile->setGeometry(place);
        tile->setTile(entry.action, entry.placeholder, m_view.profileId, timerRuntime(entry));
        // Shown once in place and filled: a hidden tile's first place and look cost nothing.
        if (made)
            tile->show();
        if (!entry.placeholder)
            shadows.push_back(tile->geometry());
        if (entry.placeholder) {
            tile->setOnTap(nullptr);
        } else {
            tile->setOnTap([this, action = entry.action] {
                if (m_onTap)
                    m_onTap(action);
            });
        }
    }
    // The grid itself only draws the shadows: a refresh that moved none repaints nothing here.
    if (shadows != m_shadows) {
        m_shadows = std::move(shadows);
        update();
    }
    if (held)
        setUpdatesEnabled(true);
}

std::optional<Json> DesktopFullscreenGrid::timerRuntime(const DeckTileEntry &entry) const
{
    const HostReading *host = m_scope.hostReading();
    if (entry.placeholder || entry.action.kind != ActionKind::timer || !host || !m_profile)
        return std::nullopt;
    return host->timerRuntimePayloadForAction(entry.action, *m_profile);
}

void DesktopFullscreenGrid::refreshTimers()
{
    for (const DeckTileEntry &entry : m_view.tiles)
        if (DesktopDeckTile *tile = tileAtCell(entry.cell);
            tile && !entry.placeholder && entry.action.kind == ActionKind::timer)
            tile->setTile(entry.action, false, m_view.profileId, timerRuntime(entry));
}

void DesktopFullscreenGrid::resizeEvent(QResizeEvent *event)
{
    layoutTiles();
    QWidget::resizeEvent(event);
}

void DesktopFullscreenGrid::paintEvent(QPaintEvent *event)
{
    // A light drop shadow under every tile that is not empty.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipRegion(event->region());
    painter.setPen(Qt::NoPen);
    for (const QRect &shadow : m_shadows) {
        if (!event->region().intersects(shadow.adjusted(-4, 0, 4, shadowReach)))
            continue;
        const QRectF body(shadow);
        const auto paint = [&body](QPainter &on) {
            on.setPen(Qt::NoPen);
            for (int step = 3; step >= 1; --step) {
                on.setBrush(QColor(0, 0, 0, 16));
                on.drawRoundedRect(body.adjusted(-step, -step + 4, step, step + 4), 18 + step, 18 + step);
            }
        };
        shadowPicture(shadow.size()).draw(painter, body.adjusted(-4, 0, 4, shadowReach), shadow.size(), paint);
    }
}

CachedPainting<QSize> &DesktopFullscreenGrid::shadowPicture(QSize size)
{
    for (auto &[shown, picture] : m_shadowPictures)
        if (shown == size)
            return picture;
    // Sizes of another layout are not kept: a few at a time.
    if (m_shadowPictures.size() >= 8)
        m_shadowPictures.clear();
    m_shadowPictures.emplace_back(size, CachedPainting<QSize>());
    return m_shadowPictures.back().second;
}

bool DesktopFullscreenGrid::eventFilter(QObject *watched, QEvent *event)
{
    observePointer(watched, event);
    return false;
}

void DesktopFullscreenGrid::mousePressEvent(QMouseEvent *event)
{
    observePointer(this, event);
}

void DesktopFullscreenGrid::mouseMoveEvent(QMouseEvent *event)
{
    observePointer(this, event);
}

void DesktopFullscreenGrid::mouseReleaseEvent(QMouseEvent *event)
{
    observePointer(this, event);
}

void DesktopFullscreenGrid::observePointer(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
        return;
    auto *mouse = static_cast<QMouseEvent *>(event);
    const TimePoint now = m_scope.timers().now();
    if (type == QEvent::MouseButtonPress) {
        if (mouse->button() != Qt::LeftButton)
            return;
        // The press reaches the innermost widget first: a wheel's or stick's square keeps it.
        if (auto *content = dynamic_cast<LiveTileContent *>(watched);
            content && content->takesPointerAt(mouse->position())) {
            m_swipe.cancel();
            return;
        }
        m_swipe.begin(mouse->globalPosition(), now);
        return;
    }
    if (!m_swipe.isActive())
        return;
    if (type == QEvent::MouseMove) {
        m_swipe.move(mouse->globalPosition(), now);
        return;
    }
    if (mouse->button() != Qt::LeftButton)
        return;
    if (const std::optional<double> velocity = m_swipe.end(mouse->globalPosition(), now); velocity && m_onSwipe)
        m_onSwipe(*velocity);
}

} // namespace bruneld
