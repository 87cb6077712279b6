#pragma once

// One paired phone in the Settings tab's roster: status, and for a trusted phone its default
// profile, its own profile set from a JSON file and the way to revoke it. The row is kept per
// device id across refreshes, so an open dropdown keeps its state.

#include "features/host/view_models/settings_view_model.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QPushButton;

namespace bruneld {

class ElidedLabel;

class MaterialIconView;

class DeviceRow final : public QWidget
{
    Q_OBJECT

public:
    explicit DeviceRow(const std::string &deviceId, QWidget *parent = nullptr);

    void showView(const DeviceRowView &view);
    // In the user's language: the row's other texts are English only.
    void setRemoveText(const QString &text);
    const DeviceRowView &view() const { return m_view; }

Q_SIGNALS:
    void revokeRequested();
    void removeRequested();
    void importRequested();
    void useHostDefaultRequested();
    void profileChosen(const std::string &profileId);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    class Avatar;

    DeviceRowView m_view;
    Avatar *m_avatar = nullptr;
    ElidedLabel *m_name = nullptr;
    QLabel *m_identity = nullptr;
    QLabel *m_detail = nullptr;
    QLabel *m_status = nullptr;
    QPushButton *m_revoke = nullptr;
    QPushButton *m_remove = nullptr;
    QWidget *m_controls = nullptr;
    QLabel *m_chip = nullptr;
    QLabel *m_profileCaption = nullptr;
    QComboBox *m_profiles = nullptr;
    QPushButton *m_import = nullptr;
    QPushButton *m_useHostDefault = nullptr;
    std::vector<ProfileOptionView> m_shownOptions;
    bool m_shown = false;
};

} // namespace bruneld
