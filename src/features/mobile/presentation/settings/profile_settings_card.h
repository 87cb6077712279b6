#pragma once

#include "features/mobile/view_models/settings_tab_model.h"

#include <QFrame>

#include <functional>
#include <string>

class QPushButton;
class QScrollArea;

namespace bruneld {

class SettingsCard;
class SettingsRow;

// The synced profiles: the active one with the count and an Expand/Collapse button, then, while
// expanded, one row per profile; a tap on a row that is not active selects it. Rows are made as
// they come near the enclosing scroll area's view (a batch at a time): a thousand profiles
// would otherwise take many seconds to lay out.
class ProfileSettingsCard final : public QWidget
{
    Q_OBJECT

public:
    // Rows made at once, and again whenever the view comes within this many rows of the end.
    static constexpr std::size_t rowBatch = 24;

    explicit ProfileSettingsCard(QWidget *parent = nullptr);

    void setView(const ProfileCardView &view, const QString &activeWord);
    void setOnToggle(std::function<void()> onToggle) { m_onToggle = std::move(onToggle); }
    void setOnSelect(std::function<void(const ProfileCardRow &)> onSelect) { m_onSelect = std::move(onSelect); }

protected:
    bool event(QEvent *event) override;

private:
    void watchScrollArea();
    void makeRowsInView();
    void makeRows(std::size_t count);
    void updateRow(std::size_t index);

    SettingsCard *m_card;
    SettingsRow *m_header;
    QPushButton *m_toggle;
    std::vector<ProfileCardRow> m_wanted;
    QString m_activeWord;
    std::vector<std::pair<ProfileCardRow, SettingsRow *>> m_rows; // the first of m_wanted
    QScrollArea *m_scrollArea = nullptr;
    std::function<void()> m_onToggle;
    std::function<void(const ProfileCardRow &)> m_onSelect;
};

} // namespace bruneld
