#pragma once

// What the action engine and the timer actions need of the host state. HostState implements
// it; the engine sees the profile store, the served phone and nothing else. Every call comes on
// the GUI thread, and none may call back into the engine synchronously.
//
// Device ids: std::nullopt stands for the host's own screens (no device).

#include "domain/json.h"
#include "domain/profile.h"
#include "domain/profile_lookup.h"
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

    // The profiles the device sees (no device: the host's screens), its active profile and
    // its actions, by the one rule of domain/profile_lookup.h, as they are at the moment of the
    // call. Valid until the next change of the host's profiles: copy what outlives an await.
    virtual ProfileLookup profileLookup(const DeviceId &deviceId) const = 0;

    // Host profile edit: replace, raise the revision, push profileSync, store, notify.
    virtual QCoro::Task<void> updateProfile(Profile profile) = 0;
    // Replace the profile of that id inside the device's own bundle (a profile not in the
    // bundle is not added), store, push to that device when it is served, notify.
    virtual QCoro::Task<void> updateDeviceBundleProfile(std::string deviceId, Profile profile) = 0;
    // Host's active profile (no device) and a device's assigned profile.
    virtual QCoro::Task<void> setActiveProfile(std::string profileId) = 0;
    virtual QCoro::Task<void> setDeviceAssignedProfile(std::string deviceId, std::string profileId) = 0;
    // Moves the host's active profile (no device) or the device's assigned profile by delta
    // within the profiles the device sees, wrapping around; nothing for an empty list.
    virtual QCoro::Task<void> switchProfileRelative(int delta, DeviceId deviceId) = 0;

    // The served phone (the current client), nullopt when none.
    virtual DeviceId currentDeviceId() const = 0;
    // One data-channel message to the served phone; sends nothing (and reports nothing) when
    // there is no peer session or its channel is not open.
    virtual void sendToCurrentClient(DataMessageType type, Json body) = 0;
    // Emits the host state's changed() signal.
    virtual void notify() = 0;
    // Only a running timer's count moved: screens that show no timer have nothing to do.
    virtual void notifyTimerCount() { notify(); }
};

} // namespace bruneld
