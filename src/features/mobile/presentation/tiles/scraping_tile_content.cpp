/*
 * Draws a phone tile that shows scraped content: a value, a card, a spinner or the action's icon,
 * with a status line and a refresh pill where the layout has room. setInputs feeds the settings to
 * m_loop, and the loop calls back on changes; that callback brings the card face and the spinner
 * up to date and then asks for a repaint. paintEvent works from this state and changes none of the
 * faces. Cards are kept as copies in m_face and m_previousFace, so that the outgoing one can still
 * be painted during a cross-fade.
 */
#include "features/mobile/presentation/tiles/scraping_tile_content.h"

#include "app/app_strings.h"
#include "features/common/animation/scraping_tile_motion.h"
#include "features/common/painters/live_tile_paint.h"
#include "features/common/painters/material_icon_painter.h"
#include "features/common/painters/scraping_card_paint.h"
#include "shared/media/material_icons.h"
#include "shared/runtime/timer_source.h"
#include "state/app_state_scope.h"
#include "state/settings/ui_settings_state.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

namespace bruneld {

namespace {

const QColor failureRed = QColor::fromRgba(0xFFD75A44);

QRectF centred(QPointF centre, double side)
{
    return QRectF(centre.x() - side / 2, centre.y() - side / 2, side, side);
}

const TilePillLook phoneScrapingPill{.fontSize = 9, .borderAlpha = 0.35, .fillAlpha = 96};

} // namespace

ScrapingTileContent::ScrapingTileContent(AppStateScope &scope, SyncedImageLoader &images, QWidget *parent)
    : QWidget(parent)
    , m_scope(scope)
    , m_images(images)
    , m_cardFade(scope.timers(), [this] { update(); })
    , m_spinner(scope.timers(), [this] { update(); })
    , m_loop(scope, {.component = "Mobile", .logsFailures = false, .onScreen = [this] { return isVisible(); }}, [this] {
        syncCardFace();
        syncSpinner();
        update();
    })
{
    setObjectName(QStringLiteral("scraping-tile-content"));
    // Taps pass through to the widget underneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    // The fade rests at 1, its finished state, so the first card appears at once at full opacity.
    m_cardFade.jumpTo(1);
}

ScrapingTileContent::~ScrapingTileContent() = default;

// Decides how much work new inputs cause. The first call or a changed config restarts the loop, a
// changed tick alone refreshes it, and anything else, such as a new accent, only repaints.
void ScrapingTileContent::setInputs(const ActionButtonPreview &preview, const QColor &accent, int refreshTick)
{
    const PhoneScrapingConfig config = PhoneScrapingConfig::of(preview.payload);
    m_preview = preview;
    m_accent = accent;
    // Set before the restart or refresh below, so that the loop already has the new settings when
    // it runs.
    m_loop.setSettings(ScrapingTileSettings::of(preview.payload));
    if (!m_started || !(config == m_config)) {
        m_started = true;
        m_config = config;
        // Recording the tick here keeps the next call from adding a refresh for a tick that came
        // along with the restart.
        m_refreshTick = refreshTick;
        m_loop.restart();
        return;
    }
    if (refreshTick != m_refreshTick) {
        m_refreshTick = refreshTick;
        m_loop.refresh();
    }
    update();
}

QString ScrapingTileContent::statusText() const
{
    // Without a settings state the text is not Japanese.
    const bool japanese = m_scope.settings() && m_scope.settings()->language() == AppLanguage::japanese;
    return phoneScrapingStatusText({.settings = settings(),
                                    .loading = isLoading(),
                                    .error = error(),
                                    .hasValue = hasValue(),
                                    .cardCount = int(cards().size())},
                                   m_loop.hasLastUpdate(), japanese);
}

QString ScrapingTileContent::badgeText() const
{
    const ScrapedMediaCard *card = m_loop.activeCard();
    // The index is wrapped to the list's length: index 7 with 3 cards means the card at 1.
    return card ? scrapingCardBadge(QString::fromStdString(card->badge), cardIndex() % int(cards().size())) : QString();
}

QString ScrapingTileContent::positionText() const
{
    // The empty check must come first, as the remainder by zero cards is undefined.
    return cards().empty() ? QString() : scrapingCardCounter(cardIndex() % int(cards().size()), int(cards().size()));
}

ScrapingTileContent::Showing ScrapingTileContent::showing() const
{
    // The spinner is only for a load with nothing to show yet. While a refresh runs, the earlier
    // content stays.
    if (isLoading() && !hasValue())
        return Showing::spinner;
    if (settings().showsCards && m_loop.activeCard())
        return Showing::card;
    if (!settings().showsCards && hasValue())
        return Showing::value;
    return Showing::icon;
}

// Compares the active card with the face on show and starts a cross-fade when they differ. With no
// card to show, both faces are dropped, so a later card does not fade in from an outdated one.
void ScrapingTileContent::syncCardFace()
{
    const ScrapedMediaCard *card = settings().showsCards ? m_loop.activeCard() : nullptr;
    if (!card) {
        m_face.reset();
        m_previousFace.reset();
        return;
    }
    const int count = int(cards().size());
    const int index = cardIndex() % count;
    // Names what makes a face a different one: picture, title, badge and counter. The subtitle is
    // left out, so a card that differs only there is replaced in place without a fade.
    const QString key =
        QStringList{QString::fromStdString(card->imageUrl), QString::fromStdString(card->title),
                    scrapingCardBadge(QString::fromStdString(card->badge), index), scrapingCardCounter(index, count)}
            .join(u'|');
    if (m_face && m_face->key == key) {
        m_face->card = *card;
        return;
    }
    // A change in the middle of a fade turns the incoming face into the outgoing one and starts
    // again from 0; the older outgoing face is dropped. The first face has no predecessor and no
    // fade.
    if (m_face) {
        m_previousFace = std::move(m_face);
        m_cardFade.jumpTo(0);
        m_cardFade.animateTo(1, crossFade);
    }
    // Index and count are stored with the card, so an outgoing face keeps its own badge and
    // counter after the list has moved on.
    m_face = CardFace{.card = *card, .index = index, .count = count, .key = key};
}

void ScrapingTileContent::syncSpinner()
{
    syncScrapingSpinner(m_spinner, m_loop, isVisible());
}

void ScrapingTileContent::showEvent(QShowEvent *event)
{
    setScrapingMotionShown(m_loop, m_cardFade, m_spinner, true, isVisible());
    QWidget::showEvent(event);
}

void ScrapingTileContent::hideEvent(QHideEvent *event)
{
    setScrapingMotionShown(m_loop, m_cardFade, m_spinner, false, isVisible());
    QWidget::hideEvent(event);
}

QFont ScrapingTileContent::statusFont()
{
    return tileFont(10, QFont::DemiBold);
}

QString ScrapingTileContent::pillText() const
{
    // A refresh interval of 30 gives "30s"; zero or less gives no text and so no pill.
    return settings().refreshSeconds > 0 ? QString::number(settings().refreshSeconds) + u's' : QString();
}

ScrapingFaceLayout ScrapingTileContent::faceLayout() const
{
    const QString pill = pillText();
    // Measured at the origin, since only the size matters here. It needs the same look as the
    // painting in paintEvent, or the reserved room would not fit.
    const QSizeF pillSize = pill.isEmpty() ? QSizeF() : tilePillBox(pill, phoneScrapingPill, QPointF()).size();
    return scrapingFaceLayout(QSizeF(size()), pillSize, QFontMetricsF(statusFont()).height());
}

void ScrapingTileContent::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (m_preview.disabled)
        painter.setOpacity(0.45);
    const ScrapingFaceLayout layout = faceLayout();
    const QRectF content = layout.content;
    if (content.width() <= 0 || content.height() <= 0)
        return;

    if (!layout.pill.isEmpty())
        paintTilePill(painter, layout.pill.topRight(), pillText(), m_accent, phoneScrapingPill);

    switch (showing()) {
    case Showing::spinner:
        paintTileSpinner(painter, content.center(), std::min(22.0, content.height()), 2.5, m_accent, m_spinner.value());
        break;
    case Showing::card: {
        const double fade = m_cardFade.value();
        // The outgoing face is painted first and the new one over it. m_previousFace stays set
        // after the fade, so the test for fade < 1 is what stops it from being painted.
        if (m_previousFace && fade < 1)
            paintCard(painter, content, *m_previousFace, 1 - easeInCubic(fade));
        if (m_face)
            paintCard(painter, content, *m_face, m_previousFace && fade < 1 ? easeOutCubic(fade) : 1.0);
        break;
    }
    // The size starts at 0.8 of the height, held between 14 and 40: a height of 30 gives 24, a
    // height of 100 gives 40.
    case Showing::value: {
        // Large and heavy, scaled down as a whole to fit.
        QFont font = tileFont(std::clamp(content.height() * 0.8, 14.0, 40.0), QFont::Black);
        const QString text = value().trimmed();
        const QFontMetricsF metrics(font);
        const double width = metrics.horizontalAdvance(text);
        // Text 200 wide in a box 100 wide gives 0.5, so a size of 40 becomes 20. The lower bound
        // of 1 avoids a division by zero for empty text.
        const double scale =
            std::min({1.0, content.width() / std::max(1.0, width), content.height() / std::max(1.0, metrics.height())});
        // The cast rounds down, so rounding does not enlarge the text, and the size stays at least
        // 1 because Qt wants a positive pixel size.
        if (scale < 1)
            font.setPixelSize(std::max(1, int(font.pixelSize() * scale)));
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(content, Qt::AlignCenter | Qt::TextSingleLine, text);
        break;
    }
    case Showing::icon:
        paintMaterialIcon(painter, centred(content.center(), std::min(34.0, content.height())),
                          materialIconForCodePoint(m_preview.icon), m_accent);
        break;
    }

    // An empty status area means the layout has no place for the line.
    if (layout.status.isEmpty())
        return;
    const QFont font = statusFont();
    const QFontMetricsF metrics(font);
    painter.setFont(font);
    painter.setPen(error() ? failureRed : m_accent);
    painter.drawText(layout.status, Qt::AlignCenter,
                     metrics.elidedText(statusText(), Qt::ElideRight, layout.status.width()));
}

// Returns the picture if it is cached, else a null image for the card painter to deal with. A
// picture not yet cached is requested, and its arrival repaints the tile, which then comes back
// here and finds it.
QImage ScrapingTileContent::cardImage(const CardFace &face, const QRectF &box)
{
    // Only web addresses: a scraped page must not make the phone read its files.
    const std::optional<QString> address = scrapingCardPictureAddress(face.card.imageUrl);
    if (!address)
        return {};
    const double ratio = devicePixelRatioF();
    // The key holds the size in device pixels, rounded up: a box of 100.2 by 60 at a ratio of 2
    // asks for 201 by 120. A resized tile therefore looks up a different entry.
    const SyncedImageKey key{address->toStdString(),
                             QSize(int(std::ceil(box.width() * ratio)), int(std::ceil(box.height() * ratio))),
                             ImageFit::cover};
    if (key.size.isEmpty())
        return {};
    // A cached failure also ends here, so a broken picture is not requested again on every
    // repaint.
    if (const std::optional<SyncedImage> cached = m_images.cached(key))
        return cached->failed ? QImage() : cached->image;
    m_images.request(key, this, [this] { update(); });
    return {};
}

void ScrapingTileContent::paintCard(QPainter &painter, const QRectF &box, const CardFace &face, double opacity)
{
    // The base is transparent, so what lies behind the tile can show through; the placeholder icon
    // shrinks with low boxes.
    const ScrapingCardLook look{.radius = 18,
                                .base = Qt::transparent,
                                .placeholder = QColor(0x0c, 0x0e, 0x10, 230),
                                .placeholderIcon = std::min(36.0, box.height()),
                                .shadeTop = 15,
                                .shadeMiddle = std::nullopt,
                                .shadeBottom = 215,
                                .pillFont = 10,
                                .badgeAlpha = 1,
                                .badgeInk = 220,
                                .counterFill = 140,
                                .subtitleFont = 10,
                                .subtitleGap = 2,
                                .titleFont = tileFont(13, QFont::Black),
                                .titleLines = 2};
    paintScrapingCard(painter, box, look,
                      {.title = QString::fromStdString(face.card.title),
                       .subtitle = QString::fromStdString(face.card.subtitle),
                       .badge = scrapingCardBadge(QString::fromStdString(face.card.badge), face.index),
                       .counter = scrapingCardCounter(face.index, face.count)},
                      cardImage(face, box), true, materialIconForCodePoint(m_preview.icon), m_accent, opacity);
}

} // namespace bruneld
