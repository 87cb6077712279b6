#pragma once

#include <memory>

namespace bruneld {

class HostState;
class MobileState;
class TimerSource;

// The demo phone state the host keeps in its scope: the host's profiles in its order with the
// first active, its identity and revision, no storage, status connected. Never connected.
std::unique_ptr<MobileState> createSeedMobileState(const HostState &host, TimerSource &timers);

} // namespace bruneld
