/*
 * Draws one slot of the grid and turns presses, long presses and drops on it into calls to its
 * handlers. setInputs is the way in for data: it compares the new inputs with the old, then renews
 * only the icon, layout, live child or animation that the difference calls for. The layout stores
 * fonts, wrapped lines and rectangles, which the paint methods use as they stand. A tile at rest
 * is painted from its own cached picture, so whatever alters its drawing must set m_cacheStale
 * before calling update. Animations and long presses run on the scope's timers and clock.
 */
#include "features/host/presentation/profiles/grid_tile.h"

#include "app/app_theme.h"
#include "app/paint_helpers.h"
#include "features/common/animation/tile_animation.h"
#include "features/common/painters/wrapped_lines.h"
#include "features/host/presentation/profiles/grid_tile_frame.h"
#include "features/host/presentation/tiles/material_icon_view.h"
#include "features/host/presentation/tiles/tile_icon.h"
#include "shared/runtime/timer_source.h"
#include "state/app_state_scope.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QTextLayout>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace bruneld {

namespace {

// Green marks an accepted drop, red tints a tile whose timer has finished.
constexpr QRgb kGreen = 0xFF19A96B;
constexpr QRgb kRed = 0xFFD75A44;
constexpr auto kFrame = std::chrono::milliseconds(16);

QColor mixColor(const QColor &a, const QColor &b, double t)
{
    return QColor::fromRgbF(
        float(a.redF() + (b.redF() - a.redF()) * t), float(a.greenF() + (b.greenF() - a.greenF()) * t),
        float(a.blueF() + (b.blueF() - a.blueF()) * t), float(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
}

QAccessibleInterface *gridTileAccessible(const QString &key, QObject *object)
{
    // Qt asks with the class name, so the text must match the namespace and name of the class.
    // Null leaves other classes to the other factories.
    if (key == QLatin1String("bruneld::GridTile") && object && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Button);
    return nullptr;
}

// Start times and frames must be read from this one clock, the same one that drives the periodic
// timer.
qint64 nowMs(AppStateScope &scope)
{
    return toEpochMs(scope.timers().now());
}

} // namespace

GridTile::GridTile(AppStateScope &scope, GridTileHandlers handlers, QWidget *parent)
    : QWidget(parent)
    , m_scope(scope)
    , m_handlers(std::move(handlers))
{
    // Screen readers announce tiles as buttons.
    static const bool accessibleInstalled = [] {
        // Factories are installed for the whole application, so the static makes this happen once,
        // with the first tile.
        QAccessible::installFactory(gridTileAccessible);
        return true;
    }();
    Q_UNUSED(accessibleInstalled);
    setCursor(Qt::PointingHandCursor);
    // With this policy right clicks reach mousePressEvent and are not handed to the parent as a
    // context menu request.
    setContextMenuPolicy(Qt::PreventContextMenu);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setFocusPolicy(Qt::NoFocus);

    m_menuButton = new QToolButton(this);
    m_menuButton->setObjectName(QStringLiteral("tileMenuButton"));
    m_menuButton->setIcon(namedIcon("more_vert", withAlpha(0xFFFFFFFF, 0.82), 18));
    m_menuButton->setIconSize(QSize(18, 18));
    m_menuButton->setFixedSize(28, 28);
    m_menuButton->setCursor(Qt::PointingHandCursor);
    m_menuButton->setStyleSheet(QStringLiteral("QToolButton { background: rgba(8, 12, 14, 120); border: none; "
                                               "border-radius: 8px; } QToolButton:hover { background: rgba(8, 12, "
                                               "14, 170); }"));
    m_menuButton->hide();
    connect(m_menuButton, &QToolButton::clicked, this, [this] {
        // The slot is read when the button is pressed, because a tile can be given another slot
        // later.
        if (m_handlers.menuClicked)
            m_handlers.menuClicked(m_inputs.slot, m_menuButton);
    });

    m_labelFont = AppTheme::font(TextStyle::labelMedium);
    m_labelFont.setWeight(QFont::Bold);
    m_subtitleFont = AppTheme::font(TextStyle::bodyMedium);
    m_subtitleFont.setPixelSize(9);
    m_numberFont = AppTheme::font(TextStyle::labelMedium);
    m_numberFont.setPixelSize(9);
    m_numberFont.setWeight(QFont::Bold);
}

GridTile::~GridTile() = default;

void GridTile::setInputs(GridTileInputs inputs)
{
    if (m_hasInputs && inputs == m_inputs)
        return;
    // Applies only if nothing but the timer payload differs, which is tested by putting the old
    // payload into a copy of the new inputs and comparing. The cache stays valid, as the live
    // child paints the count.
    if (m_hasInputs && m_live) {
        // A running timer's count: the ring repaints its own part, the tile's picture stays.
        GridTileInputs rest = inputs;
        rest.timerPayload = m_inputs.timerPayload;
        if (rest == m_inputs) {
            m_inputs.timerPayload = std::move(inputs.timerPayload);
            syncLiveContent();
            return;
        }
    }
    // Look and bar width are read before m_inputs is replaced. If an animation is still running,
    // the next one then starts from what is on screen now and does not jump.
    const Look before = currentLook();
    // A tile is its action at its slot (its key). Another action there is another tile, shown at
    // its own look at once: choosing another profile must not fade every tile from the last one.
    const bool sameTile = m_hasInputs && inputs.action.id == m_inputs.action.id && inputs.slot == m_inputs.slot;
    // The fields targetLook depends on. For another tile, or the first inputs, this is false and
    // the look is taken at once.
    const bool lookMayChange =
        sameTile
        && (inputs.selected != m_inputs.selected || inputs.isEmpty != m_inputs.isEmpty
            || inputs.finishedTimer != m_inputs.finishedTimer || inputs.accent != m_inputs.accent);
    const bool barChanges = sameTile && inputs.selected != m_inputs.selected;
    const double barBefore = barWidth();
    const bool actionChanged = !m_hasInputs || inputs.action != m_inputs.action;
    const bool textChanged = !m_hasInputs || inputs.emptyLabel != m_inputs.emptyLabel
                             || inputs.indexInPage != m_inputs.indexInPage || inputs.isEmpty != m_inputs.isEmpty;
    m_inputs = std::move(inputs);
    m_hasInputs = true;

    // Each of these setters announces itself (accessibility, tooltip events) even when nothing
    // changed.
    if (!sameTile)
        setObjectName(
            QStringLiteral("grid-tile-%1-%2").arg(QString::fromStdString(m_inputs.action.id)).arg(m_inputs.slot));
    if (accessibleName() != m_inputs.accessibleName)
        setAccessibleName(m_inputs.accessibleName);
    if (m_menuButton->toolTip() != m_inputs.menuTooltip) {
        m_menuButton->setToolTip(m_inputs.menuTooltip);
        m_menuButton->setAccessibleName(m_inputs.menuTooltip);
    }
    // A tile has an icon exactly when it is not empty, so a mismatch there means a change.
    // Otherwise the icon is replaced only if the action's icon look differs; an edit to the label
    // alone keeps it.
    const bool iconChanged =
        actionChanged
        && (m_inputs.isEmpty != !m_icon || (m_icon && m_icon->look() != TileIconLook::of(m_inputs.action)));
    if (iconChanged) {
        // The icon is shared and may live on in other tiles, so without this its signal would keep
        // repainting this one.
        QObject::disconnect(m_iconRepaint);
        m_icon = m_inputs.isEmpty ? nullptr : TileIcon::shared(m_inputs.action);
        if (m_icon)
            m_iconRepaint = connect(m_icon.get(), &TileIcon::repaintNeeded, this, [this] {
                m_cacheStale = true;
                update();
            });
    }
    // Must come before syncLiveContent, which reads the size class worked out here.
    if (actionChanged || textChanged)
        layoutContent();
    syncLiveContent();
    if (!sameTile) {
        m_animation.reset();
        // Zero means that no bar animation has been started.
        m_barStartMs = 0;
    }
    if (barChanges) {
        m_barFrom = barBefore;
        m_barStartMs = nowMs(m_scope);
    }
    if (lookMayChange)
        startAnimation(before);
    else
        m_to = targetLook();
    m_cacheStale = true;
    update();
}

// The look at rest for the current inputs. Empty wins over a finished timer for the background,
// while selection decides border and glow on its own.
GridTile::Look GridTile::targetLook() const
{
    Look look;
    const GridTileInputs &in = m_inputs;
    if (in.isEmpty)
        look.background = withAlpha(0xFF12191D, 0.48);
    else if (in.finishedTimer)
        look.background = withAlpha(kRed, 0.18);
    else
        look.background = withAlpha(0xFF1A2328, 0.86);
    if (in.selected) {
        look.border = QColor::fromRgba(AppColors::primary);
        look.borderWidth = 2;
        look.glow = 1;
    } else {
        look.border = withAlpha(0xFFFFFFFF, in.isEmpty ? 0.14 : 0.18);
        look.borderWidth = 1;
    }
    look.wash = in.accent;
    // The wash scales the accent's own alpha: an accent at 0.5 gives 0.11 on a filled tile and
    // 0.05 on an empty one.
    look.wash.setAlphaF(float(in.accent.alphaF() * (in.isEmpty ? 0.10 : 0.22)));
    look.barWidth = in.isEmpty ? 0 : (in.selected ? 6 : 4);
    return look;
}

GridTile::Look GridTile::currentLook() const
{
    if (!m_animation)
        return m_to;
    // Clamped because a frame can come after the end, and the clock reading can lie outside the
    // animation's span.
    const double t = std::clamp(double(nowMs(m_scope) - m_lookStartMs) / double(lookAnimation.count()), 0.0, 1.0);
    const double e = easeOutCubic(t);
    Look look;
    look.background = mixColor(m_from.background, m_to.background, e);
    look.border = mixColor(m_from.border, m_to.border, e);
    look.borderWidth = m_from.borderWidth + (m_to.borderWidth - m_from.borderWidth) * e;
    look.glow = m_from.glow + (m_to.glow - m_from.glow) * e;
    look.wash = mixColor(m_from.wash, m_to.wash, e);
    // Not mixed here: the bar has its own start time and duration, and frameLook takes its width
    // from barWidth().
    look.barWidth = m_to.barWidth;
    return look;
}

// The width of the accent bar at this moment. Going from 4 to 6 on selection, an eased value of
// 0.5 gives 5.
double GridTile::barWidth() const
{
    const double target = m_inputs.isEmpty ? 0 : (m_inputs.selected ? 6 : 4);
    if (!m_hasInputs)
        return target;
    const double t = std::clamp(double(nowMs(m_scope) - m_barStartMs) / double(barAnimation.count()), 0.0, 1.0);
    if (m_barStartMs == 0 || t >= 1)
        return target;
    return m_barFrom + (target - m_barFrom) * easeOutCubic(t);
}

void GridTile::startAnimation(const Look &from)
{
    m_from = from;
    m_to = targetLook();
    m_lookStartMs = nowMs(m_scope);
    // A running timer is kept and only the start time moves, so a change in mid-animation does not
    // add a second timer.
    if (!m_animation)
        m_animation = m_scope.timers().periodic(kFrame, [this] { animationStep(); });
}

void GridTile::animationStep()
{
    const qint64 now = nowMs(m_scope);
    update();
    // One timer serves both animations and stops when the longer one is over. The update above
    // still brings a last paint, which finds no animation, draws the end state and fills the
    // cache. A bar start of zero counts as finished.
    if (now - m_lookStartMs >= lookAnimation.count() && now - m_barStartMs >= barAnimation.count())
        m_animation.reset();
}

void GridTile::hideEvent(QHideEvent *event)
{
    // Nothing animates while hidden; the next show draws the end state.
    m_animation.reset();
    // A press cut off by hiding must not turn into a long press or a tap later.
    m_longPress.reset();
    m_pressed = false;
    QWidget::hideEvent(event);
}

void GridTile::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The wrapped lines, font sizes and rectangles all depend on the size, so they are worked out
    // again before the live child is placed within the new margins.
    m_cacheStale = true;
    layoutContent();
    placeLiveContent();
}

// Works out everything the paint methods need: size class, menu button, wrapped lines, fonts, gaps
// and rectangles. It measures at full size first and, if the content does not fit, once more at a
// reduced scale.
void GridTile::layoutContent()
{
    const double w = width();
    const double h = height();
    m_size =
        tileSizeClass(w, h, m_inputs.isEmpty, !QString::fromStdString(m_inputs.action.subtitle).trimmed().isEmpty());
    m_menuButton->setVisible(m_size.showsMenuButton);
    // 8 px from the top and right edges: on a tile 120 wide the 28 px button starts at 84.
    m_menuButton->move(int(w) - 8 - m_menuButton->width(), 8);
    if (m_size.showsMenuButton)
        m_menuButton->raise();

    const TileMargins &margins = m_size.margins;
    // Clamped at zero, as the margins can be larger than a very small tile.
    const QRectF inner(margins.left, margins.top, std::max(0.0, w - margins.left - margins.right),
                       std::max(0.0, h - margins.top - margins.bottom));
    m_labelLines.clear();
    m_subtitleLines.clear();
    // An icon-only tile leaves both line lists empty and needs no measuring.
    if (m_size.iconOnly) {
        const double side = m_size.iconSize + 2;
        m_iconRect = QRectF(inner.center().x() - side / 2, inner.center().y() - side / 2, side, side);
        m_contentBox = m_iconRect;
        m_contentScale = 1;
        return;
    }
    // A tight tile still gives its content 44 px, or all it has when narrower.
    const double contentWidth = m_size.tight ? std::max(inner.width(), std::min(44.0, w)) : inner.width();
    const QString label =
        m_inputs.isEmpty ? m_inputs.emptyLabel : QString::fromStdString(m_inputs.action.label).trimmed();
    const QString subtitle = QString::fromStdString(m_inputs.action.subtitle).trimmed();
    // Content that does not fit is laid out again at a smaller size, never drawn through a
    // scaled painter: scaled text is rasterised afresh on every paint.
    const auto measure = [&](double scale) {
        // No font goes below 5 px: 9 at scale 0.65 gives 6, and 9 at 0.3 would give 3 but stays at
        // 5.
        const auto px = [scale](double size) { return std::max(5, int(std::lround(size * scale))); };
        m_labelFont.setPixelSize(px(m_size.labelFontSize));
        m_subtitleFont.setPixelSize(px(9));
        m_numberFont.setPixelSize(px(9));
        m_iconSide = std::max(6.0, std::round(m_size.iconSize * scale));
        m_iconGap = (m_size.tight ? 2 : 6) * scale;
        m_subtitleGap = 4 * scale;
        m_numberGap = 6 * scale;
        // The width shrinks with the font, so that the lines wrap much as they did at full size.
        const double width = contentWidth * scale;
        m_labelLines =
            wrappedLines(label, m_labelFont, width, m_size.labelLines, QTextOption::WrapAtWordBoundaryOrAnywhere);
        m_subtitleLines = m_size.showsSubtitle ? wrappedLines(subtitle, m_subtitleFont, width, 2,
                                                              QTextOption::WrapAtWordBoundaryOrAnywhere)
                                               : QStringList();
        double height = m_iconSide + m_iconGap + QFontMetricsF(m_labelFont).height() * double(m_labelLines.size());
        if (!m_subtitleLines.isEmpty())
            height += m_subtitleGap + QFontMetricsF(m_subtitleFont).height() * double(m_subtitleLines.size());
        if (m_inputs.isEmpty && !m_size.tight)
            height += m_numberGap + QFontMetricsF(m_numberFont).height();
        return height;
    };
    double height = measure(1);
    // The smaller of the height and width ratios, never above 1. The tests for zero avoid a
    // division by zero and leave that ratio out.
    const double fit = std::min({1.0, height > 0 && inner.height() > 0 ? inner.height() / height : 1.0,
                                 contentWidth > 0 ? std::max(inner.width(), 1.0) / contentWidth : 1.0});
    // A few steps only, so tiles share their font sizes.
    m_contentScale = fit < 1 ? std::max(0.3, std::floor(fit * 20) / 20) : 1.0;
    if (m_contentScale < 1)
        height = measure(m_contentScale);
    const double width = contentWidth * m_contentScale;
    // The block is centred in the area within the margins, and the icon sits at its top.
    m_contentBox = QRectF(inner.center().x() - width / 2, inner.center().y() - height / 2, width, height);
    m_iconRect = QRectF(m_contentBox.center().x() - m_iconSide / 2, m_contentBox.top(), m_iconSide, m_iconSide);
}

// Keeps the live child in step with the action. A child of the right kind is kept and given new
// inputs; one of another kind is replaced, and an icon-only tile has none.
void GridTile::syncLiveContent()
{
    const LiveTileKind kind = m_size.iconOnly ? LiveTileKind::none : liveTileKindFor(m_inputs.action);
    if (m_live && m_live->kind() != kind) {
        delete m_live;
        m_live = nullptr;
    }
    if (!m_live && kind != LiveTileKind::none) {
        m_live = makeLiveTileContent(m_scope, kind, this);
        // There may be no child even for a live kind, and the tile then paints its standard
        // content.
        if (m_live) {
            m_live->show();
            placeLiveContent();
            // A new child goes on top of its siblings and would cover the menu button.
            m_menuButton->raise();
        }
    }
    if (m_live)
        m_live->setInputs({.action = m_inputs.action,
                           .accent = m_inputs.accent,
                           .compact = m_size.compact,
                           .profileId = m_inputs.profileId,
                           .timerPayload = m_inputs.timerPayload,
                           .controlsLive = m_inputs.previewLive});
}

void GridTile::placeLiveContent()
{
    if (!m_live)
        return;
    const TileMargins &margins = m_size.margins;
    const QRect inner(margins.left, margins.top, std::max(0, width() - margins.left - margins.right),
                      std::max(0, height() - margins.top - margins.bottom));
    // Scraping content takes the whole area within the margins.
    if (m_live->kind() == LiveTileKind::scraping) {
        m_live->setGeometry(inner);
        return;
    }
    // Dials, tickers and timer rings keep their own shape, centred and no larger than the tile.
    QSize size = m_live->sizeHint();
    // Without a usable size hint the content gets the whole area, and scaled() has no empty size
    // to work from.
    if (!size.isValid() || size.isEmpty())
        size = inner.size();
    // A hint of 100 x 100 in an area of 80 x 60 becomes 60 x 60. The ticker alone ignores its
    // proportions and fills the area.
    size = size.scaled(inner.size(),
                       m_live->kind() == LiveTileKind::lcdTicker ? Qt::IgnoreAspectRatio : Qt::KeepAspectRatio);
    if (m_live->kind() == LiveTileKind::lcdTicker)
        size = inner.size();
    m_live->setGeometry(
        QRect(QPoint(inner.center().x() - size.width() / 2 + 1, inner.center().y() - size.height() / 2 + 1), size));
}

void GridTile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (m_inputs.dragSource)
        painter.setOpacity(0.35);
    // A still tile is one picture: a refresh that changed nothing redraws it by a copy, and the
    // frame under the content is shared by every tile of its size and look. Live content is a
    // child widget that paints itself, so the frame under it stays still too.
    const bool still = !m_animation && (m_live || !(m_icon && m_icon->showing() == TileIcon::Showing::nothing));
    if (!still) {
        // What is painted here does not reach the cache, so the first still paint afterwards must
        // draw it again.
        m_cacheStale = true;
        // Mid-animation the frame changes every frame: not worth a shared picture.
        if (m_animation)
            paintGridTileFrame(painter, size(), frameLook());
        else
            painter.drawPixmap(0, 0, sharedGridTileFrame(size(), devicePixelRatioF(), frameLook()));
        paintContent(painter);
        return;
    }
    const qreal ratio = devicePixelRatioF();
    // In device pixels: a tile of 100 x 80 at a ratio of 1.5 needs a picture of 150 x 120. A move
    // to a screen with another ratio therefore redraws it.
    const QSize pixels = size() * ratio;
    if (m_cacheStale || m_cache.size() != pixels || m_cache.devicePixelRatio() != ratio) {
        // The tile's own picture is drawn again in place: a new one for every change (a profile
        // chosen changes every tile) costs an allocation, fresh pages and a copy of the frame.
        if (m_cache.size() != pixels) {
            m_cache = QPixmap(pixels);
            m_cache.fill(Qt::transparent); // with an alpha channel from here on
        }
        m_cache.setDevicePixelRatio(ratio);
        QPainter cache(&m_cache);
        // Source replaces the old pixels, alpha included. The frame is translucent, so drawing it
        // over the last picture would let that show through.
        cache.setCompositionMode(QPainter::CompositionMode_Source);
        cache.drawPixmap(0, 0, sharedGridTileFrame(size(), ratio, frameLook()));
        // Back to normal blending, so that the content goes over the frame and does not punch
        // holes in it.
        cache.setCompositionMode(QPainter::CompositionMode_SourceOver);
        paintContent(cache);
        m_cacheStale = false;
    }
    painter.drawPixmap(0, 0, m_cache);
}

// Paints frame and content straight into the given painter, without the shared frame picture or
// the tile's cache, and leaves both untouched.
void GridTile::paintUncached(QPainter &painter)
{
    paintGridTileFrame(painter, size(), frameLook());
    paintContent(painter);
}

GridTileFrameLook GridTile::frameLook() const
{
    const Look look = currentLook();
    return {.background = look.background,
            .border = look.border,
            .borderWidth = look.borderWidth,
            .glow = look.glow,
            .wash = look.wash,
            .barWidth = barWidth(),
            .bar = m_inputs.accent};
}

void GridTile::paintContent(QPainter &painter)
{
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    const QColor iconColor = m_inputs.selected ? QColor::fromRgba(AppColors::primary) : m_inputs.accent;
    // Live content is drawn by the child widget; the tile adds only the frame and the drop mark.
    if (!m_live)
        paintStandardContent(painter, iconColor);

    // The drop mark is part of the cached picture, which is why the drag methods mark the cache
    // stale. Hovering with a payload that is refused shows nothing.
    if (m_dropHover && m_dropAccepted) {
        painter.setOpacity(1);
        painter.setPen(QPen(QColor::fromRgba(kGreen), 2));
        painter.setBrush(withAlpha(kGreen, 0.16));
        painter.drawRoundedRect(box.adjusted(1, 1, -1, -1), 18, 18);
        const double side = m_size.compact ? 20 : 24;
        paintNamedIcon(painter, QRectF(box.center().x() - side / 2, box.center().y() - side / 2, side, side),
                       "check_circle", QColor::fromRgba(kGreen));
    }
}

void GridTile::paintStandardContent(QPainter &painter, const QColor &iconColor)
{
    if (m_size.iconOnly) {
        if (m_icon)
            m_icon->paint(painter, m_iconRect, iconColor);
        else
            paintNamedIcon(painter, m_iconRect, "add", iconColor);
        return;
    }
    if (m_icon)
        m_icon->paint(painter, m_iconRect, iconColor);
    else
        paintNamedIcon(painter, m_iconRect, "add", iconColor);
    // y runs down the block in the order measured by layoutContent. A part or gap added in one
    // place must be added in the other, or the block is no longer centred.
    double y = m_iconRect.bottom() + m_iconGap;
    const double left = m_contentBox.left();
    const double width = m_contentBox.width();
    painter.setFont(m_labelFont);
    painter.setPen(m_inputs.isEmpty ? withAlpha(0xFFFFFFFF, 0.66) : QColor(Qt::white));
    const double labelLine = QFontMetricsF(m_labelFont).height();
    for (const QString &line : m_labelLines) {
        painter.drawText(QRectF(left, y, width, labelLine), Qt::AlignHCenter | Qt::AlignTop, line);
        y += labelLine;
    }
    if (!m_subtitleLines.isEmpty()) {
        y += m_subtitleGap;
        painter.setFont(m_subtitleFont);
        painter.setPen(withAlpha(0xFFFFFFFF, 0.62));
        const double line = QFontMetricsF(m_subtitleFont).height();
        for (const QString &text : m_subtitleLines) {
            painter.drawText(QRectF(left, y, width, line), Qt::AlignHCenter | Qt::AlignTop, text);
            y += line;
        }
    }
    if (m_inputs.isEmpty && !m_size.tight) {
        y += m_numberGap;
        painter.setFont(m_numberFont);
        painter.setPen(withAlpha(0xFFFFFFFF, 0.48));
        painter.drawText(QRectF(left, y, width, QFontMetricsF(m_numberFont).height()), Qt::AlignHCenter | Qt::AlignTop,
                         QString::number(m_inputs.indexInPage + 1));
    }
}

void GridTile::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton) {
        // An empty tile has no menu, but the click is still accepted and so does not go on to the
        // parent.
        if (!m_inputs.isEmpty && m_handlers.secondaryClicked)
            m_handlers.secondaryClicked(m_inputs.slot, event->globalPosition().toPoint());
        event->accept();
        return;
    }
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    m_pressed = true;
    m_pressIsTap = true;
    // Kept in both systems: the local point measures movement and tells where the tile was
    // grabbed, the global one where on the screen.
    m_pressPosition = event->position().toPoint();
    m_pressGlobal = event->globalPosition().toPoint();
    m_longPress.reset();
    // Only a filled, assigned tile can be held. Resetting the timer by a move, a release or hiding
    // cancels the wait.
    if (!m_inputs.isEmpty && m_inputs.assigned && m_handlers.longPressed)
        m_longPress = m_scope.timers().singleShot(longPressDelay, [this] {
            m_longPress.reset();
            if (!m_pressed || !m_pressIsTap)
                return;
            // Cleared before the handler runs, so the release that follows a long press does not
            // count as a tap.
            m_pressed = false;
            m_pressIsTap = false;
            m_handlers.longPressed(m_inputs.slot, m_pressGlobal, m_pressPosition);
        });
    event->accept();
}

void GridTile::mouseMoveEvent(QMouseEvent *event)
{
    if (m_pressed
        && (event->position().toPoint() - m_pressPosition).manhattanLength() > QApplication::startDragDistance()) {
        // Too far for a tap: a swipe or a scroll, not a press on this tile.
        m_pressIsTap = false;
        m_longPress.reset();
    }
    QWidget::mouseMoveEvent(event);
}

void GridTile::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(event);
    // The distance is tested once more because the release can come at a point for which no move
    // event was seen.
    const bool tap =
        m_pressed && m_pressIsTap
        && (event->position().toPoint() - m_pressPosition).manhattanLength() <= QApplication::startDragDistance();
    // The press is over before the tap handler runs, so a change it makes to this tile meets no
    // pending press or long press.
    m_pressed = false;
    m_longPress.reset();
    if (tap && m_handlers.tapped)
        m_handlers.tapped(m_inputs.slot);
    event->accept();
}

bool GridTile::canAcceptTileDrop(const TileDragPayload &payload) const
{
    // Without a handler, no drop is accepted.
    return m_handlers.canAccept && m_handlers.canAccept(m_inputs.slot, payload);
}

void GridTile::tileDragHover(const TileDragPayload &payload, bool inside)
{
    m_dropHover = inside;
    // On leaving, the handler is not asked and the mark goes. The answer is kept, so painting does
    // not ask again.
    m_dropAccepted = inside && canAcceptTileDrop(payload);
    m_cacheStale = true;
    update();
    if (m_handlers.hover)
        m_handlers.hover(m_inputs.slot, payload, inside);
}

void GridTile::tileDropped(const TileDragPayload &payload)
{
    // The mark is taken away before the handler runs, as the drop may give this tile new inputs.
    m_dropHover = false;
    m_dropAccepted = false;
    m_cacheStale = true;
    update();
    if (m_handlers.dropped)
        m_handlers.dropped(m_inputs.slot, payload);
}

} // namespace bruneld
