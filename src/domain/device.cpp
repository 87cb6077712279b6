/*
 * Makes changed copies of a Device and applies the limits on names and ids. The two are treated
 * differently: an unfit name is reduced to something showable, while an unfit id is refused with
 * an exception.
 */
#include "domain/device.h"

#include "domain/utf8_prefix.h"
#include "domain/visible_text.h"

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
    // The field itself is optional, so this assignment sets a time but has no way to empty it.
    if (changes.lastSeenAt)
        copy.lastSeenAt = *changes.lastSeenAt;
    if (changes.secretHash)
        copy.secretHash = std::move(*changes.secretHash);
    if (changes.pairedAt)
        copy.pairedAt = *changes.pairedAt;
    return copy;
}

std::string boundedDeviceName(std::string_view name)
{
    return std::string(utf8Prefix(name, kMaxDeviceNameCharacters));
}

std::string cleanDeviceName(std::string_view name)
{
    // Filtering comes before cutting, so the character limit is spent on what shows.
    std::string shown = boundedDeviceName(visibleText(name));
    return shown.empty() ? std::string("Unknown device") : shown;
}

std::string checkedDeviceId(std::string_view id)
{
    // The limit counts characters while size() counts bytes; a prefix shorter than the id means
    // something was cut. An id of exactly kMaxDeviceIdCharacters passes.
    if (utf8Prefix(id, kMaxDeviceIdCharacters).size() < id.size())
        throw DeviceIdError("The device id is longer than " + std::to_string(kMaxDeviceIdCharacters) + " characters");
    if (hasHiddenCharacters(id))
        throw DeviceIdError("The device id holds characters that do not show");
    return std::string(id);
}

} // namespace bruneld
