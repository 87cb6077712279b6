/*
 * Lays out an icon and a text label in a row and paints a rounded, outlined background behind
 * them. The corner radius follows the current height, so both painting and the backdrop mark work
 * from the widget's size, not a stored one.
 */
#include "features/host/presentation/action_editor/inspector/inspect_hint_chip.h"

#include "app/app_theme.h"
#include "app/rich_backdrop.h"
#include "features/host/presentation/tiles/material_icon_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace bruneld {

InspectHintChip::InspectHintChip(std::string_view iconLigature, const QString &label, QWidget *parent) : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 4, 10, 4);
    layout->setSpacing(5);
    layout->addWidget(new MaterialIconView(iconLigature, 15, QColor::fromRgba(AppColors::primary), false, this));
    m_label = new QLabel(label, this);
    m_label->setObjectName(QStringLiteral("hintChipLabel"));
    m_label->setFont(AppTheme::font(TextStyle::labelMedium));
    layout->addWidget(m_label);
    // Fixed both ways holds the chip at its size hint, so spare room in the row cannot stretch it.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void InspectHintChip::setLabel(const QString &label)
{
    m_label->setText(label);
    updateGeometry(); // the row lays the chip out again at its new width
}

void InspectHintChip::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    markBackdropCover(this, height() / 2.0);
}

void InspectHintChip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor::fromRgba(AppColors::hairline), 1));
    painter.setBrush(QColor::fromRgba(AppColors::chipBackground));
    // Half a pixel in on each side keeps the 1-pixel outline inside the widget: a height of 24
    // gives a box of 23 and a radius of 11.5.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
}

} // namespace bruneld
