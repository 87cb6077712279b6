/*
 * Lays out and paints an inspector section: an icon tile and two labels in a head row, then an
 * empty layout that callers fill through contentLayout(). The constructor builds the widgets once;
 * the setters change only texts, icon and colour. The accent is held by the card, the tile and the
 * icon view, and setAccent keeps the three equal. The background and shadow come from paintEvent,
 * which relies on the free strip the layout leaves at the bottom.
 */
#include "features/host/presentation/action_editor/fields/inspector_section_card.h"

#include "app/app_theme.h"
#include "features/host/presentation/tiles/material_icon_view.h"
#include "features/host/presentation/window/section_header.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace bruneld {

namespace {

constexpr qreal cardRadius = 22;
// Height in px kept free under the card for its shadow. The constructor adds it to the bottom
// margin and paintEvent takes it off the card, so both must use the same value.
constexpr int shadowRoom = 4;

// The rounded square behind the section icon, tinted with the accent.
class IconTile final : public QWidget
{
public:
    explicit IconTile(QWidget *parent) : QWidget(parent) { setFixedSize(40, 40); }
    QColor accent;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor fill = accent;
        // Replaces the accent's own alpha, so the tint is 12 % whatever the accent brings.
        fill.setAlphaF(0.12);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(QRectF(rect()), 12, 12);
    }
};

} // namespace

InspectorSectionCard::InspectorSectionCard(std::string_view iconLigature, QWidget *parent)
    : QWidget(parent)
    , m_accent(QColor::fromRgba(AppColors::primary))
    , m_iconTile(new IconTile(this))
    , m_icon(new MaterialIconView(iconLigature, 20, m_accent, false, m_iconTile))
    , m_title(new QLabel(this))
    , m_subtitle(new QLabel(this))
    , m_content(new QVBoxLayout)
{
    static_cast<IconTile *>(m_iconTile)->accent = m_accent;
    m_iconTile->setObjectName(QStringLiteral("sectionIconTile"));
    m_icon->setObjectName(QStringLiteral("sectionIcon"));
    m_title->setObjectName(QStringLiteral("sectionTitle"));
    m_subtitle->setObjectName(QStringLiteral("sectionSubtitle"));
    // Centres the icon: 20 px in the 40 px tile leaves 10 on each side.
    m_icon->move(10, 10);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(16, 16, 16, 16 + shadowRoom);
    outer->setSpacing(14);
    auto *head = new QHBoxLayout;
    head->setSpacing(12);
    head->addWidget(m_iconTile, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_title->setFont(AppTheme::font(TextStyle::titleMedium));
    QFont bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);
    m_title->setWordWrap(true);
    QFont small(AppTheme::fontFamily);
    small.setPointSizeF(9.5);
    m_subtitle->setFont(small);
    m_subtitle->setStyleSheet(QStringLiteral("color: #5C6773;"));
    m_subtitle->setWordWrap(true);
    texts->addWidget(m_title);
    texts->addWidget(m_subtitle);
    head->addLayout(texts, 1);
    outer->addLayout(head);
    m_content->setContentsMargins(0, 0, 0, 0);
    m_content->setSpacing(12);
    outer->addLayout(m_content);
}

void InspectorSectionCard::setTexts(const QString &title, const QString &subtitle)
{
    setTextIfChanged(m_title, title);
    setTextIfChanged(m_subtitle, subtitle);
    // A hidden label takes no room in the layout, so a title without a subtitle leaves no gap
    // under it.
    m_subtitle->setVisible(!subtitle.isEmpty());
}

void InspectorSectionCard::setAccent(const QColor &accent)
{
    if (accent == m_accent)
        return;
    m_accent = accent;
    // The tile keeps its own copy of the colour and does not repaint by itself, hence the update()
    // on it as well as on the card.
    static_cast<IconTile *>(m_iconTile)->accent = accent;
    m_icon->setColor(accent);
    m_iconTile->update();
    update();
}

void InspectorSectionCard::setIcon(const MaterialIcon &icon)
{
    m_icon->setIcon(icon.ligature, icon.style);
}

void InspectorSectionCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5 - shadowRoom);
    // A soft drop shadow: a few widening, fading outlines below the card.
    painter.setPen(Qt::NoPen);
    // Widest and faintest first: step 4 is painted with alpha 5, 4 px down and 2 px wider on each
    // side, step 1 with alpha 14. The layers overlap, so the shadow is darkest next to the card.
    for (int step = shadowRoom; step >= 1; --step) {
        painter.setBrush(QColor(16, 22, 26, 5 + 3 * (shadowRoom - step)));
        painter.drawRoundedRect(card.translated(0, step).adjusted(-step / 2.0, 0, step / 2.0, 0), cardRadius,
                                cardRadius);
    }
    QLinearGradient wash(card.topLeft(), card.bottomRight());
    wash.setColorAt(0, QColor::fromRgba(0xFFFBF8F1));
    // The accent at 6 % over the card's own paper, so the card stays opaque.
    QColor accent = m_accent;
    // Only the local copy loses its transparency; m_accent keeps its alpha.
    accent.setAlpha(255);
    const QColor end = blendColors(QColor::fromRgba(0xFFFBF8F1), accent, 0.06);
    wash.setColorAt(1, end);
    painter.setBrush(wash);
    painter.setPen(QPen(QColor::fromRgba(AppColors::hairline), 1));
    painter.drawRoundedRect(card, cardRadius, cardRadius);
}

} // namespace bruneld
