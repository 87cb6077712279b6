/*
 * Lays out a centred row of two round chevron buttons with a text pill between them and turns
 * clicks into calls of two callbacks given at construction. The row holds no page number and works
 * out no limits: its owner pushes the text and both enabled states through setPage. A click runs a
 * callback and changes nothing here, so the label stays as it was until setPage is called again.
 */
#include "features/mobile/presentation/deck/page_pager_row.h"

#include "app/app_theme.h"
#include "features/common/painters/material_icon_painter.h"
#include "shared/media/material_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace bruneld {

namespace {

constexpr std::uint32_t chevronLeft = 0xe15e;
constexpr std::uint32_t chevronRight = 0xe15f;

QToolButton *chevronButton(std::uint32_t codePoint, const QString &name, const QString &accessible, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setAccessibleName(accessible);
    const MaterialIcon &icon = materialIconForCodePoint(codePoint);
    button->setFont(materialIconFont(icon.style, 24));
    button->setText(materialIconText(icon));
    button->setFixedSize(PagePagerRow::buttonSide, PagePagerRow::buttonSide);
    // The 20px radius is half of buttonSide (40), which makes the square button a circle; change
    // the two together.
    button->setStyleSheet(QStringLiteral("QToolButton { color: white; background: rgba(16,19,22,200); border-radius: "
                                         "20px; } QToolButton:disabled { color: rgba(255,255,255,70); }"));
    return button;
}

} // namespace

PagePagerRow::PagePagerRow(std::function<void()> previous, std::function<void()> next, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("mobile-deck-pager"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    m_previous =
        chevronButton(chevronLeft, QStringLiteral("mobile-deck-previous-page"), QStringLiteral("Previous page"), this);
    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("mobile-deck-page-label"));
    QFont font = AppTheme::font(TextStyle::labelLarge);
    m_label->setFont(font);
    // On the same dark pill as the buttons: the backdrop behind the row is light.
    m_label->setStyleSheet(QStringLiteral("QLabel { color: white; background: rgba(16,19,22,200); border-radius: 14px; "
                                          "padding: 4px 12px; }"));
    m_label->setMinimumHeight(28);
    m_label->setAlignment(Qt::AlignCenter);
    m_next = chevronButton(chevronRight, QStringLiteral("mobile-deck-next-page"), QStringLiteral("Next page"), this);
    // With the equal stretch after the last button, this keeps the group centred whatever the
    // label's width.
    row->addStretch(1);
    row->addWidget(m_previous);
    row->addWidget(m_label);
    row->addWidget(m_next);
    row->addStretch(1);
    // The callback is called without a check, so both must be set: an empty std::function throws
    // when called.
    connect(m_previous, &QToolButton::clicked, this, [previous = std::move(previous)] { previous(); });
    connect(m_next, &QToolButton::clicked, this, [next = std::move(next)] { next(); });
}

void PagePagerRow::setPage(const QString &label, bool canGoBack, bool canGoOn)
{
    m_label->setText(label);
    m_label->setAccessibleName(label);
    // A disabled QToolButton emits no clicked on user input, so this is what stops paging past
    // either end.
    m_previous->setEnabled(canGoBack);
    m_next->setEnabled(canGoOn);
}

} // namespace bruneld
