/*
 * Shows an action's text scrolling through a dark rounded panel, with the action's label under it
 * when the tile is tall enough. New inputs become a ticker, and a visible change leads to a new
 * layout, a new frame timer and a repaint. The row, panel and label rectangles are worked out from
 * one another on demand, using the label height that relayout() measured last. Frames exist only
 * while the tile is shown, and each asks for a repaint of the row alone.
 */
#include "features/host/presentation/live_tiles/ticker_tile.h"

#include "app/shared_frames.h"
#include "features/common/painters/live_tile_paint.h"
#include "shared/runtime/timer_source.h"
#include "state/app_state_scope.h"

#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace bruneld {

namespace {

constexpr double labelGap = 6;

QFont labelFont(bool compact)
{
    return tileFont(compact ? 10 : 11, QFont::Bold);
}

double panelPadding(bool compact)
{
    return compact ? 6 : 8;
}

} // namespace

TickerTile::TickerTile(AppStateScope &scope, QWidget *parent)
    : LiveTileContent(parent)
    , m_scope(scope)
    , m_marquee(scope.timers())
{
    setObjectName(QStringLiteral("desktopLcdTickerPreview"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
}

TickerTile::~TickerTile() = default;

// Compares with the old inputs before overwriting them. Refreshes that alter nothing visible are
// stored but cause neither layout nor repaint.
void TickerTile::setInputs(const LiveTileInputs &inputs)
{
    const DesktopLcdTicker ticker = desktopLcdTicker(inputs.action);
    const bool changed = !(ticker == m_ticker) || inputs.accent != m_inputs.accent || inputs.compact != m_inputs.compact
                         || inputs.action.label != m_inputs.action.label;
    m_inputs = inputs;
    m_ticker = ticker;
    if (!changed)
        return;
    relayout();
    updateFrames();
    update();
}

bool TickerTile::showsLabel() const
{
    return height() >= (m_inputs.compact ? 52 : 60);
}

double TickerTile::rowHeight() const
{
    if (m_inputs.compact)
        return showsLabel() ? 18 : 14;
    return showsLabel() ? 22 : 18;
}

// Centres the panel, or panel, gap and label as one column. At height 100, not compact, the panel
// is 22 + 2 * 8 = 38 high; with a 16 high label the column is 60 and starts at 20.
QRectF TickerTile::panelRect() const
{
    const double panelHeight = rowHeight() + 2 * panelPadding(m_inputs.compact);
    double column = panelHeight;
    if (showsLabel())
        column += labelGap + m_labelHeight;
    return QRectF(0, (height() - column) / 2, width(), panelHeight);
}

QRectF TickerTile::rowRect() const
{
    const double padding = panelPadding(m_inputs.compact);
    return panelRect().adjusted(padding, padding, -padding, -padding);
}

QRectF TickerTile::labelRect() const
{
    return QRectF(0, panelRect().bottom() + labelGap, width(), m_labelHeight);
}

void TickerTile::relayout()
{
    m_marquee.setContent(m_ticker.text, m_ticker.separator, m_inputs.accent, m_ticker.speed, m_ticker.scrollsRight);
    const double padding = panelPadding(m_inputs.compact);
    m_marquee.layout(std::max(0.0, width() - 2 * padding), rowHeight(), devicePixelRatioF());
    const QFontMetricsF metrics(labelFont(m_inputs.compact));
    m_labelHeight = metrics.height();
    m_shownLabel = metrics.elidedText(QString::fromStdString(m_inputs.action.label), Qt::ElideRight, width());
}

// A speed of 40 gives a 25 ms interval; 90 would give 11 ms and is held at 16, while 10 would give
// 100 and is held at 50.
void TickerTile::updateFrames()
{
    if (!isVisible()) {
        m_frames.reset();
        return;
    }
    // About one pixel per frame: the row moves no faster than 90 px/s.
    const auto interval = std::chrono::milliseconds(std::clamp<long long>(std::llround(1000 / m_ticker.speed), 16, 50));
    // Only the row moves: the panel's rim and fill around it and the label stay as they are.
    m_frames = sharedFrames(m_scope.timers(), interval, [this] { update(rowRect().toAlignedRect()); });
}

void TickerTile::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    const QRectF panel = panelRect(), row = rowRect();
    const QColor fill(0, 0, 0, 173);
    // The one pixel of slack is needed because toAlignedRect() rounds the row outwards to whole
    // pixels.
    if (row.adjusted(-1, -1, 1, 1).contains(QRectF(event->rect()))) {
        // A frame of the row (its rectangle on whole pixels): well inside the rounded rim the
        // panel is its flat fill.
        painter.fillRect(event->rect(), fill);
    } else {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(withAlpha(m_inputs.accent, 0.30), 1));
        painter.setBrush(fill);
        painter.drawRoundedRect(panel.adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    }
    m_marquee.paint(painter, row);
    if (showsLabel() && labelRect().intersects(QRectF(event->rect()))) {
        painter.setFont(labelFont(m_inputs.compact));
        painter.setPen(Qt::white);
        painter.drawText(labelRect(), Qt::AlignHCenter, m_shownLabel);
    }
}

// The frames stay as they are, since their interval depends on the speed and not on the size.
void TickerTile::resizeEvent(QResizeEvent *event)
{
    relayout();
    LiveTileContent::resizeEvent(event);
}

void TickerTile::showEvent(QShowEvent *event)
{
    updateFrames();
    LiveTileContent::showEvent(event);
}

void TickerTile::hideEvent(QHideEvent *event)
{
    // Dropped directly, not through updateFrames(): when a window is minimised Qt sends hide
    // events while isVisible() can still be true.
    m_frames.reset();
    LiveTileContent::hideEvent(event);
}

} // namespace bruneld
