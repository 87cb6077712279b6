/*
 * Lets tests reach inside a HostState through free functions that forward to its parts and return
 * what those give back. Calls take one of two routes: HostStateParts dereferences the host's own
 * members, while engineHost views the same host as its ActionEngineHost base. Profile and action
 * queries build on the second route through profileLookup, then copy out what they find. Nothing
 * is cached here, so each call sees the host as it is at that moment.
 */
#pragma once

// The tests' way into the host state's parts, for what no screen reads or does: the pairing
// session, the link, the engine, trust operations the product never calls, and what a device
// sees. Found by argument-dependent lookup: `pairingSession(*host)`.

#include "domain/profile_lookup.h"
#include "state/engine/action_engine.h"
#include "state/engine/action_engine_host.h"
#include "state/host/host_transfers.h"
#include "state/host/pairing_flow.h"
#include "state/host/pairing_flow_parts.h"
#include "state/host/phone_link.h"
#include "state/host_state.h"

#include <QCoro/QCoroTask>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace bruneld {

// The one place here that names HostState's members, so renaming one of them means a change only
// in this struct. The pointer-like members are dereferenced unchecked and must be set before a
// call. A const host still yields mutable parts, because constness does not pass through the
// dereference.
struct HostStateParts
{
    static PairingFlow &pairing(const HostState &host) { return *host.m_pairing; }
    static PhoneLink &link(const HostState &host) { return *host.m_link; }
    static HostTransfers &transfers(const HostState &host) { return *host.m_transfers; }
    static ActionEngine &engine(const HostState &host) { return *host.m_engine; }
    static const Clock &clock(const HostState &host) { return host.m_timers.clock(); }
};

// The host's own constness picks the overload. Both return the same object as its base, with no
// copy, so the reference is valid only as long as the host.
inline const ActionEngineHost &engineHost(const HostState &host)
{
    return host;
}
inline ActionEngineHost &engineHost(HostState &host)
{
    return host;
}

inline const PairingSession &pairingSession(const HostState &host)
{
    return HostStateParts::pairing(host).session();
}
inline DeviceId currentDeviceId(const HostState &host)
{
    return engineHost(host).currentDeviceId();
}
inline bool isDataChannelOpen(const HostState &host)
{
    return HostStateParts::link(host).isDataChannelOpen();
}
// The signaling server's bound port; 0 before startHosting.
inline std::uint16_t signalingPort(const HostState &host)
{
    return HostStateParts::link(host).port();
}
inline const std::string &mediaReceiveDirectoryPath(const HostState &host)
{
    return HostStateParts::transfers(host).mediaReceiveDirectoryPath();
}
inline ActionEngine &actionEngine(HostState &host)
{
    return HostStateParts::engine(host);
}
// Goes through PairingFlowParts, whereas removeDevice calls PairingFlow directly.
inline QCoro::Task<void> approveDevice(HostState &host, std::string deviceId)
{
    return PairingFlowParts::approveDevice(HostStateParts::pairing(host), std::move(deviceId));
}
inline QCoro::Task<void> removeDevice(HostState &host, std::string deviceId)
{
    return HostStateParts::pairing(host).removeDevice(std::move(deviceId));
}
inline ProfileLookup profileLookup(const HostState &host, const DeviceId &deviceId)
{
    return engineHost(host).profileLookup(deviceId);
}
inline std::vector<Profile> profilesForDevice(const HostState &host, const DeviceId &deviceId)
{
    return profileLookup(host, deviceId).profiles();
}
inline std::optional<Profile> activeProfileForDevice(const HostState &host, const DeviceId &deviceId)
{
    const ProfileLookup lookup = profileLookup(host, deviceId);
    // Points to a profile the lookup hands out, so it is copied while the lookup is still alive;
    // no active profile gives nullopt.
    const Profile *found = lookup.activeProfile();
    return found ? std::optional<Profile>(*found) : std::nullopt;
}
// In the given profile, else in the device's active profile; never outside what it sees.
inline std::optional<ActionDefinition> findActionById(const HostState &host, const std::string &actionId,
                                                      const std::optional<Profile> &profile,
                                                      const DeviceId &deviceId = std::nullopt)
{
    const ProfileLookup lookup = profileLookup(host, deviceId);
    // A given profile is searched alone: if it lacks the id, the result is nullopt even when the
    // device's active profile has that action.
    const ActionDefinition *found = profile ? findAction(*profile, actionId) : lookup.actionById(actionId);
    return found ? std::optional<ActionDefinition>(*found) : std::nullopt;
}
inline QCoro::Task<void> updateDeviceBundleProfile(HostState &host, std::string deviceId, Profile profile)
{
    return engineHost(host).updateDeviceBundleProfile(std::move(deviceId), std::move(profile));
}
inline QCoro::Task<void> switchProfileRelative(HostState &host, int delta, DeviceId deviceId)
{
    return engineHost(host).switchProfileRelative(delta, std::move(deviceId));
}
// Returns nothing to await or check, unlike the task-returning helpers above.
inline void sendToCurrentClient(HostState &host, DataMessageType type, Json body)
{
    engineHost(host).sendToCurrentClient(type, std::move(body));
}

} // namespace bruneld
