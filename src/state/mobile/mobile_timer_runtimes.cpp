/*
 * Keeps the latest runtime JSON of each timer key and merges timer syncs into it, entry by entry
 * in order: erasing, overwriting, or adding up to the bound. A completion is recorded when a
 * partial update takes a timer from not finished to finished, judged against what the map held
 * just before that entry. Its label comes from an index built on demand that lives for one apply
 * call.
 */
#include "state/mobile/mobile_timer_runtimes.h"

#include "domain/json_values.h"
#include "shared/runtime/log.h"
#include "state/log_tags.h"

#include <optional>
#include <unordered_map>

namespace bruneld {

namespace {

std::string actionTimerLabel(const ActionDefinition &action)
{
    // A payload label of spaces only trims to "" and falls back to the action's own label.
    const std::string label = readText(action.payload, "label", Trim::yes, "");
    return label.empty() ? action.label : label;
}

// Labels by (profile, action), made once per sync and only for the profiles whose timers finish
// in it: a sync of thousands of finished timers against large profiles stays linear.
class TimerLabels final
{
public:
    // Keeps a reference to the list and raw pointers into its profiles, so the list must outlive
    // this object and stay unchanged meanwhile.
    explicit TimerLabels(const std::vector<ProfilePtr> &profiles) : m_profiles(profiles) {}

    std::string labelFor(const std::string &profileId, const std::string &actionId)
    {
        // Built on the first call, so a sync in which no timer newly finishes never walks the
        // profiles.
        if (!m_profileById) {
            m_profileById.emplace();
            m_profileById->reserve(m_profiles.size());
            // The first of two same-id profiles is the one the phone shows.
            for (const ProfilePtr &profile : m_profiles)
                m_profileById->emplace(profile->id, profile.get());
        }
        const auto profile = m_profileById->find(profileId);
        if (profile == m_profileById->end())
            return actionId;
        auto [actions, added] = m_actionsByProfile.try_emplace(profileId);
        if (added) {
            actions->second.reserve(profile->second->actions.size());
            for (const ActionDefinition &action : profile->second->actions)
                actions->second.emplace(action.id, &action);
        }
        const auto action = actions->second.find(actionId);
        return action == actions->second.end() ? actionId : actionTimerLabel(*action->second);
    }

private:
    const std::vector<ProfilePtr> &m_profiles;
    std::optional<std::unordered_map<std::string, const Profile *>> m_profileById;
    std::unordered_map<std::string, std::unordered_map<std::string, const ActionDefinition *>> m_actionsByProfile;
};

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
    TimerLabels labels(profiles);
    for (const TimerSyncEntry &entry : body.entries) {
        const auto held = m_runtimes.find(entry.key);
        if (entry.clear) {
            if (held != m_runtimes.end())
                m_runtimes.erase(held);
            continue;
        }
        // Read before the stored runtime is overwritten below, or the change could not be seen. An
        // unknown key counts as not finished, so updates of false, true, true under one key give
        // one completion, and so does a first update of true.
        const bool wasFinished = held != m_runtimes.end() && isFinished(held->second);
        const bool finished = isFinished(entry.runtime);
        if (held != m_runtimes.end())
            held->second = entry.runtime;
        else if (m_runtimes.size() < kMaxSyncedTimers)
            m_runtimes.emplace(entry.key, entry.runtime);
        else {
            // At the bound, known keys are still updated; a new one is skipped whole, so it cannot
            // complete either.
            ++dropped;
            continue;
        }
        // A full sync never alerts: only a single update that turns a timer finished does.
        if (!body.replace && finished && !wasFinished) {
            // Each completion raises the count but only the last is kept: from 4, two timers
            // finishing in one body leave sequence 6 with the second one's label.
            ++m_completionCount;
            m_lastCompletion = TimerCompletionNotification{
                .sequence = m_completionCount,
                .label = labels.labelFor(entry.profileId, entry.actionId),
            };
        }
    }
    if (dropped > 0)
        logLine(kMobileTag,
                "Dropped " + std::to_string(dropped) + " timers beyond " + std::to_string(kMaxSyncedTimers));
}

} // namespace bruneld
