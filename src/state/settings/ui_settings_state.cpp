/*
 * Holds the user's interface settings in memory and mirrors changes into QSettings, while the
 * market-data API key goes to a credential store. init() opens the preference store, loads the
 * fields and then awaits the key; before that, setters change memory only. Most setters normalise
 * their input and pass it to assign() or assignOrRemove(), which compare, keep, write and then
 * notify. Key reads and writes finish later, so a generation counter tells whether an answer still
 * belongs to the newest key.
 */
#include "state/settings/ui_settings_state.h"

#include "domain/json_values.h"
#include "infrastructure/credentials/keychain_credential_store.h"
#include "platform/phone/system_ui_mode.h"
#include "shared/runtime/log.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QPointer>
#include <QSettings>

#include <algorithm>
#include <cmath>
#include <utility>

namespace bruneld {

namespace {

constexpr double scaleTolerance = 0.001;

// What the preference store holds under one key, read tolerantly: a value of the wrong type
// (or text that does not read as the row's type) leaves the default.
class StoredValues
{
public:
    explicit StoredValues(const QSettings &store) : m_store(store) {}

    // QSettings reads an INI value with unquoted commas as a string list, so that type is refused
    // explicitly instead of being converted to text.
    std::optional<std::string> text(const char *key) const
    {
        const QVariant value = m_store.value(QLatin1String(key));
        if (!value.isValid() || value.typeId() == QMetaType::QStringList || !value.canConvert<QString>())
            return std::nullopt;
        return value.toString().toStdString();
    }

    // A value may come back as a real bool or, from an INI file, as text. Only the exact words
    // "true" and "false" count; "1" or "TRUE" gives the fallback.
    bool boolean(const char *key, bool fallback) const
    {
        const QVariant value = m_store.value(QLatin1String(key));
        if (value.typeId() == QMetaType::Bool)
            return value.toBool();
        const auto form = text(key);
        if (form == "true")
            return true;
        if (form == "false")
            return false;
        return fallback;
    }

    // Goes through text(), so a number held natively and one held as text are parsed by the same
    // rules. The range is left to the caller.
    double number(const char *key, double fallback) const
    {
        const auto form = text(key);
        const auto parsed = form ? parseDecimalNumber(*form) : std::nullopt;
        return parsed.value_or(fallback);
    }

    std::int64_t integer(const char *key, std::int64_t fallback) const
    {
        const auto form = text(key);
        const auto parsed = form ? parseDecimalInteger(*form) : std::nullopt;
        return parsed.value_or(fallback);
    }

    template <typename E>
    E enumeration(const char *key, E fallback) const
    {
        const auto form = text(key);
        const auto parsed = form ? parseEnum<E>(*form) : std::nullopt;
        return parsed.value_or(fallback);
    }

private:
    // A reference, not a copy: the reader must not outlive the store. load() uses it as a local
    // only.
    const QSettings &m_store;
};

// The storedForm() overloads turn a field into the QVariant to be written; assign() picks one by
// the field's type, so a setting of a new type needs an overload here.
QVariant storedForm(bool value)
{
    return value;
}
QVariant storedForm(double value)
{
    return value;
}
// std::int64_t is long on some platforms, and QVariant has no constructor for long; naming
// qlonglong gives one stored type everywhere.
QVariant storedForm(std::int64_t value)
{
    return QVariant::fromValue<qlonglong>(value);
}
QVariant storedForm(const std::string &value)
{
    return QString::fromStdString(value);
}
// Stores the name, not the number, so reordering the enumerators does not change what stored
// settings mean. The length is passed because a string_view need not end in a null character.
template <NamedEnum E>
QVariant storedForm(E value)
{
    return QString::fromUtf8(name(value).data(), static_cast<qsizetype>(name(value).size()));
}

} // namespace

// Later code dereferences both services without a null check, so null arguments are replaced here.
UiSettingsState::UiSettingsState(QString settingsFile, std::shared_ptr<CredentialStore> credentials,
                                 std::shared_ptr<SystemUiModeService> systemUi, QObject *parent)
    : QObject(parent)
    , m_settingsFile(std::move(settingsFile))
    , m_credentials(std::move(credentials))
    , m_systemUi(std::move(systemUi))
{
    if (!m_credentials)
        m_credentials = std::make_shared<KeychainCredentialStore>(QStringLiteral("Bruneld"));
    if (!m_systemUi)
        m_systemUi = createSystemUiModeService();
}

// Defined here because the header only forward-declares QSettings, and destroying the unique_ptr
// needs the complete type.
UiSettingsState::~UiSettingsState() = default;

QCoro::Task<void> UiSettingsState::init()
{
    // An explicit file is read as INI. Otherwise QSettings chooses the place from the organisation
    // name, which must not be empty, hence the fallback name.
    auto store = m_settingsFile.isEmpty() ? std::make_unique<QSettings>(QCoreApplication::organizationName().isEmpty()
                                                                            ? QStringLiteral("Bruneld")
                                                                            : QCoreApplication::organizationName(),
                                                                        QStringLiteral("Bruneld"))
                                          : std::make_unique<QSettings>(m_settingsFile, QSettings::IniFormat);
    // Checked before the store becomes m_store: after a failure the member is still null, and
    // setters go on working in memory.
    if (store->status() != QSettings::NoError)
        throw SettingsStoreError((QStringLiteral("Cannot open the settings file ") + store->fileName()).toStdString());
    m_store = std::move(store);
    load();

    // The object may be destroyed while the read is suspended. The QPointer reveals that, and the
    // local shared_ptr keeps the credential store alive meanwhile; no member may be touched after
    // the await until self is checked.
    QPointer<UiSettingsState> self(this);
    auto credentials = m_credentials;
    const auto generation = m_apiKeyGeneration;
    const auto key = co_await credentials->read(apiKeyCredentialKey);
    if (!self)
        co_return;
    // A key typed while the read was on its way wins over the stored one.
    if (generation == m_apiKeyGeneration) {
        // Any other status leaves the key as it is, without a log line.
        if (key.status == CredentialStatus::ok)
            m_marketDataApiKey = key.value;
        else if (key.status == CredentialStatus::unavailable)
            logLine("Settings", "Credential store unavailable; the market-data API key will be kept "
                                "for this run only: "
                                    + key.error);
    }

    // load() fills the fullscreen field directly, bypassing the setter that would request the
    // mode, so it is requested here.
    applySystemUiMode();
    Q_EMIT changed();
}

// Fills the fields without notifying; init() does that afterwards. Missing or unreadable entries
// take the defaults given here, which match the member initialisers in the header and should be
// changed together with them.
void UiSettingsState::load()
{
    const StoredValues stored(*m_store);
    m_language = stored.enumeration("ui_language", AppLanguage::english);
    m_mobileControllerFullscreen = stored.boolean("mobile_controller_fullscreen", false);
    m_mobileControllerIconShape = stored.enumeration("mobile_controller_icon_shape", MobileControllerIconShape::circle);
    m_mobileControllerGridAlignment =
        stored.enumeration("mobile_controller_grid_alignment", MobileControllerGridAlignment::top);
    m_mobileControllerFillAvailableSpace = stored.boolean("mobile_controller_fill_available_space", false);
    // The file can hold numbers no setter would write, so they are clamped again: a stored 2.0
    // becomes 1.4.
    m_mobileControllerIconSpacingScale =
        std::clamp(stored.number("mobile_controller_icon_spacing_scale", 1.0), spacingScaleMin, spacingScaleMax);
    m_mobileControllerIconHeightScale =
        std::clamp(stored.number("mobile_controller_icon_height_scale", 1.0), heightScaleMin, heightScaleMax);
    m_mobileSwipeProfileSwitchEnabled = stored.boolean("mobile_swipe_profile_switch_enabled", true);
    m_mobileSwipePageSwitchEnabled = stored.boolean("mobile_swipe_page_switch_enabled", true);
    m_desktopFullscreen = stored.boolean("desktop_fullscreen", false);
    m_hostMediaReceiveDirectory = stored.text("host_media_receive_directory").value_or("");
    // A stored 0 becomes 1 and 5000 becomes 1024.
    m_hostMaxUploadGib =
        std::clamp<std::int64_t>(stored.integer("host_max_upload_gib", maxUploadGibDefault), 1, maxUploadGibMax);
    m_marketDataAcknowledged = stored.boolean("market_data_acknowledged", false);
    m_marketDataEndpoint = stored.text("market_data_endpoint").value_or("");
    // A missing or blank header name leaves the field alone, so the built-in name survives.
    const auto header = stored.text("market_data_api_key_header");
    if (header && !trimmed(*header).empty())
        m_marketDataApiKeyHeader = *header;
    // Taken as stored: only the setter clamps the keep-alive time.
    m_backgroundKeepAliveMinutes = stored.integer("background_keep_alive_minutes", 5);
    m_hostSelectedProfileId = stored.text("host_selected_profile_id").value_or("");
}

QString UiSettingsState::locale() const
{
    return m_language == AppLanguage::japanese ? QStringLiteral("ja") : QStringLiteral("en");
}

// Needs both the acknowledgement and an endpoint that is not blank. The API key is not required.
bool UiSettingsState::canUseUserManagedMarketData() const
{
    return m_marketDataAcknowledged && !trimmed(m_marketDataEndpoint).empty();
}

bool UiSettingsState::write(const char *key, const QVariant &value)
{
    if (!m_store)
        return true; // not loaded yet: memory only
    m_store->setValue(QLatin1String(key), value);
    // setValue() only changes the copy QSettings holds in memory. Without sync() a failed write
    // would not yet show in the status checkSaved() reads.
    m_store->sync();
    return checkSaved(key);
}

bool UiSettingsState::remove(const char *key)
{
    if (!m_store)
        return true;
    m_store->remove(QLatin1String(key));
    m_store->sync();
    return checkSaved(key);
}

// Call it after sync(). The log line names the key but not the value.
bool UiSettingsState::checkSaved(const char *key)
{
    const QSettings::Status status = m_store->status();
    if (status == QSettings::NoError)
        return true;
    logLine("Settings", std::string("Could not save \"") + key + "\" to " + m_store->fileName().toStdString() + ": "
                            + (status == QSettings::AccessError ? "the file cannot be written" : "format error")
                            + "; the value holds for this run only");
    Q_EMIT saveFailed();
    return false;
}

// The field is set before the write, so a refused write still leaves the new value in memory. T is
// deduced from both field and value, so callers must pass exactly the field's type.
template <typename T>
bool UiSettingsState::assign(T &field, T value, const char *key)
{
    if (field == value)
        return true;
    field = std::move(value);
    if (!write(key, storedForm(field)))
        return false;
    Q_EMIT changed();
    return true;
}

bool UiSettingsState::setLanguage(AppLanguage value)
{
    return assign(m_language, value, "ui_language");
}

// Does not use assign(), which would emit changed() before the system UI mode had been requested.
bool UiSettingsState::setMobileControllerFullscreen(bool value)
{
    if (m_mobileControllerFullscreen == value)
        return true;
    m_mobileControllerFullscreen = value;
    if (!write("mobile_controller_fullscreen", value))
        return false;
    applySystemUiMode();
    Q_EMIT changed();
    return true;
}

bool UiSettingsState::toggleMobileControllerFullscreen()
{
    return setMobileControllerFullscreen(!m_mobileControllerFullscreen);
}

bool UiSettingsState::setMobileControllerIconShape(MobileControllerIconShape value)
{
    return assign(m_mobileControllerIconShape, value, "mobile_controller_icon_shape");
}

bool UiSettingsState::setMobileControllerGridAlignment(MobileControllerGridAlignment value)
{
    return assign(m_mobileControllerGridAlignment, value, "mobile_controller_grid_alignment");
}

bool UiSettingsState::setMobileControllerFillAvailableSpace(bool value)
{
    return assign(m_mobileControllerFillAvailableSpace, value, "mobile_controller_fill_available_space");
}

// NaN would pass through std::clamp unchanged, so non-finite input is dropped first. The
// comparison uses the clamped value: with 1.4 held, a request for 2.0 clamps to 1.4 and writes
// nothing.
bool UiSettingsState::setMobileControllerIconSpacingScale(double value)
{
    if (!std::isfinite(value))
        return true; // no number to keep
    const double clamped = std::clamp(value, spacingScaleMin, spacingScaleMax);
    if (std::abs(clamped - m_mobileControllerIconSpacingScale) < scaleTolerance)
        return true;
    return assign(m_mobileControllerIconSpacingScale, clamped, "mobile_controller_icon_spacing_scale");
}

// Same steps as the spacing scale with its own range: 0.5 becomes 0.8.
bool UiSettingsState::setMobileControllerIconHeightScale(double value)
{
    if (!std::isfinite(value))
        return true;
    const double clamped = std::clamp(value, heightScaleMin, heightScaleMax);
    if (std::abs(clamped - m_mobileControllerIconHeightScale) < scaleTolerance)
        return true;
    return assign(m_mobileControllerIconHeightScale, clamped, "mobile_controller_icon_height_scale");
}

bool UiSettingsState::setMobileSwipeProfileSwitchEnabled(bool value)
{
    return assign(m_mobileSwipeProfileSwitchEnabled, value, "mobile_swipe_profile_switch_enabled");
}

bool UiSettingsState::setMobileSwipePageSwitchEnabled(bool value)
{
    return assign(m_mobileSwipePageSwitchEnabled, value, "mobile_swipe_page_switch_enabled");
}

bool UiSettingsState::setDesktopFullscreen(bool value)
{
    return assign(m_desktopFullscreen, value, "desktop_fullscreen");
}

bool UiSettingsState::toggleDesktopFullscreen()
{
    return setDesktopFullscreen(!m_desktopFullscreen);
}

// Removing the key loses nothing, because load() reads a missing one back as empty text.
bool UiSettingsState::assignOrRemove(std::string &field, std::string value, const char *key)
{
    if (value == field)
        return true;
    field = std::move(value);
    const bool written = field.empty() ? remove(key) : write(key, storedForm(field));
    if (!written)
        return false;
    Q_EMIT changed();
    return true;
}

// A path of blanks trims to empty and so removes the key.
bool UiSettingsState::setHostMediaReceiveDirectory(std::string_view value)
{
    // The default folder is the absence of the key, not an empty value.
    return assignOrRemove(m_hostMediaReceiveDirectory, trimmed(value), "host_media_receive_directory");
}

bool UiSettingsState::setHostMaxUploadGib(std::int64_t value)
{
    // The type is spelled out because the literal 1 is an int and std::clamp needs one type for
    // its three arguments.
    return assign(m_hostMaxUploadGib, std::clamp<std::int64_t>(value, 1, maxUploadGibMax), "host_max_upload_gib");
}

// The id is kept as given, without trimming.
bool UiSettingsState::setHostSelectedProfileId(std::string_view value)
{
    return assignOrRemove(m_hostSelectedProfileId, std::string(value), "host_selected_profile_id");
}

bool UiSettingsState::setMarketDataAcknowledged(bool value)
{
    return assign(m_marketDataAcknowledged, value, "market_data_acknowledged");
}

// Clearing the endpoint stores an empty text rather than removing the key;
// canUseUserManagedMarketData() is then false.
bool UiSettingsState::setMarketDataEndpoint(std::string_view value)
{
    return assign(m_marketDataEndpoint, trimmed(value), "market_data_endpoint");
}

bool UiSettingsState::setMarketDataApiKeyHeader(std::string_view value)
{
    std::string header = trimmed(value);
    if (header.empty())
        return true; // the header name cannot be cleared
    return assign(m_marketDataApiKeyHeader, std::move(header), "market_data_api_key_header");
}

// Zero is allowed here, unlike for the upload limit: -5 becomes 0 and 90 becomes 60.
bool UiSettingsState::setBackgroundKeepAliveMinutes(std::int64_t value)
{
    return assign(m_backgroundKeepAliveMinutes, std::clamp<std::int64_t>(value, 0, keepAliveMinutesMax),
                  "background_keep_alive_minutes");
}

void UiSettingsState::setMarketDataApiKey(std::string value)
{
    if (value == m_marketDataApiKey)
        return;
    m_marketDataApiKey = std::move(value);
    // Raising the counter makes older answers stale, both an init() read under way and earlier
    // writes. With two keys set quickly, as generations 1 and 2, the answer for 1 is ignored and
    // only the one for 2 sets the flag and notifies.
    const auto generation = ++m_apiKeyGeneration;
    // Before init() nothing is sent to the credential store, so only an empty key counts as
    // stored.
    if (!m_store) {
        m_marketDataApiKeyStored = m_marketDataApiKey.empty();
        Q_EMIT changed();
        return;
    }
    auto pending = m_marketDataApiKey.empty() ? m_credentials->remove(apiKeyCredentialKey)
                                              : m_credentials->write(apiKeyCredentialKey, m_marketDataApiKey);
    // Passing this as the context keeps the callback from running once the object is destroyed.
    QCoro::connect(std::move(pending), this, [this, generation](const CredentialReadResult &result) {
        if (generation != m_apiKeyGeneration)
            return; // a later key is on its way
        m_marketDataApiKeyStored = result.status == CredentialStatus::ok;
        if (!m_marketDataApiKeyStored)
            logLine("Settings", "Could not store the market-data API key; it is kept for this run "
                                "only: "
                                    + result.error);
        Q_EMIT changed();
    });
}

// A failure is only logged and the setting stays. The callback captures nothing, so it does not
// depend on this object's lifetime.
void UiSettingsState::applySystemUiMode()
{
    m_systemUi->requestMode(
        m_mobileControllerFullscreen ? SystemUiMode::immersiveSticky : SystemUiMode::edgeToEdge,
        [](std::string_view error) { logLine("Settings", "System UI mode update failed: " + std::string(error)); });
}

} // namespace bruneld
