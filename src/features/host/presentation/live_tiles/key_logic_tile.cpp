/*
 * Handles the pointer, the lights and the text that wheel and stick tiles have in common, leaving
 * the square's drawing and the meaning of a click or drag to subclasses. A press starts a hold,
 * movement may turn it into a drag, and release, hiding or the hold watch all finish it through
 * endHold. Subclasses light the tile with activate and let it fade with scheduleRelease. Each
 * animation step goes through squareChanged, which asks the subclass whether a repaint is
 * worthwhile.
 */
#include "features/host/presentation/live_tiles/key_logic_tile.h"

#include "app/app_theme.h"
#include "features/host/presentation/live_tiles/pointer_hold_watch.h"
#include "features/host/presentation/tiles/tile_icon.h"
#include "platform/phone/phone_services.h"
#include "shared/runtime/timer_source.h"
#include "state/app_state_scope.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace bruneld {

namespace {

using namespace std::chrono_literals;

constexpr auto interactionForward = 180ms;
constexpr auto pulseDuration = 520ms;

QFont keyLogicLabelFont(bool compact)
{
    QFont font = AppTheme::font(TextStyle::labelMedium);
    font.setPixelSize(compact ? 10 : 11);
    font.setWeight(QFont::ExtraBold);
    return font;
}

QFont captionFont()
{
    QFont font = AppTheme::font(TextStyle::labelMedium);
    font.setPixelSize(10); // 9.5 px, rounded: pixel sizes are whole
    font.setWeight(QFont::Normal);
    return font;
}

} // namespace

// Compact with 200 x 150 available: 150 - 34 leaves 116, clamped to 98. At height 80 only 46
// remains, so the side is 60 and the square with its label overflows. A side that is not finite
// falls back to the lower bound.
double keyLogicTileSide(double maxWidth, double maxHeight, bool compact, double regularReserve)
{
    const double reserve = compact ? 34 : regularReserve;
    const double side = std::min(maxWidth, std::max(0.0, maxHeight - reserve));
    const double low = compact ? 60 : 76;
    const double high = compact ? 98 : 132;
    return std::isfinite(side) ? std::clamp(side, low, high) : low;
}

KeyLogicTile::KeyLogicTile(AppStateScope &scope, QWidget *parent, double regularReserve,
                           std::chrono::milliseconds ambientCycle, std::chrono::milliseconds interactionBack)
    : LiveTileContent(parent)
    , m_scope(scope)
    , m_regularReserve(regularReserve)
    , m_ambientCycle(ambientCycle)
    , m_interactionBack(interactionBack)
    , m_ambient(scope.timers(), [this] { squareChanged(); })
    , m_interaction(scope.timers(), [this] { squareChanged(); })
    , m_pulse(scope.timers(), [this] { squareChanged(); })
{
    setAttribute(Qt::WA_NoSystemBackground);
    // The pulse rests at its end, where it gives no light.
    m_pulse.jumpTo(1);
}

KeyLogicTile::~KeyLogicTile()
{
    // Deleted directly and not through endHold, which could call click or dragEnd: the subclass
    // implementing them is already destroyed here.
    delete m_hold.data();
}

void KeyLogicTile::setInputs(const LiveTileInputs &inputs)
{
    const bool sized = inputs.compact != m_inputs.compact;
    // Icons are compared by look, so an action edit that leaves the look alone keeps the icon and
    // its connection. The first call has no icon and always fetches one.
    const bool iconChanged = !m_icon || TileIconLook::of(inputs.action) != m_icon->look();
    const bool looksDifferent = sized || iconChanged || inputs.accent != m_inputs.accent
                                || inputs.action.label != m_inputs.action.label
                                || inputs.action.payload != m_inputs.action.payload;
    m_inputs = inputs;
    if (iconChanged) {
        // The icon is shared and may live on elsewhere; without this its repaints would still bump
        // the generation for an icon no longer shown.
        QObject::disconnect(m_iconRepaint);
        m_icon = TileIcon::shared(inputs.action);
        ++m_iconGeneration;
        m_iconRepaint = connect(m_icon.get(), &TileIcon::repaintNeeded, this, [this] {
            ++m_iconGeneration;
            update(squareRect().toRect());
        });
    }
    if (looksDifferent)
        update();
}

std::optional<std::string> KeyLogicTile::profileId() const
{
    if (m_inputs.profileId.empty())
        return std::nullopt;
    return m_inputs.profileId;
}

Haptics *KeyLogicTile::haptics() const
{
    return m_scope.phoneServices().haptics;
}

double KeyLogicTile::side() const
{
    return keyLogicTileSide(width(), height(), m_inputs.compact, m_regularReserve);
}

// Centres the square, label and optional caption as one column. With side 98, compact, a label 14
// high and no caption, the column is 98 + 8 + 14 = 120, so in a height of 150 the square starts at
// 15. The gaps 8, 10 and 4 are repeated in paintEvent and must change together with it.
QRectF KeyLogicTile::squareRect() const
{
    const double d = side();
    const bool compact = m_inputs.compact;
    double column = d + (compact ? 8 : 10) + QFontMetricsF(keyLogicLabelFont(compact)).height();
    if (!caption().isEmpty())
        column += 4 + QFontMetricsF(captionFont()).height();
    // On whole pixels, so the dial's centre does not move with the space's fractions.
    return QRectF(std::round((width() - d) / 2), std::round((height() - column) / 2), d, d);
}

bool KeyLogicTile::takesPointerAt(QPointF position) const
{
    return m_inputs.controlsLive && squareRect().contains(position);
}

double KeyLogicTile::interaction() const
{
    return easeOutCubic(m_interaction.value());
}

// Half a sine wave: dark at 0, brightest halfway at 0.5, dark again at 1.
double KeyLogicTile::pulse() const
{
    return std::sin(std::numbers::pi * m_pulse.value());
}

// Drops a pending release first, so an earlier fade cannot dim a tile that is in use again. An
// ambient loop already running is left alone, because restarting it would make the drifting lights
// jump.
void KeyLogicTile::activate(bool pulse)
{
    m_releaseTimer.reset();
    m_interaction.runTowards(1, interactionForward);
    if (!m_ambient.isLooping())
        m_ambient.loop(m_ambientCycle);
    if (pulse)
        restartPulse();
}

void KeyLogicTile::restartPulse()
{
    m_pulse.jumpTo(0);
    m_pulse.animateTo(1, pulseDuration);
}

// One handle is held, so scheduling again replaces the previous release and the delay counts from
// the latest call.
void KeyLogicTile::scheduleRelease(std::chrono::milliseconds delay)
{
    m_releaseTimer = m_scope.timers().singleShot(delay, [this] { release(); });
}

// A release that falls due during a drag is skipped, not postponed; the fade needs another
// scheduleRelease once the drag has ended.
void KeyLogicTile::release()
{
    if (keepsLit() || !isVisible())
        return;
    m_interaction.runTowards(0, m_interactionBack);
    m_ambient.stop();
}

void KeyLogicTile::squareChanged()
{
    // The margin of 24 also refreshes light painted outside the square, and the aligned rectangle
    // rounds outwards so no edge pixel is left stale.
    if (squareLookChanged())
        update(squareRect().adjusted(-24, -24, 24, 24).toAlignedRect());
}

void KeyLogicTile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF square = squareRect();
    paintSquare(painter, square);

    const bool compact = m_inputs.compact;
    const QFont font = keyLogicLabelFont(compact);
    // Font and pen are set after paintSquare, so the label does not depend on the state the
    // subclass leaves in the painter.
    painter.setFont(font);
    painter.setPen(Qt::white);
    const QFontMetricsF metrics(font);
    const QRectF label(0, square.bottom() + (compact ? 8 : 10), width(), metrics.height());
    painter.drawText(label, Qt::AlignHCenter | Qt::AlignTop,
                     metrics.elidedText(QString::fromStdString(m_inputs.action.label), Qt::ElideRight, width()));
    if (const QString text = caption(); !text.isEmpty()) {
        const QFont small = captionFont();
        const QFontMetricsF captionMetrics(small);
        painter.setFont(small);
        painter.setPen(QColor(255, 255, 255, 173));
        painter.drawText(QRectF(0, label.bottom() + 4, width(), captionMetrics.height()), Qt::AlignHCenter,
                         captionMetrics.elidedText(text, Qt::ElideRight, width()));
    }
}

void KeyLogicTile::mousePressEvent(QMouseEvent *event)
{
    // Ignoring the event lets Qt pass it on to the parent widget.
    if (event->button() != Qt::LeftButton || !takesPointerAt(event->position())) {
        event->ignore();
        return;
    }
    event->accept();
    m_pressed = true;
    m_dragging = false;
    m_pressPosition = event->position();
    // Moves without the button then reach the tile too: the release went elsewhere.
    setMouseTracking(true);
    // A second press can arrive while the watch of an earlier hold still exists; it is removed so
    // that only one can end the hold.
    delete m_hold.data();
    m_hold = new PointerHoldWatch(this, [this] { endHold(true); });
}

void KeyLogicTile::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_pressed) {
        event->ignore();
        return;
    }
    event->accept();
    const QPointF topLeft = squareRect().topLeft();
    if (!m_dragging) {
        const QPointF moved = event->position() - m_pressPosition;
        // Moving by (1, 1) is about 1.4 and still a click; (2, 1) is about 2.2 and starts a drag.
        // Once started, a drag stays one even if the pointer returns.
        if (std::hypot(moved.x(), moved.y()) <= dragSlop)
            return;
        m_dragging = true;
        // The drag begins at the press position and is updated to the current one right away, so
        // the distance covered within the slop is not lost. Positions count from the square's top
        // left and may leave the square during the drag.
        dragStart(m_pressPosition - topLeft);
    }
    dragUpdate(event->position() - topLeft);
}

void KeyLogicTile::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_pressed || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    event->accept();
    endHold(false);
}

// Ends a hold exactly once; later calls find m_pressed false and return. A drag gets dragEnd even
// when cancelled, while a cancelled press without a drag gives no click.
void KeyLogicTile::endHold(bool cancelled)
{
    if (!m_pressed)
        return;
    const bool dragged = m_dragging;
    // The flags are cleared before the callbacks below, so keepsLit's default is already false
    // when dragEnd runs.
    m_pressed = false;
    m_dragging = false;
    setMouseTracking(false);
    // The watch may be the caller: it goes after this event.
    if (m_hold) {
        m_hold->disarm();
        m_hold->deleteLater();
    }
    // Forgetting the watch now keeps a new press, or the destructor, from deleting it while its
    // own callback may still be running.
    m_hold = nullptr;
    if (dragged)
        dragEnd();
    else if (!cancelled)
        click();
}

void KeyLogicTile::showEvent(QShowEvent *event)
{
    pauseLights(false);
    LiveTileContent::showEvent(event);
}

void KeyLogicTile::hideEvent(QHideEvent *event)
{
    // The hold is cancelled before the lights pause, so any animation that dragEnd starts is
    // paused as well.
    endHold(true);
    pauseLights(true);
    LiveTileContent::hideEvent(event);
}

void KeyLogicTile::pauseLights(bool paused)
{
    m_ambient.setPaused(paused);
    m_interaction.setPaused(paused);
    m_pulse.setPaused(paused);
}

} // namespace bruneld
