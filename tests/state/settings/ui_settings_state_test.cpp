/*
 * Checks that UiSettingsState keeps ordinary settings in an ini file and the market data key in a
 * credential store, and that it passes the phone's full-screen choice to the system UI service.
 * The store and the service are fakes shared through the fixture, while the ini file is real and
 * sits in a temporary folder. A test usually creates the state, runs init() to load it, calls
 * setters, and then looks at memory, the file and the number of changed signals. Creating a second
 * state over the same file and fakes plays the part of a restart. Init has to come before the
 * setters for anything to be written.
 */
#include "state/settings/ui_settings_state.h"

#include "infrastructure/credentials/credential_store.h"
#include "platform/phone/system_ui_mode.h"
#include "shared/runtime/log.h"

#include <gtest/gtest.h>

#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <functional>
#include <map>
#include <vector>

namespace bruneld {
namespace {

// Answers at once with the status it is told to give; remembers what it holds.
class FakeCredentialStore final : public CredentialStore
{
public:
    // Governs read and write alike. Remove ignores it and succeeds.
    CredentialStatus answer = CredentialStatus::ok;
    std::map<std::string, std::string> held;
    int writes = 0;

    QCoro::Task<CredentialReadResult> read(std::string key) override
    {
        // A failing store is reported before the lookup, so a caller sees a failure even for a key
        // that is held. A key that is simply absent gives missing() instead.
        if (answer != CredentialStatus::ok)
            co_return CredentialReadResult::failed("no secret service");
        const auto it = held.find(key);
        if (it == held.end())
            co_return CredentialReadResult::missing();
        co_return CredentialReadResult::done(it->second);
    }
    QCoro::Task<CredentialReadResult> write(std::string key, std::string value) override
    {
        // Counted before the status check, so failed attempts are included and a count of zero
        // means the store was not asked to write at all.
        ++writes;
        if (answer != CredentialStatus::ok)
            co_return CredentialReadResult::failed("no secret service");
        held[key] = value;
        co_return CredentialReadResult::done();
    }
    QCoro::Task<CredentialReadResult> remove(std::string key) override
    {
        held.erase(key);
        co_return CredentialReadResult::done();
    }
};

// Records the requested modes and never reports back by itself. A test plays a failure by calling
// lastReport, which holds the callback of the latest request only.
class RecordingSystemUi final : public SystemUiModeService
{
public:
    std::vector<SystemUiMode> requests;
    std::function<void(std::string_view)> lastReport;
    void requestMode(SystemUiMode mode, std::function<void(std::string_view)> report) override
    {
        requests.push_back(mode);
        lastReport = std::move(report);
    }
};

class UiSettingsStateTest : public ::testing::Test
{
protected:
    QString file() const { return m_dir.filePath(QStringLiteral("settings.ini")); }

    // Gives a state that has not been loaded yet, for tests that need to act or attach a spy
    // before init(). Each call builds a new object on the same file and fakes, so stored values
    // carry over between them.
    std::unique_ptr<UiSettingsState> make() { return std::make_unique<UiSettingsState>(file(), credentials, systemUi); }
    std::unique_ptr<UiSettingsState> loaded()
    {
        auto settings = make();
        // Blocks until the init task has finished, so callers get a state with its values loaded.
        QCoro::waitFor(settings->init());
        return settings;
    }
    // Writes behind the state's back, as an earlier run would have left the file. The local
    // QSettings flushes to disk when it is destroyed at the end of the call.
    void store(const char *key, const QVariant &value)
    {
        QSettings raw(file(), QSettings::IniFormat);
        raw.setValue(QLatin1String(key), value);
    }
    QVariant storedValue(const char *key) const
    {
        return QSettings(file(), QSettings::IniFormat).value(QLatin1String(key));
    }

    QTemporaryDir m_dir;
    // Shared with the states under test, so a test can change the fake's answer or inspect it at
    // any time, even after a state is gone.
    std::shared_ptr<FakeCredentialStore> credentials = std::make_shared<FakeCredentialStore>();
    std::shared_ptr<RecordingSystemUi> systemUi = std::make_shared<RecordingSystemUi>();
};

// Runs each setter through the same three stages: a new value is stored and notified, the same
// value again is silent, and the stored text gives the value back in a new state.
TEST_F(UiSettingsStateTest, SettersWriteOnceNotifyOnceAndSkipUnchangedValues)
{
    // One setter with its ini key, the text expected in the file and a check of the value in
    // memory. For trimmed settings the stored text is the input without its outer spaces.
    struct Row
    {
        const char *name;
        const char *key;
        std::function<bool(UiSettingsState &)> set;
        QString stored;
        std::function<bool(const UiSettingsState &)> holds;
    };
    const std::vector<Row> rows = {
        {"language japanese", "ui_language", [](auto &s) { return s.setLanguage(AppLanguage::japanese); }, "japanese",
         [](auto &s) { return s.language() == AppLanguage::japanese; }},
        {"phone full screen", "mobile_controller_fullscreen",
         [](auto &s) { return s.setMobileControllerFullscreen(true); }, "true",
         [](auto &s) { return s.mobileControllerFullscreen(); }},
        {"icon shape square", "mobile_controller_icon_shape",
         [](auto &s) { return s.setMobileControllerIconShape(MobileControllerIconShape::square); }, "square",
         [](auto &s) { return s.mobileControllerIconShape() == MobileControllerIconShape::square; }},
        {"grid bottom", "mobile_controller_grid_alignment",
         [](auto &s) { return s.setMobileControllerGridAlignment(MobileControllerGridAlignment::bottom); }, "bottom",
         [](auto &s) { return s.mobileControllerGridAlignment() == MobileControllerGridAlignment::bottom; }},
        {"fill space", "mobile_controller_fill_available_space",
         [](auto &s) { return s.setMobileControllerFillAvailableSpace(true); }, "true",
         [](auto &s) { return s.mobileControllerFillAvailableSpace(); }},
        {"spacing 1.2", "mobile_controller_icon_spacing_scale",
         [](auto &s) { return s.setMobileControllerIconSpacingScale(1.2); }, "1.2",
         [](auto &s) { return s.mobileControllerIconSpacingScale() == 1.2; }},
        {"height 0.9", "mobile_controller_icon_height_scale",
         [](auto &s) { return s.setMobileControllerIconHeightScale(0.9); }, "0.9",
         [](auto &s) { return s.mobileControllerIconHeightScale() == 0.9; }},
        {"profile swipe off", "mobile_swipe_profile_switch_enabled",
         [](auto &s) { return s.setMobileSwipeProfileSwitchEnabled(false); }, "false",
         [](auto &s) { return !s.mobileSwipeProfileSwitchEnabled(); }},
        {"page swipe off", "mobile_swipe_page_switch_enabled",
         [](auto &s) { return s.setMobileSwipePageSwitchEnabled(false); }, "false",
         [](auto &s) { return !s.mobileSwipePageSwitchEnabled(); }},
        {"desktop full window", "desktop_fullscreen", [](auto &s) { return s.setDesktopFullscreen(true); }, "true",
         [](auto &s) { return s.desktopFullscreen(); }},
        {"receive folder trimmed", "host_media_receive_directory",
         [](auto &s) { return s.setHostMediaReceiveDirectory("  /tmp/in  "); }, "/tmp/in",
         [](auto &s) { return s.hostMediaReceiveDirectory() == "/tmp/in"; }},
        {"acknowledged", "market_data_acknowledged", [](auto &s) { return s.setMarketDataAcknowledged(true); }, "true",
         [](auto &s) { return s.marketDataAcknowledged(); }},
        {"endpoint trimmed", "market_data_endpoint",
         [](auto &s) { return s.setMarketDataEndpoint(" https://quotes.example/q "); }, "https://quotes.example/q",
         [](auto &s) { return s.marketDataEndpoint() == "https://quotes.example/q"; }},
        {"header trimmed", "market_data_api_key_header",
         [](auto &s) { return s.setMarketDataApiKeyHeader(" X-Token "); }, "X-Token",
         [](auto &s) { return s.marketDataApiKeyHeader() == "X-Token"; }},
        {"keep-alive 12", "background_keep_alive_minutes", [](auto &s) { return s.setBackgroundKeepAliveMinutes(12); },
         "12", [](auto &s) { return s.backgroundKeepAliveMinutes() == 12; }},
        {"selected profile", "host_selected_profile_id", [](auto &s) { return s.setHostSelectedProfileId("p 2"); },
         "p 2", [](auto &s) { return s.hostSelectedProfileId() == "p 2"; }},
        {"largest upload 16 GiB", "host_max_upload_gib", [](auto &s) { return s.setHostMaxUploadGib(16); }, "16",
         [](auto &s) { return s.hostMaxUploadGib() == 16; }},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // Starts each row from the defaults, so a value left by the previous row cannot leak in.
        QFile::remove(file());
        auto settings = loaded();
        QSignalSpy spy(settings.get(), &UiSettingsState::changed);
        EXPECT_TRUE(row.set(*settings));
        EXPECT_EQ(spy.count(), 1);
        EXPECT_TRUE(row.holds(*settings));
        EXPECT_EQ(storedValue(row.key).toString(), row.stored);

        // With the file gone, a needless second write would bring it back, which the existence
        // check below would catch. The setter still returns true, so an unchanged value counts as
        // success.
        QFile::remove(file()); // the same value again writes nothing
        EXPECT_TRUE(row.set(*settings));
        EXPECT_EQ(spy.count(), 1);
        EXPECT_FALSE(QFile::exists(file()));

        settings.reset(); // survives a restart
        // The file was deleted above, so the expected text is put back by hand. This also proves
        // that loading understands the written form, not just that saving produces it.
        store(row.key, row.stored);
        EXPECT_TRUE(row.holds(*loaded()));
    }
}

// Both toggles start from off. The desktop one is flipped twice, and its return to off is read
// through a new state, so the second flip must have reached the file too.
TEST_F(UiSettingsStateTest, TogglesFlipAndStore)
{
    auto settings = loaded();
    settings->toggleDesktopFullscreen();
    settings->toggleMobileControllerFullscreen();
    EXPECT_EQ(storedValue("desktop_fullscreen").toString(), "true");
    EXPECT_EQ(storedValue("mobile_controller_fullscreen").toString(), "true");
    settings->toggleDesktopFullscreen();
    EXPECT_FALSE(loaded()->desktopFullscreen());
}

// Out-of-range input is pulled to the nearest limit instead of being refused: spacing 2.0 becomes
// 1.4 and height 0.1 becomes 0.8.
TEST_F(UiSettingsStateTest, SettersClampAndIgnoreTinyScaleChanges)
{
    auto settings = loaded();
    QSignalSpy spy(settings.get(), &UiSettingsState::changed);
    settings->setMobileControllerIconSpacingScale(2.0);
    settings->setMobileControllerIconHeightScale(0.1);
    EXPECT_EQ(storedValue("mobile_controller_icon_spacing_scale").toDouble(), 1.4);
    EXPECT_EQ(storedValue("mobile_controller_icon_height_scale").toDouble(), 0.8);
    EXPECT_EQ(spy.count(), 2);

    settings->setMobileControllerIconHeightScale(1.0);
    // The difference of 0.0005 is too small to count as a change. Only the step from 0.8 to 1.0
    // adds a signal, taking the count from 2 to 3.
    settings->setMobileControllerIconHeightScale(1.0005);
    EXPECT_EQ(settings->mobileControllerIconHeightScale(), 1.0);
    EXPECT_EQ(spy.count(), 3);

    // The setter keeps minutes between 0 and 60, so 90 is stored as 60 and -3 as 0.
    settings->setBackgroundKeepAliveMinutes(90);
    EXPECT_EQ(storedValue("background_keep_alive_minutes").toLongLong(), 60);
    settings->setBackgroundKeepAliveMinutes(-3);
    EXPECT_EQ(storedValue("background_keep_alive_minutes").toLongLong(), 0);

    settings->setHostMaxUploadGib(0);
    EXPECT_EQ(storedValue("host_max_upload_gib").toLongLong(), 1);
    // 1 << 20 is 1'048'576, far above the limit, so the stored value is the maximum itself. At the
    // other end, 0 was raised to 1.
    settings->setHostMaxUploadGib(1 << 20);
    EXPECT_EQ(storedValue("host_max_upload_gib").toLongLong(), UiSettingsState::maxUploadGibMax);
}

// Fills the file with values that are out of range, of the wrong type or unknown, then loads once.
// Numbers beyond a limit are clamped, as with spacing 3.0 to 1.4, while unreadable ones such as
// "tall" give the default.
TEST_F(UiSettingsStateTest, LoadClampsScalesKeepsKeepAliveAndFallsBackOnBadValues)
{
    store("mobile_controller_icon_spacing_scale", 3.0);
    store("mobile_controller_icon_height_scale", "tall");
    // Loading keeps 90 as it stands, whereas the setter would reduce it to 60.
    store("background_keep_alive_minutes", 90);
    store("ui_language", "klingon");
    store("mobile_controller_icon_shape", "Square"); // names match exactly
    store("mobile_swipe_page_switch_enabled", "maybe");
    store("desktop_fullscreen", "true");
    // A header of spaces only counts as not set, so the default name applies.
    store("market_data_api_key_header", "   ");
    store("host_max_upload_gib", -5);
    auto settings = make();
    QSignalSpy spy(settings.get(), &UiSettingsState::changed);
    QCoro::waitFor(settings->init());
    // Loading notifies once for the whole set of values, not once for each key.
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(settings->mobileControllerIconSpacingScale(), 1.4);
    EXPECT_EQ(settings->mobileControllerIconHeightScale(), 1.0);
    EXPECT_EQ(settings->backgroundKeepAliveMinutes(), 90);
    EXPECT_EQ(settings->language(), AppLanguage::english);
    EXPECT_EQ(settings->locale(), "en");
    EXPECT_EQ(settings->mobileControllerIconShape(), MobileControllerIconShape::circle);
    EXPECT_TRUE(settings->mobileSwipePageSwitchEnabled());
    EXPECT_TRUE(settings->desktopFullscreen());
    EXPECT_EQ(settings->marketDataApiKeyHeader(), "X-API-KEY");
    EXPECT_EQ(settings->hostMaxUploadGib(), 1);

    // The locale follows the language: the unknown name above fell back to English and "en", and a
    // known one gives "ja".
    store("ui_language", "japanese");
    EXPECT_EQ(loaded()->locale(), "ja");
}

// An empty value is stored as the absence of the key, not as an empty string. The folder is given
// three spaces to show that trimming comes before the test for emptiness.
TEST_F(UiSettingsStateTest, EmptyValuesRemoveTheirKeys)
{
    struct Row
    {
        const char *key;
        std::function<void(UiSettingsState &, std::string_view)> set;
        std::function<std::string(const UiSettingsState &)> held;
        std::string_view empty;
    };
    const std::vector<Row> rows = {
        {"host_media_receive_directory", [](auto &s, auto v) { s.setHostMediaReceiveDirectory(v); },
         [](auto &s) { return s.hostMediaReceiveDirectory(); }, "   "},
        {"host_selected_profile_id", [](auto &s, auto v) { s.setHostSelectedProfileId(v); },
         [](auto &s) { return s.hostSelectedProfileId(); }, ""},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.key);
        QFile::remove(file());
        // A real value has to be there first, or removing the key would prove nothing.
        store(row.key, "/data/in");
        auto settings = loaded();
        EXPECT_EQ(row.held(*settings), "/data/in");
        QSignalSpy spy(settings.get(), &UiSettingsState::changed);
        row.set(*settings, row.empty);
        EXPECT_EQ(row.held(*settings), "");
        EXPECT_FALSE(QSettings(file(), QSettings::IniFormat).contains(QLatin1String(row.key)));
        // Clearing what is already empty is no change, so the count stays at 1.
        row.set(*settings, "");
        EXPECT_EQ(spy.count(), 1);
    }
}

// Unlike the receive folder, the header has a default that blank input cannot displace. The
// default is already in force here, so there is no signal either.
TEST_F(UiSettingsStateTest, HeaderNameCannotBeCleared)
{
    auto settings = loaded();
    QSignalSpy spy(settings.get(), &UiSettingsState::changed);
    settings->setMarketDataApiKeyHeader("  ");
    EXPECT_EQ(settings->marketDataApiKeyHeader(), "X-API-KEY");
    EXPECT_EQ(spy.count(), 0);
}

// Both conditions are needed at once. The endpoint alone is not enough, and blanking it later
// withdraws the permission although the acknowledgement is still set.
TEST_F(UiSettingsStateTest, UserManagedMarketDataNeedsAcknowledgementAndEndpoint)
{
    auto settings = loaded();
    settings->setMarketDataEndpoint("https://quotes.example/q");
    EXPECT_FALSE(settings->canUseUserManagedMarketData());
    settings->setMarketDataAcknowledged(true);
    EXPECT_TRUE(settings->canUseUserManagedMarketData());
    settings->setMarketDataEndpoint("  ");
    EXPECT_FALSE(settings->canUseUserManagedMarketData());
}

// Before init() a setter changes memory only. The count is read without waiting, so even the API
// key setter, which otherwise has to go through the credential store, must notify before it
// returns.
TEST_F(UiSettingsStateTest, SettersBeforeInitChangeMemoryAndNotifyButWriteNothing)
{
    auto settings = make();
    QSignalSpy spy(settings.get(), &UiSettingsState::changed);
    settings->setLanguage(AppLanguage::japanese);
    settings->setMarketDataApiKey("k");
    EXPECT_EQ(settings->language(), AppLanguage::japanese);
    EXPECT_EQ(spy.count(), 2);
    EXPECT_FALSE(QFile::exists(file()));
    EXPECT_EQ(credentials->writes, 0);
}

// The key is not trimmed, in contrast to the endpoint and the header name, because outer spaces
// could be part of it. It must show up in the credential store and not in the ini file.
TEST_F(UiSettingsStateTest, ApiKeyGoesToTheCredentialStoreExactlyAsTyped)
{
    auto settings = loaded();
    QSignalSpy spy(settings.get(), &UiSettingsState::changed);
    settings->setMarketDataApiKey("  s3cret  ");
    // The signal may come during the setter call or later from the event loop. The count is
    // checked first because wait() looks for a new signal and would time out if the only one had
    // already been sent.
    ASSERT_TRUE(spy.count() == 1 || spy.wait(2000));
    EXPECT_EQ(credentials->held["market_data_api_key"], "  s3cret  ");
    EXPECT_TRUE(settings->isMarketDataApiKeyStored());
    EXPECT_FALSE(QSettings(file(), QSettings::IniFormat).contains("market_data_api_key"));

    settings->setMarketDataApiKey("  s3cret  ");
    // Setting the same key again does not reach the store a second time.
    EXPECT_EQ(credentials->writes, 1);
    EXPECT_EQ(loaded()->marketDataApiKey(), "  s3cret  ");
}

TEST_F(UiSettingsStateTest, WithoutSecureStoreTheKeyIsKeptForThisRunOnly)
{
    // Set before loading, so the read during init() fails as well as the later write.
    credentials->answer = CredentialStatus::unavailable;
    std::vector<std::string> lines;
    setLogSink([&](std::string_view line) { lines.emplace_back(line); });
    auto settings = loaded();
    QSignalSpy spy(settings.get(), &UiSettingsState::changed);
    settings->setMarketDataApiKey("s3cret");
    ASSERT_TRUE(spy.count() == 1 || spy.wait(2000));
    // The sink refers to the local vector, so it is removed before that vector goes out of scope.
    setLogSink({});
    EXPECT_EQ(settings->marketDataApiKey(), "s3cret");
    EXPECT_FALSE(settings->isMarketDataApiKeyStored());
    QFile raw(file());
    // The ini file may not exist at all, since no ordinary setting was changed. That is
    // acceptable, as the key cannot have been written there.
    if (raw.open(QIODevice::ReadOnly)) {
        EXPECT_FALSE(raw.readAll().contains("s3cret"));
    }
    // The failure may be logged, but no line may contain the key.
    for (const auto &line : lines)
        EXPECT_EQ(line.find("s3cret"), std::string::npos) << line;
    // A new state finds the key neither in the store nor in the file, so it starts empty.
    EXPECT_EQ(loaded()->marketDataApiKey(), "");
}

TEST_F(UiSettingsStateTest, SystemUiModeFollowsThePhoneFullScreenSetting)
{
    auto settings = loaded();
    // Loading alone makes one request, for the mode that matches the default of full screen being
    // off.
    ASSERT_EQ(systemUi->requests, std::vector{SystemUiMode::edgeToEdge});
    settings->setMobileControllerFullscreen(true);
    // The repeated value is no change, so the list below gains one entry and not two.
    settings->setMobileControllerFullscreen(true);
    EXPECT_EQ(systemUi->requests, (std::vector{SystemUiMode::edgeToEdge, SystemUiMode::immersiveSticky}));

    std::vector<std::string> lines;
    setLogSink([&](std::string_view line) { lines.emplace_back(line); });
    // Plays the platform reporting a failure after the request was made. The settings object is
    // still alive here to handle the callback.
    systemUi->lastReport("window has no bars");
    setLogSink({});
    ASSERT_EQ(lines.size(), 1u);
    // Searches inside the line instead of comparing it whole, so text around the message does not
    // matter.
    EXPECT_NE(lines[0].find("[Settings] System UI mode update failed: window has no bars"), std::string::npos);
}

} // namespace
} // namespace bruneld
