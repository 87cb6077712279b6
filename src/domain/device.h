#pragma once

#include "domain/device_presence.h"
#include "domain/epoch_time.h"
#include "domain/trust_level.h"

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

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

// A phone names itself in its pair request; what the host keeps of that is bounded, since any
// device on the network may send one.
inline constexpr std::size_t kMaxDeviceNameCharacters = 64;
inline constexpr std::size_t kMaxDeviceIdCharacters = 128;

// The name cut to kMaxDeviceNameCharacters characters.
std::string boundedDeviceName(std::string_view name);

// A device id longer than kMaxDeviceIdCharacters characters.
class DeviceIdError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The id unchanged; throws DeviceIdError beyond kMaxDeviceIdCharacters characters.
std::string checkedDeviceId(std::string_view id);

} // namespace bruneld
