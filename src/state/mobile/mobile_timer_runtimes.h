#pragma once

// The host's running timers as the phone last heard of them, and the timers that finished: a
// single update that turns a timer finished counts as a completion, which a screen alerts once.
//
// Threads: GUI thread only.

#include "domain/json.h"
#include "state/mobile/mobile_sync_bodies.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace bruneld {

// A timer that finished on the host; a screen alerts when the sequence is new to it.
struct TimerCompletionNotification
{
    std::int64_t sequence = 0;
    std::string label{};

    bool operator==(const TimerCompletionNotification &) const = default;
};

class MobileTimerRuntimes final
{
public:
    // By profile id "::" action id; at most kMaxSyncedTimers (a host runs no more timers than it
    // has actions), new ones beyond that dropped.
    const std::map<std::string, Json> &all() const { return m_runtimes; }
    // Null when no timer runs under that key.
    const Json *find(const std::string &key) const;
    const std::optional<TimerCompletionNotification> &lastCompletion() const { return m_lastCompletion; }

    // The completion's label is the action's in `profiles` (its payload's "label" first), else
    // its id.
    void apply(const TimerSyncBody &body, const std::vector<ProfilePtr> &profiles);
    // The session ended: no timer is known to run. The completions stay.
    void clear() { m_runtimes.clear(); }

private:
    // The tests' reads of the inner parts.
    friend struct MobileTimerRuntimesParts;
    std::int64_t completionCount() const { return m_completionCount; }

    std::map<std::string, Json> m_runtimes;
    std::int64_t m_completionCount = 0;
    std::optional<TimerCompletionNotification> m_lastCompletion;
};

} // namespace bruneld
