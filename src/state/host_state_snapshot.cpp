// The read-only summary the host screens render. It carries times, not texts: the screens' view
// models word them in the language of the moment.

#include "state/host_state.h"

#include "shared/runtime/timer_source.h"

#include <exception>
#include <string>

namespace bruneld {

namespace {

// As the device's lookups count it: a set of its own only when its text reads. Quietly, since
// the screens take a snapshot on every refresh; the lookups log the failure.
bool ownSetReads(const Device &device, TimePoint now)
{
    if (device.profileBundleJson.find_first_not_of(" \t\r\n") == std::string::npos)
        return false;
    try {
        (void)ProfileBundle::fromJsonString(device.profileBundleJson, now);
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

} // namespace

HostDashboardSnapshot HostState::toSnapshot() const
{
    HostDashboardSnapshot snapshot;
    snapshot.hostName = m_hostIdentity.name;
    snapshot.syncStatus = SyncStatus::live;
    for (const Device &device : visibleDevices())
        snapshot.devices.push_back(devicePreview(device, m_timers.now()));
    for (const Profile &profile : m_profileStore.profiles())
        snapshot.profiles.push_back(profilePreview(profile));
    snapshot.pairingCode = m_pairing->session().code;
    snapshot.qrData = m_pairing->session().qrData();
    return snapshot;
}

ProfilePreview HostState::profilePreview(const Profile &profile)
{
    return ProfilePreview{.id = profile.id,
                          .name = profile.name,
                          .actionCount = static_cast<std::int64_t>(profile.actions.size()),
                          .updatedAt = profile.updatedAt,
                          .isActive = profile.isPrimary};
}

TrustedDevicePreview HostState::devicePreview(const Device &device, TimePoint now)
{
    return TrustedDevicePreview{.id = device.id,
                                .name = device.name,
                                .presence = device.presence,
                                .trustLevel = device.trustLevel,
                                .networkLabel = device.networkLabel,
                                .lastSeenAt = device.lastSeenAt,
                                .assignedProfileId = device.assignedProfileId,
                                .hasOwnProfiles = ownSetReads(device, now),
                                .profileBundleLabel = device.profileBundleLabel};
}

} // namespace bruneld
