#pragma once

#include "domain/device_presence.h"
#include "domain/epoch_time.h"
#include "domain/trust_level.h"

#include <optional>
#include <string>

namespace bruneld {

// Arguments of Device::copyWith: an empty field keeps the old value, so lastSeenAt cannot be
// cleared through it.
struct DeviceChanges
{
    std::optional<DevicePresence> presence{};
    std::optional<TrustLevel> trustLevel{};
    std::optional<std::string> networkLabel{};
    std::optional<std::string> assignedProfileId{};
    std::optional<std::string> profileBundleJson{};
    std::optional<std::string> profileBundleLabel{};
    std::optional<TimePoint> lastSeenAt{};
    std::optional<std::string> secretHash{};
};

// A phone as the host knows it.
struct Device
{
    std::string id{};
    std::string name{};
    DevicePresence presence = DevicePresence::offline;
    TrustLevel trustLevel = TrustLevel::pending;
    std::string networkLabel{};       // "" when unset
    std::string assignedProfileId{};  // "" when unset
    std::string profileBundleJson{};  // compact ProfileBundle text; "" when the host's profiles apply
    std::string profileBundleLabel{}; // "" when unset
    std::optional<TimePoint> lastSeenAt{};
    std::optional<TimePoint> pairedAt{}; // only ever read from the database
    // SHA-256 hex of the secret handed to the phone at approval; "" for none. Only the database
    // keeps it: never exported, logged or shown.
    std::string secretHash{};

    // id, name and pairedAt never change here.
    Device copyWith(DeviceChanges changes) const;

    bool operator==(const Device &) const = default;
};

} // namespace bruneld
