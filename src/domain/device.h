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

// Arguments of Device::copyWith: an empty field keeps the old value, so lastSeenAt and pairedAt
// cannot be cleared through it.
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
    // Set only when the user trusts the device: the time it was paired.
    std::optional<TimePoint> pairedAt{};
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
    std::optional<TimePoint> pairedAt{}; // when the user approved it; never from a request or an import
    // SHA-256 hex of the secret handed to the phone at approval; "" for none. Only the database
    // keeps it: never exported, logged or shown.
    std::string secretHash{};

    // id and name never change here.
    Device copyWith(DeviceChanges changes) const;

    bool operator==(const Device &) const = default;
};

// A phone names itself in its pair request; what the host keeps of that is bounded, since any
// device on the network may send one.
inline constexpr std::size_t kMaxDeviceNameCharacters = 64;
inline constexpr std::size_t kMaxDeviceIdCharacters = 128;

// The name cut to kMaxDeviceNameCharacters characters.
std::string boundedDeviceName(std::string_view name);

// What the host keeps of a device name from anywhere (a pair request, an imported workspace,
// its own database): what shows of it on one line (visibleText), cut to
// kMaxDeviceNameCharacters; "Unknown device" when nothing shows.
std::string cleanDeviceName(std::string_view name);

// A device id the host does not keep. what() is the text the phone is told.
class DeviceIdError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The id unchanged when the host keeps it as it is: at most kMaxDeviceIdCharacters characters
// and nothing in it that does not show (hasHiddenCharacters). Otherwise DeviceIdError: an id is
// compared exactly, so one cut or cleaned could pose as another.
std::string checkedDeviceId(std::string_view id);

} // namespace bruneld
