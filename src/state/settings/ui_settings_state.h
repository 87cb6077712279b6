#pragma once

// The user's interface settings of both roles, kept across runs in the preference store; the
// market-data API key alone lives in the protected credential store.

// moc cannot parse the concepts in the enum-name helpers.
#ifndef Q_MOC_RUN
#include "state/settings/ui_settings_enums.h"
#endif

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

class QSettings;

namespace bruneld {

class CredentialStore;
class SystemUiModeService;

// The preference store could not be opened or read.
class SettingsStoreError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

class UiSettingsState final : public QObject
{
    Q_OBJECT

public:
    static constexpr double spacingScaleMin = 0.7, spacingScaleMax = 1.4;
    static constexpr double heightScaleMin = 0.8, heightScaleMax = 1.3;
    static constexpr std::int64_t keepAliveMinutesMax = 60;
    // The largest upload the host takes into its receive folder, in GiB.
    static constexpr std::int64_t maxUploadGibDefault = 4;
    static constexpr std::int64_t maxUploadGibMax = 1024;
    static constexpr const char *apiKeyCredentialKey = "market_data_api_key";

    // settingsFile: an INI file to keep the settings in; empty means the platform's usual place
    // for this application. Null stores mean the platform's credential store and system UI.
    explicit UiSettingsState(QString settingsFile = {}, std::shared_ptr<CredentialStore> credentials = nullptr,
                             std::shared_ptr<SystemUiModeService> systemUi = nullptr, QObject *parent = nullptr);
    ~UiSettingsState() override;

    // Opens both stores and loads every value, then notifies once. Throws SettingsStoreError
    // when the preference store cannot be opened; a missing secure store is no error.
    QCoro::Task<void> init();

    AppLanguage language() const { return m_language; }
    bool mobileControllerFullscreen() const { return m_mobileControllerFullscreen; }
    MobileControllerIconShape mobileControllerIconShape() const { return m_mobileControllerIconShape; }
    MobileControllerGridAlignment mobileControllerGridAlignment() const { return m_mobileControllerGridAlignment; }
    bool mobileControllerFillAvailableSpace() const { return m_mobileControllerFillAvailableSpace; }
    double mobileControllerIconSpacingScale() const { return m_mobileControllerIconSpacingScale; }
    double mobileControllerIconHeightScale() const { return m_mobileControllerIconHeightScale; }
    bool mobileSwipeProfileSwitchEnabled() const { return m_mobileSwipeProfileSwitchEnabled; }
    bool mobileSwipePageSwitchEnabled() const { return m_mobileSwipePageSwitchEnabled; }
    bool desktopFullscreen() const { return m_desktopFullscreen; }
    const std::string &hostMediaReceiveDirectory() const { return m_hostMediaReceiveDirectory; }
    std::int64_t hostMaxUploadGib() const { return m_hostMaxUploadGib; }
    bool marketDataAcknowledged() const { return m_marketDataAcknowledged; }
    const std::string &marketDataEndpoint() const { return m_marketDataEndpoint; }
    // A secret: send it only as the value of marketDataApiKeyHeader, never log or show it.
    const std::string &marketDataApiKey() const { return m_marketDataApiKey; }
    const std::string &marketDataApiKeyHeader() const { return m_marketDataApiKeyHeader; }
    std::int64_t backgroundKeepAliveMinutes() const { return m_backgroundKeepAliveMinutes; }
    // The profile last chosen in the host's Profiles tab, "" when none.
    const std::string &hostSelectedProfileId() const { return m_hostSelectedProfileId; }

    // False while the API key lives in memory only: no secure store took it, so it is gone
    // after this run. True for an empty key and for a key the store holds.
    bool isMarketDataApiKeyStored() const { return m_marketDataApiKeyStored; }

    // "ja" for japanese, else "en".
    QString locale() const;
    bool canUseUserManagedMarketData() const;

    // Setters do nothing when the normalised value equals the held one. Otherwise they keep the
    // value, write it (once the store is open) and notify once. They return false when the
    // preference store refused the write: the value stays in memory and nothing is notified.
    bool setLanguage(AppLanguage value);
    bool setMobileControllerFullscreen(bool value);
    bool toggleMobileControllerFullscreen();
    bool setMobileControllerIconShape(MobileControllerIconShape value);
    bool setMobileControllerGridAlignment(MobileControllerGridAlignment value);
    bool setMobileControllerFillAvailableSpace(bool value);
    bool setMobileControllerIconSpacingScale(double value);
    bool setMobileControllerIconHeightScale(double value);
    bool setMobileSwipeProfileSwitchEnabled(bool value);
    bool setMobileSwipePageSwitchEnabled(bool value);
    bool setDesktopFullscreen(bool value);
    bool toggleDesktopFullscreen();
    bool setHostMediaReceiveDirectory(std::string_view value);
    // Clamped to 1..maxUploadGibMax.
    bool setHostMaxUploadGib(std::int64_t value);
    bool setMarketDataAcknowledged(bool value);
    bool setMarketDataEndpoint(std::string_view value);
    bool setMarketDataApiKeyHeader(std::string_view value);
    bool setBackgroundKeepAliveMinutes(std::int64_t value);
    // An empty id removes the key.
    bool setHostSelectedProfileId(std::string_view value);
    // Kept exactly as typed. The credential store answers later: changed() follows once it has,
    // with isMarketDataApiKeyStored() telling whether the key outlives this run.
    void setMarketDataApiKey(std::string value);

Q_SIGNALS:
    void changed();
    // The preference store refused a write (logged); the value holds for this run only.
    void saveFailed();

private:
    template <typename T>
    bool assign(T &field, T value, const char *key);
    // As assign, but an empty text removes the key.
    bool assignOrRemove(std::string &field, std::string value, const char *key);
    bool write(const char *key, const QVariant &value);
    bool remove(const char *key);
    bool checkSaved(const char *key);
    void applySystemUiMode();
    void load();

    QString m_settingsFile;
    std::shared_ptr<CredentialStore> m_credentials;
    std::shared_ptr<SystemUiModeService> m_systemUi;
    std::unique_ptr<QSettings> m_store; // absent until init()
    std::uint64_t m_apiKeyGeneration = 0;

    AppLanguage m_language = AppLanguage::english;
    bool m_mobileControllerFullscreen = false;
    MobileControllerIconShape m_mobileControllerIconShape = MobileControllerIconShape::circle;
    MobileControllerGridAlignment m_mobileControllerGridAlignment = MobileControllerGridAlignment::top;
    bool m_mobileControllerFillAvailableSpace = false;
    double m_mobileControllerIconSpacingScale = 1.0;
    double m_mobileControllerIconHeightScale = 1.0;
    bool m_mobileSwipeProfileSwitchEnabled = true;
    bool m_mobileSwipePageSwitchEnabled = true;
    bool m_desktopFullscreen = false;
    std::string m_hostMediaReceiveDirectory;
    std::int64_t m_hostMaxUploadGib = maxUploadGibDefault;
    bool m_marketDataAcknowledged = false;
    std::string m_marketDataEndpoint;
    std::string m_marketDataApiKey;
    std::string m_marketDataApiKeyHeader = "X-API-KEY";
    std::int64_t m_backgroundKeepAliveMinutes = 5;
    std::string m_hostSelectedProfileId;
    bool m_marketDataApiKeyStored = true;
};

} // namespace bruneld
