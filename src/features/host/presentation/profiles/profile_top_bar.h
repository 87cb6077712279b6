#pragma once

// The bar over the Profiles tab's grid: the accent badge, the profile selector with its menu of
// the other profiles (a filtered list when there are many), the "Profiles" and "Actions" chips, "New profile" and the
// more menu (import, export, edit, set as active, delete). Stateless: it shows its inputs and hands every choice to a
// callback; an empty callback disables its control.

#include "shared/payloads/dashboard_records.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace bruneld {

class AppStateScope;
class ElidedLabel;
class ProfileSelectorPopup;
class TopBarMetricChip;

class ProfileTopBar final : public QWidget
{
    Q_OBJECT

public:
    struct Inputs
    {
        std::vector<ProfilePreview> profiles;
        std::optional<std::string> selectedProfileId;
        std::function<void(const std::string &id)> onSelectProfile;
        std::function<void()> onNewProfile;
        std::function<void()> onEditProfile;
        std::function<void()> onDeleteProfile;
        std::function<void()> onImport;
        std::function<void()> onExport;
        std::function<void()> onSetActive;
    };

    explicit ProfileTopBar(AppStateScope &scope, QWidget *parent = nullptr);

    void setInputs(Inputs inputs);

    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void fitSelector(int width);
    void openSelector();
    void rebuildSelectorMenu();
    void rebuildMoreMenu();
    // The more menu hands back the value of its item; an unknown value does nothing.
    void chooseMoreValue(const QString &value);

    AppStateScope &m_scope;
    Inputs m_inputs;
    QWidget *m_badgeTile = nullptr;
    QPushButton *m_selector = nullptr;
    QLabel *m_selectorCaption = nullptr;
    ElidedLabel *m_selectorName = nullptr;
    QVBoxLayout *m_selectorTexts = nullptr;
    QMenu *m_selectorMenu = nullptr;
    ProfileSelectorPopup *m_selectorPopup = nullptr;
    TopBarMetricChip *m_profilesChip = nullptr;
    TopBarMetricChip *m_actionsChip = nullptr;
    QToolButton *m_newProfile = nullptr;
    QToolButton *m_more = nullptr;
    QMenu *m_moreMenu = nullptr;
    std::unordered_map<std::string, QAction *> m_selectorEntries; // by profile id
    QAction *m_noOtherProfiles = nullptr;
    QString m_moreMenuShows; // what the more menu was last made for
};

// A light rounded chip: a teal icon, the label in small grey over the value in heavy type.
class TopBarMetricChip final : public QWidget
{
    Q_OBJECT

public:
    TopBarMetricChip(std::string_view icon, QWidget *parent);
    void setValues(const QString &label, const QString &value);
    QString label() const { return m_label; }
    QString value() const { return m_value; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::string_view m_icon;
    QString m_label;
    QString m_value;
};

} // namespace bruneld
