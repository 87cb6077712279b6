#pragma once

// The second tab of the host window, the workspace editor: the profile bar, the action grid of
// the shown profile and a side pane with the action inspector (a slot holding an action is
// selected) or the inspect pane with the action library (otherwise). It owns the view state that
// ties them together (profile, page, slot, whether the bar shows) and turns each request of the
// grid, the inspector and the library into one new profile for the host state.
//
// Edits read the profile from the host state at the moment of the call, start the save without
// waiting and refresh at once: the host state has the new profile in memory before its first
// wait. A failed save shows a red bar.

#include "domain/action_definition.h"
#include "domain/profile.h"
#include "domain/sync_revision.h"
#include "shared/payloads/dashboard_records.h"
#include "state/settings/ui_settings_enums.h"

#include <QCoro/QCoroTask>
#include <QPointF>
#include <QPointer>
#include <QWidget>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace bruneld {

class ActionGrid;
class ActionInspectPane;
class ActionInspector;
class AppStateScope;
class HostFileDialogs;
class HostProfileControl;
class PaneFadeOverlay;
class ProfileImportExport;
class ProfileTopBar;
class TimerHandle;

class ProfilesTab final : public QWidget
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds paneFade{220};

    QSize minimumSizeHint() const override;

    explicit ProfilesTab(AppStateScope &scope, QWidget *parent = nullptr);
    ~ProfilesTab() override;

    // File dialogs for import, export and the inspector's picks; the system's until set.
    void setFileDialogs(HostFileDialogs &dialogs);

    void showSnapshot(const HostDashboardSnapshot &snapshot);

    const std::optional<std::string> &selectedProfileId() const { return m_selectedProfileId; }
    // The profile a new tab goes back to: the same, but no new pick to keep.
    void showProfile(const std::string &id);

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    static constexpr int minPaneWidth = 320;
    static constexpr int maxPaneWidth = 520;

    // Removes the profile, then shows `next` in the tab if it is still there.
    static QCoro::Task<void> removeProfileThenSelect(QPointer<ProfilesTab> tab, AppStateScope *scope,
                                                     HostProfileControl *host, std::string id,
                                                     std::optional<std::string> next);
    // After a confirmed delete: that profile (none for no profile), first page, no slot.
    void showProfileAfterRemoval(std::optional<std::string> profileId);
    // The host profile the tab shows now, none when the selected id names none.
    std::optional<Profile> shownProfile() const;
    // The selector's pick, kept across runs: first page, no slot.
    void selectProfile(const std::string &id);
    void refresh();
    void layoutAreas();
    void refreshSidePane(const std::optional<Profile> &profile);
    // 0 at the start of the side pane's cross-fade, 1 when none runs.
    double fadeProgress() const;
    void fadeStep();
    bool isAssignedActionSelected(const std::optional<Profile> &profile) const;
    // Keeps the selected profile across runs.
    void rememberSelectedProfile();

    void selectSlot(int slot);
    void clearSelection();
    void selectPage(int page);
    void saveProfile(Profile profile);
    void saveSlots(const Profile &profile, std::vector<ActionDefinition> slots);
    void clearSlot(int slot);
    void assignTemplateToSlot(int slot, const ActionDefinition &templateAction);
    // A bar naming the action a placed template replaced, with Undo.
    void offerUndoOfReplace(const std::string &profileId, int slot, const ActionDefinition &replaced,
                            const std::string &placedId);
    void placeEditedAction(int slot, const ActionDefinition &action);
    int reorderSlot(int from, int to);
    void addPage();
    void deletePage(int page);
    void resizeGrid(int rows, int columns);
    void deleteProfile();
    void setActiveProfile();
    void executeProfileAction(const ActionDefinition &action);
    void toggleProfileBar();

    AppStateScope &m_scope;
    std::vector<ProfilePreview> m_previews;
    std::optional<std::string> m_selectedProfileId;
    std::optional<int> m_selectedSlot;
    int m_pageIndex = 0;
    bool m_showProfileBar = true;

    ProfileTopBar *m_topBar = nullptr;
    QWidget *m_row = nullptr;
    // The last press seen, by its time and place: the same press reaches each parent in turn.
    std::pair<quint64, QPointF> m_lastPress{};
    ActionGrid *m_grid = nullptr;
    QWidget *m_pane = nullptr;
    ActionInspector *m_inspector = nullptr;
    ActionInspectPane *m_inspectPane = nullptr;
    PaneFadeOverlay *m_fadeOverlay = nullptr;
    // "settings" (the inspector) or "inspect" (the library).
    QString m_paneKey;
    // What each pane was last given its inputs in.
    bool m_inspectorFed = false;
    bool m_inspectPaneFed = false;
    // When each pane's copy of the host's profiles was last found equal to them or replaced. The
    // host's profiles change only with a notification (each arrives here as a snapshot) or an
    // edit, which raises the revision: between those, refreshes skip comparing every action.
    struct ProfilesSeen
    {
        std::uint64_t snapshots = 0;
        SyncRevision revision{};
        bool operator==(const ProfilesSeen &) const = default;
    };
    std::uint64_t m_snapshots = 0;
    std::optional<ProfilesSeen> m_inspectorSaw;
    std::optional<ProfilesSeen> m_inspectPaneSaw;
    AppLanguage m_inspectorLanguage = AppLanguage::english;
    AppLanguage m_inspectPaneLanguage = AppLanguage::english;
    qint64 m_fadeStartMs = 0;
    bool m_fading = false;
    std::unique_ptr<TimerHandle> m_fadeTimer;
    HostFileDialogs *m_fileDialogs = nullptr;
    std::unique_ptr<ProfileImportExport> m_importExport;
};

} // namespace bruneld
