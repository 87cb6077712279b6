#pragma once

// What the Settings tab shows: the device rows, the host facts and the receive-folder row, as
// pure functions of the state and the time now.

#include "domain/device.h"
#include "domain/epoch_time.h"
#include "domain/profile.h"
#include "shared/payloads/dashboard_records.h"

#include <QColor>
#include <QString>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace bruneld {

namespace SettingsColors {
inline constexpr QRgb green = 0xFF19A96B;
inline constexpr QRgb amber = 0xFFE1A13C;
inline constexpr QRgb red = 0xFFD75A44;
inline constexpr QRgb grey = 0xFF5C6773;
} // namespace SettingsColors

struct ProfileOptionView
{
    std::string id{};
    QString name{};

    bool operator==(const ProfileOptionView &) const = default;
};

struct DeviceRowView
{
    std::string deviceId{};
    QString name{};
    QString identity{}; // deviceIdentityText: tells two phones of one name apart
    QString detail{};   // network text + " - " + seen text
    QString status{};   // "Connected", "Pending", "Offline", "Revoked"
    QRgb statusColor = SettingsColors::grey;
    bool trusted = false; // revoke button and profile controls
    // Never trusted here and not asking now (one an imported workspace brought): the user may
    // remove it.
    bool removable = false;
    bool hasOverride = false;
    QString chip{}; // "JSON: Host default" or "JSON: " + label
    std::vector<ProfileOptionView> profileOptions{};
    std::optional<std::string> chosenProfileId{}; // shown only when an option has it
    bool profileChoiceEnabled = false;

    bool operator==(const DeviceRowView &) const = default;
};

// How much of the end of a device id its row shows.
inline constexpr std::size_t kDeviceRowIdCharacters = 12;

// "ID " with the end of the id, and the check code the phone showed when it paired: what tells
// two phones of one name apart in the roster and in the revoke question.
QString deviceIdentityText(const std::string &deviceId);

// Whole hours since last seen, clamped to 1..999 ("Offline - 1h ago").
DeviceRowView deviceRowView(const Device &device, const std::vector<Profile> &profileOptions, TimePoint now);

struct HostFactsView
{
    QString trustedDevices{}; // the number of device previews
    QString activeProfile{};  // the first active preview's name, else "None"
    QString transport{};

    bool operator==(const HostFactsView &) const = default;
};

HostFactsView hostFactsView(const HostDashboardSnapshot &snapshot, const std::vector<Device> &devices);

struct ReceiveFolderView
{
    QString title{}; // the stored folder as stored, else "Default Quillet folder"
    bool canUseDefault = false;

    bool operator==(const ReceiveFolderView &) const = default;
};

ReceiveFolderView receiveFolderView(const std::string &storedFolder);

// "work.json" for any folder: the file's name with its extension.
QString importLabelForPath(const QString &path);

} // namespace bruneld
