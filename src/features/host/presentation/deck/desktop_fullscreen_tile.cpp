/*
 * Paints one tile of the deck and turns a left press and release on it into a tap. setTile is the
 * way in: it derives the tile's state, icon and target look from an action, then makes, replaces
 * or updates the live child widget that some kinds of action need. Painting goes from paintEvent
 * through the tile's own cached picture to paintTile and paintBody, which takes its parts from an
 * image store shared by all tiles. That store has no lock, so painting belongs on the GUI thread.
 * A changed look eases from m_fromLook to m_toLook, driven by m_lookChange.
 */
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
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QTextLayout>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

namespace bruneld {

namespace {

using namespace std::chrono_literals;

constexpr double cornerRadius = 18;
const QColor finishedRed = QColor::fromRgba(0xFFD75A44);

// A part of a tile's body as it lands on the device: the fill, the glow's shade (white, coloured
// per tile) or the border.
struct BodyPartKey
{
    enum Part { fill, glow, border } part = fill;
    QSizeF size;
    QSize device;
    QPointF fraction;
    double scale = 1;
    QPainter::RenderHints hints;
    // The glow keeps one fixed value here, as its accent is applied afterwards; tiles of different
    // accents can then share one shade.
    QRgb colour = 0;
    double strength = 0;
    bool operator==(const BodyPartKey &) const = default;
};

QPainterPath bodyShape(QSizeF size)
{
    QPainterPath shape;
    // The half pixel inset puts the centre of the one pixel border line at 0.5, so the stroke
    // covers 0 to 1 and is not cut off at the tile's edge.
    shape.addRoundedRect(QRectF(QPointF(0, 0), size).adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius, cornerRadius);
    return shape;
}

// The radius follows the longer side: a 200 x 100 tile gets 180, so the glow has faded out before
// the lower right corner, about 224 away.
QRadialGradient glowGradient(QSizeF size, const QColor &accent, double strength)
{
    // The accent's glow spreads from the upper left.
    QRadialGradient glow(QPointF(0, 0), 0.9 * std::max(size.width(), size.height()));
    glow.setColorAt(0, withAlpha(accent, strength));
    glow.setColorAt(1, withAlpha(accent, 0));
    return glow;
}

// Antialiased fills of rounded shapes are slow in Qt's raster engine (each is handed to worker
// threads and waited for), and a large page shows hundreds of tiles at once: the parts are drawn
// once for every tile of a size and look, a tile's picture is made of blits.
const QImage &bodyPart(const QPainter &painter, const detail::CachedPaintingPlace &place, const BodyPartKey &key)
{
    // Shared by all tiles and searched in order, which stays cheap because the list is kept short.
    // The returned reference holds only until the next call, since adding or clearing entries can
    // move or destroy the image; use it before asking for another part.
    static std::vector<std::pair<BodyPartKey, QImage>> parts;
    for (const auto &[kept, image] : parts)
        if (kept == key)
            return image;
    // Parts of other sizes and looks are not kept: a few at a time.
    if (parts.size() >= 24)
        parts.clear();
    QImage image;
    detail::clearCachedPicture(image, place);
    {
        // The inner scope ends this painter before the image is moved into the store; an image
        // must not be moved while it is being painted on.
        QPainter part(&image);
        detail::setUpCachedPainter(part, place, painter.renderHints());
        const QPainterPath shape = bodyShape(key.size);
        const QColor colour = QColor::fromRgba(key.colour);
        if (key.part == BodyPartKey::fill) {
            part.fillPath(shape, colour);
        } else if (key.part == BodyPartKey::glow) {
            part.fillPath(shape, glowGradient(key.size, Qt::white, key.strength));
        } else {
            part.setPen(QPen(colour, 1));
            part.setBrush(Qt::NoBrush);
            part.drawPath(shape);
        }
    }
    parts.emplace_back(key, std::move(image));
    return parts.back().second;
}

// The white shade in the accent: as the glow's gradient in that colour would fill it.
QImage tintedGlow(const QImage &shade, const QColor &accent)
{
    // The shade is white, so its alpha alone says how strong the glow is at a pixel. The table
    // holds the premultiplied accent scaled by each possible alpha: a channel of 200 at alpha 128
    // gives (25600 + 127) / 255 = 100. A pixel then costs one lookup.
    const QRgb colour = qPremultiply(accent.rgba());
    std::array<QRgb, 256> byAlpha{};
    for (int alpha = 0; alpha < 256; ++alpha) {
        const auto times = [alpha](int channel) { return (channel * alpha + 127) / 255; };
        byAlpha[std::size_t(alpha)] =
            qRgba(times(qRed(colour)), times(qGreen(colour)), times(qBlue(colour)), times(qAlpha(colour)));
    }
    // The table's values are already premultiplied and go in unchanged, so the target needs this
    // format.
    QImage tinted(shade.size(), QImage::Format_ARGB32_Premultiplied);
    // Without the ratio the picture would be taken for a larger one on a scaled display.
    tinted.setDevicePixelRatio(shade.devicePixelRatio());
    for (int y = 0; y < shade.height(); ++y) {
        const auto *from = reinterpret_cast<const QRgb *>(shade.constScanLine(y));
        auto *to = reinterpret_cast<QRgb *>(tinted.scanLine(y));
        for (int x = 0; x < shade.width(); ++x)
            to[x] = byAlpha[std::size_t(qAlpha(from[x]))];
    }
    return tinted;
}

} // namespace

DesktopDeckTile::DesktopDeckTile(AppStateScope &scope, QWidget *parent)
    : QWidget(parent)
    , m_scope(scope)
    , m_lookChange(scope.timers(), [this] { update(); })
{
    setObjectName(QStringLiteral("fullscreenTile"));
    setAttribute(Qt::WA_NoSystemBackground);
    // At 1 no change is running and shownLook gives m_toLook as it is.
    m_lookChange.jumpTo(1);
}

DesktopDeckTile::~DesktopDeckTile() = default;

void DesktopDeckTile::setPointerObserver(QObject *observer)
{
    // Kept because live content may be made later; syncContent then installs the same observer on
    // it, so this may be called before or after setTile.
    m_pointerObserver = observer;
    installEventFilter(observer);
    if (m_content)
        m_content->installEventFilter(observer);
}

void DesktopDeckTile::setTile(const ActionDefinition &action, bool placeholder, const std::string &profileId,
                              const std::optional<Json> &timerRuntime)
{
    const bool empty = placeholder || isEmptyActionSlot(action);
    // A timer shows its stored payload merged with the running state, if there is one. The same
    // merged payload decides whether it is finished and goes to the live content, so the two
    // agree.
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
    // The comparisons above need the old values, so nothing may be assigned before them.
    m_action = action;
    m_placeholder = placeholder;
    m_empty = empty;
    m_profileId = profileId;
    m_displayPayload = std::move(display);
    m_finishedTimer = finished;
    m_accent = accent;
    setAccessibleName(shownLabel());

    if (!m_icon || m_icon->look() != TileIconLook::of(action)) {
        // The icon is shared and may outlive this tile's use of it; left connected, the old one
        // would go on repainting this tile.
        QObject::disconnect(m_iconRepaint);
        m_icon = empty ? nullptr : TileIcon::shared(action);
        ++m_iconGeneration;
        if (m_icon)
            m_iconRepaint = connect(m_icon.get(), &TileIcon::repaintNeeded, this, [this] {
                // An icon can change its pixels while its look stays equal. The counter is part of
                // the picture's key, so raising it makes the cached picture out of date; update()
                // alone would draw the old one again.
                ++m_iconGeneration;
                update();
            });
    }

    const Look target = targetLook();
    if (!m_hasLook) {
        m_hasLook = true;
        // The first look is taken over at once, so a new tile does not fade in from default
        // colours.
        m_fromLook = m_toLook = target;
    } else if (!(target == m_toLook)) {
        // A timer finishing, or the tile showing another action: the look eases over.
        m_fromLook = shownLook();
        // Replaced only after shownLook has run, since that mixes towards the old target. A change
        // in the middle of an ease thus starts from the colours on screen and does not jump.
        m_toLook = target;
        m_lookChange.jumpTo(0);
        m_lookChange.animateTo(1, 220ms, easeOutCubic);
    }
    // Comes after the assignments because contentInputs reads the action, accent, profile id and
    // payload from the members.
    syncContent();
    if (changed)
        update();
}

DesktopDeckTile::Look DesktopDeckTile::targetLook() const
{
    // A glow of 0 lets paintBody skip that layer for empty slots.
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

// Keeps the live child in step with the action: one of the wrong kind is deleted, a missing one is
// made, and one of the right kind is kept and only given new inputs. If none can be made,
// m_content stays null and the tile paints icon and label itself.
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
            // Placed before it is shown, so it does not first appear at a default position.
            m_content->setGeometry(innerRect().toRect());
            m_content->show();
        }
    }
    if (m_content)
        m_content->setInputs(contentInputs());
}

QString DesktopDeckTile::shownLabel() const
{
    // The text is picked at each call, so the tile follows a language change without a new
    // setTile.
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
        // The inputs carry the compact flag, which depends on the tile's size, so they are sent
        // again along with the new place.
        m_content->setInputs(contentInputs());
    }
    QWidget::resizeEvent(event);
}

void DesktopDeckTile::changeEvent(QEvent *event)
{
    // A repaint is enough: the label is part of the picture's key, so a changed text leads to a
    // new picture.
    if (event->type() == QEvent::LanguageChange)
        update();
    QWidget::changeEvent(event);
}

bool DesktopDeckTile::event(QEvent *event)
{
    // The tile paints every pixel of itself with its own colours and fonts, and the window's style
    // sheet has no rule for it: polishing it under that sheet (matching every rule, setting its
    // palette and font) was the larger part of making one, and a page shows hundreds at once.
    if (event->type() == QEvent::Polish) {
        // QWidget would set this flag itself while handling the event, but the event does not get
        // that far.
        setAttribute(Qt::WA_WState_Polished);
        return true;
    }
    return QWidget::event(event);
}

void DesktopDeckTile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Look look = shownLook();
    const bool subtitle = showsSubtitle();
    // Whatever paintTile draws from has to be in this key, or a change of it would leave the old
    // picture standing. The content flag is there because a tile with live content paints only its
    // body, and the subtitle is left blank when hidden, so edits to it then cost no new picture.
    const PictureKey key{.look = look,
                         .size = size(),
                         .label = shownLabel(),
                         .subtitle = subtitle ? QString::fromStdString(trimmed(m_action.subtitle)) : QString(),
                         .empty = m_empty,
                         .content = m_content != nullptr,
                         .icon = m_iconGeneration};
    m_picture.draw(painter, QRectF(rect()), key, [&](QPainter &picture) { paintTile(picture, look); });
}

// Draws fill, glow and border in that order, so the border stays on top. A settled look is put
// together from shared images; during an ease, or when the painter offers no place for a cached
// picture, the same three layers are drawn straight from the path.
void DesktopDeckTile::paintBody(QPainter &painter, const Look &look)
{
    const QSizeF size = QSizeF(this->size());
    const std::optional<detail::CachedPaintingPlace> place = detail::cachedPaintingPlace(painter, QRectF(rect()));
    // While the look eases over, each frame has colours of its own: drawn directly.
    if (place && look == m_toLook) {
        const BodyPartKey on{.size = size,
                             .device = place->size,
                             .fraction = place->fraction,
                             .scale = place->scale,
                             .hints = painter.renderHints()};
        const auto part = [&](BodyPartKey::Part which, const QColor &colour, double strength) {
            BodyPartKey key = on;
            key.part = which;
            key.colour = colour.rgba();
            key.strength = strength;
            return key;
        };
        detail::blitCachedPainting(painter, bodyPart(painter, *place, part(BodyPartKey::fill, look.background, 0)),
                                   *place);
        // The shade is stored for its strength only and coloured here for this tile; the tinted
        // copy is not stored, but the tile's own picture keeps the result.
        if (look.glow > 0)
            detail::blitCachedPainting(
                painter, tintedGlow(bodyPart(painter, *place, part(BodyPartKey::glow, {}, look.glow)), look.accent),
                *place);
        detail::blitCachedPainting(painter, bodyPart(painter, *place, part(BodyPartKey::border, look.border, 0)),
                                   *place);
        return;
    }
    const QPainterPath shape = bodyShape(size);
    painter.fillPath(shape, look.background);
    if (look.glow > 0)
        painter.fillPath(shape, glowGradient(size, look.accent, look.glow));
    painter.setPen(QPen(look.border, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape);
}

void DesktopDeckTile::paintTile(QPainter &painter, const Look &look)
{
    paintBody(painter, look);
    // The live child draws the inside, so the tile adds only the body behind it.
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
    // The 4 is the gap above the first line, added again when drawing; the two must stay equal or
    // the block is no longer centred.
    const double subtitleHeight =
        subtitleLines.isEmpty() ? 0 : 4 + subtitleLines.size() * QFontMetricsF(subtitleFont).height();
    // A label without lines still counts as one, so the icon sits as high as it does over a
    // one-line label.
    const double height =
        size.iconSize + size.iconToLabel + std::max<qsizetype>(1, lines.size()) * lineHeight + subtitleHeight;
    // Only ever shrinks: content 80 high in an inner height of 60 is scaled by 0.75, while content
    // that fits stays at 1.
    const double scale = std::min(1.0, inner.height() / height);
    painter.save();
    // With the origin at the centre, the scaling keeps the block centred and y can start at minus
    // half its height.
    painter.translate(inner.center());
    painter.scale(scale, scale);
    double y = -height / 2;
    const QRectF iconBox(-size.iconSize / 2.0, y, size.iconSize, size.iconSize);
    if (m_empty)
        paintNamedIcon(painter, iconBox, "add", look.accent);
    else if (m_icon)
        m_icon->paint(painter, iconBox, look.accent);
    y += size.iconSize + size.iconToLabel;
    // Divided by the scale so the text boxes still span the inner width once scaled: 120 at 0.75
    // becomes 160, which lands as 120 again. The lines were wrapped to the unscaled width and so
    // fit in it.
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
        // An ignored press goes on to the parent widget, so a tile that cannot be clicked does not
        // swallow it.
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
    // Cleared before the checks below, so a release that turns out to be no tap still ends the
    // press.
    m_pressed = false;
    event->accept();
    // Measured in a straight line from the press: with a drag distance of 10, a move of 6 across
    // and 8 down makes exactly 10 and is no longer a tap.
    const QPointF moved = event->position() - m_pressPosition;
    // A drag that went further than a click is the deck's swipe, not a tap.
    if (!rect().contains(event->position().toPoint())
        || std::hypot(moved.x(), moved.y()) >= QApplication::startDragDistance())
        return;
    // Placeholders are given an empty callback, and calling an empty std::function would throw.
    if (m_onTap)
        m_onTap();
}

} // namespace bruneld
