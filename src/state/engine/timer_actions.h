#pragma once

// Countdown timer actions run by the host: start, restart and tap reset, the tick at each whole
// second of the time left, worked out from the end time, the completion action, the two-second automatic reset, and the
// timerSync messages that mirror the runtimes to the served phone. GUI thread only.
//
// Runtimes are keyed by scope, profile and action ("host::prof-1::act-1", or the device id in
// place of "host" for a phone with its own bundle), so the host window and a phone that sees the
// host's profiles share one countdown per action. Nothing of it is stored.

#include "domain/action_definition.h"
#include "domain/epoch_time.h"
#include "domain/json.h"
#include "domain/profile.h"
#include "state/engine/action_engine_host.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace bruneld {

class TimerHandle;
class TimerSource;

struct TimerActionRuntime
{
    std::string key;
    std::string actionId;
    std::string profileId;
    DeviceId scopeDeviceId;
    std::string label;
    std::string resetMode; // "auto" or "tap"
    std::string completionActionId;
    int remainingSeconds = 0;
    bool isRunning = false;
    bool isFinished = false;
    bool awaitingTapReset = false;
    std::optional<TimePoint> endsAt;
    std::unique_ptr<TimerHandle> ticker;
    std::unique_ptr<TimerHandle> autoResetTimer;

    TimerActionRuntime();
    ~TimerActionRuntime();

    // The four "runtime..." keys that tiles lay over the action's payload.
    Json toPayload() const;
    // Stops the ticker and the auto reset; nothing else changes.
    void cancel();
};

class TimerActions final
{
public:
    using Guard = std::shared_ptr<std::set<std::string>>;
    // Runs an action (the completion action) under the given guard; the engine's performAction.
    using PerformAction = std::function<QCoro::Task<std::string>(ActionDefinition, DeviceId, Profile, Guard)>;

    static constexpr std::chrono::milliseconds tickInterval{1000};
    static constexpr std::chrono::milliseconds autoResetDelay{2000};

    TimerActions(ActionEngineHost &host, TimerSource &timers, PerformAction performAction);
    ~TimerActions();
    TimerActions(const TimerActions &) = delete;
    TimerActions &operator=(const TimerActions &) = delete;

    // A press of a timer action: "Timer started: " or "Timer reset: " and the label.
    std::string performTimerAction(const ActionDefinition &action, const DeviceId &deviceId, const Profile &profile,
                                   const Guard &stack);

    // The full sync to the served phone, {"replace": true, "timers": [...]}; the host calls it
    // right after every profileSync it sends (also when the data channel opens).
    void pushTimerStatesToMobile();

    // Runtime entries ({"profileId", "actionId", "runtime"}) that device sees, one per profile
    // and action, in the order the runtimes were first made.
    Json timerRuntimeEntriesForDevice(const DeviceId &deviceId) const;

    // The host-scope runtime payload of that action, for the host's own tiles; nullopt when the
    // timer is not running or finished.
    std::optional<Json> timerRuntimePayloadForAction(const ActionDefinition &action, const Profile &profile) const;

    static std::string timerRuntimeKey(const std::string &actionId, const std::string &profileId,
                                       const DeviceId &scopeDeviceId);

private:
    // The tests' reads of the inner parts.
    friend struct TimerActionsParts;
    std::size_t runtimeCount() const { return m_timerRuntimes.size(); }

    using RuntimePtr = std::shared_ptr<TimerActionRuntime>;

    QCoro::Task<void> completeTimerRuntime(RuntimePtr runtime, std::set<std::string> stack);
    // What a runtime update changed: only a running timer's count, or anything else.
    enum class Change { count, state };

    std::chrono::milliseconds untilNextSecond(const TimerActionRuntime &runtime) const;
    void armTick(TimerActionRuntime &runtime);
    void tickTimerRuntime(const std::string &key);
    void clearTimerRuntime(const std::string &actionId, const DeviceId &scopeDeviceId, const std::string &profileId);
    void broadcastTimerRuntimeUpdate(const TimerActionRuntime &runtime, Change change = Change::state);
    void pushSingleTimerRuntimeToMobile(const TimerActionRuntime &runtime);
    void pushSingleTimerClearToMobile(const std::string &actionId, const DeviceId &scopeDeviceId,
                                      const std::string &profileId);
    DeviceId timerRuntimeScopeDeviceId(const DeviceId &deviceId) const;
    bool deviceSees(const DeviceId &deviceId, const std::string &profileId, const DeviceId &scopeDeviceId) const;

    RuntimePtr find(const std::string &key) const;
    void put(RuntimePtr runtime); // replacing keeps the entry's place

    ActionEngineHost &m_host;
    TimerSource &m_timers;
    PerformAction m_performAction;
    std::vector<std::pair<std::string, RuntimePtr>> m_timerRuntimes; // insertion order
};

} // namespace bruneld
