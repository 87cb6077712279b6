#include "features/host/presentation/deck/desktop_fullscreen_tile.h"

#include "app/app_strings.h"
#include "domain/json_values.h"
#include "features/common/painters/live_tile_paint.h"
#include "features/common/painters/wrapped_lines.h"
#include "features/host/presentation/tiles/material_icon_view.h"
#include "features/host/presentation/tiles/tile_icon.h"
#include "features/host/presentation/tiles/tile_look.h"
#include "features/host/view_models/slot_grid.h"
#include "shared/payloads/timer_runtime_payload.h"
#include "state/app_state_scope.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace bruneld {

namespace {

using namespace std::chrono_literals;

constexpr double cornerRadius = 18;
const QColor finishedRed = QColor::fromRgba(0xFFD75A44);

} // namespace

DesktopDeckTile::DesktopDeckTile(AppStateScope &scope, QWidget *parent)
    : QWidget(parent)
    , m_scope(scope)
    , m_lookChange(scope.timers(), [this] { update(); })
{
    setObjectName(QStringLiteral("fullscreenTile"));
    setAttribute(Qt::WA_NoSystemBackground);
    m_lookChange.jumpTo(1);
}

DesktopDeckTile::~DesktopDeckTile() = default;

void DesktopDeckTile::setPointerObserver(QObject *observer)
{
    m_pointerObserver = observer;
    installEventFilter(observer);
    if (m_content)
        m_content->installEventFilter(observer);
}

void DesktopDeckTile::setTile(const ActionDefinition &action, bool placeholder, const std::string &profileId,
                              const std::optional<Json> &timerRuntime)
{
    const bool empty = placeholder || isEmptyActionSlot(action);
    Json display = action.kind == ActionKind::timer && !empty
                       ? mergeTimerRuntimePayload(action.payload, timerRuntime ? &*timerRuntime : nullptr)
                       : action.payload;
    const bool finished = action.kind == ActionKind::timer && !empty && timerIsFinishedPayload(display);
    const QColor accent = empty ? withAlpha(Qt::white, 0.12)
                          : finished
                              ? harmonizeAccent(finishedRed, QColor::fromRgba(deckTileSurface), 0.08)
                              : harmonizeAccent(accentColor(action.accentValue), QColor::fromRgba(deckTileSurface));
    // What this tile paints itself; a live content repaints its own changes.
    const bool changed = placeholder != m_placeholder || empty != m_empty || finished != m_finishedTimer
                         || accent != m_accent || action.label != m_action.label || action.subtitle != m_action.subtitle
                         || action.kind != m_action.kind || TileIconLook::of(action) != TileIconLook::of(m_action);
    m_action = action;
    m_placeholder = placeholder;
    m_empty = empty;
    m_profileId = profileId;
    m_displayPayload = std::move(display);
    m_finishedTimer = finished;
    m_accent = accent;
    setAccessibleName(shownLabel());

    if (!m_icon || m_icon->look() != TileIconLook::of(action)) {
        QObject::disconnect(m_iconRepaint);
        m_icon = empty ? nullptr : TileIcon::shared(action);
        ++m_iconGeneration;
        if (m_icon)
            m_iconRepaint = connect(m_icon.get(), &TileIcon::repaintNeeded, this, [this] {
                ++m_iconGeneration;
                update();
            });
    }

    const Look target = targetLook();
    if (!m_hasLook) {
        m_hasLook = true;
        m_fromLook = m_toLook = target;
    } else if (!(target == m_toLook)) {
        // A timer finishing, or the tile showing another action: the look eases over.
        m_fromLook = shownLook();
        m_toLook = target;
        m_lookChange.jumpTo(0);
        m_lookChange.animateTo(1, 220ms, easeOutCubic);
    }
    syncContent();
    if (changed)
        update();
}

DesktopDeckTile::Look DesktopDeckTile::targetLook() const
{
    if (m_empty)
        return {withAlpha(Qt::white, 0.03), withAlpha(Qt::white, 0.08), m_accent, 0};
    if (m_finishedTimer)
        return {withAlpha(finishedRed, 0.18), withAlpha(Qt::white, 0.16), m_accent, 0.20};
    return {withAlpha(Qt::white, 0.08), withAlpha(Qt::white, 0.16), m_accent, 0.20};
}

DesktopDeckTile::Look DesktopDeckTile::shownLook() const
{
    const double t = m_lookChange.value();
    if (t >= 1)
        return m_toLook;
    return {mixColors(m_fromLook.background, m_toLook.background, t), mixColors(m_fromLook.border, m_toLook.border, t),
            mixColors(m_fromLook.accent, m_toLook.accent, t), m_fromLook.glow + (m_toLook.glow - m_fromLook.glow) * t};
}

DeckTileSizeClass DesktopDeckTile::sizeClass() const
{
    return deckTileSizeClass(width(), height());
}

QRectF DesktopDeckTile::innerRect() const
{
    const double margin = sizeClass().innerMargin;
    return QRectF(rect()).adjusted(margin, margin, -margin, -margin);
}

LiveTileInputs DesktopDeckTile::contentInputs() const
{
    return {.action = m_action,
            .accent = m_accent,
            .compact = sizeClass().compact,
            .profileId = m_profileId,
            .timerPayload = m_displayPayload};
}

void DesktopDeckTile::syncContent()
{
    const LiveTileKind kind = m_empty ? LiveTileKind::none : liveTileKindFor(m_action);
    if (m_content && m_content->kind() != kind) {
        delete m_content;
        m_content = nullptr;
    }
    if (!m_content && kind != LiveTileKind::none) {
        m_content = makeLiveTileContent(m_scope, kind, this);
        if (m_content) {
            if (m_pointerObserver)
                m_content->installEventFilter(m_pointerObserver);
            m_content->setGeometry(innerRect().toRect());
            m_content->show();
        }
    }
    if (m_content)
        m_content->setInputs(contentInputs());
}

QString DesktopDeckTile::shownLabel() const
{
    if (m_empty)
        return pickText(m_scope, QStringLiteral("Empty"), QStringLiteral("空き"));
    return QString::fromStdString(m_action.label);
}

bool DesktopDeckTile::showsSubtitle() const
{
    return !m_content && deckTileShowsSubtitle(m_action, width(), height()) && !m_empty;
}

void DesktopDeckTile::resizeEvent(QResizeEvent *event)
{
    if (m_content) {
        m_content->setGeometry(innerRect().toRect());
        m_content->setInputs(contentInputs());
    }
    QWidget::resizeEvent(event);
}

void DesktopDeckTile::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        update();
    QWidget::changeEvent(event);
}

void DesktopDeckTile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Look look = shownLook();
    const bool subtitle = showsSubtitle();
    const PictureKey key{.look = look,
                         .size = size(),
                         .label = shownLabel(),
                         .subtitle = subtitle ? QString::fromStdString(trimmed(m_action.subtitle)) : QString(),
                         .empty = m_empty,
                         .content = m_content != nullptr,
                         .icon = m_iconGeneration};
    m_picture.draw(painter, QRectF(rect()), key, [&](QPainter &picture) { paintTile(picture, look); });
}

void DesktopDeckTile::paintTile(QPainter &painter, const Look &look)
{
    const QRectF body = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(body, cornerRadius, cornerRadius);
    painter.fillPath(shape, look.background);
    if (look.glow > 0) {
        // The accent's glow spreads from the upper left.
        const double reach = 0.9 * std::max(width(), height());
        QRadialGradient glow(QPointF(0, 0), reach);
        glow.setColorAt(0, withAlpha(look.accent, look.glow));
        glow.setColorAt(1, withAlpha(look.accent, 0));
        painter.fillPath(shape, glow);
    }
    painter.setPen(QPen(look.border, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape);
    if (m_content)
        return;

    // The standard content: icon, label and perhaps a subtitle, centred and scaled down to fit.
    const DeckTileSizeClass size = sizeClass();
    const QRectF inner = innerRect();
    QFont labelFont = tileFont(size.labelFontSize, QFont::Bold);
    const double lineHeight = size.labelFontSize * size.labelLineHeight;
    const QStringList lines = wrappedLines(shownLabel(), labelFont, inner.width(), size.labelMaxLines);
    const bool subtitle = showsSubtitle();
    const QFont subtitleFont = tileFont(size.subtitleFontSize, QFont::Normal);
    const QStringList subtitleLines =
        subtitle ? wrappedLines(QString::fromStdString(trimmed(m_action.subtitle)), subtitleFont, inner.width(), 2)
                 : QStringList();
    const double subtitleHeight =
        subtitleLines.isEmpty() ? 0 : 4 + subtitleLines.size() * QFontMetricsF(subtitleFont).height();
    const double height =
        size.iconSize + size.iconToLabel + std::max<qsizetype>(1, lines.size()) * lineHeight + subtitleHeight;
    const double scale = std::min(1.0, inner.height() / height);
    painter.save();
    painter.translate(inner.center());
    painter.scale(scale, scale);
    double y = -height / 2;
    const QRectF iconBox(-size.iconSize / 2.0, y, size.iconSize, size.iconSize);
    if (m_empty)
        paintNamedIcon(painter, iconBox, "add", look.accent);
    else if (m_icon)
        m_icon->paint(painter, iconBox, look.accent);
    y += size.iconSize + size.iconToLabel;
    const double width = inner.width() / scale;
    painter.setFont(labelFont);
    painter.setPen(m_empty ? withAlpha(Qt::white, 0.40) : QColor(Qt::white));
    for (const QString &line : lines) {
        painter.drawText(QRectF(-width / 2, y, width, lineHeight), Qt::AlignCenter, line);
        y += lineHeight;
    }
    if (!subtitleLines.isEmpty()) {
        y += 4;
        const double subtitleLine = QFontMetricsF(subtitleFont).height();
        painter.setFont(subtitleFont);
        painter.setPen(withAlpha(Qt::white, 0.62));
        for (const QString &line : subtitleLines) {
            painter.drawText(QRectF(-width / 2, y, width, subtitleLine), Qt::AlignCenter, line);
            y += subtitleLine;
        }
    }
    painter.restore();
}

void DesktopDeckTile::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !isClickable()) {
        event->ignore();
        return;
    }
    event->accept();
    m_pressed = true;
    m_pressPosition = event->position();
}

void DesktopDeckTile::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_pressed || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_pressed = false;
    event->accept();
    const QPointF moved = event->position() - m_pressPosition;
    // A drag that went further than a click is the deck's swipe, not a tap.
    if (!rect().contains(event->position().toPoint())
        || std::hypot(moved.x(), moved.y()) >= QApplication::startDragDistance())
        return;
    if (m_onTap)
        m_onTap();
}

} // namespace bruneld
