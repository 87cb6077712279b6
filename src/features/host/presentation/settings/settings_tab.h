#pragma once

// The third tab of the host window: one scrolling column of five cards (language, receive
// folder, host state, the roster of paired phones, author). It keeps no state of its own: every
// change goes to the settings or the host state and comes back with the next refresh.

#include "shared/payloads/dashboard_records.h"

#include <QWidget>

#include <map>
#include <string>

class QComboBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace bruneld {

class AppStateScope;
class DeviceRow;
class FactTile;
class HostFileDialogs;
class LanguageSelector;
class SectionHeader;
class StatusBadge;
class UrlOpener;

class SettingsTab final : public QWidget
{
    Q_OBJECT

public:
    // The maker's web page, opened by the author card.
    // Profile files larger than this are not read.

    SettingsTab(AppStateScope &scope, HostFileDialogs &fileDialogs, UrlOpener &urls, QWidget *parent = nullptr);

    void showSnapshot(const HostDashboardSnapshot &snapshot);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // The column's cards, top to bottom.
    void addLanguageCard(QWidget *column, QVBoxLayout *layout);
    void addReceiveFolderCard(QWidget *column, QVBoxLayout *layout);
    void addHostStateCard(QWidget *column, QVBoxLayout *layout);
    void addRosterCard(QWidget *column, QVBoxLayout *layout);
    void addAuthorCard(QWidget *column, QVBoxLayout *layout);
    void chooseFolder();
    void setReceiveFolder(const QString &folder);
    void importBundle(const std::string &deviceId, const QString &deviceName);
    void remove(DeviceRow *row, const std::string &deviceId, const QString &deviceName);
    void revoke(DeviceRow *row, const std::string &deviceId, const QString &deviceName);
    DeviceRow *deviceRow(const std::string &deviceId) const;
    DeviceRow *rowFor(const std::string &deviceId);

    AppStateScope &m_scope;
    HostFileDialogs &m_fileDialogs;
    UrlOpener &m_urls;
    QScrollArea *m_scroll = nullptr;
    QLabel *m_languageHeading = nullptr;
    LanguageSelector *m_language = nullptr;
    QLabel *m_folderTitle = nullptr;
    QPushButton *m_chooseFolder = nullptr;
    QPushButton *m_useDefaultFolder = nullptr;
    QComboBox *m_maxUpload = nullptr;
    SectionHeader *m_hostHeader = nullptr;
    StatusBadge *m_status = nullptr;
    FactTile *m_trustedFact = nullptr;
    FactTile *m_activeFact = nullptr;
    FactTile *m_transportFact = nullptr;
    QVBoxLayout *m_rows = nullptr;
    QLabel *m_emptyRoster = nullptr;
    std::map<std::string, DeviceRow *> m_rowsById;
};

} // namespace bruneld
