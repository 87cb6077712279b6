#pragma once

// The phone's profiles: what the host last sent (or an earlier run stored), the active one, its
// current page and the sync revision. Every change is written to the phone's storage when one is
// attached, so a restart shows the same deck. The owner tells the screens.
//
// Threads: GUI thread only; replaced profiles are freed on a worker.

#include "domain/host_identity.h"
#include "domain/profile.h"
#include "domain/sync_revision.h"
#include "state/mobile/mobile_sync_bodies.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace bruneld {

class MobileStorage;
class TimerSource;

// Replaced profiles may hold the last references to a whole sync's worth of actions and images:
// a worker frees them.
void releaseProfilesOnWorker(std::vector<ProfilePtr> profiles, ProfilePtr active);

class MobileProfiles final
{
public:
    MobileProfiles(std::optional<Profile> activeProfile, std::vector<Profile> profiles, SyncRevision revision,
                   TimerSource &timers);

    const ProfilePtr &active() const { return m_active; }
    // Shared, immutable profiles in their order.
    const std::vector<ProfilePtr> &all() const { return m_profiles; }
    const SyncRevision &revision() const { return m_revision; }

    // Must outlive this object; null: nothing is written.
    void setStorage(MobileStorage *storage) { m_storage = storage; }

    // The host the held profiles came from; nothing when not known.
    const std::optional<HostIdentity> &host() const { return m_host; }
    // Written with the profiles from their next change on.
    void setHost(std::optional<HostIdentity> host) { m_host = std::move(host); }

    // Profiles stored by an earlier run, with the host they came from; stores nothing.
    void restore(std::vector<Profile> profiles, const std::optional<std::string> &activeProfileId,
                 std::optional<HostIdentity> host = std::nullopt);
    // False, changing nothing, for an id no profile has.
    bool switchTo(const std::string &profileId);
    // Both false without an active profile; the page is kept within 0..pageCount-1.
    bool nextPage(int pageCount);
    bool previousPage();
    // The host's profiles replace the held ones when the body has any; the revision only rises.
    void applySync(ProfileSyncBody body);
    // No profiles, no active one, the revision back to its start, the stored ones removed: what
    // another host sent is not shown for this one.
    void forget();

    // The wanted one, else the first; throws std::logic_error for an empty list.
    static ProfilePtr resolveActive(const std::string &wantedId, const std::vector<ProfilePtr> &profiles);

private:
    void setCurrentPageNumber(std::int64_t page);
    void persist();

    TimerSource &m_timers;
    ProfilePtr m_active;
    std::vector<ProfilePtr> m_profiles;
    SyncRevision m_revision;
    std::optional<HostIdentity> m_host;
    MobileStorage *m_storage = nullptr;
};

} // namespace bruneld
