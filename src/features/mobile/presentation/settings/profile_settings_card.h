#pragma once

#include "features/mobile/view_models/settings_tab_model.h"

#include <QFrame>

#include <functional>
#include <string>

class QPushButton;

namespace bruneld {

class SettingsCard;
class SettingsRow;

// The synced profiles: the active one with the count and an Expand/Collapse button, then, while
// expanded, one row per profile; a tap on a row that is not active selects it.
class ProfileSettingsCard final : public QWidget
{
    Q_OBJECT

public:
    explicit ProfileSettingsCard(QWidget *parent = nullptr);

    void setView(const ProfileCardView &view, const QString &activeWord);
    void setOnToggle(std::function<void()> onToggle) { m_onToggle = std::move(onToggle); }
    void setOnSelect(std::function<void(const ProfileCardRow &)> onSelect) { m_onSelect = std::move(onSelect); }

    QPushButton *toggleButton() const { return m_toggle; }
    SettingsRow *headerRow() const { return m_header; }
    // The row of that profile while expanded, else null.
    SettingsRow *row(const std::string &profileId) const;

private:
    SettingsCard *m_card;
    SettingsRow *m_header;
    QPushButton *m_toggle;
    std::vector<std::pair<ProfileCardRow, SettingsRow *>> m_rows;
    std::function<void()> m_onToggle;
    std::function<void(const ProfileCardRow &)> m_onSelect;
};

} // namespace bruneld
