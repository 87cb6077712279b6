// The read-only summary the host screens render.

#include "state/host_state.h"

#include "shared/timer_source.h"

namespace bruneld {

HostDashboardSnapshot HostState::toSnapshot() const
{
    HostDashboardSnapshot snapshot;
    snapshot.hostName = m_hostIdentity.name;
    snapshot.syncStatus = SyncStatus::live;
    for (const Device &device : visibleDevices())
        snapshot.devices.push_back(devicePreview(device));
    for (const Profile &profile : m_profiles)
        snapshot.profiles.push_back(profilePreview(profile));
    snapshot.pairingCode = m_pairingSession.code;
    snapshot.qrData = m_pairingSession.qrData();
    return snapshot;
}

ProfilePreview HostState::profilePreview(const Profile &profile) const
{
    return ProfilePreview{.id = profile.id,
                          .name = profile.name,
                          .actionCount = static_cast<std::int64_t>(profile.actions.size()),
                          .updatedLabel = "Updated " + timeAgo(profile.updatedAt),
                          .isActive = profile.isPrimary};
}

TrustedDevicePreview HostState::devicePreview(const Device &)
{
    return {};
}

std::string HostState::timeAgo(TimePoint time) const
{
    using namespace std::chrono;
    // Truncating division: anything under a minute, and any time ahead, is "just now".
    const auto difference = m_timers.now() - time;
    const auto minutes = duration_cast<std::chrono::minutes>(difference).count();
    if (minutes < 1)
        return "just now";
    if (minutes < 60)
        return std::to_string(minutes) + " min ago";
    const auto hours = duration_cast<std::chrono::hours>(difference).count();
    if (hours < 24)
        return std::to_string(hours) + "h ago";
    const auto days = duration_cast<std::chrono::days>(difference).count();
    return std::to_string(days) + " day" + (days == 1 ? "" : "s") + " ago";
}

} // namespace bruneld
