#include "features/mobile/presentation/settings/profile_settings_card.h"

#include "app/app_theme.h"
#include "features/mobile/presentation/glyph_icon.h"
#include "features/mobile/presentation/settings/settings_controls.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace bruneld {

ProfileSettingsCard::ProfileSettingsCard(QWidget *parent)
    : QWidget(parent)
    , m_card(new SettingsCard(this))
    , m_header(new SettingsRow("account_tree"))
{
    setObjectName(QStringLiteral("settingsProfileCard"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_card);
    m_header->setObjectName(QStringLiteral("settingsProfileHeader"));
    m_toggle = new QPushButton;
    m_toggle->setObjectName(QStringLiteral("settingsProfileToggle"));
    m_toggle->setFont(AppTheme::font(TextStyle::labelLarge));
    m_toggle->setLayoutDirection(Qt::RightToLeft); // the chevron after the word
    m_toggle->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: transparent; border: none;"
                                           " padding: 6px 4px; font-weight: 700; }")
                                .arg(QColor::fromRgba(AppColors::primary).name()));
    connect(m_toggle, &QPushButton::clicked, this, [this] {
        if (m_onToggle)
            m_onToggle();
    });
    m_header->setTrailing(m_toggle);
    m_card->addRow(m_header);
}

void ProfileSettingsCard::setView(const ProfileCardView &view, const QString &activeWord)
{
    m_header->setTexts(view.title, view.subtitle);
    if (m_toggle->text() != view.toggle) {
        m_toggle->setText(view.toggle);
        m_toggle->setAccessibleName(view.toggle);
        m_toggle->setIcon(
            glyphIcon(view.expanded ? "expand_less" : "expand_more", QColor::fromRgba(AppColors::primary), 18));
    }

    // Rows are remade only when the list itself changes; texts update in place.
    bool sameIds = m_rows.size() == view.rows.size();
    for (std::size_t i = 0; sameIds && i < view.rows.size(); ++i)
        sameIds = m_rows[i].first.id == view.rows[i].id;
    if (!sameIds) {
        for (auto &[row, widget] : m_rows)
            m_card->removeRow(widget);
        m_rows.clear();
        for (const ProfileCardRow &row : view.rows) {
            auto *widget = new SettingsRow("radio_button_unchecked");
            widget->setObjectName(QStringLiteral("settingsProfileRow-") + QString::fromStdString(row.id));
            auto *active = new QLabel;
            active->setObjectName(QStringLiteral("active"));
            active->setFont(AppTheme::font(TextStyle::labelLarge));
            active->setStyleSheet(QStringLiteral("QLabel { color: %1; font-weight: 700; }")
                                      .arg(QColor::fromRgba(AppColors::primary).name()));
            widget->setTrailing(active);
            const std::string id = row.id;
            connect(widget, &SettingsRow::clicked, this, [this, id] {
                for (const auto &[current, rowWidget] : m_rows)
                    // The active profile's row does not react.
                    if (current.id == id && !current.active && m_onSelect)
                        m_onSelect(current);
            });
            m_card->addRow(widget);
            m_rows.emplace_back(row, widget);
        }
    }
    for (std::size_t i = 0; i < view.rows.size(); ++i) {
        const ProfileCardRow &row = view.rows[i];
        SettingsRow *widget = m_rows[i].second;
        m_rows[i].first = row;
        widget->setTexts(row.name, row.updated);
        widget->setIcon(row.active ? "radio_button_checked" : "radio_button_unchecked");
        widget->setInteractive(!row.active);
        auto *active = widget->findChild<QLabel *>(QStringLiteral("active"));
        active->setText(row.active ? activeWord : QString());
        active->setVisible(row.active);
    }
    m_card->updateDividers();
}

SettingsRow *ProfileSettingsCard::row(const std::string &profileId) const
{
    for (const auto &[row, widget] : m_rows)
        if (row.id == profileId)
            return widget;
    return nullptr;
}

} // namespace bruneld
