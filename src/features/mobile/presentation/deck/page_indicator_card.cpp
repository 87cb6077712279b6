/*
 * Paints a page indicator tile: large figures over a small caption inside a glowing rounded
 * outline. Both texts are worked out anew on each paint from the preview and the context's current
 * profiles, so the tile stores only its preview. It takes no mouse input.
 */
#include "features/mobile/presentation/deck/page_indicator_card.h"

#include "app/app_strings.h"
#include "app/app_theme.h"
#include "features/mobile/view_models/deck_texts.h"
#include "features/mobile/view_models/phone_accent.h"

#include <QPainter>
#include <QPainterPath>

namespace bruneld {

PageIndicatorCard::PageIndicatorCard(const DeckTileContext &context, QWidget *parent)
    : DeckTileView(parent)
    , m_context(context)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void PageIndicatorCard::setPreview(const ActionButtonPreview &preview)
{
    // An equal preview is not skipped, because the figures also depend on the snapshot's profiles.
    m_preview = preview;
    setAccessibleName(figures());
    update();
}

QString PageIndicatorCard::figures() const
{
    return pageIndicatorTexts(AppStrings::of(m_context.scope), m_preview, m_context.snapshot().profiles).figures;
}

QString PageIndicatorCard::caption() const
{
    return pageIndicatorTexts(AppStrings::of(m_context.scope), m_preview, m_context.snapshot().profiles).caption;
}

void PageIndicatorCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor accent = phone::harmonizeAccent(QColor::fromRgba(m_preview.color));
    const QRectF box = QRectF(rect()).adjusted(4, 4, -4, -4);
    const double radius = std::min(18.0, std::min(box.width(), box.height()) / 2);
    QPainterPath outline;
    outline.addRoundedRect(box, radius, radius);
    // Widest and faintest first: 6 px at alpha 0.027, 4 px at 0.04, 2 px at 0.08. The strokes
    // overlap, so the glow grows towards the outline, and the fill that follows covers its inner
    // half.
    for (int ring = 3; ring >= 1; --ring) {
        QColor glow = accent;
        glow.setAlphaF(0.08f / float(ring));
        painter.setPen(QPen(glow, 2.0 * ring));
        painter.drawPath(outline);
    }
    painter.fillPath(outline, QColor(0x12, 0x15, 0x18));
    painter.setPen(QPen(accent, 2));
    painter.drawPath(outline);

    const PageIndicatorTexts texts =
        pageIndicatorTexts(AppStrings::of(m_context.scope), m_preview, m_context.snapshot().profiles);
    QFont big = AppTheme::font(TextStyle::headlineMedium);
    big.setWeight(QFont::ExtraBold);
    // With 100 px free and figures 200 px wide, fit is 0.5 and a 28 px font becomes 14 px, with 8
    // as the floor. The minimums of 1 prevent a negative width and a division by zero.
    const double fit =
        std::max(1.0, box.width() - 16) / std::max(1.0, QFontMetricsF(big).horizontalAdvance(texts.figures));
    if (fit < 1)
        big.setPixelSize(std::max(8, int(big.pixelSize() * fit)));
    QFont small = AppTheme::font(TextStyle::labelMedium);
    small.setBold(true);
    // The figures rest on the bottom of this band and the caption hangs from the same edge, so
    // they stay together at any height.
    const QRectF upper(box.left() + 8, box.top(), box.width() - 16, box.height() * 0.62);
    const QRectF lower(box.left() + 8, upper.bottom(), box.width() - 16, box.height() * 0.3);
    painter.setFont(big);
    painter.setPen(Qt::white);
    painter.drawText(upper, Qt::AlignHCenter | Qt::AlignBottom, texts.figures);
    painter.setFont(small);
    painter.setPen(QColor(255, 255, 255, 190));
    painter.drawText(lower, Qt::AlignHCenter | Qt::AlignTop,
                     QFontMetricsF(small).elidedText(texts.caption, Qt::ElideRight, lower.width()));
}

} // namespace bruneld
