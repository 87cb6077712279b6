#include "features/mobile/presentation/tiles/scraping_tile_content.h"

#include "app/app_strings.h"
#include "features/common/painters/live_tile_paint.h"
#include "features/common/painters/material_icon_painter.h"
#include "shared/media/material_icons.h"
#include "shared/runtime/timer_source.h"
#include "state/app_state_scope.h"
#include "state/settings/ui_settings_state.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <algorithm>

namespace bruneld {

namespace {

const QColor failureRed = QColor::fromRgba(0xFFD75A44);

QRectF centred(QPointF centre, double side)
{
    return QRectF(centre.x() - side / 2, centre.y() - side / 2, side, side);
}

// At most two lines of the title, the last cut with an ellipsis, ending at the box's bottom.
void paintTitle(QPainter &painter, const QString &text, const QFont &font, const QRectF &box)
{
    const QFontMetricsF metrics(font);
    QStringList lines;
    QTextLayout layout(text, font);
    layout.beginLayout();
    while (lines.size() < 2) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(std::max(1.0, box.width()));
        QString part = text.mid(line.textStart(), line.textLength());
        if (lines.size() == 1 && line.textStart() + line.textLength() < text.size())
            part = metrics.elidedText(text.mid(line.textStart()).simplified(), Qt::ElideRight, box.width());
        lines.append(part.trimmed());
    }
    layout.endLayout();
    double y = box.bottom() - lines.size() * metrics.height();
    painter.setFont(font);
    for (const QString &line : lines) {
        painter.drawText(QRectF(box.left(), y, box.width(), metrics.height()), Qt::AlignLeft | Qt::AlignVCenter, line);
        y += metrics.height();
    }
}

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
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    m_cardFade.jumpTo(1);
}

ScrapingTileContent::~ScrapingTileContent() = default;

void ScrapingTileContent::setInputs(const ActionButtonPreview &preview, const QColor &accent, int refreshTick)
{
    const PhoneScrapingConfig config = PhoneScrapingConfig::of(preview.payload);
    m_preview = preview;
    m_accent = accent;
    m_loop.setSettings(ScrapingTileSettings::of(preview.payload));
    if (!m_started || !(config == m_config)) {
        m_started = true;
        m_config = config;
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
    return card ? scrapingCardBadge(QString::fromStdString(card->badge), cardIndex() % int(cards().size())) : QString();
}

QString ScrapingTileContent::positionText() const
{
    return cards().empty() ? QString() : scrapingCardCounter(cardIndex() % int(cards().size()), int(cards().size()));
}

ScrapingTileContent::Showing ScrapingTileContent::showing() const
{
    if (isLoading() && !hasValue())
        return Showing::spinner;
    if (settings().showsCards && m_loop.activeCard())
        return Showing::card;
    if (!settings().showsCards && hasValue())
        return Showing::value;
    return Showing::icon;
}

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
    const QString key =
        QStringList{QString::fromStdString(card->imageUrl), QString::fromStdString(card->title),
                    scrapingCardBadge(QString::fromStdString(card->badge), index), scrapingCardCounter(index, count)}
            .join(u'|');
    if (m_face && m_face->key == key) {
        m_face->card = *card;
        return;
    }
    if (m_face) {
        m_previousFace = std::move(m_face);
        m_cardFade.jumpTo(0);
        m_cardFade.animateTo(1, crossFade);
    }
    m_face = CardFace{.card = *card, .index = index, .count = count, .key = key};
}

void ScrapingTileContent::syncSpinner()
{
    const bool spins = isLoading() && !hasValue() && isVisible();
    if (spins && !m_spinner.isLooping())
        m_spinner.loop(std::chrono::milliseconds(1000));
    else if (!spins && m_spinner.isLooping())
        m_spinner.stop();
}

void ScrapingTileContent::showEvent(QShowEvent *event)
{
    m_cardFade.setPaused(false);
    m_loop.setPaused(false);
    syncSpinner();
    QWidget::showEvent(event);
}

void ScrapingTileContent::hideEvent(QHideEvent *event)
{
    m_cardFade.setPaused(true);
    m_spinner.stop();
    // Off screen (another tab, a minimised window): no fetch and no rotation until it is back.
    m_loop.setPaused(true);
    QWidget::hideEvent(event);
}

QFont ScrapingTileContent::statusFont()
{
    return tileFont(10, QFont::DemiBold);
}

QRectF ScrapingTileContent::contentRect() const
{
    QRectF inner = QRectF(rect()).adjusted(8, 6, -8, -2);
    if (settings().refreshSeconds > 0)
        inner.setTop(inner.top() + QFontMetricsF(tileFont(9, QFont::ExtraBold)).height() + 8);
    inner.setBottom(inner.bottom() - QFontMetricsF(statusFont()).height() - 2);
    return inner;
}

void ScrapingTileContent::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (m_preview.disabled)
        painter.setOpacity(0.45);
    const QRectF inner = QRectF(rect()).adjusted(8, 6, -8, -2);
    if (inner.width() <= 0 || inner.height() <= 0)
        return;

    if (settings().refreshSeconds > 0) {
        const QFont font = tileFont(9, QFont::ExtraBold);
        const QString text = QString::number(settings().refreshSeconds) + u's';
        const QRectF pill = tilePillRect(text, font, inner.topRight(), true, 6, 2);
        painter.setPen(QPen(withAlpha(m_accent, 0.35), 1));
        painter.setBrush(QColor(0, 0, 0, 96));
        painter.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
        painter.setFont(font);
        painter.setPen(m_accent);
        painter.drawText(pill, Qt::AlignCenter, text);
    }

    const QRectF content = contentRect();
    switch (showing()) {
    case Showing::spinner:
        paintTileSpinner(painter, content.center(), 22, 2.5, m_accent, m_spinner.value());
        break;
    case Showing::card: {
        const double fade = m_cardFade.value();
        if (m_previousFace && fade < 1)
            paintCard(painter, content, *m_previousFace, 1 - easeInCubic(fade));
        if (m_face)
            paintCard(painter, content, *m_face, m_previousFace && fade < 1 ? easeOutCubic(fade) : 1.0);
        break;
    }
    case Showing::value: {
        // Large and heavy, scaled down as a whole to fit.
        QFont font = tileFont(std::clamp(content.height() * 0.8, 14.0, 40.0), QFont::Black);
        const QString text = value().trimmed();
        const QFontMetricsF metrics(font);
        const double width = metrics.horizontalAdvance(text);
        const double scale =
            std::min({1.0, content.width() / std::max(1.0, width), content.height() / std::max(1.0, metrics.height())});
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

    const QFont font = statusFont();
    const QFontMetricsF metrics(font);
    painter.setFont(font);
    painter.setPen(error() ? failureRed : m_accent);
    const QRectF line(inner.left(), inner.bottom() - metrics.height(), inner.width(), metrics.height());
    painter.drawText(line, Qt::AlignCenter, metrics.elidedText(statusText(), Qt::ElideRight, line.width()));
}

QImage ScrapingTileContent::cardImage(const CardFace &face, const QRectF &box)
{
    // Only web addresses: a scraped page must not make the phone read its files.
    const std::optional<QString> address = scrapingCardPictureAddress(face.card.imageUrl);
    if (!address)
        return {};
    const double ratio = devicePixelRatioF();
    const SyncedImageKey key{address->toStdString(),
                             QSize(int(std::ceil(box.width() * ratio)), int(std::ceil(box.height() * ratio))),
                             ImageFit::cover};
    if (key.size.isEmpty())
        return {};
    if (const std::optional<SyncedImage> cached = m_images.cached(key))
        return cached->failed ? QImage() : cached->image;
    m_images.request(key, this, [this] { update(); });
    return {};
}

void ScrapingTileContent::paintCard(QPainter &painter, const QRectF &box, const CardFace &face, double opacity)
{
    painter.save();
    painter.setOpacity(painter.opacity() * opacity);
    QPainterPath clip;
    clip.addRoundedRect(box, 18, 18);
    painter.setClipPath(clip);

    if (const QImage image = cardImage(face, box); !image.isNull()) {
        painter.drawImage(box, image);
    } else {
        painter.fillRect(box, QColor(0x0c, 0x0e, 0x10, 230));
        paintMaterialIcon(painter, centred(box.center(), std::min(36.0, box.height())),
                          materialIconForCodePoint(m_preview.icon), m_accent);
    }

    QLinearGradient shade(box.topLeft(), box.bottomLeft());
    shade.setColorAt(0, QColor(0, 0, 0, 15));
    shade.setColorAt(1, QColor(0, 0, 0, 215));
    painter.fillRect(box, shade);

    const QFont pillFont = tileFont(10, QFont::ExtraBold);
    const QString badge = scrapingCardBadge(QString::fromStdString(face.card.badge), face.index);
    const QRectF badgePill = tilePillRect(badge, pillFont, box.topLeft() + QPointF(8, 8), false, 7, 2);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_accent);
    painter.drawRoundedRect(badgePill, badgePill.height() / 2, badgePill.height() / 2);
    painter.setFont(pillFont);
    painter.setPen(QColor(0, 0, 0, 220));
    painter.drawText(badgePill, Qt::AlignCenter, badge);

    const QString position = scrapingCardCounter(face.index, face.count);
    if (!position.isEmpty()) {
        const QRectF pill = tilePillRect(position, pillFont, box.topRight() + QPointF(-8, 8), true, 7, 2);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, 140));
        painter.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
        painter.setPen(Qt::white);
        painter.drawText(pill, Qt::AlignCenter, position);
    }

    QRectF text = box.adjusted(8, 8, -8, -8);
    if (!face.card.subtitle.empty()) {
        const QFont subtitleFont = tileFont(10, QFont::Medium);
        const QFontMetricsF metrics(subtitleFont);
        painter.setPen(withAlpha(Qt::white, 0.84));
        painter.setFont(subtitleFont);
        const QRectF line(text.left(), text.bottom() - metrics.height(), text.width(), metrics.height());
        painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter,
                         metrics.elidedText(QString::fromStdString(face.card.subtitle), Qt::ElideRight, line.width()));
        text.setBottom(line.top() - 2);
    }
    painter.setPen(Qt::white);
    paintTitle(painter, QString::fromStdString(face.card.title), tileFont(13, QFont::Black), text);
    painter.restore();
}

} // namespace bruneld
