/*
 * Declares a widget that is driven from outside by a dashboard snapshot and by being told when it
 * is on screen, while private builders and refreshers split the work by section. It holds the
 * scope by reference, so the scope must outlive the widget; the snapshot and the hooks are held by
 * value. The controls are raw pointers that start null, so code that uses one depends on its
 * section having been built first.
 */
#pragma once

// The phone's Settings tab: one scrolling list of sections (profiles, app, market data, paired
// host, connection, transfer, about). Every setting belongs to UiSettingsState; the tab keeps
// only view state and shows the stored values on each refresh.

#include "features/mobile/presentation/deck/controller_tab.h"
#include "shared/payloads/dashboard_records.h"

#include <QWidget>

#include <cstdint>
#include <map>
#include <string>

class QLabel;
class QPushButton;
class QScrollArea;

namespace bruneld {

// Named here only through pointers and references, so incomplete types are enough; code that calls
// into them or creates them needs their own headers.
class AppStateScope;
class ProfileSettingsCard;
class SegmentRow;
class SettingsCard;
class SettingsRow;
class SettingsSliderTile;
class SettingsTextField;
class ToggleSwitch;
class TransferFeedback;
class UiSettingsState;

class MobileSettingsTab final : public QWidget
{
    Q_OBJECT

public:
    // A typed duration converts to milliseconds without a cast, so a Qt timer can take it directly
    // as 2000 ms.
    static constexpr std::chrono::seconds resyncMessageDuration{2};

    MobileSettingsTab(AppStateScope &scope, ControllerTabHooks hooks, QWidget *parent = nullptr);

    void setSnapshot(const MobileDashboardSnapshot &snapshot);
    // Whether the home screen shows this tab; leaving it folds the profiles and silences the
    // running uploads' later messages.
    void setShown(bool shown);

private:
    void build();
    void buildScroll();
    // Each section's card, top to bottom.
    QWidget *buildProfilesCard();
    QWidget *buildAppCard();
    // The row and toggle are references to pointers, so one call can fill a pair of members such
    // as m_fullscreenRow and m_fullscreen. The setter is a pointer to a UiSettingsState member
    // taking a bool, which lets one helper serve switches for different settings.
    void addSettingSwitch(SettingsCard *card, SettingsRow *&row, ToggleSwitch *&toggle, const char *rowName,
                          const char *name, bool (UiSettingsState::*setter)(bool));
    void addDeckLayoutRows(SettingsCard *app);
    QWidget *buildMarketCard();
    QWidget *buildMarketFields();
    QWidget *buildHostCard();
    QWidget *buildConnectionCard();
    QWidget *buildTransferCard();
    QWidget *buildAboutCard();
    void refresh();
    void addSection(const char *headingName, QWidget *body);
    void refreshProfiles();
    void refreshApp();
    void refreshMarketData();
    void refreshHost();
    QLabel *heading(const char *name) const;
    // Takes both wordings at once, so a heading can be set again after a language change without
    // being rebuilt.
    void setHeading(const char *name, const QString &english, const QString &japanese);
    void openAddress(const QString &address);
    void resync();
    void disconnectHost();

    AppStateScope &m_scope;
    ControllerTabHooks m_hooks;
    MobileDashboardSnapshot m_snapshot;
    // Starts folded and lives only as long as the widget; it is view state, not a stored setting.
    bool m_profilesExpanded = false;
    bool m_refreshing = false;

    // The class declares no destructor and nothing here owns these widgets, so their lifetime
    // rests on Qt deleting children with their parent.
    QScrollArea *m_scroll = nullptr;
    QWidget *m_content = nullptr;
    // Keyed by std::string, so a const char * name is matched by its characters and not by its
    // address.
    std::map<std::string, QLabel *> m_headings;
    ProfileSettingsCard *m_profileCard = nullptr;

    // APP
    SettingsRow *m_languageRow = nullptr;
    SegmentRow *m_language = nullptr;
    SettingsRow *m_fullscreenRow = nullptr;
    ToggleSwitch *m_fullscreen = nullptr;
    SettingsRow *m_pageSwipeRow = nullptr;
    ToggleSwitch *m_pageSwipe = nullptr;
    SettingsRow *m_profileSwipeRow = nullptr;
    ToggleSwitch *m_profileSwipe = nullptr;
    SettingsRow *m_shapeRow = nullptr;
    SegmentRow *m_shape = nullptr;
    SettingsRow *m_alignmentRow = nullptr;
    SegmentRow *m_alignment = nullptr;
    SettingsRow *m_fillRow = nullptr;
    ToggleSwitch *m_fill = nullptr;
    SettingsSliderTile *m_spacing = nullptr;
    SettingsSliderTile *m_height = nullptr;
    SettingsRow *m_keepAliveRow = nullptr;
    SegmentRow *m_keepAlive = nullptr;

    // MARKET DATA
    SettingsRow *m_marketInfo = nullptr;
    SettingsRow *m_acknowledgeRow = nullptr;
    ToggleSwitch *m_acknowledge = nullptr;
    SettingsTextField *m_endpoint = nullptr;
    SettingsTextField *m_keyHeader = nullptr;
    SettingsTextField *m_apiKey = nullptr;
    QPushButton *m_docsLink = nullptr;
    QPushButton *m_termsLink = nullptr;

    // PAIRED HOST, CONNECTION, TRANSFER, ABOUT
    SettingsRow *m_hostRow = nullptr;
    QLabel *m_pairingRunOnly = nullptr;
    SettingsRow *m_resyncRow = nullptr;
    SettingsRow *m_disconnectRow = nullptr;
    SettingsRow *m_sendImageRow = nullptr;
    SettingsRow *m_sendVideoRow = nullptr;
    SettingsRow *m_sendFilesRow = nullptr;
    SettingsRow *m_sendClipboardRow = nullptr;
    SettingsRow *m_authorRow = nullptr;
    QWidget *m_aboutCard = nullptr;

    TransferFeedback *m_transfers = nullptr;
};

} // namespace bruneld
