#pragma once

// Carries out deck actions on the PC: requests from the served phone (executeAction) and from
// the host's own screens (executeActionById). Finds the action among the profiles the device
// sees, guards against actions that run each other in a circle, runs the kinds it handles itself
// (toggle, hotkey switch, LCD ticker, scraping, timer, random action, macro) and turns every
// other action into one task for the task interpreter (action_tasks.cpp). Effects go only through
// the AutomationQueue, whose input calls the engine awaits; every pause and timer through the
// TimerSource.
//
// GUI thread only. Requests run as coroutines and may interleave wherever one of them waits;
// each top-level request has its own guard set.

#include "domain/action_definition.h"
#include "domain/json.h"
#include "domain/profile.h"
#include "platform/host/automation_queue.h"
#include "platform/host/host_automation.h"
#include "state/engine/action_engine_host.h"
#include "state/engine/action_scraper.h"
#include "state/engine/timer_actions.h"

#include <QCoro/QCoroTask>

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace bruneld {

class TimerHandle;
class TimerSource;

class ActionEngine final
{
public:
    // Key sequences press at most this many hotkeys, each followed by keySequenceGap.
    static constexpr std::size_t maxKeySequenceLength = 32;
    static constexpr std::chrono::milliseconds keySequenceGap{50};
    static constexpr std::chrono::milliseconds macroStepGap{100};
    // Presses of one phone that may run at once (the channel hands them over as fast as they
    // arrive); beyond that a press is answered "Too many actions at once" without running.
    static constexpr std::size_t maxPressesInFlight = 64;

    // A null scraper gets the web one.
    ActionEngine(ActionEngineHost &host, AutomationQueue &automation, TimerSource &timers,
                 std::unique_ptr<ActionScraper> scraper = {});
    // Over automation that never blocks (test doubles): its calls run on the calling thread.
    ActionEngine(ActionEngineHost &host, HostAutomation &automation, TimerSource &timers,
                 std::unique_ptr<ActionScraper> scraper = {});
    ~ActionEngine();
    ActionEngine(const ActionEngine &) = delete;
    ActionEngine &operator=(const ActionEngine &) = delete;

    // The body of an executeAction data message from the served phone. Starts the request and
    // returns; the answer goes back as actionResult. Never throws.
    void executeAction(const Json &body);
    // The same, awaitable (the dispatcher need not wait; tests and benchmarks do).
    QCoro::Task<void> handleExecuteAction(Json body);

    // Runs one action for the host screens (no device) or for a phone. Returns the result text;
    // throws ActionError ("Unknown profile", "Unknown action", ...) or the action's own failure.
    QCoro::Task<std::string> executeActionById(std::string actionId, std::optional<std::string> profileId,
                                               DeviceId deviceId = std::nullopt, Json runtimePayload = Json::object());

    // The task map of an action the engine does not run itself. Of the runtime values only
    // "trigger" (keyLogic) and "volumeAction" and "repeat" (volume) reach the task.
    static Json taskFromAction(const ActionDefinition &action, const Json &runtimePayload);

    // Trackpad gestures: one mouse operation per trigger; an unknown trigger does nothing.
    // The remote trackpad's gesture callback; the result tells whether the platform did it.
    QCoro::Task<AutomationResult> performMagicTrackpadTrigger(std::string trigger);
    static bool magicTrackpadTriggerUsesForegroundWindow(std::string_view trigger);

    // True when the profile does not ask for focusing (or names no target) or the target window
    // was raised.
    QCoro::Task<bool> focusProfileTargetForInput(const Profile &profile);

    TimerActions &timerActions() { return *m_timerActions; }

private:
    // The tests' reads of the inner parts.
    friend struct ActionEngineParts;
    // Step timers and periodic tasks, by label (the host keeps them for the whole run).
    bool hasTaskTimer(const std::string &label) const { return m_taskTimers.contains(label); }
    bool hasPeriodicTimer(const std::string &label) const { return m_periodicTimers.contains(label); }

    using Guard = std::shared_ptr<std::set<std::string>>;

    ActionEngine(ActionEngineHost &host, std::unique_ptr<AutomationQueue> ownedAutomation, TimerSource &timers,
                 std::unique_ptr<ActionScraper> scraper);

    QCoro::Task<std::string> performAction(ActionDefinition action, DeviceId deviceId, Profile profile,
                                           Json runtimePayload, Guard stack);
    QCoro::Task<std::string> performKind(const ActionDefinition &action, const DeviceId &deviceId,
                                         const Profile &profile, const Json &runtimePayload, const Guard &stack);
    QCoro::Task<std::string> performToggleAction(ActionDefinition action, DeviceId deviceId, Profile profile,
                                                 Guard stack);
    QCoro::Task<std::string> performHotkeySwitchAction(ActionDefinition action, DeviceId deviceId, Profile profile);
    QCoro::Task<std::string> performLcdTickerAction(ActionDefinition action, DeviceId deviceId, Profile profile,
                                                    Guard stack);
    QCoro::Task<std::string> performScrapingAction(ActionDefinition action);
    QCoro::Task<std::string> performRandomAction(ActionDefinition action, DeviceId deviceId, Profile profile,
                                                 Guard stack);
    QCoro::Task<std::string> performMacroAction(ActionDefinition action, DeviceId deviceId, Profile profile,
                                                Guard stack);
    // Writes the new "isOn" into the profile as it is now, so edits made meanwhile survive.
    QCoro::Task<void> storeSwitchState(std::string actionId, bool isOn, DeviceId deviceId, std::string profileId);
    void sendActionResult(const std::string &actionId, bool success, const std::string &message);

    // Task interpreter (action_tasks.cpp).
    QCoro::Task<void> executeTask(Json task, DeviceId deviceId, Profile profile, Guard stack);
    QCoro::Task<void> executeLinkedActionById(std::string actionId, DeviceId deviceId, Profile profile, Guard stack);
    QCoro::Task<void> executeKeystrokeTask(const Json &task, const Profile &profile);
    QCoro::Task<void> executeKeyLogicTask(Json task, DeviceId deviceId, Profile profile, Guard stack);
    QCoro::Task<void> executeScrapingStep(Json task);
    void startStepTimer(const Json &task, const DeviceId &deviceId, const Profile &profile, const Guard &stack);
    QCoro::Task<void> completeStepTimer(std::string completionActionId, DeviceId deviceId, Profile profile,
                                        std::set<std::string> guard);
    void startPeriodicTask(const Json &task);
    // Fails the task with "Target app not found: " and the profile's name when the profile's
    // target window cannot be raised.
    QCoro::Task<void> requireFocus(const Profile &profile);
    // requireFocus, then the keys, in one automation call (one hop to the automation thread).
    QCoro::Task<void> sendKeystrokeAfterFocus(const Profile &profile, std::string keys);
    // Throws the reason when non-blank keys cannot be sent as one whole chord.
    static void requireSendableHotkey(std::string_view keys);

    std::optional<Profile> findProfileById(const std::string &profileId, const DeviceId &deviceId) const;
    // Linked actions are looked up in the profile the request runs in, never elsewhere.
    static std::optional<ActionDefinition> actionIn(const Profile &profile, const std::string &actionId);

    ActionEngineHost &m_host;
    std::unique_ptr<AutomationQueue> m_ownedAutomation; // before m_automation, which may refer to it
    AutomationQueue &m_automation;
    TimerSource &m_timers;
    std::unique_ptr<ActionScraper> m_scraper;
    std::unique_ptr<TimerActions> m_timerActions;
    std::map<std::string, std::unique_ptr<TimerHandle>> m_taskTimers;
    std::map<std::string, std::unique_ptr<TimerHandle>> m_periodicTimers;
    // Presses running, by device id ("" for none). Shared with the running requests, which
    // give their place back even when they end after the engine.
    struct PressesInFlight
    {
        std::map<std::string, std::size_t> running;
        bool refusing = false; // logged once until a place is free again
    };
    std::shared_ptr<PressesInFlight> m_pressesInFlight = std::make_shared<PressesInFlight>();
};

// Throws PlatformActionError with the platform's text when the call did not work.
void requireAutomation(const AutomationResult &result);

} // namespace bruneld
