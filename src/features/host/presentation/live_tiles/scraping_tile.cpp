/*
 * Shows the result of a scraping action in a dark panel: a text, a card, a spinner or the action's
 * icon, with a period pill, a status line and a label where the height allows. New settings
 * restart the fetch loop; its callback brings the card face and the spinner up to date and then
 * asks for a repaint. Painting reads that state and the loop's values, and fetches nothing itself.
 * The layout helpers and the painting use the same thresholds and fonts, so a change to one side
 * must be made on the other.
 */
#include "features/host/presentation/live_tiles/scraping_tile.h"

#include "app/app_strings.h"
#include "app/app_theme.h"
#include "features/common/animation/scraping_tile_motion.h"
#include "features/common/painters/live_tile_paint.h"
#include "features/common/painters/material_icon_painter.h"
#include "features/common/painters/scraping_card_paint.h"
#include "features/host/presentation/tiles/picture_cache.h"
#include "shared/runtime/timer_source.h"
#include "state/app_state_scope.h"
#include "state/settings/ui_settings_state.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace bruneld {

namespace {

using namespace std::chrono_literals;

// The value is read as alpha, red, green, blue, so the leading FF makes it opaque.
const QColor failureRed = QColor::fromRgba(0xFFD75A44);

void paintIcon(QPainter &painter, const QRectF &box, std::int64_t codePoint, const QColor &colour)
{
    paintMaterialIcon(painter, box, materialIconForCodePoint(std::uint32_t(codePoint)), colour);
}

QRectF centred(QPointF centre, double size)
{
    return QRectF(centre.x() - size / 2, centre.y() - size / 2, size, size);
}

} // namespace

// The loop is declared after both animations and so is destroyed before them, which matters
// because its callback uses them.
ScrapingTile::ScrapingTile(AppStateScope &scope, QWidget *parent)
    : LiveTileContent(parent)
    , m_scope(scope)
    , m_cardFade(scope.timers(), [this] { update(); })
    , m_spinner(scope.timers(), [this] { update(); })
    , m_loop(scope, {.component = "Host", .logsFailures = true}, [this] {
        // Both are synced before the repaint is asked for, so the paint finds the face and the
        // spinner that belong to the loop's new state.
        syncCardFace();
        syncSpinner();
        update();
    })
{
    setObjectName(QStringLiteral("desktopScrapingPreview"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    // The fade rests at 1, its finished state, so a first card with no face before it is drawn at
    // full opacity.
    m_cardFade.jumpTo(1);
}

ScrapingTile::~ScrapingTile() = default;

void ScrapingTile::setInputs(const LiveTileInputs &inputs)
{
    const ScrapingTileSettings settings = ScrapingTileSettings::of(inputs.action.payload);
    // Compared before m_inputs is overwritten below; afterwards there would be no old values left
    // to compare with.
    const bool looksDifferent = inputs.accent != m_inputs.accent || inputs.compact != m_inputs.compact
                                || inputs.action.label != m_inputs.action.label
                                || inputs.action.iconCodePoint != m_inputs.action.iconCodePoint;
    m_inputs = inputs;
    // The first call starts the loop even if the settings equal the ones it was built with. Later,
    // a new accent or label just repaints and leaves the running fetches alone, while changed
    // settings start over.
    if (!m_started || !(settings == m_loop.settings())) {
        m_started = true;
        m_loop.setSettings(settings);
        m_loop.restart();
    } else if (looksDifferent) {
        update();
    }
}

QString ScrapingTile::statusText() const
{
    const bool japanese = m_scope.settings() && m_scope.settings()->language() == AppLanguage::japanese;
    return scrapingStatusText({.settings = settings(),
                               .loading = isLoading(),
                               .error = error(),
                               .hasValue = hasValue(),
                               .cardCount = int(cards().size())},
                              japanese);
}

QString ScrapingTile::badgeText() const
{
    const ScrapedMediaCard *card = m_loop.activeCard();
    // The index is wrapped to the list length: index 7 with 3 cards gives 1. The division is
    // reached just when there is an active card.
    return card ? scrapingCardBadge(QString::fromStdString(card->badge), cardIndex() % int(cards().size())) : QString();
}

// The order of the tests is the order of precedence: too little room beats loading, and loading
// beats content.
ScrapingTile::Showing ScrapingTile::showing() const
{
    if (std::min(width(), height()) <= 18)
        return Showing::iconOnly;
    // The spinner is for a load with nothing to show yet; a refresh keeps the old value in view.
    if (isLoading() && !hasValue())
        return Showing::spinner;
    if (settings().showsCards && m_loop.activeCard())
        return Showing::card;
    if (!settings().showsCards && hasValue())
        return Showing::value;
    // Also the outcome when cards are asked for but none is active, even if the loop holds a
    // value.
    return Showing::icon;
}

bool ScrapingTile::showsCardPicture() const
{
    return m_face && m_face->picture && m_face->picture->state() == Picture::State::ready;
}

// Brings m_face in line with the loop's active card. The loop's callback runs it on each change,
// so it must do nothing costly when the same card is still on show.
void ScrapingTile::syncCardFace()
{
    const ScrapedMediaCard *card = settings().showsCards ? m_loop.activeCard() : nullptr;
    if (!card) {
        if (m_face) {
            // The old face is kept so that a card arriving during this fade is blended over it. A
            // moved-from optional still counts as filled, hence the reset.
            m_previousFace = std::move(m_face);
            m_face.reset();
            m_cardFade.jumpTo(0);
            m_cardFade.animateTo(1, 280ms);
        }
        return;
    }
    const int count = int(cards().size());
    const int index = cardIndex() % count;
    const QString badge = scrapingCardBadge(QString::fromStdString(card->badge), index);
    const QString counter = scrapingCardCounter(index, count);
    // The key tells whether the card is the same one. The counter is part of it, so the same
    // picture and title at another place in the list, or in a longer list, make a new face.
    const QString key =
        QStringList{QString::fromStdString(card->imageUrl), QString::fromStdString(card->title), badge, counter}.join(
            u'|');
    if (m_face && m_face->key == key) {
        // The subtitle is not in the key, so the card is copied again to pick up a new one without
        // touching the picture or the fade.
        m_face->card = *card;
        return;
    }
    // The picture stays null when the card gives no usable address; paintCard then asks for the
    // placeholder.
    CardFace face{.card = *card, .index = index, .count = count, .picture = nullptr, .key = key};
    if (const std::optional<QString> address = scrapingCardPictureAddress(card->imageUrl)) {
        face.picture = PictureCache::forRun().acquire(*address);
        // The tile is the connection's context, so a picture that finishes after the tile is gone
        // calls nothing.
        connect(face.picture.get(), &Picture::finished, this, [this] { update(); });
    }
    // The next card of the same list takes the place at once: one repaint per turn. A new list
    // fades in over the last one.
    const bool turn = m_face && m_face->count == count;
    if (m_face && !turn) {
        m_previousFace = std::move(m_face);
        m_cardFade.jumpTo(0);
        m_cardFade.animateTo(1, 280ms);
    } else if (turn) {
        m_previousFace.reset();
        m_cardFade.jumpTo(1);
    }
    // With no face before this one, neither branch ran and the fade goes on from where it was.
    m_face = std::move(face);
}

void ScrapingTile::syncSpinner()
{
    syncScrapingSpinner(m_spinner, m_loop, isVisible());
}

void ScrapingTile::showEvent(QShowEvent *event)
{
    setScrapingMotionShown(m_loop, m_cardFade, m_spinner, true, isVisible());
    LiveTileContent::showEvent(event);
}

void ScrapingTile::hideEvent(QHideEvent *event)
{
    setScrapingMotionShown(m_loop, m_cardFade, m_spinner, false, isVisible());
    LiveTileContent::hideEvent(event);
}

// The panel gives up the strip below it that the label takes. The heights 56 and 72, the gaps and
// the font must match the label part of paintTile, or the label would overlap the panel or be cut
// off.
QRectF ScrapingTile::panelRect() const
{
    const bool compact = m_inputs.compact;
    double panelHeight = height();
    if (height() >= (compact ? 56 : 72))
        panelHeight -= (compact ? 6 : 8) + QFontMetricsF(tileFont(compact ? 10 : 11, QFont::Bold)).height();
    return QRectF(0, 0, width(), std::max(0.0, panelHeight));
}

bool ScrapingTile::showsStatusLine() const
{
    return height() >= (m_inputs.compact ? 38 : 48);
}

bool ScrapingTile::showsPill() const
{
    const bool compact = m_inputs.compact;
    if (settings().refreshSeconds <= 0 || height() < (compact ? 44 : 56))
        return false;
    // In a short panel the pill gives way, so the content keeps a line of room; the status line
    // tells the period too.
    return contentRect(true).height() >= (compact ? 14 : 18);
}

QRectF ScrapingTile::contentRect() const
{
    return contentRect(showsPill());
}

// Panel less margin, pill and status line. Height can run out in a small tile, so callers must
// cope with an empty or negative rectangle.
QRectF ScrapingTile::contentRect(bool withPill) const
{
    const bool compact = m_inputs.compact;
    const QRectF panel = panelRect();
    // The margin is 12% of the height, held between 3 and 8 or 10 pixels. When not compact, a
    // height of 50 gives 6, 100 gives 10 and 20 gives 3. paintTile repeats this formula for the
    // pill and the status line.
    const double margin = std::min(compact ? 8.0 : 10.0, std::max(0.12 * height(), 3.0));
    QRectF inner = panel.adjusted(margin, margin, -margin, -margin);
    if (withPill)
        inner.setTop(inner.top() + QFontMetricsF(tileFont(compact ? 8 : 9, QFont::ExtraBold)).height() + 4 + 6);
    if (showsStatusLine())
        inner.setBottom(inner.bottom() - QFontMetricsF(tileFont(compact ? 9 : 10, QFont::DemiBold)).height()
                        - (compact ? 4 : 6));
    return inner;
}

void ScrapingTile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const Showing shown = showing();
    if (shown == Showing::card) {
        // Forgets the last key, so a spinner that follows a card is drawn directly at its first
        // paint. Cards skip the cache because their picture and fade can change between paints.
        m_lastPicture.reset();
        paintTile(painter);
        return;
    }
    // The key must hold each value that paintTile reads outside the card case; one left out would
    // leave an old picture on show. The spinner's value counts just while it is drawn, so it
    // cannot spoil the key of a still tile.
    const PictureKey key{.size = size(),
                         .compact = m_inputs.compact,
                         .accent = m_inputs.accent,
                         .icon = m_inputs.action.iconCodePoint,
                         .label = m_inputs.action.label,
                         .showing = int(shown),
                         .pill = showsPill(),
                         .refreshSeconds = settings().refreshSeconds,
                         .value = value(),
                         .status = statusText(),
                         .error = error().has_value(),
                         .spinner = shown == Showing::spinner ? m_spinner.value() : 0.0};
    // A spinner that turns is drawn as it is until it stops; anything else is kept whole from its
    // first paint on, so that paint and the later ones give the same pixels (a glyph drawn into
    // a transparent picture is smoothed a little differently from one drawn in place).
    const bool settled = shown != Showing::spinner || m_lastPicture == key;
    // Stored after the comparison above. A spinner painted at 0.1 and then 0.2 differs and is
    // drawn directly; a second paint at 0.2 matches and is cached.
    m_lastPicture = key;
    if (settled)
        m_picture.draw(painter, QRectF(rect()), key, [this](QPainter &picture) { paintTile(picture); });
    else
        paintTile(painter);
}

void ScrapingTile::paintTile(QPainter &painter)
{
    const bool compact = m_inputs.compact;
    const QColor accent = m_inputs.accent;
    const double side = std::min(width(), height());
    const std::int64_t codePoint = m_inputs.action.iconCodePoint;

    if (side <= 18) {
        // The icon fills the tile within limits: a side of 6 gives 8, 12 gives 12, and 18 gives 16
        // when compact.
        paintIcon(painter, centred(rect().center(), std::clamp(side, 8.0, compact ? 16.0 : 20.0)), codePoint, accent);
        return;
    }

    const QRectF panel = panelRect();
    painter.setPen(QPen(withAlpha(accent, 0.30), 1));
    painter.setBrush(QColor(0, 0, 0, 173));
    // The half-pixel inset puts the one-pixel border on whole pixels and keeps it inside the
    // widget.
    painter.drawRoundedRect(panel.adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    const double margin = std::min(compact ? 8.0 : 10.0, std::max(0.12 * height(), 3.0));
    const QRectF inner = panel.adjusted(margin, margin, -margin, -margin);

    if (showsPill())
        paintTilePill(painter, inner.topRight(), QString::number(settings().refreshSeconds) + u's', accent,
                      {.fontSize = compact ? 8.0 : 9.0});

    const QRectF content = contentRect();
    switch (showing()) {
    // Cannot occur here, as tiles of 18 pixels or less returned above; the case completes the
    // switch.
    case Showing::iconOnly:
        break;
    case Showing::spinner: {
        const double size = compact ? 20 : 24;
        paintTileSpinner(painter, content.center(), size, 2.5, accent, m_spinner.value());
        break;
    }
    case Showing::card: {
        const double fade = m_cardFade.value();
        // At fade 0 the old face is opaque and the new one clear; at 1 the old one is skipped.
        // Without an old face the new one is opaque at once, whatever the fade says.
        if (m_previousFace && fade < 1)
            paintCard(painter, content, *m_previousFace, 1 - easeInCubic(fade));
        if (m_face)
            paintCard(painter, content, *m_face, m_previousFace && fade < 1 ? easeOutCubic(fade) : 1.0);
        break;
    }
    case Showing::value: {
        // The size is 38% of the shorter side within limits: when not compact, a side of 100 gives
        // 38, 200 is capped at 44 and 40 is raised to 18.
        QFont font = tileFont(std::min(compact ? 28.0 : 44.0, std::max(0.38 * side, 18.0)), QFont::Black);
        // Scaled down to fit the content box both ways.
        const QFontMetricsF metrics(font);
        const double textWidth = metrics.horizontalAdvance(value().trimmed());
        // Height is fitted first, then width. A text 200 wide and 60 high in a box of 80 by 30
        // first gets 0.5, is still 100 wide, and ends at 0.4.
        double scale = metrics.height() > content.height() ? content.height() / metrics.height() : 1.0;
        if (textWidth * scale > content.width() && textWidth > 0)
            scale = content.width() / textWidth;
        // Qt needs a pixel size above zero, and a box without height would give a scale of zero or
        // less.
        if (scale < 1)
            font.setPixelSize(std::max(1, int(font.pixelSize() * scale)));
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(content, Qt::AlignCenter | Qt::TextSingleLine, value().trimmed());
        break;
    }
    case Showing::icon:
        paintIcon(painter, centred(content.center(), std::min(compact ? 22.0 : 28.0, std::max(0.28 * side, 14.0))),
                  codePoint, accent);
        break;
    }

    if (showsStatusLine()) {
        const QFont font = tileFont(compact ? 9 : 10, QFont::DemiBold);
        const QFontMetricsF metrics(font);
        painter.setFont(font);
        painter.setPen(error() ? failureRed : withAlpha(accent, 0.96));
        // The line sits at the bottom of the inner box, in the strip that contentRect left free
        // for the same font.
        const QRectF line(inner.left(), inner.bottom() - metrics.height(), inner.width(), metrics.height());
        painter.drawText(line, Qt::AlignCenter, metrics.elidedText(statusText(), Qt::ElideRight, line.width()));
    }

    // The same condition as in panelRect, which shortened the panel by this gap and line height.
    if (height() >= (compact ? 56 : 72)) {
        const QFont font = tileFont(compact ? 10 : 11, QFont::Bold);
        const QFontMetricsF metrics(font);
        painter.setFont(font);
        painter.setPen(Qt::white);
        const QRectF line(0, panel.bottom() + (compact ? 6 : 8), width(), metrics.height());
        painter.drawText(line, Qt::AlignHCenter | Qt::AlignTop,
                         metrics.elidedText(QString::fromStdString(m_inputs.action.label), Qt::ElideRight, width()));
    }
}

void ScrapingTile::paintCard(QPainter &painter, const QRectF &box, const CardFace &face, double opacity)
{
    const bool compact = m_inputs.compact;
    const ScrapingCardLook look{.radius = 10,
                                .base = QColor(0, 0, 0, 56),
                                .placeholder = QColor(0, 0, 0, 51),
                                .placeholderIcon = compact ? 24.0 : 30.0,
                                .shadeTop = 20,
                                .shadeMiddle = 41,
                                .shadeBottom = 209,
                                .pillFont = compact ? 9.0 : 10.0,
                                .badgeAlpha = 0.88,
                                .badgeInk = 219,
                                .counterFill = 122,
                                .subtitleFont = compact ? 9.0 : 10.0,
                                .subtitleGap = 4,
                                .titleFont = tileFont(compact ? 11 : 13, QFont::Bold),
                                .titleLines = compact ? 2 : 3};
    const bool ready = face.picture && face.picture->state() == Picture::State::ready;
    // False just while a picture is neither ready nor failed: the card then gets no image and no
    // placeholder, so the icon does not flash up before the picture.
    const bool placeholder = !face.picture || face.picture->state() == Picture::State::failed || ready;
    // Badge and counter come from the face's own index and count, not the loop's, so a face that
    // fades out keeps its own numbers after the loop has moved on.
    paintScrapingCard(painter, box, look,
                      {.title = QString::fromStdString(face.card.title),
                       .subtitle = QString::fromStdString(face.card.subtitle),
                       .badge = scrapingCardBadge(QString::fromStdString(face.card.badge), face.index),
                       .counter = scrapingCardCounter(face.index, face.count)},
                      ready ? face.picture->image() : QImage(), placeholder,
                      materialIconForCodePoint(std::uint32_t(m_inputs.action.iconCodePoint)), m_inputs.accent, opacity);
}

} // namespace bruneld
