#pragma once

// Read-only views that the screens render, built fresh on every rebuild from the state objects.
// They hold copies only, never state of their own, and times rather than texts: the screens'
// view models word them in the language of the moment.

#include "domain/device_presence.h"
#include "domain/epoch_time.h"
#include "domain/haptic_pattern.h"
#include "domain/json.h"
#include "domain/sync_status.h"
#include "domain/trust_level.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace bruneld {

struct ProfilePreview
{
    std::string id{};
    std::string name{};
    std::int64_t actionCount = 0; // entries of the slot list, placeholders included
    TimePoint updatedAt{};        // the view models word the age ("Updated 5 min ago")
    bool isActive = false;        // host: isPrimary; phone: the phone's active profile

    bool operator==(const ProfilePreview &) const = default;
};

// One entry per device the host shows: what its row reads. Neither the profile set itself nor
// the secret's hash is copied; they are never shown.
struct TrustedDevicePreview
{
    std::string id{};
    std::string name{};
    DevicePresence presence = DevicePresence::offline;
    TrustLevel trustLevel = TrustLevel::pending;
    std::string networkLabel{};
    std::optional<TimePoint> lastSeenAt{};
    std::string assignedProfileId{};
    bool hasOwnProfiles = false;      // the device sees a profile set of its own
    std::string profileBundleLabel{}; // that set's label; "" when unset

    bool operator==(const TrustedDevicePreview &) const = default;
};

struct HostDashboardSnapshot
{
    std::string hostName{};
    SyncStatus syncStatus = SyncStatus::live;
    std::vector<TrustedDevicePreview> devices{};
    std::vector<ProfilePreview> profiles{}; // in profile order
    std::string pairingCode{};
    std::string qrData{};

    bool operator==(const HostDashboardSnapshot &) const = default;
};

// One tile of the phone's deck, copied from its ActionDefinition.
struct ActionButtonPreview
{
    std::string id{};
    std::string label{};
    std::uint32_t icon = 0;  // Material icon code point, resolved from the action's
    std::uint32_t color = 0; // 32-bit ARGB, the action's accentValue
    std::string kind{};      // ActionKind value name
    bool disabled = false;
    Json payload = Json::object(); // the action's payload overlaid with its timer runtime
    std::optional<std::string> imagePath{};
    std::optional<std::string> rivePath{};
    HapticPattern hapticPattern = HapticPattern::press;
    std::optional<std::string> onDoubleTapActionId{};
    std::optional<std::string> onLongPressActionId{};
    std::optional<std::string> onSwipeUpActionId{};
    std::optional<std::string> onSwipeDownActionId{};
    std::optional<std::string> onSwipeLeftActionId{};
    std::optional<std::string> onSwipeRightActionId{};

    bool operator==(const ActionButtonPreview &) const = default;
};

struct MobileDashboardSnapshot
{
    std::string hostName{};                     // "" when no host
    std::vector<ActionButtonPreview> actions{}; // the active profile's, in slot order
    std::string status{};                       // ConnectionStatus value name
    std::int64_t gridRows = 3;                  // 3 without an active profile
    std::int64_t gridColumns = 5;               // 5 without an active profile
    std::vector<ProfilePreview> profiles{};

    bool operator==(const MobileDashboardSnapshot &) const = default;
};

} // namespace bruneld
