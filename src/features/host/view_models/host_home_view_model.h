#pragma once

// What the host home screen shows, worked out from the host's snapshot, its pending device and
// the time now. Pure functions without widgets, so they are tested as tables; the screen only
// puts the results on its widgets.

#include "app/app_strings.h"
#include "domain/device.h"
#include "domain/epoch_time.h"
#include "shared/payloads/dashboard_records.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace bruneld {

struct ProfileRowView
{
    std::string id{};
    QString name{};
    QString updatedLabel{}; // "Updated 5 min ago"
    std::int64_t actionCount = 0;
    bool isActive = false;

    bool operator==(const ProfileRowView &) const = default;
};

struct HostHomeView
{
    QString hostName{};
    QString pairingCode{}; // "Pairing code: QU-…"
    std::string qrData{};
    QString devices{}; // one line per shown device, or the empty-list text
    std::vector<ProfileRowView> profiles{};
    bool showsPending = false;
    QString pendingDevice{}; // "… wants to pair"
    QString approve{};
    QString reject{};

    bool operator==(const HostHomeView &) const = default;
};

// The age of a profile's last change, truncated to whole minutes, hours or days; anything under
// a minute, and any time ahead of now, reads "just now".
QString updatedLabel(TimePoint updatedAt, TimePoint now, const AppStrings &strings);

QString presenceText(DevicePresence presence, const AppStrings &strings);
QString trustText(TrustLevel trust, const AppStrings &strings);
// "Pixel — connected, trusted"
QString deviceLine(const TrustedDevicePreview &device, const AppStrings &strings);

HostHomeView hostHomeView(const HostDashboardSnapshot &snapshot, const std::optional<Device> &pendingDevice,
                          TimePoint now, const AppStrings &strings);
// Before the host state exists (it never does on the phone role).
HostHomeView hostHomeViewWithoutHost(const AppStrings &strings);

} // namespace bruneld
