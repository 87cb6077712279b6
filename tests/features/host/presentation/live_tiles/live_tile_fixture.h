#pragma once

// Live tiles in a shown window over the scripted host state, on the fixture's manual clock, with
// recording haptics; runs reach the recording automation.

#include "app/app_theme.h"
#include "features/host/presentation/live_tiles/live_tile_content.h"
#include "platform/phone/phone_services.h"
#include "state/app_state_scope.h"
#include "state/host_state_fixture.h"
#include "state/settings/ui_settings_state.h"
#include "support/memory_credential_store.h"
#include "support/recording_haptics.h"

#include <QTemporaryDir>
#include <QWidget>

#include <memory>

namespace bruneld::test {

class LiveTileTest : public HostStateTest
{
protected:
    LiveTileTest()
        : settings(settingsFolder.filePath(QStringLiteral("settings.ini")), std::make_shared<MemoryCredentialStore>())
        , scope(&settings)
    {
        runTask(settings.init());
        scope.setHost(host.get());
        scope.setTimers(timers);
        scope.setPhoneServices(services);
        window = std::make_unique<QWidget>();
        AppTheme::apply(*window);
        window->resize(600, 500);
        window->show();
    }

    ~LiveTileTest() override { window.reset(); }

    // A content of the kind, placed in the window at that size and handed the inputs.
    template <typename Tile>
    Tile *makeTile(LiveTileKind kind, const LiveTileInputs &inputs, QSize size)
    {
        LiveTileContent *content = makeLiveTileContent(scope, kind, window.get());
        auto *tile = dynamic_cast<Tile *>(content);
        EXPECT_NE(tile, nullptr);
        if (!tile)
            return nullptr;
        tile->setGeometry(QRect(QPoint(10, 10), size));
        tile->setInputs(inputs);
        tile->show();
        return tile;
    }

    // The lines of runs that reached the automation, by their operation text.
    int runsOf(const std::string &line) const
    {
        const std::vector<std::string> lines = automation.lines();
        return int(std::count(lines.begin(), lines.end(), line));
    }

    QTemporaryDir settingsFolder;
    UiSettingsState settings;
    AppStateScope scope;
    RecordingHaptics haptics;
    PhoneServices services{&haptics};
    std::unique_ptr<QWidget> window;
};

} // namespace bruneld::test
