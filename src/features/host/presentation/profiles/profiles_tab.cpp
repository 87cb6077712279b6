/*
 * Runs the screen for laying out profiles: a bar on top, a grid of action slots, and a side pane
 * that edits the selected action or lists ones to place. The state is a profile id, a slot index
 * and a page index. Handlers change it and call refresh(), which reads the profile from the host
 * again and hands inputs and callbacks to the bar, the pane and then the grid. Edits work on a
 * copy of the profile, which goes to the host in a detached task, and a failed save comes back as
 * a message bar. The layout is done by hand, and the panes swap through a cross-fade of their
 * pictures.
 */
#include "features/host/presentation/profiles/profiles_tab.h"

#include "features/common/animation/tile_animation.h"
#include "features/host/presentation/action_editor/profile_editor_dialog.h"
#include "features/host/presentation/profiles/profile_import_export.h"
#include "features/host/presentation/window/host_file_dialogs.h"

#include "app/app_strings.h"
#include "app/kept_picture_effect.h"
#include "domain/profile_bounds.h"
#include "domain/record_error.h"
#include "features/host/presentation/action_editor/inspector/action_inspect_pane.h"
#include "features/host/presentation/action_editor/inspector/action_inspector.h"
#include "features/host/presentation/action_editor/library/action_library_card.h"
#include "features/host/presentation/profiles/action_grid.h"
#include "features/host/presentation/profiles/profile_top_bar.h"
#include "features/host/presentation/profiles/tile_drag_controller.h"
#include "features/host/presentation/window/after_frame.h"
#include "features/host/presentation/window/ask_yes_no.h"
#include "features/host/presentation/window/message_bar.h"
#include "features/host/presentation/window/save_failure_text.h"
#include "features/host/view_models/slot_grid.h"
#include "shared/runtime/detached_task.h"
#include "shared/runtime/log.h"
#include "shared/runtime/timer_source.h"
#include "state/app_state_scope.h"
#include "state/settings/ui_settings_state.h"
#include "state/state_views.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>

#include <algorithm>

namespace bruneld {

namespace {

constexpr int kGap = 16;
// The least the grid and the pane are given before the window scrolls the tab.
constexpr int kRowMinimumHeight = 360;
// Together with kGap and minPaneWidth this is the width under which the pane moves below the grid;
// minimumSizeHint() and layoutAreas() both test it.
constexpr int kGridMinimumWidth = 360;
constexpr int kStackedPaneHeight = 520;
constexpr auto kFadeFrame = std::chrono::milliseconds(16);
// The key of the pane on show is kept in m_paneKey, where an empty key means that no pane has been
// shown yet.
const QString kSettingsKey = QStringLiteral("settings");
const QString kInspectKey = QStringLiteral("inspect");

const std::vector<Profile> &noProfiles()
{
    // Static, because refreshSidePane() binds a reference to the result and uses it after this
    // call has returned.
    static const std::vector<Profile> none;
    return none;
}

// Slots per page: sides of 3 and 4 that usableGridSide() leaves as they are give 12. clearSlot()
// divides by this, so it must never be zero.
int pageSizeOf(const Profile &profile)
{
    return usableGridSide(profile.gridRows) * usableGridSide(profile.gridColumns);
}

std::string failureText(const std::exception_ptr &failure)
{
    // An exception_ptr can only be looked into by throwing it again. It must not be null; the
    // callers test for that or pass one they have just made.
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception &error) {
        return error.what();
    } catch (...) {
        return "unknown error";
    }
}

bool isSaveFailure(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const SaveFailure &) {
        return true;
    } catch (...) {
        return false;
    }
}

// Reports a failed save. The tab is a guarded pointer because it may have been closed while the
// save ran; the log line is written before that is checked, so the failure is recorded either way.
void showSaveFailure(QPointer<ProfilesTab> tab, AppStateScope *scope, const std::exception_ptr &failure)
{
    const std::string error = failureText(failure);
    logLine("Host", "Could not save the profile: " + error);
    if (!tab)
        return;
    // A SaveFailure has a bar of its own, brought up to date from the app state; other errors are
    // shown with their text by the bar below.
    if (isSaveFailure(failure)) {
        afterFrame(tab, [tab, scope] { syncSaveFailureBar(tab, *scope); });
        return;
    }
    // After the refresh the save's notification asked for, so this bar is the one left showing.
    afterFrame(tab, [tab, scope, error] {
        MessageBar::show(tab,
                         pickText(*scope, QStringLiteral("Could not save the profile: "),
                                  QStringLiteral("プロファイルを保存できませんでした: "))
                             + QString::fromStdString(error),
                         MessageBar::Kind::failure, scope->timers());
    });
}

// Waits for a save and reports only its failure. The arguments are values and pointers, not
// references, because the coroutine goes on after the statement that started it has ended.
QCoro::Task<void> watchSave(QPointer<ProfilesTab> tab, AppStateScope *scope, QCoro::Task<void> save)
{
    std::exception_ptr failure;
    try {
        co_await std::move(save);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        showSaveFailure(tab, scope, failure);
}

// Runs one action through the host and tells the outcome in a message bar. The action and the id
// are copies, so an edit or a change of selection during the run does not alter what the message
// names.
QCoro::Task<void> runProfileAction(QPointer<ProfilesTab> tab, AppStateScope *scope, HostActionControl *host,
                                   ActionDefinition action, std::string profileId)
{
    std::string result;
    std::exception_ptr failure;
    try {
        result = co_await host->executeActionById(action.id, profileId);
    } catch (...) {
        failure = std::current_exception();
    }
    // The tab may have gone during the wait; the bar needs it as its parent, so without it the
    // outcome is dropped.
    if (!tab)
        co_return;
    if (failure) {
        const QString label = QString::fromStdString(action.label);
        const QString error = QString::fromStdString(failureText(failure));
        MessageBar::show(tab,
                         pickText(*scope, QStringLiteral("Could not run \"") + label + QStringLiteral("\": ") + error,
                                  QStringLiteral("「") + label + QStringLiteral("」を実行できませんでした: ") + error),
                         MessageBar::Kind::failure, scope->timers());
        co_return;
    }
    // What ran is said every time: a run from the editor must never go unnoticed.
    const QString label = QString::fromStdString(action.label);
    const QString text = QString::fromStdString(result);
    MessageBar::show(tab,
                     pickText(*scope, QStringLiteral("Ran \"") + label + QStringLiteral("\": ") + text,
                              QStringLiteral("「") + label + QStringLiteral("」を実行しました: ") + text),
                     MessageBar::Kind::info, scope->timers());
}

} // namespace

// Removes a profile and moves the selection to the one picked beforehand, or to none. The failure
// is held back rather than handled in the catch, so that the selection moves on in both cases
// before the failure is reported.
QCoro::Task<void> ProfilesTab::removeProfileThenSelect(QPointer<ProfilesTab> tab, AppStateScope *scope,
                                                       HostProfileControl *host, std::string id,
                                                       std::optional<std::string> next)
{
    std::exception_ptr failure;
    try {
        co_await host->removeProfile(id);
    } catch (...) {
        failure = std::current_exception();
    }
    // The profile is gone from memory either way; only its stored record may lag behind.
    if (tab)
        tab->showProfileAfterRemoval(next);
    if (failure)
        showSaveFailure(tab, scope, failure);
}

namespace {

// One pane's picture in the cross-fade, under an opacity effect of its own.
class PaneFadePicture final : public QWidget
{
public:
    explicit PaneFadePicture(QWidget *parent) : QWidget(parent), m_fade(new QGraphicsOpacityEffect(this))
    {
        // The widget takes ownership of the effect here, so m_fade stays valid as long as the
        // widget does and needs no deleting.
        setGraphicsEffect(m_fade);
    }

    // Named after the pane it shows and its way: "settingsFadingIn", "inspectFadingOut".
    void setPicture(const QString &name, QPixmap picture)
    {
        setObjectName(name);
        m_picture = std::move(picture);
        update();
    }
    void setOpacity(double opacity)
    {
        m_fade->setOpacity(opacity);
        // At full opacity the effect would draw nothing into the pane's kept picture.
        m_fade->setEnabled(opacity < 1);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // Drawn unscaled from the corner, so the overlay must have the size of the pane that was
        // grabbed. A null pixmap draws nothing, which is how a missing outgoing picture is
        // handled.
        painter.drawPixmap(0, 0, m_picture);
    }

private:
    QGraphicsOpacityEffect *m_fade;
    QPixmap m_picture;
};

} // namespace

// The side pane's cross-fade: the old pane's picture fading out over the new one's fading in.
class PaneFadeOverlay final : public QWidget
{
public:
    explicit PaneFadeOverlay(QWidget *parent)
        : QWidget(parent)
        , m_incoming(new PaneFadePicture(this))
        , m_outgoing(new PaneFadePicture(this))
    {
        setObjectName(QStringLiteral("paneFade"));
        // Presses pass through the overlay. The panes are hidden during the fade, so they land on
        // the side pane's own widget and not on a control that is only a picture.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    void setPictures(const QWidget &outgoing, QPixmap outgoingPicture, const QWidget &incoming, QPixmap incomingPicture)
    {
        // The name comes from the pane's object name, so "settings" on its way out becomes
        // "settingsFadingOut".
        m_outgoing->setPicture(outgoing.objectName() + QStringLiteral("FadingOut"), std::move(outgoingPicture));
        m_incoming->setPicture(incoming.objectName() + QStringLiteral("FadingIn"), std::move(incomingPicture));
    }
    // Lets go of the two pixmaps once the fade is over, while the pictures keep their names.
    void clearPictures()
    {
        m_outgoing->setPicture(m_outgoing->objectName(), {});
        m_incoming->setPicture(m_incoming->objectName(), {});
    }
    void setOpacities(double outgoing, double incoming)
    {
        m_outgoing->setOpacity(outgoing);
        m_incoming->setOpacity(incoming);
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        // No layout manages the pictures, so they have to follow the overlay's size by hand.
        m_incoming->setGeometry(rect());
        m_outgoing->setGeometry(rect());
    }

private:
    // The order of these two members matters: they are initialised in it, and a child widget made
    // later is stacked above its earlier siblings. Swapped, the incoming picture would cover the
    // outgoing one.
    PaneFadePicture *m_incoming;
    PaneFadePicture *m_outgoing; // over the incoming one
};

// The slot and page belonged to the removed profile, so both start over. Without a next profile
// the selection is empty, and refresh() then falls back to the first preview if there is one.
void ProfilesTab::showProfileAfterRemoval(std::optional<std::string> profileId)
{
    m_selectedProfileId = std::move(profileId);
    m_selectedSlot.reset();
    m_pageIndex = 0;
    rememberSelectedProfile();
    refresh();
}

void ProfilesTab::rememberSelectedProfile()
{
    // Only the user's own choices: the fallback to the first profile is no choice, and must not
    // overwrite one whose profile arrives later from the profiles folder.
    if (UiSettingsState *settings = m_scope.settings())
        settings->setHostSelectedProfileId(m_selectedProfileId.value_or(""));
}

// The import and export helper is built from *m_fileDialogs, so that pointer has to be initialised
// before it.
ProfilesTab::ProfilesTab(AppStateScope &scope, QWidget *parent)
    : QWidget(parent)
    , m_scope(scope)
    , m_fileDialogs(&HostFileDialogs::system())
    , m_importExport(std::make_unique<ProfileImportExport>(this, scope, *m_fileDialogs))
{
    setObjectName(QStringLiteral("profilesTab"));
    m_topBar = new ProfileTopBar(scope, this);
    // The grid and the pane share this row, apart from the bar. eventFilter() relies on that: a
    // press inside the row keeps the selection, one outside it clears it.
    m_row = new QWidget(this);
    m_row->setObjectName(QStringLiteral("profilesRow"));
    m_grid = new ActionGrid(scope, m_row);
    m_pane = new QWidget(m_row);
    m_pane->setObjectName(QStringLiteral("profilesSidePane"));
    m_inspector = new ActionInspector(scope, m_pane);
    m_inspector->setObjectName(QStringLiteral("settings"));
    m_inspectPane = new ActionInspectPane(scope, m_pane);
    m_inspectPane->setObjectName(QStringLiteral("inspect"));
    m_fadeOverlay = new PaneFadeOverlay(m_pane);
    m_fadeOverlay->hide();
    // The bar's items and the pane's texts, fields and list lie straight on the moving backdrop:
    // kept as pictures, its frames cost them a blit, not a repaint of every child.
    KeptPictureEffect::keep(*m_topBar);
    KeptPictureEffect::keep(*m_pane);
    // Library cards travel to the grid through the window's drag controller, as tiles do.
    m_inspectPane->setOnDragStart([this](QWidget *source, const ActionDefinition &templateAction, QPoint grab) {
        // The card can be destroyed while its drag is still going on, so the end of the drag
        // checks this guarded pointer before it restores the look. The card is faded only if
        // start() reports that a drag began.
        QPointer<QWidget> alive(source);
        if (TileDragController::of(this).start(source, templateAction, source->mapToGlobal(grab), grab, [alive](bool) {
                if (alive)
                    setLibraryDragSourceFaded(*alive, false);
            }))
            setLibraryDragSourceFaded(*source, true);
    });
    // Installed on the application, because a press on a child widget that accepts it would never
    // reach the tab itself.
    qApp->installEventFilter(this);
    refresh();
}

ProfilesTab::~ProfilesTab()
{
    // Taken off before the members are destroyed, so that no event enters eventFilter() while they
    // are going away.
    qApp->removeEventFilter(this);
}

void ProfilesTab::setFileDialogs(HostFileDialogs &dialogs)
{
    // Only the address is kept, so the dialogs must outlive the tab or be replaced through this
    // call. The import and export helper was built on the former ones and is made anew.
    m_fileDialogs = &dialogs;
    m_importExport = std::make_unique<ProfileImportExport>(this, m_scope, dialogs);
    m_inspector->setFileDialogs(dialogs);
}

void ProfilesTab::showSnapshot(const HostDashboardSnapshot &snapshot)
{
    m_previews = snapshot.profiles;
    // This count and the host's sync revision form a cheap stamp, by which refreshSidePane() can
    // skip comparing whole lists of profiles.
    ++m_snapshots;
    refresh();
}

// Looks the selected id up in the host's current list and returns a copy. The result is empty
// without a host, without a selection, or when the id is not in the list. Handlers call this at
// the moment they act instead of keeping a profile from an earlier refresh.
std::optional<Profile> ProfilesTab::shownProfile() const
{
    const HostReading *host = m_scope.hostReading();
    if (!host || !m_selectedProfileId)
        return std::nullopt;
    for (const Profile &profile : host->profiles())
        if (profile.id == *m_selectedProfileId)
            return profile;
    return std::nullopt;
}

bool ProfilesTab::isAssignedActionSelected(const std::optional<Profile> &profile) const
{
    // The slot index counts through all pages and may lie past the stored list: with 12 stored
    // actions slot 14 is simply not assigned, so the inspect pane shows.
    return profile && m_selectedSlot && *m_selectedSlot >= 0 && *m_selectedSlot < int(profile->actions.size())
           && !isEmptyActionSlot(profile->actions[std::size_t(*m_selectedSlot)]);
}

void ProfilesTab::refresh()
{
    // The fallback is kept in the member but not written to the settings. It takes an id from the
    // previews, while the profile itself comes from the host, so the lookup that follows can still
    // find nothing.
    if (!m_selectedProfileId && !m_previews.empty())
        m_selectedProfileId = m_previews.front().id;
    std::optional<Profile> profile = shownProfile();
    // Only the page handed to the grid is capped, m_pageIndex stays as it is. With m_pageIndex at
    // 3 and two pages, min(3, 2 - 1) shows page 1.
    const int shownPage = std::min(m_pageIndex, gridPageCount(profile ? &*profile : nullptr) - 1);
    // Noted now because the profile is moved into the grid's inputs further down. Without a
    // profile, edit, delete and set as active get empty callbacks, which disables them.
    const bool hasProfile = profile.has_value();

    m_topBar->setVisible(m_showProfileBar);
    m_topBar->setInputs({
        .profiles = m_previews,
        .selectedProfileId = m_selectedProfileId,
        .onSelectProfile = [this](const std::string &id) { selectProfile(id); },
        .onNewProfile =
            [this] {
                // The profile just made is the one to lay out next.
                showProfileEditorDialog(window(), m_scope, std::nullopt,
                                        [tab = QPointer<ProfilesTab>(this)](const Profile &created) {
                                            if (tab)
                                                tab->selectProfile(created.id);
                                        });
            },
        .onEditProfile = hasProfile ? std::function<void()>([this] {
            // Read again when the item is chosen, so the dialog opens on the profile as it is then
            // and not as it was at the last refresh.
            if (const std::optional<Profile> current = shownProfile())
                showProfileEditorDialog(window(), m_scope, current);
        })
                                    : std::function<void()>(),
        .onDeleteProfile = hasProfile ? std::function<void()>([this] { deleteProfile(); }) : std::function<void()>(),
        .onImport =
            [this] {
                m_importExport->importProfiles([this](const std::string &profileId) {
                    m_selectedProfileId = profileId;
                    rememberSelectedProfile();
                    refresh();
                });
            },
        .onExport = [this] { m_importExport->exportProfiles(m_selectedProfileId); },
        .onSetActive = hasProfile ? std::function<void()>([this] { setActiveProfile(); }) : std::function<void()>(),
    });

    // The side pane compares with the profile before the grid takes it.
    refreshSidePane(profile);
    // The profile is moved away here, so nothing after this may use it.
    m_grid->setInputs({
        .profile = std::move(profile),
        .pageIndex = shownPage,
        .selectedSlot = m_selectedSlot,
        .onSelectSlot = [this](int slot) { selectSlot(slot); },
        .onClearSelection = [this] { clearSelection(); },
        .onExecuteAction = [this](const ActionDefinition &action) { executeProfileAction(action); },
        .onPageChanged = [this](int page) { selectPage(page); },
        .onAddPage = [this] { addPage(); },
        .onDeletePage = [this](int page) { deletePage(page); },
        .onResizeGrid = [this](int rows, int columns) { resizeGrid(rows, columns); },
        .onAssignTemplate = [this](int slot, const ActionDefinition &action) { assignTemplateToSlot(slot, action); },
        .onReorderSlot = [this](int from, int to) { return reorderSlot(from, to); },
        .onClearSlot = [this](int slot) { clearSlot(slot); },
        .onProfileChanged = [this](const Profile &changed) { saveProfile(changed); },
        .showProfileBar = m_showProfileBar,
        .onToggleProfileBar = [this] { toggleProfileBar(); },
    });
    // Comes last because showing or hiding the bar, or new texts in it, can change the space left
    // for the row.
    layoutAreas();
}

void ProfilesTab::refreshSidePane(const std::optional<Profile> &profile)
{
    const HostReading *host = m_scope.hostReading();
    const QString key = isAssignedActionSelected(profile) ? kSettingsKey : kInspectKey;
    // Each pane takes a copy of every profile, and the host refreshes once a second while a timer
    // runs: a pane gets its inputs while it shows or is about to and only when they or the
    // language changed; the hidden one keeps what it last had until then.
    const std::vector<Profile> &profiles = host ? host->profiles() : noProfiles();
    const AppLanguage language = m_scope.settings() ? m_scope.settings()->language() : AppLanguage::english;
    // Stands for the state of the profile list at this refresh. Equal stamps mean the list need
    // not be compared again.
    const ProfilesSeen seen{.snapshots = m_snapshots, .revision = host ? host->syncRevision() : SyncRevision{}};
    const ActionInspector::Inputs &inspected = m_inspector->inputs();
    // True when the inspector is about to show, is showing now, or no pane has been shown yet.
    // Going from "settings" to "inspect" it is still true, so the outgoing pane is up to date when
    // its picture is taken.
    const bool checkInspector = key == kSettingsKey || m_paneKey != kInspectKey;
    // The comparison of the full profile lists stands last and behind the stamp, so a refresh in
    // which nothing moved does not pay for it.
    const bool feedInspector = checkInspector
                               && (!m_inspectorFed || language != m_inspectorLanguage || inspected.profile != profile
                                   || inspected.selectedSlotIndex != m_selectedSlot
                                   || (m_inspectorSaw != seen && inspected.profiles != profiles));
    const ActionInspectPane::Inputs &listed = m_inspectPane->inputs();
    const bool checkInspectPane = key == kInspectKey || m_paneKey != kSettingsKey;
    const bool feedInspectPane =
        checkInspectPane
        && (!m_inspectPaneFed || language != m_inspectPaneLanguage || listed.selectedSlot != m_selectedSlot
            || (m_inspectPaneSaw != seen && listed.profiles != profiles));
    // The stamp is stored even when the pane is not fed: the lists were then found equal, or the
    // stamp had not changed, and the next refresh with this stamp can skip the comparison.
    if (checkInspector)
        m_inspectorSaw = seen;
    if (checkInspectPane)
        m_inspectPaneSaw = seen;
    // Noted before setInputs() is called, so a refresh started from inside that call would not
    // feed the pane a second time for the same reason.
    if (feedInspector) {
        m_inspectorFed = true;
        m_inspectorLanguage = language;
    }
    if (feedInspectPane) {
        m_inspectPaneFed = true;
        m_inspectPaneLanguage = language;
    }
    if (feedInspector)
        m_inspector->setInputs({
            .profile = profile,
            .profiles = profiles,
            .selectedSlotIndex = m_selectedSlot,
            .onActionChanged = [this](int slot, ActionDefinition action) { placeEditedAction(slot, action); },
            .onClearSlot = [this](int slot) { clearSlot(slot); },
            .onProfileChanged = profile
                                    ? std::function<void(Profile)>([this](Profile changed) { saveProfile(changed); })
                                    : std::function<void(Profile)>(),
        });
    if (feedInspectPane)
        m_inspectPane->setInputs({
            .profiles = profiles,
            .selectedSlot = m_selectedSlot,
            .onPlace =
                [this](const ActionDefinition &templateAction) {
                    if (m_selectedSlot && shownProfile())
                        assignTemplateToSlot(*m_selectedSlot, templateAction);
                },
        });

    // With the same pane wanted, a fade that is already running goes on undisturbed.
    if (key == m_paneKey)
        return;
    const bool first = m_paneKey.isEmpty();
    // The outgoing pane can be hidden already, when the tab is not visible or an earlier fade to
    // it has not finished. Its picture is then left null and only the incoming one is seen.
    QWidget *outgoing = key == kSettingsKey ? static_cast<QWidget *>(m_inspectPane) : m_inspector;
    QWidget *incoming = key == kSettingsKey ? static_cast<QWidget *>(m_inspector) : m_inspectPane;
    m_paneKey = key;
    if (first) {
        incoming->show();
        outgoing->hide();
        return;
    }
    // Both panes as pictures on one overlay: a graphics effect per pane would nest with the
    // effects inside them, which Qt does not support.
    m_fadeOverlay->setPictures(*outgoing, outgoing->isVisible() ? outgoing->grab() : QPixmap(), *incoming,
                               incoming->grab());
    m_fadeOverlay->setGeometry(m_pane->rect());
    // Hidden only after both pictures are taken, since the visibility of the outgoing pane decides
    // whether it is grabbed. From here to the end of the fade the overlay stands in for both
    // panes.
    outgoing->hide();
    incoming->hide();
    m_fadeOverlay->show();
    m_fadeOverlay->raise();
    m_fading = true;
    m_fadeStartMs = toEpochMs(m_scope.timers().now());
    // Assigning replaces the timer of a fade still under way, so two never run at once. The direct
    // fadeStep() after it sets the opening opacities, or the overlay could first appear with those
    // left from the last fade.
    m_fadeTimer = m_scope.timers().periodic(kFadeFrame, [this] { fadeStep(); });
    fadeStep();
}

double ProfilesTab::fadeProgress() const
{
    if (!m_fading)
        return 1;
    const double elapsed = double(toEpochMs(m_scope.timers().now()) - m_fadeStartMs);
    // If paneFade were 200 ms, 50 ms would give 0.25. The clamp also covers a late frame, and a
    // clock set back, which would make the elapsed time negative.
    return std::clamp(elapsed / double(paneFade.count()), 0.0, 1.0);
}

void ProfilesTab::fadeStep()
{
    const double t = fadeProgress();
    // The curves are not mirror images in time: with the usual cubic easing, t = 0.5 gives both
    // pictures an opacity of 0.875, so the pane hardly thins out halfway through.
    m_fadeOverlay->setOpacities(1 - easeInCubic(t), easeOutCubic(t));
    if (t < 1)
        return;
    m_fading = false;
    m_fadeTimer.reset();
    m_fadeOverlay->hide();
    m_fadeOverlay->clearPictures();
    // Chosen by the current key and not by what was wanted when the fade began, so after a change
    // of mind midway the right pane appears.
    QWidget *incoming = m_paneKey == kSettingsKey ? static_cast<QWidget *>(m_inspector) : m_inspectPane;
    incoming->show();
    incoming->raise();
}

void ProfilesTab::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutAreas();
}

QSize ProfilesTab::minimumSizeHint() const
{
    // Below this the window scrolls the tab: the grid keeps room to be used.
    const int bar = m_showProfileBar ? m_topBar->heightForWidth(width()) + kGap : 0;
    const bool stacked = width() < kGridMinimumWidth + kGap + minPaneWidth;
    // No least width is asked for, because a narrow tab stacks its areas instead. With the bar
    // hidden the height is 360 side by side and 360 + 16 + 520 = 896 stacked.
    return {0, bar + kRowMinimumHeight + (stacked ? kGap + kStackedPaneHeight : 0)};
}

void ProfilesTab::layoutAreas()
{
    int top = 0;
    if (m_showProfileBar) {
        // The bar wraps: its height follows the width.
        const int barHeight = m_topBar->heightForWidth(width());
        m_topBar->setGeometry(0, 0, width(), barHeight);
        top = barHeight + kGap;
    }
    m_row->setGeometry(0, top, width(), std::max(0, height() - top));
    // The least height depends on the width and on the bar, so the parent has to be told to ask
    // for it again.
    updateGeometry();
    if (width() < kGridMinimumWidth + kGap + minPaneWidth) {
        // Too narrow for both side by side: the pane goes under the grid.
        const int gridHeight = std::max(kRowMinimumHeight, m_row->height() - kGap - kStackedPaneHeight);
        // A row 1000 high gives the grid 1000 - 16 - 520 = 464 and the pane its 520. At 700 the
        // grid holds its 360 and the pane is left with 324.
        m_grid->setGeometry(0, 0, width(), gridHeight);
        m_pane->setGeometry(0, gridHeight + kGap, width(), std::max(0, m_row->height() - gridHeight - kGap));
        // Both panes get the size, the hidden one too, so that its picture already fits when a
        // fade grabs it.
        m_inspector->setGeometry(m_pane->rect());
        m_inspectPane->setGeometry(m_pane->rect());
        return;
    }
    // Three tenths of the width, so 300 out of 1000, before the limits of the pane apply. The grid
    // takes what remains after the gap.
    const int paneWidth = std::clamp(int(width() * 0.3), minPaneWidth, maxPaneWidth);
    const int gridWidth = std::max(0, width() - kGap - paneWidth);
    m_grid->setGeometry(0, 0, gridWidth, m_row->height());
    m_pane->setGeometry(gridWidth + kGap, 0, paneWidth, m_row->height());
    m_inspector->setGeometry(m_pane->rect());
    m_inspectPane->setGeometry(m_pane->rect());
}

// Only watches: it returns false on every path, so no event is withheld from its target. Presses
// on objects that are not widgets, such as the native window, are passed over at once.
bool ProfilesTab::eventFilter(QObject *watched, QEvent *event)
{
    // While a slot is selected, a press elsewhere in the tab than the grid and its pane (the
    // profile bar, its buttons) clears it. Dialogs and menus are not part of the tab.
    if (event->type() != QEvent::MouseButtonPress || !watched->isWidgetType())
        return false;
    // A press nobody accepts (on a caption, a note, blank space) travels on to every parent, the
    // tab itself among them: judge it once, at the widget it was pressed on.
    const auto *mouse = static_cast<QMouseEvent *>(event);
    // Timestamp and global position stay the same while one press travels up the parents, so
    // together they tell a repeat from a new press.
    const std::pair<quint64, QPointF> identity{mouse->timestamp(), mouse->globalPosition()};
    if (identity == m_lastPress)
        return false;
    m_lastPress = identity;
    auto *widget = static_cast<QWidget *>(watched);
    // isAncestorOf() does not look across window borders, which is what leaves dialogs and menus
    // out. The clearing waits for the frame, so the refresh does not change widgets in the middle
    // of handling this press.
    if (m_selectedSlot && (widget == this || isAncestorOf(widget)) && widget != m_row && !m_row->isAncestorOf(widget))
        afterFrame(this, [this] { clearSelection(); });
    return false;
}

// For choices made by the user; showProfile() does the same without writing to the settings.
void ProfilesTab::selectProfile(const std::string &id)
{
    showProfile(id);
    rememberSelectedProfile();
}

void ProfilesTab::showProfile(const std::string &id)
{
    m_selectedProfileId = id;
    m_selectedSlot.reset();
    m_pageIndex = 0;
    refresh();
}

void ProfilesTab::selectSlot(int slot)
{
    m_selectedSlot = slot;
    refresh();
}

void ProfilesTab::clearSelection()
{
    if (!m_selectedSlot)
        return;
    m_selectedSlot.reset();
    refresh();
}

void ProfilesTab::selectPage(int page)
{
    // Only the lower end is limited here, refresh() caps the upper one. The selected slot is
    // dropped because it may lie on the page being left.
    m_pageIndex = std::max(0, page);
    m_selectedSlot.reset();
    refresh();
}

void ProfilesTab::toggleProfileBar()
{
    m_showProfileBar = !m_showProfileBar;
    refresh();
}

void ProfilesTab::saveProfile(Profile profile)
{
    HostProfileControl *host = m_scope.hostProfiles();
    if (!host)
        return;
    // Callers refresh right after this without waiting, so an edit shows at once only if the host
    // changes its list in memory before its first suspension.
    startDetached(watchSave(this, &m_scope, host->updateProfile(std::move(profile))), "Host");
}

void ProfilesTab::saveSlots(const Profile &profile, std::vector<ActionDefinition> slots)
{
    // Fields not named here keep their values in the copy; the new time marks the profile as
    // changed.
    saveProfile(profile.copyWith({.actions = std::move(slots), .updatedAt = m_scope.timers().now()}));
}

void ProfilesTab::clearSlot(int slot)
{
    const std::optional<Profile> profile = shownProfile();
    if (!profile || slot < 0)
        return;
    const int pageSize = pageSizeOf(*profile);
    const int page = slot / pageSize;
    std::vector<ActionDefinition> slots = profile->actions;
    // Pads the list to the end of the slot's page so that the index exists. With 12 slots per page
    // and 12 stored, slot 14 is on page 1 and the list grows to 24 before the slot is emptied.
    const std::size_t length = std::max(slots.size(), std::size_t(pageSize) * std::size_t(page + 1));
    while (slots.size() < length)
        slots.push_back(buildEmptyActionSlot(int(slots.size())));
    slots[std::size_t(slot)] = buildEmptyActionSlot(slot);
    saveSlots(*profile, reindexEmptyActionSlots(std::move(slots)));
    m_selectedSlot.reset();
    refresh();
}

void ProfilesTab::assignTemplateToSlot(int slot, const ActionDefinition &templateAction)
{
    const std::optional<Profile> profile = shownProfile();
    if (!profile || slot < 0)
        return;
    // Copied before the slot is overwritten. An empty slot or one past the list leaves this unset,
    // and no undo is offered.
    std::optional<ActionDefinition> replaced;
    if (slot < int(profile->actions.size()) && !isEmptyActionSlot(profile->actions[std::size_t(slot)]))
        replaced = profile->actions[std::size_t(slot)];
    // Kept in a variable because its id is needed again below: the undo recognises the placed
    // action by it.
    const ActionDefinition placed = cloneTemplateAction(templateAction);
    saveSlots(*profile, actionsWithPlacedSlot(*profile, slot, placed));
    m_selectedSlot = slot;
    refresh();
    if (replaced)
        offerUndoOfReplace(profile->id, slot, *replaced, placed.id);
}

void ProfilesTab::offerUndoOfReplace(const std::string &profileId, int slot, const ActionDefinition &replaced,
                                     const std::string &placedId)
{
    const QString label = QString::fromStdString(replaced.label).trimmed();
    const QString text = pickText(m_scope, QStringLiteral("Replaced \"%1\".").arg(label),
                                  QStringLiteral("「%1」を置き換えました。").arg(label));
    QPointer<ProfilesTab> self(this);
    // Carries the one replaced action and not the whole profile, so undoing puts back this slot
    // and leaves later edits to other slots alone. The guarded pointer is needed because the bar's
    // button may be pressed after the tab is gone.
    const auto undo = [self, profileId, slot, replaced, placedId] {
        if (!self)
            return;
        // Only while the slot still holds what was placed there: never over a later edit.
        const std::optional<Profile> profile = self->shownProfile();
        if (!profile || profile->id != profileId || slot >= int(profile->actions.size())
            || profile->actions[std::size_t(slot)].id != placedId)
            return;
        self->saveSlots(*profile, actionsWithPlacedSlot(*profile, slot, replaced));
        self->m_selectedSlot = slot;
        self->refresh();
    };
    // After the refresh the save asked for, as a save failure's bar is.
    afterFrame(this, [this, text, undo] {
        MessageBar::show(this, text, MessageBar::Kind::info, m_scope.timers(),
                         {.text = pickText(m_scope, QStringLiteral("Undo"), QStringLiteral("元に戻す")), .run = undo});
    });
}

void ProfilesTab::placeEditedAction(int slot, const ActionDefinition &action)
{
    const std::optional<Profile> profile = shownProfile();
    if (!profile || slot < 0)
        return;
    // The action is placed as it is, with its own id and without an offer to undo, unlike a
    // template, which is cloned first.
    saveSlots(*profile, actionsWithPlacedSlot(*profile, slot, action));
    m_selectedSlot = slot;
    refresh();
}

// Returns the index where the tile ended up, which the layout may make different from the one
// asked for, or the starting index when nothing was moved.
int ProfilesTab::reorderSlot(int from, int to)
{
    const std::optional<Profile> profile = shownProfile();
    if (!profile || from == to)
        return from;
    MovedTile moved = reorderProfileActionsWithLayout(*profile, from, to, m_scope.timers().now());
    saveProfile(std::move(moved.profile));
    // The selection follows the moved tile to its new index.
    m_selectedSlot = moved.index;
    refresh();
    return moved.index;
}

void ProfilesTab::addPage()
{
    const std::optional<Profile> profile = shownProfile();
    if (!profile)
        return;
    const int pages = gridPageCount(*profile);
    std::vector<ActionDefinition> slots = profile->actions;
    // Enough slots to fill all present pages and one more: with 12 per page and 2 pages that is
    // 36, and the new page has index 2.
    const std::size_t length = std::size_t(pageSizeOf(*profile)) * std::size_t(pages + 1);
    // Refused only when the list would really grow beyond the bound. The error is wrapped without
    // being thrown, so it takes the same way to the user as a failed save.
    if (length > kMaxProfileActions && length > slots.size()) {
        showSaveFailure(this, &m_scope, std::make_exception_ptr(RecordError(actionBoundText())));
        return;
    }
    while (slots.size() < length)
        slots.push_back(buildEmptyActionSlot(int(slots.size())));
    saveSlots(*profile, std::move(slots));
    m_pageIndex = pages;
    m_selectedSlot.reset();
    refresh();
}

void ProfilesTab::deletePage(int page)
{
    const std::optional<Profile> profile = shownProfile();
    if (!profile || gridPageCount(*profile) <= 1 || page < 0)
        return;
    const std::size_t pageSize = std::size_t(pageSizeOf(*profile));
    std::vector<ActionDefinition> slots = profile->actions;
    // Both ends are capped to the list. With 12 per page and 20 slots, page 1 removes 12 to 19,
    // and page 5 gives 20 for both ends and removes nothing.
    const std::size_t first = std::min(slots.size(), std::size_t(page) * pageSize);
    const std::size_t last = std::min(slots.size(), first + pageSize);
    slots.erase(slots.begin() + std::ptrdiff_t(first), slots.begin() + std::ptrdiff_t(last));
    const Profile changed =
        profile->copyWith({.actions = reindexEmptyActionSlots(std::move(slots)), .updatedAt = m_scope.timers().now()});
    const int pages = gridPageCount(changed);
    saveProfile(changed);
    // If the last page was showing, its index no longer exists: index 2 with two pages left
    // becomes 1.
    m_pageIndex = std::max(0, std::min(m_pageIndex, pages - 1));
    m_selectedSlot.reset();
    refresh();
}

void ProfilesTab::resizeGrid(int rows, int columns)
{
    const std::optional<Profile> profile = shownProfile();
    if (!profile)
        return;
    // A new shape can give the same action another index, so the selection is carried over by
    // action id. A slot past the stored list has no id and is deselected.
    std::optional<std::string> selectedId;
    if (m_selectedSlot && *m_selectedSlot >= 0 && *m_selectedSlot < int(profile->actions.size()))
        selectedId = profile->actions[std::size_t(*m_selectedSlot)].id;
    PlacedProfile placed = resizeProfileGrid(*profile, rows, columns, m_scope.timers().now());
    // The page count and the new index are taken before the profile is moved into the save.
    const int pages = gridPageCount(placed.profile);
    const auto found = selectedId ? placed.indexById.find(*selectedId) : placed.indexById.end();
    m_selectedSlot = found != placed.indexById.end() ? std::optional<int>(found->second) : std::nullopt;
    saveProfile(std::move(placed.profile));
    m_pageIndex = std::min(m_pageIndex, pages - 1);
    refresh();
}

void ProfilesTab::deleteProfile()
{
    const std::optional<Profile> profile = shownProfile();
    if (!profile)
        return;
    const QString name = QString::fromStdString(profile->name);
    // The id is fixed when the question is asked, so the answer applies to the profile named in it
    // even if the selection has changed since.
    const std::string id = profile->id;
    askYesNo(
        this,
        {.title = pickText(m_scope, QStringLiteral("Delete profile"), QStringLiteral("プロファイルを削除")),
         .text = pickText(m_scope,
                          QStringLiteral("Delete \"") + name
                              + QStringLiteral("\" from this desktop and connected mobile controllers?"),
                          QStringLiteral("「") + name
                              + QStringLiteral("」をデスクトップと接続中のモバイルコントローラーから削除しますか？")),
         .cancel = pickText(m_scope, QStringLiteral("Cancel"), QStringLiteral("キャンセル")),
         .confirm = pickText(m_scope, QStringLiteral("Delete"), QStringLiteral("削除")),
         .destructive = true},
        [this, id](bool confirmed) {
            const HostReading *host = m_scope.hostReading();
            if (!confirmed || !host)
                return;
            // The first other profile in the host's order at the time of the answer. It stays
            // empty when the one being deleted is the last.
            std::optional<std::string> next;
            for (const Profile &candidate : host->profiles())
                if (candidate.id != id) {
                    next = candidate.id;
                    break;
                }
            startDetached(removeProfileThenSelect(this, &m_scope, m_scope.hostProfiles(), id, next), "Host");
        });
}

void ProfilesTab::setActiveProfile()
{
    HostProfileControl *host = m_scope.hostProfiles();
    const std::optional<Profile> profile = shownProfile();
    if (!host || !profile)
        return;
    startDetached(watchSave(this, &m_scope, host->setActiveProfile(profile->id)), "Host");
}

// The action comes from the grid, the profile id from the current selection. An empty slot has
// nothing to run and is ignored.
void ProfilesTab::executeProfileAction(const ActionDefinition &action)
{
    HostActionControl *host = m_scope.hostActions();
    const std::optional<Profile> profile = shownProfile();
    if (!host || !profile || isEmptyActionSlot(action))
        return;
    startDetached(runProfileAction(this, &m_scope, host, action, profile->id), "Host");
}

} // namespace bruneld
