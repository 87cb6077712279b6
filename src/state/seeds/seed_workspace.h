#pragma once

#include "domain/epoch_time.h"
#include "domain/pairing_session.h"
#include "domain/profile.h"
#include "state/host_state.h"

#include <memory>
#include <string>
#include <vector>

namespace bruneld {

// The demonstration workspace a first start shows: six profiles whose ages are relative to `now`.
std::vector<Profile> seedProfiles(TimePoint now);

// Stands in until hosting starts; no phone can pair with it (port 0, a fixed demo token).
PairingSession seedPairingSession(TimePoint now, const std::string &hostName);

// The host state a start begins with: identity "host-001" with the machine's host name,
// revision 42, no devices, the six profiles and the placeholder pairing session.
std::unique_ptr<HostState> createSeedHostState(TimerSource &timers, HostAutomation &automation,
                                               HostState::Options options = {}, QObject *parent = nullptr);

} // namespace bruneld
