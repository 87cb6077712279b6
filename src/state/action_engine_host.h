#pragma once

// What the action engine and the timer actions need of the host state. HostState implements
// it; the engine sees the profile store, the served phone and nothing else. Every call comes on
// the GUI thread, and none may call back into the engine synchronously.
//
// Device ids: std::nullopt stands for the host's own screens (no device).

#include "domain/json.h"
#include "domain/profile.h"
#include "infrastructure/signaling/message_types.h"

#include <QCoro/QCoroTask>

#include <optional>
#include <string>
#include <vector>

namespace bruneld {

using DeviceId = std::optional<std::string>;

class ActionEngineHost
{
public:
    virtual ~ActionEngineHost() = default;

    // The profiles a device's actions are looked up in: the device's own bundle's profiles
    // when it has a readable bundle (an empty one gives none: a device with its own set never
    // reaches the host's profiles), else the host's profiles (also for no device). In their
    // stored order, as they are at the moment of the call.
    virtual std::vector<Profile> profilesForDevice(const DeviceId &deviceId) const = 0;

    // The device's active profile within profilesForDevice: the device's assigned profile,
    // else the host's active profile id, resolved within that list; nullopt when the list is
    // empty. For no device: the host's active profile.
    virtual std::optional<Profile> activeProfileForDevice(const DeviceId &deviceId) const = 0;

    // The host's active profile (the getter the host screens use); nullopt when there is none.
    virtual std::optional<Profile> activeProfile() const = 0;

    // Ids of the profiles that profileSync gives that device (buildProfileBundleForDevice):
    // its own bundle's profiles when it has an override (possibly none), else the host's.
    virtual std::vector<std::string> bundleProfileIdsForDevice(const DeviceId &deviceId) const = 0;

    // True only for an existing device whose stored bundle text is not blank after trimming.
    virtual bool hasDeviceBundleOverride(const std::string &deviceId) const = 0;

    // Host profile edit: replace, raise the revision, push profileSync, store, notify.
    virtual QCoro::Task<void> updateProfile(Profile profile) = 0;
    // Replace the profile of that id inside the device's own bundle (a profile not in the
    // bundle is not added), store, push to that device when it is served, notify.
    virtual QCoro::Task<void> updateDeviceBundleProfile(std::string deviceId, Profile profile) = 0;
    // Host's active profile (no device) and a device's assigned profile.
    virtual QCoro::Task<void> setActiveProfile(std::string profileId) = 0;
    virtual QCoro::Task<void> setDeviceAssignedProfile(std::string deviceId, std::string profileId) = 0;
    // Moves the host's active profile (no device) or the device's assigned profile by delta
    // within profilesForDevice, wrapping around; nothing for an empty list.
    virtual QCoro::Task<void> switchProfileRelative(int delta, DeviceId deviceId) = 0;

    // The served phone (the current client), nullopt when none.
    virtual DeviceId currentDeviceId() const = 0;
    // One data-channel message to the served phone; sends nothing (and reports nothing) when
    // there is no peer session or its channel is not open.
    virtual void sendToCurrentClient(DataMessageType type, Json body) = 0;
    // Emits the host state's changed() signal.
    virtual void notify() = 0;
};

} // namespace bruneld
