/*
 * Scrolls one line of custom text, market quotes or feed headlines in a tile and turns taps into
 * actions or opened links. A changed payload or a due timer runs refreshContent, which sets the
 * text at once or starts a detached fetch that returns through finishRefresh. Both ways end in
 * syncMarquee, which hands the child marquee its text, colour and items. A generation number ties
 * each fetch to its refresh, and hiding or showing the tile stops or resumes the timer. The still
 * part of the face comes from a cached picture, so scrolling does not redraw it.
 */
#include "features/mobile/presentation/deck/lcd_ticker_card.h"

#include "app/app_theme.h"
#include "features/mobile/presentation/deck/span_badge.h"
#include "features/mobile/presentation/tiles/ticker_marquee.h"
#include "features/mobile/view_models/deck_packing.h"
#include "features/mobile/view_models/phone_accent.h"
#include "platform/phone/phone_services.h"
#include "shared/runtime/detached_task.h"
#include "shared/runtime/timer_source.h"
#include "shared/scraping/http_fetch.h"
#include "state/app_state_scope.h"
#include "state/mobile_views.h"
#include "state/settings/ui_settings_state.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <chrono>

namespace bruneld {

namespace {

constexpr double tileRadius = 20;
constexpr double screenRadius = 12;
constexpr double inset = 8;

QFont labelFont()
{
    QFont font = AppTheme::font(TextStyle::labelMedium);
    font.setBold(true);
    return font;
}

// Only web links open; any other headline reads as one without a link, so its tap reaches the
// tile.
std::vector<FeedItem> withWebLinksOnly(std::vector<FeedItem> items)
{
    // The list is the caller's copy, so clearing a link here leaves the stored feed items as they
    // were fetched.
    for (FeedItem &item : items)
        if (!item.url.isEmpty() && !isWebUrl(QUrl(item.url)))
            item.url.clear();
    return items;
}

} // namespace

LcdTickerCard::LcdTickerCard(const DeckTileContext &context, QWidget *parent)
    : DeckTileView(parent)
    , m_context(context)
    , m_marquee(new TickerMarquee(this))
{
    m_marquee->setObjectName(QStringLiteral("lcd-ticker-marquee"));
    m_marquee->setOnOpenLink([this](const QString &url) { openLink(url); });
    // Presses the tile does not take go on to the deck beneath, which keeps its swipes; the
    // tile watches the same pointer there to tell a tap.
    if (parent)
        parent->installEventFilter(this);
}

LcdTickerCard::~LcdTickerCard() = default;

void LcdTickerCard::setPreview(const ActionButtonPreview &preview)
{
    // Every refresh of the deck (a timer's tick) hands the same preview again.
    if (m_hasPreview && preview == m_preview)
        return;
    const std::string payloadText = preview.payload.dump();
    // Payloads are compared as text, so a new label or colour alone restyles the marquee without
    // another fetch.
    const bool payloadChanged = !m_hasPreview || payloadText != m_payloadText;
    m_hasPreview = true;
    m_preview = preview;
    m_payloadText = payloadText;
    setAccessibleName(QString::fromStdString(m_preview.label));
    // The span and the label decide where the text scrolls.
    placeMarquee();
    if (payloadChanged)
        refreshContent();
    else
        syncMarquee();
    update();
}

QColor LcdTickerCard::accent() const
{
    return phone::harmonizeAccent(QColor::fromRgba(m_preview.color), Qt::black);
}

QString LcdTickerCard::fallbackText() const
{
    return lcdTickerFallbackText(m_preview.payload, QString::fromStdString(m_preview.label));
}

QString LcdTickerCard::shownText() const
{
    return m_displayText.isEmpty() ? fallbackText() : m_displayText;
}

void LcdTickerCard::armRefreshTimer(std::chrono::milliseconds delay, bool periodic)
{
    auto tick = [this] {
        // A tick that finds the tile off screen fetches nothing; it marks the tile paused, so
        // showEvent picks the refresh up again.
        if (!isVisible()) {
            pauseRefreshes();
            return;
        }
        refreshContent();
    };
    // Periodic is the steady rhythm after a fetch; the single shot covers only what is left of a
    // period cut short by hiding. Assigning the handle replaces the timer armed before.
    m_refreshTimer = periodic ? m_context.scope.timers().periodic(delay, std::move(tick))
                              : m_context.scope.timers().singleShot(delay, std::move(tick));
}

void LcdTickerCard::pauseRefreshes()
{
    m_paused = true;
    m_refreshTimer.reset();
}

void LcdTickerCard::hideEvent(QHideEvent *event)
{
    pauseRefreshes();
    DeckTileView::hideEvent(event);
}

void LcdTickerCard::showEvent(QShowEvent *event)
{
    DeckTileView::showEvent(event);
    if (!m_paused)
        return;
    m_paused = false;
    const std::chrono::milliseconds period =
        std::chrono::minutes(readLcdTickerSettings(m_preview.payload).refreshMinutes);
    // With a 15 minute period, a tile shown again 10 minutes after the last refresh started waits
    // 5 more, and one shown after 20 refreshes at once. Without an earlier refresh the whole
    // period counts as elapsed, so it refreshes at once too.
    const auto elapsed = m_lastRefreshAt ? m_context.scope.timers().now() - *m_lastRefreshAt : period;
    if (elapsed >= period)
        refreshContent();
    else
        armRefreshTimer(std::chrono::duration_cast<std::chrono::milliseconds>(period - elapsed), false);
}

void LcdTickerCard::refreshContent()
{
    // The old timer goes before the new refresh starts. A fetch arms the next one when it
    // finishes; the returns for custom text and for an empty feed list arm none.
    m_refreshTimer.reset();
    m_lastRefreshAt = m_context.scope.timers().now();
    // Taken for custom text as well, so a fetch still running for the previous source comes back
    // with an old number and is dropped.
    const int generation = ++m_generation;
    const LcdTickerSettings settings = readLcdTickerSettings(m_preview.payload);
    // Only feeds have headlines: after a switch to another source its text shows.
    if (settings.source != LcdTickerSettings::Source::rss)
        m_feedItems.clear();
    switch (settings.source) {
    case LcdTickerSettings::Source::custom:
        m_displayText = fallbackText();
        syncMarquee();
        return;
    case LcdTickerSettings::Source::market: {
        // Stays at its defaults when the scope has no settings.
        MarketDataAccess access;
        if (const UiSettingsState *ui = m_context.scope.settings()) {
            access = {.usable = ui->canUseUserManagedMarketData(),
                      .endpoint = QString::fromStdString(ui->marketDataEndpoint()),
                      .apiKey = ui->marketDataApiKey(),
                      .apiKeyHeader = QString::fromStdString(ui->marketDataApiKeyHeader())};
        }
        // Shows the previous text, or the fallback, while the fetch runs.
        syncMarquee();
        startDetached(fetchMarket(this, generation, std::move(access), settings), "Mobile");
        return;
    }
    case LcdTickerSettings::Source::rss:
        if (settings.feedUrls.isEmpty()) {
            m_feedItems.clear();
            m_displayText = fallbackText();
            syncMarquee();
            return;
        }
        syncMarquee();
        startDetached(fetchFeeds(this, generation, settings), "Mobile");
        return;
    }
}

// Static, with its arguments taken by value: they live in the coroutine across the wait, while the
// card may be deleted meanwhile. The QPointer is then null and the result is discarded.
QCoro::Task<void> LcdTickerCard::fetchMarket(QPointer<LcdTickerCard> card, int generation, MarketDataAccess access,
                                             LcdTickerSettings settings)
{
    const std::optional<QString> tape =
        co_await fetchMarketTape(std::move(access), settings.symbols, settings.separator);
    // A missing tape becomes an empty text, which finishRefresh replaces with the fallback. The
    // nullopt leaves the headline list alone; refreshContent has already emptied it for this
    // source.
    if (card)
        card->finishRefresh(generation, settings, tape.value_or(QString()), std::nullopt);
}

QCoro::Task<void> LcdTickerCard::fetchFeeds(QPointer<LcdTickerCard> card, int generation, LcdTickerSettings settings)
{
    std::vector<FeedItem> items = co_await fetchFeedItems(settings.feedUrls);
    QStringList titles;
    // Titles A and B with the separator " | " give "A | B"; no items give an empty text and so the
    // fallback.
    for (const FeedItem &item : items)
        titles << item.title;
    if (card)
        card->finishRefresh(generation, settings, titles.join(settings.separator), std::move(items));
}

void LcdTickerCard::finishRefresh(int generation, const LcdTickerSettings &settings, QString text,
                                  std::optional<std::vector<FeedItem>> items)
{
    // A newer refresh has started since: its text and its timer count, not these.
    if (generation != m_generation)
        return;
    if (items)
        m_feedItems = std::move(*items);
    m_displayText = text.isEmpty() ? fallbackText() : std::move(text);
    // A fetch that ends while the tile is hidden still stores its text but arms no timer;
    // showEvent does that.
    if (!m_paused)
        armRefreshTimer(std::chrono::minutes(settings.refreshMinutes), true);
    syncMarquee();
}

void LcdTickerCard::syncMarquee()
{
    const LcdTickerSettings settings = readLcdTickerSettings(m_preview.payload);
    // The accent is the tile's look; on the black glass it must still read.
    QColor colour = phone::readableOn(accent(), Qt::black);
    // The marquee is a child widget that paints itself, so the opacity set in paintFace does not
    // reach it and the same 0.45 goes into its colour.
    if (m_preview.disabled)
        colour.setAlphaF(0.45f);
    m_marquee->setInputs({.text = shownText(),
                          .color = colour,
                          .speed = settings.scrollSpeed,
                          .separator = settings.separator,
                          .items = withWebLinksOnly(m_feedItems),
                          .scrollsRight = settings.scrollsRight});
}

void LcdTickerCard::handleTap()
{
    if (m_preview.disabled)
        return;
    const QString tapActionId = readLcdTickerSettings(m_preview.payload).tapActionId;
    // Without a tapActionId of its own, the tap runs the action this tile stands for.
    const std::string target = tapActionId.isEmpty() ? m_preview.id : tapActionId.toStdString();
    if (MobileActionControl *mobile = m_context.scope.mobileActions())
        mobile->executeAction(target);
}

void LcdTickerCard::openLink(const QString &url)
{
    const QUrl address(url);
    // Checked again at the moment of opening, whatever url the marquee hands back.
    if (!isWebUrl(address))
        return;
    if (UrlOpener *opener = m_context.scope.phoneServices().urls)
        opener->openUrl(address);
}

// Watches the parent's mouse events and returns false throughout, so the deck still receives each
// of them and can swipe.
bool LcdTickerCard::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != parent())
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    // Qt delivers the second press of a quick pair as a double click instead of a press; without
    // this case the second of two fast taps would be lost.
    case QEvent::MouseButtonDblClick: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // Positions arrive in the parent's coordinates: for a tile at (100, 40), a press at (130,
        // 60) becomes (30, 20).
        const QPointF at = mapFromParent(mouse->position());
        if (mouse->button() != Qt::LeftButton || !isVisible() || !rect().contains(at.toPoint()))
            break;
        m_tap.press(at, mouse->timestamp());
        m_tracking = true;
        break;
    }
    case QEvent::MouseMove:
        if (m_tracking) {
            auto *mouse = static_cast<QMouseEvent *>(event);
            (void)m_tap.move(mapFromParent(mouse->position()), mouse->timestamp());
        }
        break;
    case QEvent::MouseButtonRelease: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (!m_tracking || mouse->button() != Qt::LeftButton)
            break;
        m_tracking = false;
        const QPointF at = mapFromParent(mouse->position());
        // Read before release() is called on the drag. An axis means the moves became a drag, and
        // a release outside the tile is no tap either.
        const bool dragged = m_tap.axis().has_value();
        m_tap.release(at, mouse->timestamp());
        if (!dragged && rect().contains(at.toPoint()))
            handleTap();
        break;
    }
    default:
        break;
    }
    return false;
}

TickerFaceLayout LcdTickerCard::faceLayout() const
{
    // The deck's span badge sits 10 px inside a spanned tile's top left.
    const int rows = previewRowSpan(m_preview);
    const int columns = previewColumnSpan(m_preview);
    const QRectF badge =
        rows > 1 || columns > 1 ? QRectF(QPointF(10, 10), QSizeF(SpanBadge::sizeFor(columns, rows))) : QRectF();
    // An empty label gets height 0, and a tile of one cell passes an empty badge rectangle.
    return tickerFaceLayout(QSizeF(size()), m_preview.label.empty() ? 0 : QFontMetricsF(labelFont()).height(),
                            QFontMetricsF(m_marquee->font()).height(), badge);
}

void LcdTickerCard::resizeEvent(QResizeEvent *event)
{
    DeckTileView::resizeEvent(event);
    placeMarquee();
}

void LcdTickerCard::placeMarquee()
{
    const QRectF text = faceLayout().text;
    m_marquee->setGeometry(text.toAlignedRect());
    // A strip of 12 by 20 px is hidden, one of 13 by 5 is shown.
    m_marquee->setVisible(text.width() > 12 && text.height() > 4);
}

void LcdTickerCard::paintEvent(QPaintEvent *)
{
    // The marquee repaints its strip at its own step rate; what lies beneath it is one blit.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Anything new that paintFace draws from has to join this key, or the cached picture would
    // keep showing the old value.
    const PictureKey key{accent().rgba(), m_preview.label, m_preview.disabled};
    m_picture.draw(painter, QRectF(rect()), key, [this](QPainter &picture) { paintFace(picture); });
}

void LcdTickerCard::paintFace(QPainter &painter) const
{
    if (m_preview.disabled)
        painter.setOpacity(0.45);
    const QColor accentColour = accent();
    // The 2 px border is centred on this outline and reaches 1 px beyond it, so the 3 px margin
    // keeps it from being cut off at the widget's edge.
    const QRectF box = QRectF(rect()).adjusted(3, 3, -3, -3);
    // At most half the shorter side: a box 30 px high gets a radius of 15 instead of 20.
    const double radius = std::min(tileRadius, std::min(box.width(), box.height()) / 2);
    QPainterPath outline;
    outline.addRoundedRect(box, radius, radius);
    painter.fillPath(outline, QColor(0x12, 0x14, 0x16));
    painter.setPen(QPen(accentColour, 2));
    painter.drawPath(outline);

    const TickerFaceLayout layout = faceLayout();
    const QRectF screen = layout.screen;
    if (screen.width() > 0 && screen.height() > 0) {
        QPainterPath glass;
        const double glassRadius = std::min(screenRadius, screen.height() / 2);
        glass.addRoundedRect(screen, glassRadius, glassRadius);
        painter.fillPath(glass, Qt::black);
        QColor rim = accentColour;
        rim.setAlphaF(0.25f);
        painter.setPen(QPen(rim, 1));
        painter.drawPath(glass);
    }

    // The layout may leave the label no room; then only the frame and the glass are drawn.
    if (m_preview.label.empty() || layout.label.width() <= 0 || layout.label.height() <= 0)
        return;
    const QFont font = labelFont();
    const QFontMetricsF metrics(font);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(layout.label, Qt::AlignCenter,
                     metrics.elidedText(QString::fromStdString(m_preview.label), Qt::ElideRight, layout.label.width()));
}

} // namespace bruneld
