#include "state/mobile/mobile_timer_runtimes.h"

#include "domain/json_values.h"
#include "shared/runtime/log.h"
#include "state/log_tags.h"

namespace bruneld {

namespace {

std::string timerLabelFor(const std::vector<ProfilePtr> &profiles, const std::string &profileId,
                          const std::string &actionId)
{
    for (const ProfilePtr &profile : profiles) {
        if (profile->id != profileId)
            continue;
        for (const ActionDefinition &action : profile->actions) {
            if (action.id != actionId)
                continue;
            const std::string label = readText(action.payload, "label", Trim::yes, "");
            return label.empty() ? action.label : label;
        }
        break;
    }
    return actionId;
}

bool isFinished(const Json &runtime)
{
    const Json *flag = findKey(runtime, "runtimeIsFinished");
    return flag && flag->is_boolean() && flag->get<bool>();
}

} // namespace

const Json *MobileTimerRuntimes::find(const std::string &key) const
{
    const auto found = m_runtimes.find(key);
    return found == m_runtimes.end() ? nullptr : &found->second;
}

void MobileTimerRuntimes::apply(const TimerSyncBody &body, const std::vector<ProfilePtr> &profiles)
{
    if (body.replace)
        m_runtimes.clear();
    std::size_t dropped = 0;
    for (const TimerSyncEntry &entry : body.entries) {
        const auto held = m_runtimes.find(entry.key);
        if (entry.clear) {
            if (held != m_runtimes.end())
                m_runtimes.erase(held);
            continue;
        }
        const bool wasFinished = held != m_runtimes.end() && isFinished(held->second);
        const bool finished = isFinished(entry.runtime);
        if (held != m_runtimes.end())
            held->second = entry.runtime;
        else if (m_runtimes.size() < kMaxSyncedTimers)
            m_runtimes.emplace(entry.key, entry.runtime);
        else {
            ++dropped;
            continue;
        }
        // A full sync never alerts: only a single update that turns a timer finished does.
        if (!body.replace && finished && !wasFinished) {
            ++m_completionCount;
            m_lastCompletion = TimerCompletionNotification{
                .sequence = m_completionCount,
                .label = timerLabelFor(profiles, entry.profileId, entry.actionId),
            };
        }
    }
    if (dropped > 0)
        logLine(kMobileTag,
                "Dropped " + std::to_string(dropped) + " timers beyond " + std::to_string(kMaxSyncedTimers));
}

} // namespace bruneld
