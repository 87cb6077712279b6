#include "domain/device.h"

#include "domain/utf8_prefix.h"

#include <utility>

namespace bruneld {

Device Device::copyWith(DeviceChanges changes) const
{
    Device copy = *this;
    if (changes.presence)
        copy.presence = *changes.presence;
    if (changes.trustLevel)
        copy.trustLevel = *changes.trustLevel;
    if (changes.networkLabel)
        copy.networkLabel = std::move(*changes.networkLabel);
    if (changes.assignedProfileId)
        copy.assignedProfileId = std::move(*changes.assignedProfileId);
    if (changes.profileBundleJson)
        copy.profileBundleJson = std::move(*changes.profileBundleJson);
    if (changes.profileBundleLabel)
        copy.profileBundleLabel = std::move(*changes.profileBundleLabel);
    if (changes.lastSeenAt)
        copy.lastSeenAt = *changes.lastSeenAt;
    if (changes.secretHash)
        copy.secretHash = std::move(*changes.secretHash);
    return copy;
}

std::string boundedDeviceName(std::string_view name)
{
    return std::string(utf8Prefix(name, kMaxDeviceNameCharacters));
}

std::string checkedDeviceId(std::string_view id)
{
    if (utf8Prefix(id, kMaxDeviceIdCharacters).size() < id.size())
        throw DeviceIdError("device id longer than " + std::to_string(kMaxDeviceIdCharacters) + " characters");
    return std::string(id);
}

} // namespace bruneld
