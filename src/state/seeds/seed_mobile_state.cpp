/*
 * Copies a host's present profiles, identity and revision into a new phone state.
 */
#include "state/seeds/seed_mobile_state.h"

#include "state/host_state.h"
#include "state/mobile_state.h"

namespace bruneld {

std::unique_ptr<MobileState> createSeedMobileState(const HostState &host, TimerSource &timers)
{
    const std::vector<Profile> &profiles = host.profiles();
    std::optional<Profile> active;
    // An empty list has no front(), so the active profile then stays unset.
    if (!profiles.empty())
        active = profiles.front();
    return std::make_unique<MobileState>(std::move(active), host.hostIdentity(), profiles, host.syncRevision(), timers);
}

} // namespace bruneld
