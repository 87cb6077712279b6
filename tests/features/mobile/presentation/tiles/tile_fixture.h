#pragma once

// One phone tile on its own: the scope with settings in a temporary folder, a manual clock for
// every timer, the deck's image loader, and a parent that stands for the deck panel.

#include "features/mobile/presentation/deck/deck_tile_view.h"
#include "features/mobile/presentation/tiles/synced_image_loader.h"
#include "platform/phone/phone_services.h"
#include "shared/runtime/timer_source.h"
#include "state/app_state_scope.h"
#include "state/settings/ui_settings_state.h"
#include "support/memory_credential_store.h"

#include "support/recording_url_opener.h"
#include "support/run_task.h"

#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace bruneld::test {

class TileTest : public ::testing::Test
{
protected:
    TileTest()
        : settings(folder.filePath(QStringLiteral("settings.ini")), std::make_shared<MemoryCredentialStore>())
        , scope(&settings)
    {
        runTask(settings.init());
        services.urls = &opener;
        scope.setPhoneServices(services);
        scope.setTimers(timers);
        deckPanel = std::make_unique<QWidget>();
        deckPanel->resize(600, 400);
    }

    static ActionButtonPreview preview(std::string kind, Json payload, std::string label = "Tile")
    {
        return ActionButtonPreview{.id = "act-tile",
                                   .label = std::move(label),
                                   .icon = 0xe2cb,
                                   .color = 0xFF2F80ED,
                                   .kind = std::move(kind),
                                   .payload = std::move(payload)};
    }

    // Lets the event loop run until the condition holds (network answers arrive).
    static bool settleUntil(const std::function<bool()> &condition, int timeoutMs = 5000)
    {
        return QTest::qWaitFor(condition, timeoutMs);
    }

    QTemporaryDir folder;
    UiSettingsState settings;
    AppStateScope scope;
    ManualTimerSource timers;
    RecordingUrlOpener opener;
    PhoneServices services;
    SyncedImageLoader images;
    MobileDashboardSnapshot snapshot;
    DeckTileContext context{.scope = scope,
                            .images = images,
                            .hooks = {},
                            .tapAction = {},
                            .snapshot = [this]() -> const MobileDashboardSnapshot & { return snapshot; }};
    std::unique_ptr<QWidget> deckPanel;
};

} // namespace bruneld::test
