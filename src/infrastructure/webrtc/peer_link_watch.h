#pragma once

// Decides when a peer connection whose packets stopped has died. Consent freshness moves the
// ICE connection to disconnected within seconds of silence and to failed much later; a
// disconnected link that does not come back within the grace is as dead as a failed one.
//
// Threads: GUI thread only (the timers' thread).

#include "shared/runtime/timer_source.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace bruneld {

// The standardised ICE connection states, as the watch needs them.
enum class PeerLinkState { checking, connected, disconnected, failed, closed };

class PeerLinkWatch final
{
public:
    static constexpr std::chrono::seconds disconnectedGrace{15};

    // `lost` is called at most once, with the reason, from update() or from a timer.
    PeerLinkWatch(TimerSource &timers, std::function<void(const std::string &reason)> lost);
    ~PeerLinkWatch();

    void update(PeerLinkState state);

private:
    void report(const std::string &reason);

    TimerSource &m_timers;
    std::function<void(const std::string &)> m_lost;
    std::unique_ptr<TimerHandle> m_grace;
    bool m_reported = false;
};

} // namespace bruneld
