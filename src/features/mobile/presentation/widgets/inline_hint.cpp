/*
 * Builds a row of two labels, an icon written as text in an icon font and a wrapping message that
 * stays empty until it is set.
 */
#include "features/mobile/presentation/widgets/inline_hint.h"

#include "app/app_theme.h"
#include "features/common/painters/material_icon_painter.h"

#include <QHBoxLayout>
#include <QLabel>

namespace bruneld {

InlineHint::InlineHint(std::string_view iconLigature, QWidget *parent) : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    auto *icon = new QLabel(this);
    icon->setFont(materialIconFont(MaterialIconStyle::outlined, 20));
    // A string_view need not end in a null, so its length is passed along.
    icon->setText(QString::fromLatin1(iconLigature.data(), static_cast<qsizetype>(iconLigature.size())));
    icon->setFixedSize(20, 20);
    icon->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgba(AppColors::primary).name()));
    // Stretch 0 here and 1 on the text give the text all the width left by the icon and the gap.
    layout->addWidget(icon, 0, Qt::AlignTop);
    m_text = new QLabel(this);
    m_text->setWordWrap(true);
    m_text->setFont(AppTheme::font(TextStyle::bodyMedium));
    layout->addWidget(m_text, 1, Qt::AlignTop);
}

void InlineHint::setText(const QString &text)
{
    if (m_text->text() != text)
        m_text->setText(text);
}

} // namespace bruneld
