/*
 * Shows an icon, a caption and a value in a box that is as large as its contents ask for. Texts
 * are changed in place, while another ligature swaps the whole icon view for a new one in the same
 * layout slot. m_ligature remembers what is shown, so that repeated calls with the same icon cost
 * nothing.
 */
#include "features/host/presentation/action_editor/fields/inspector_summary_chip.h"

#include "app/app_theme.h"
#include "features/host/presentation/tiles/material_icon_view.h"
#include "features/host/presentation/window/section_header.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace bruneld {

InspectorSummaryChip::InspectorSummaryChip(std::string_view iconLigature, QWidget *parent)
    : QWidget(parent)
    , m_ligature(iconLigature)
    , m_icon(new MaterialIconView(iconLigature, 14, QColor::fromRgba(AppColors::primary), false, this))
    , m_caption(new QLabel(this))
    , m_value(new QLabel(this))
{
    m_icon->setObjectName(QStringLiteral("chipIcon"));
    m_caption->setObjectName(QStringLiteral("chipCaption"));
    m_value->setObjectName(QStringLiteral("chipValue"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 6, 12, 6);
    layout->setSpacing(8);
    layout->addWidget(m_icon, 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    QFont small(AppTheme::fontFamily);
    small.setPointSizeF(8.5);
    m_caption->setFont(small);
    m_caption->setStyleSheet(QStringLiteral("color: #5C6773;"));
    QFont bold(AppTheme::fontFamily);
    bold.setPointSizeF(10);
    bold.setBold(true);
    m_value->setFont(bold);
    m_value->setStyleSheet(QStringLiteral("color: #10161A;"));
    texts->addWidget(m_caption);
    texts->addWidget(m_value);
    layout->addLayout(texts);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void InspectorSummaryChip::setTexts(const QString &caption, const QString &value)
{
    setTextIfChanged(m_caption, caption);
    setTextIfChanged(m_value, value);
    // Screen readers get the chip as one phrase, the caption followed by the value.
    setAccessibleName(caption + QLatin1Char(' ') + value);
}

void InspectorSummaryChip::setIcon(std::string_view iconLigature)
{
    // Compares the characters, not the pointers. m_ligature is only a view of them, so the text
    // must outlive the chip, as literals do.
    if (iconLigature == m_ligature)
        return;
    m_ligature = iconLigature;
    auto *next = new MaterialIconView(iconLigature, 14, QColor::fromRgba(AppColors::primary), false, this);
    // The same name as the first view had, so a lookup by name still finds the icon after a swap.
    next->setObjectName(QStringLiteral("chipIcon"));
    // The layout hands back the item that held the old icon: it is ours to free.
    delete layout()->replaceWidget(m_icon, next);
    // replaceWidget takes the old view out of the layout but leaves it a child of the chip, so it
    // has to be deleted here.
    delete m_icon;
    m_icon = next;
}

void InspectorSummaryChip::setIcon(const MaterialIcon &icon)
{
    setIcon(icon.ligature);
    // Needed even after the call above: that one returns early on an equal ligature, and a new
    // view starts without the style.
    m_icon->setIcon(icon.ligature, icon.style);
}

void InspectorSummaryChip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor::fromRgba(AppColors::hairline), 1));
    // White at 80 % (204 of 255), so some of the header behind shows through.
    painter.setBrush(QColor(255, 255, 255, 204));
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}

} // namespace bruneld
