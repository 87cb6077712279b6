/*
 * Runs the countdown timers of tiles and reports their state to the host window and the connected
 * phone. A press creates a runtime with a fixed end time, ticks derive the shown count from that
 * time, and completion runs the linked action and then waits for a tap, resets by itself or stays
 * finished. Runtimes sit in one list under a key of scope, profile and action, and a callback
 * looks its runtime up there again before acting, so a replaced or cleared timer has no further
 * effect.
 */
#include "state/engine/timer_actions.h"

#include "domain/json_values.h"
#include "shared/payloads/timer_runtime_payload.h"
#include "shared/runtime/detached_task.h"
#include "shared/runtime/log.h"
#include "shared/runtime/timer_source.h"
#include "state/engine/action_errors.h"
#include "state/engine/action_tasks.h"

#include <algorithm>

namespace bruneld {

namespace {

std::string trimmedPayloadText(const Json &payload, std::string_view key)
{
    return readText(payload, key, Trim::yes, "");
}

// One element of the "timers" list in a timerSync message. A removed timer is sent with "clear" in
// place of "runtime".
Json runtimeEntry(const TimerActionRuntime &runtime)
{
    return Json{{"profileId", runtime.profileId}, {"actionId", runtime.actionId}, {"runtime", runtime.toPayload()}};
}

} // namespace

TimerActionRuntime::TimerActionRuntime() = default;
TimerActionRuntime::~TimerActionRuntime() = default;

Json TimerActionRuntime::toPayload() const
{
    return Json{{"runtimeRemainingSeconds", remainingSeconds},
                {"runtimeIsRunning", isRunning},
                {"runtimeIsFinished", isFinished},
                {"runtimeAwaitingTapReset", awaitingTapReset}};
}

// Stops the pending callbacks only; the flags and the place in the list are left as they are.
void TimerActionRuntime::cancel()
{
    ticker.reset();
    autoResetTimer.reset();
}

TimerActions::TimerActions(ActionEngineHost &host, TimerSource &timers, PerformAction performAction)
    : m_host(host)
    , m_timers(timers)
    , m_performAction(std::move(performAction))
{
}

// The callbacks capture this, and a suspended completion can share a runtime beyond the list's
// life, so the timers are stopped explicitly.
TimerActions::~TimerActions()
{
    for (auto &[key, runtime] : m_timerRuntimes)
        runtime->cancel();
}

// The scope comes first in the key, then the profile: action "a1" in profile "p1" gives
// "host::p1::a1" without a device. Note that the parameters come in another order.
std::string TimerActions::timerRuntimeKey(const std::string &actionId, const std::string &profileId,
                                          const DeviceId &scopeDeviceId)
{
    return scopeDeviceId.value_or("host") + "::" + profileId + "::" + actionId;
}

// A device with its own set of profiles has its own timers. The others share the host's, so a
// press on one of them acts on the same countdown as a press at the host.
DeviceId TimerActions::timerRuntimeScopeDeviceId(const DeviceId &deviceId) const
{
    if (deviceId && m_host.profileLookup(deviceId).hasOwnSet())
        return deviceId;
    return std::nullopt;
}

// Returns a shared pointer by value, so the runtime stays alive for the caller even if its entry
// is erased meanwhile.
TimerActions::RuntimePtr TimerActions::find(const std::string &key) const
{
    for (const auto &[entryKey, runtime] : m_timerRuntimes)
        if (entryKey == key)
            return runtime;
    return nullptr;
}

void TimerActions::put(RuntimePtr runtime)
{
    for (auto &[entryKey, held] : m_timerRuntimes)
        if (entryKey == runtime->key) {
            // Replaced in place, so a restarted timer keeps its position in the list, on which
            // timerRuntimeEntriesForDevice depends when two entries fall together.
            held = std::move(runtime);
            return;
        }
    m_timerRuntimes.emplace_back(runtime->key, std::move(runtime));
}

// Decides by the state found: a finished timer waiting for a tap is only cleared, and otherwise a
// new countdown starts, replacing one that is still running. The reset comes before the duration
// check, so a finished timer can be cleared even if its stored duration has become invalid.
std::string TimerActions::performTimerAction(const ActionDefinition &action, const DeviceId &deviceId,
                                             const Profile &profile, const Guard &stack)
{
    const DeviceId scope = timerRuntimeScopeDeviceId(deviceId);
    const std::string key = timerRuntimeKey(action.id, profile.id, scope);
    const RuntimePtr existing = find(key);

    std::string label = trimmedPayloadText(action.payload, "label");
    if (label.empty())
        label = action.label;

    if (existing && existing->awaitingTapReset) {
        clearTimerRuntime(action.id, scope, profile.id);
        return "Timer reset: " + label;
    }
    // A stored duration no timer can run (a negative one, or beyond a day) is no 0 s or full-day
    // timer: the press says so.
    if (const auto stored = readLenientInteger(findKey(action.payload, "duration"));
        stored && (*stored < 0 || *stored > maxTimerSeconds))
        throw ActionError("Timer duration out of range: " + std::to_string(*stored),
                          "The timer's duration " + std::to_string(*stored) + " is not 0 to "
                              + std::to_string(maxTimerSeconds) + " seconds. Change it in the editor.");
    // Only after the range check, so a press that throws leaves a running countdown untouched.
    if (existing)
        existing->cancel();

    const int duration = timerDurationSeconds(action.payload);
    auto runtime = std::make_shared<TimerActionRuntime>();
    runtime->key = key;
    runtime->actionId = action.id;
    runtime->profileId = profile.id;
    runtime->scopeDeviceId = scope;
    runtime->label = label;
    runtime->resetMode = timerResetMode(action.payload);
    runtime->completionActionId = trimmedPayloadText(action.payload, "completionActionId");
    runtime->remainingSeconds = duration;
    runtime->isRunning = true;
    runtime->endsAt = m_timers.now() + std::chrono::seconds(duration);
    // Listed before the broadcast, so a listener that asks for the timer's payload already finds
    // the new state.
    put(runtime);
    broadcastTimerRuntimeUpdate(*runtime);

    if (duration > 0) {
        // The end time must be set by now, because the wait until the first tick is computed from
        // it.
        armTick(*runtime);
    } else {
        // Runs up to the completion action before the press's result goes back.
        startDetached(completeTimerRuntime(runtime, stack ? *stack : std::set<std::string>{}), "Host");
    }
    return "Timer started: " + label;
}

// Needs endsAt to be set. With 9400 ms left it returns 400 ms, so the wake comes at 9000 and the
// count turns to 9.
std::chrono::milliseconds TimerActions::untilNextSecond(const TimerActionRuntime &runtime) const
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*runtime.endsAt - m_timers.now());
    if (left <= std::chrono::milliseconds(0))
        return std::chrono::milliseconds(0);
    // The shown count drops as the time left crosses a whole second: wake just then, so a
    // timer woken a little early or late neither shows a count a second long nor skips one.
    const auto intoSecond = left % tickInterval;
    // An exact whole second waits a full interval, since a wait of 0 would wake again without any
    // change in the count.
    return intoSecond.count() == 0 ? tickInterval : intoSecond;
}

void TimerActions::armTick(TimerActionRuntime &runtime)
{
    const std::string key = runtime.key;
    // The callback keeps the key and not the runtime, so it holds no reference that would keep a
    // cleared timer alive.
    runtime.ticker = m_timers.singleShot(untilNextSecond(runtime), [this, key] { tickTimerRuntime(key); });
}

void TimerActions::tickTimerRuntime(const std::string &key)
{
    const RuntimePtr runtime = find(key);
    // A runtime without an end time has already completed, and a late tick must not complete it
    // again.
    if (!runtime || !runtime->endsAt)
        return;
    // The count comes from the end time, so a late tick skips a value instead of running long.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*runtime->endsAt - m_timers.now()).count();
    // Rounds up, so the count reaches 0 only when the time is over: 2400 ms left gives (2400 +
    // 999) / 1000 = 3, 2000 gives 2 and 1 gives 1.
    const int seconds = left > 0 ? static_cast<int>((left + 999) / 1000) : 0;
    if (seconds != runtime->remainingSeconds) {
        runtime->remainingSeconds = seconds;
        broadcastTimerRuntimeUpdate(*runtime, Change::count);
    }
    // Passes an empty guard, because the press that started the countdown is long over; only a
    // timer of 0 seconds completes with the press's own set.
    if (seconds == 0)
        startDetached(completeTimerRuntime(runtime, {}), "Host");
    else
        armTick(*runtime);
}

// Holds the runtime by shared pointer across the completion action, which may itself clear or
// restart this timer. The finished state is set and broadcast before that action starts, so a slow
// one does not delay the display.
QCoro::Task<void> TimerActions::completeTimerRuntime(RuntimePtr runtime, std::set<std::string> stack)
{
    // A runtime replaced or cleared meanwhile does nothing.
    if (find(runtime->key) != runtime)
        co_return;

    runtime->ticker.reset();
    runtime->endsAt.reset();
    runtime->remainingSeconds = 0;
    runtime->isRunning = false;
    runtime->isFinished = true;
    runtime->awaitingTapReset = runtime->resetMode == "tap";
    broadcastTimerRuntimeUpdate(*runtime);

    if (!runtime->completionActionId.empty()) {
        // Copies, because the pointers from the lookup need not stay valid while the completion
        // action is awaited. The lookup happens now, so edits made to the action during the
        // countdown count, though its id was read at the press.
        std::optional<Profile> profile;
        std::optional<ActionDefinition> action;
        const ProfileLookup lookup = m_host.profileLookup(runtime->scopeDeviceId);
        if (const Profile *found = lookup.profileById(runtime->profileId)) {
            profile = *found;
            if (const ActionDefinition *completion = findAction(*found, runtime->completionActionId))
                action = *completion;
        }
        if (profile && action) {
            auto guard = std::make_shared<std::set<std::string>>(std::move(stack));
            // The timer's own id joins the guard, so a completion that leads back to this timer
            // carries the id along.
            guard->insert(runtime->actionId);
            try {
                co_await m_performAction(*action, runtime->scopeDeviceId, *profile, guard);
            } catch (const std::exception &error) {
                logLine("Host", "Timer completion action error: " + loggedActionFailure(error));
            }
        }
    }

    // The delay starts after the completion action has ended or failed, not at zero. With a mode
    // other than "auto" or "tap" the finished state stays until the next press or a clear.
    if (runtime->resetMode == "auto") {
        // A shared pointer here would form a cycle, since the runtime owns the timer whose
        // callback would own the runtime.
        std::weak_ptr<TimerActionRuntime> weak = runtime;
        runtime->autoResetTimer = m_timers.singleShot(autoResetDelay, [this, weak] {
            const RuntimePtr held = weak.lock();
            if (!held || find(held->key) != held || held->isRunning)
                return;
            clearTimerRuntime(held->actionId, held->scopeDeviceId, held->profileId);
        });
    }
}

// Erases first and notifies afterwards, so whoever reads the timers on the notification no longer
// finds this one. An unknown key changes nothing and sends nothing.
void TimerActions::clearTimerRuntime(const std::string &actionId, const DeviceId &scopeDeviceId,
                                     const std::string &profileId)
{
    const std::string key = timerRuntimeKey(actionId, profileId, scopeDeviceId);
    const auto found = std::find_if(m_timerRuntimes.begin(), m_timerRuntimes.end(),
                                    [&](const auto &entry) { return entry.first == key; });
    if (found == m_timerRuntimes.end())
        return;
    // Keep the object alive past the erase: this may run inside its own auto-reset timer.
    const RuntimePtr runtime = found->second;
    m_timerRuntimes.erase(found);
    runtime->cancel();
    m_host.notify();
    pushSingleTimerClearToMobile(actionId, scopeDeviceId, profileId);
}

void TimerActions::broadcastTimerRuntimeUpdate(const TimerActionRuntime &runtime, Change change)
{
    // A tick that only lowers the count has its own notification; starting and finishing also
    // change the flags and use the general one.
    if (change == Change::count)
        m_host.notifyTimerCount();
    else
        m_host.notify();
    pushSingleTimerRuntimeToMobile(runtime);
}

// The device must have the profile among its own. A host timer is then visible, while a scoped one
// shows only to the device it belongs to, and only as long as that device still has its own set.
bool TimerActions::deviceSees(const DeviceId &deviceId, const std::string &profileId,
                              const DeviceId &scopeDeviceId) const
{
    if (!m_host.profileLookup(deviceId).profileById(profileId))
        return false;
    return !scopeDeviceId || scopeDeviceId == timerRuntimeScopeDeviceId(deviceId);
}

void TimerActions::pushSingleTimerRuntimeToMobile(const TimerActionRuntime &runtime)
{
    const DeviceId device = m_host.currentDeviceId();
    if (!device || !deviceSees(device, runtime.profileId, runtime.scopeDeviceId))
        return;
    // With "replace" false the message carries a single changed entry, unlike the full list of
    // pushTimerStatesToMobile.
    m_host.sendToCurrentClient(DataMessageType::timerSync,
                               Json{{"replace", false}, {"timers", Json::array({runtimeEntry(runtime)})}});
}

void TimerActions::pushSingleTimerClearToMobile(const std::string &actionId, const DeviceId &scopeDeviceId,
                                                const std::string &profileId)
{
    const DeviceId device = m_host.currentDeviceId();
    if (!device || !deviceSees(device, profileId, scopeDeviceId))
        return;
    const Json entry{{"profileId", profileId}, {"actionId", actionId}, {"clear", true}};
    m_host.sendToCurrentClient(DataMessageType::timerSync, Json{{"replace", false}, {"timers", Json::array({entry})}});
}

// Sends the complete state, marked by "replace" true. An empty list is sent as well, which tells
// the phone that no timers are left.
void TimerActions::pushTimerStatesToMobile()
{
    m_host.sendToCurrentClient(
        DataMessageType::timerSync,
        Json{{"replace", true}, {"timers", timerRuntimeEntriesForDevice(m_host.currentDeviceId())}});
}

Json TimerActions::timerRuntimeEntriesForDevice(const DeviceId &deviceId) const
{
    std::vector<std::pair<std::string, Json>> entries;
    for (const auto &[key, runtime] : m_timerRuntimes) {
        if (!deviceSees(deviceId, runtime->profileId, runtime->scopeDeviceId))
            continue;
        // This key leaves out the scope, so a host timer and a device's own timer for the same
        // tile fall together. The one later in the list then supplies the entry, and the phone
        // gets one state per tile.
        const std::string entryKey = timerProfileActionKey(runtime->profileId, runtime->actionId);
        const auto same =
            std::find_if(entries.begin(), entries.end(), [&](const auto &entry) { return entry.first == entryKey; });
        if (same != entries.end())
            same->second = runtimeEntry(*runtime);
        else
            entries.emplace_back(entryKey, runtimeEntry(*runtime));
    }
    Json list = Json::array();
    for (auto &[entryKey, entry] : entries)
        list.push_back(std::move(entry));
    return list;
}

std::optional<Json> TimerActions::timerRuntimePayloadForAction(const ActionDefinition &action,
                                                               const Profile &profile) const
{
    // Looks only at the host's scope; a timer that belongs to a device with its own set is not
    // found here.
    if (const RuntimePtr runtime = find(timerRuntimeKey(action.id, profile.id, std::nullopt)))
        return runtime->toPayload();
    return std::nullopt;
}

} // namespace bruneld
