#pragma once

// The stage of the phone deck screenshot tests: settings in a temporary folder, manual timers,
// the fonts loaded, and the Controller tab on a window of a phone's size. The pictures go
// under build/screenshots/.

#include "app/app_fonts.h"
#include "features/mobile/presentation/deck/controller_deck.h"
#include "features/mobile/presentation/deck/controller_view.h"
#include "shared/runtime/timer_source.h"
#include "state/app_state_scope.h"
#include "state/mobile_state.h"
#include "state/settings/ui_settings_state.h"
#include "test_paths.h"

#include "support/memory_credential_store.h"
#include "support/run_task.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace bruneld::test {

// An action of that kind with one icon for every shot.
inline ActionDefinition deckShotAction(std::string id, std::string label, ActionKind kind, std::uint32_t accent,
                                       Json payload)
{
    ActionDefinition action;
    action.id = std::move(id);
    action.label = std::move(label);
    action.kind = kind;
    action.accentValue = accent;
    action.iconCodePoint = 0xe2cb;
    action.payload = std::move(payload);
    return action;
}

class DeckShotStage
{
public:
    explicit DeckShotStage(AppLanguage language)
        : settings(folder.filePath(QStringLiteral("settings.ini")), std::make_shared<MemoryCredentialStore>())
        , scope(&settings)
    {
        loadAppFonts();
        runTask(settings.init());
        settings.setLanguage(language);
        scope.setTimers(timers);
    }
    ~DeckShotStage()
    {
        window.reset();
        scope.setMobile<MobileState>(nullptr);
    }

    // The phone in session with the host "desk", showing `active` among `profiles`.
    void start(const Profile &active, const std::vector<Profile> &profiles)
    {
        mobile = std::make_unique<MobileState>(active, HostIdentity{.id = "host-001", .name = "desk"}, profiles,
                                               SyncRevision{.revision = 42}, timers);
        scope.setMobile(mobile.get());
    }

    // The Controller tab alone on a dark window of that size, shown and settled.
    ControllerDeck &show(QSize size)
    {
        window = std::make_unique<QWidget>();
        window->setStyleSheet(QStringLiteral("background: #0b0e10;"));
        view = new ControllerView(scope, {}, window.get());
        resize(size);
        window->show();
        settle();
        return *view->findChild<ControllerDeck *>(QStringLiteral("mobile-controller-deck"));
    }

    void resize(QSize size)
    {
        window->resize(size);
        view->setGeometry(QRect(QPoint(0, 0), size));
    }

    // What a picture needs: the window on the screen, then the queued refreshes, layouts and
    // geometry changes handled.
    void settle() const
    {
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    bool save(const QString &name) const
    {
        const QString folderPath = QStringLiteral(BRUNELD_BINARY_DIR "/screenshots");
        QDir().mkpath(folderPath);
        return window->grab().toImage().save(folderPath + QStringLiteral("/") + name);
    }

    QTemporaryDir folder;
    ManualTimerSource timers;
    UiSettingsState settings;
    AppStateScope scope;
    std::unique_ptr<MobileState> mobile;
    std::unique_ptr<QWidget> window;
    ControllerView *view = nullptr;
};

} // namespace bruneld::test
