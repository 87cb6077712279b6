/*
 * Stacks three labels in one column and styles them once in the constructor; afterwards setTexts()
 * changes nothing but their texts, and skips the labels whose text is the same.
 */
#include "features/host/presentation/window/section_header.h"

#include "app/app_theme.h"

#include <QLabel>
#include <QVBoxLayout>

namespace bruneld {

void setTextIfChanged(QLabel *label, const QString &text)
{
    if (label->text() != text)
        label->setText(text);
}

SectionHeader::SectionHeader(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    m_eyebrow = new QLabel(this);
    m_eyebrow->setObjectName(QStringLiteral("sectionEyebrow"));
    m_eyebrow->setFont(AppTheme::font(TextStyle::labelLarge));
    // name() writes the colour as #rrggbb, so an alpha part in the theme colour has no effect
    // here.
    m_eyebrow->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgba(AppColors::primary).name()));
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("sectionTitle"));
    m_title->setFont(AppTheme::font(TextStyle::headlineMedium));
    m_title->setWordWrap(true);
    m_body = new QLabel(this);
    m_body->setObjectName(QStringLiteral("sectionBody"));
    m_body->setFont(AppTheme::font(TextStyle::bodyMedium));
    m_body->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgba(AppColors::muted).name()));
    m_body->setWordWrap(true);
    // The order of this list is the order from top to bottom.
    for (QLabel *label : {m_eyebrow, m_title, m_body}) {
        // By default QLabel guesses the format, and a text that looks like HTML would be rendered
        // as markup instead of shown as written.
        label->setTextFormat(Qt::PlainText);
        layout->addWidget(label);
    }
}

void SectionHeader::setTexts(const QString &eyebrow, const QString &title, const QString &body)
{
    setTextIfChanged(m_eyebrow, eyebrow);
    setTextIfChanged(m_title, title);
    setTextIfChanged(m_body, body);
}

} // namespace bruneld
