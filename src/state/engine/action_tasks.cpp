/*
 * Carries out one task, which is either a step of a multi action or the task built for a single
 * press. executeTask reads the kind, then calls the automation platform, the host or a helper
 * here, and a link to another action goes back through performAction with the same guard set.
 * Blank steps mostly do nothing, while a platform failure, a lost actionRef link or an unsendable
 * key is thrown to the caller. Step timers and periodic tasks outlive the step that starts them,
 * and are held by label in maps of the engine.
 */
#include "state/engine/action_tasks.h"

#include "domain/json_values.h"
#include "domain/web_address.h"
#include "platform/host/mouse_operations.h"
#include "shared/payloads/key_logic_payload.h"
#include "shared/payloads/scraping_payload.h"
#include "shared/runtime/detached_task.h"
#include "shared/runtime/log.h"
#include "shared/runtime/timer_source.h"
#include "shared/runtime/timer_wait.h"
#include "state/engine/action_engine.h"
#include "state/engine/action_errors.h"

#include <algorithm>
#include <limits>

namespace bruneld {

namespace {

// Timers of the platform count in int milliseconds: longer waits are cut to what they can hold.
constexpr std::int64_t maxTimerMs = std::numeric_limits<int>::max();

} // namespace

// Traced for "ctrl+c, ,v": the first comma at 6 gives "ctrl+c", the next at 8 gives a blank that
// is dropped, and the missing third one counts as the end, 10, and gives "v". The start then
// becomes 11, past the size, and the loop ends. Blanks do not use up the limit.
std::vector<std::string> splitKeySequence(std::string_view sequence, std::size_t limit)
{
    std::vector<std::string> names;
    std::size_t start = 0;
    while (start <= sequence.size() && names.size() < limit) {
        // A failed find returns npos, which min turns into the end of the text, so the last name
        // needs no case of its own.
        const std::size_t comma = std::min(sequence.find(',', start), sequence.size());
        std::string name = trimmed(sequence.substr(start, comma - start));
        if (!name.empty())
            names.push_back(std::move(name));
        start = comma + 1;
    }
    return names;
}

// The fallback is clamped as well, and min must not exceed max. With limits of 1 and 500, "700"
// gives 500 and "abc" gives the fallback.
std::int64_t wholeNumberOption(const Json &map, std::string_view key, std::int64_t fallback, std::int64_t min,
                               std::int64_t max)
{
    const auto text = readText(map, key, Trim::no);
    const auto number = text ? parseDecimalInteger(*text) : std::nullopt;
    return std::clamp(number.value_or(fallback), min, max);
}

// The lower limit is left open so that zero and negative numbers reach the test below instead of
// being raised by the clamp. The upper limit is 2147483647 / 60000 = 35791 minutes, the longest
// whole number of minutes that an int of milliseconds can hold.
std::chrono::milliseconds periodicTaskInterval(const Json &task)
{
    const std::int64_t minutes =
        wholeNumberOption(task, "interval", 5, std::numeric_limits<std::int64_t>::min(), maxTimerMs / 60'000);
    if (minutes < 1)
        return std::chrono::seconds(1);
    return std::chrono::minutes(minutes);
}

// A step names its kind by the kind's name or, in older macros, by the field it fills.
std::optional<ActionKind> taskKind(std::string_view kind)
{
    // These field names are tested first because they differ from the enumerator names that
    // parseEnum is asked for.
    if (kind == "path")
        return ActionKind::appLaunch;
    if (kind == "command")
        return ActionKind::shell;
    if (kind == "url")
        return ActionKind::webAccess;
    return parseEnum<ActionKind>(kind);
}

// Negative durations become 0, and long ones are cut to 2147483 seconds, so the delay in
// milliseconds still fits an int.
std::chrono::milliseconds stepTimerDelay(const Json &task)
{
    const std::int64_t seconds = wholeNumberOption(task, "duration", 60, 0, maxTimerMs / 1000);
    return std::chrono::seconds(seconds);
}

// The parameters are taken by value because the coroutine may suspend: its own copies keep the
// references given to the awaited helpers valid until they finish. The guard is a shared pointer,
// so linked actions work on the same set as their caller.
QCoro::Task<void> ActionEngine::executeTask(Json task, DeviceId deviceId, Profile profile, Guard stack)
{
    const Json *kindValue = findKey(task, "kind");
    // A missing or non-text kind becomes empty text instead of an error from the JSON library.
    const std::string kind = kindValue && kindValue->is_string() ? kindValue->get<std::string>() : std::string();
    // Steps that name their field as the kind keep their content in "value", so many cases below
    // use it as the fallback for their own field.
    const std::string value = readText(task, "value", Trim::no, "");

    if (kind == "keys" || kind == "value") {
        if (!value.empty())
            co_await sendKeystrokeAfterFocus(profile, value);
        co_return;
    }
    if (kind == "actionRef") {
        const std::string id = readText(task, "actionId", Trim::yes, "");
        if (!id.empty()) {
            // A set id that leads nowhere fails the step, unlike the links run through
            // executeLinkedActionById, which end quietly.
            const auto linked = actionIn(profile, id);
            if (!linked)
                throw ActionError("Linked action not found: " + id);
            co_await performAction(*linked, deviceId, profile, Json::object(), stack);
        }
        co_return;
    }
    // A kind this version does not know (a newer version's step) does nothing.
    const std::optional<ActionKind> stepKind = taskKind(kind);
    if (!stepKind)
        co_return;
    switch (*stepKind) {
    case ActionKind::appLaunch:
        if (const std::string path = readText(task, "path", Trim::no, value); !path.empty())
            requireAutomation(co_await m_automation.launchApp(path));
        break;
    case ActionKind::shell:
        if (const std::string command = readText(task, "command", Trim::no, value); !command.empty())
            requireAutomation(co_await m_automation.runShell(command));
        break;
    case ActionKind::keystroke:
        co_await executeKeystrokeTask(task, profile);
        break;
    case ActionKind::text:
        if (const std::string text = readText(task, "text", Trim::no, value); !text.empty()) {
            // Focus comes first, or the text would go to whatever window is in front; a focus
            // failure throws before anything is typed.
            co_await requireFocus(profile);
            requireAutomation(co_await m_automation.sendText(text));
        }
        break;
    case ActionKind::webAccess:
        if (const std::string url = readText(task, "url", Trim::no, value); !url.empty()) {
            // An address without a scheme, or a scheme alone, is not guessed at.
            if (const std::string problem = webAddressProblemText(url); !problem.empty())
                throw ActionError("Web address cannot be opened: " + url, problem + " Change it in the editor.");
            requireAutomation(co_await m_automation.openUrl(url));
        }
        break;
    case ActionKind::scraping:
        co_await executeScrapingStep(task);
        break;
    case ActionKind::timer:
        startStepTimer(task, deviceId, profile, stack);
        break;
    case ActionKind::periodic:
        startPeriodicTask(task);
        break;
    case ActionKind::profileSwitch:
    case ActionKind::folder:
    case ActionKind::pageJump:
        if (!value.empty()) {
            // A press from a device changes only the profile assigned to that device; without a
            // device the host's active profile changes.
            if (deviceId)
                co_await m_host.setDeviceAssignedProfile(*deviceId, value);
            else
                co_await m_host.setActiveProfile(value);
        }
        break;
    case ActionKind::previousPage:
        co_await m_host.switchProfileRelative(-1, deviceId);
        break;
    case ActionKind::nextPage:
        co_await m_host.switchProfileRelative(+1, deviceId);
        break;
    case ActionKind::taskSwitch:
        co_await sendKeystrokeAfterFocus(profile, "alt+tab");
        break;
    case ActionKind::media:
        requireAutomation(co_await m_automation.sendMediaAction(readText(task, "operation", Trim::no, "playPause")));
        break;
    case ActionKind::mouse: {
        const std::string operation = readText(task, "operation", Trim::no, "leftClick");
        // The clamp to 1..500 also makes the narrowing to int lossless.
        const auto amount = static_cast<int>(wholeNumberOption(task, "amount", 1, 1, 500));
        // Operations that do not depend on the foreground window skip the focus, so they also work
        // when the profile's target is not open.
        if (mouseOperationUsesForegroundWindow(operation))
            co_await requireFocus(profile);
        requireAutomation(co_await m_automation.sendMouseAction(operation, amount));
        break;
    }
    case ActionKind::system: {
        const std::string operation = readText(task, "operation", Trim::no, "lock");
        const std::string path = readText(task, "path", Trim::no, "");
        const std::string processName = readText(task, "processName", Trim::no, "");
        // The branches compare the exact text. closeApp and openPath with a blank target fall
        // through the chain and do nothing.
        if (operation == "sleep")
            requireAutomation(co_await m_automation.runSystemOperation(SystemOperation::sleep));
        else if (operation == "shutdown")
            requireAutomation(co_await m_automation.runSystemOperation(SystemOperation::shutdown));
        else if (operation == "lock")
            requireAutomation(co_await m_automation.runSystemOperation(SystemOperation::lock));
        else if (operation == "closeApp" && !trimmed(processName).empty())
            requireAutomation(co_await m_automation.closeApp(processName));
        else if (operation == "openPath" && !trimmed(path).empty())
            requireAutomation(co_await m_automation.openPath(path));
        break;
    }
    case ActionKind::audio: {
        const std::string mode = readText(task, "mode", Trim::no, "play");
        const std::string path = readText(task, "path", Trim::no, "");
        const std::string processName = readText(task, "processName", Trim::no, "");
        // Stopping closes the named process, and playing opens the file through the platform like
        // the openPath operation, so no playback handle is kept here.
        if (mode == "stop") {
            if (!trimmed(processName).empty())
                requireAutomation(co_await m_automation.closeApp(processName));
        } else if (!trimmed(path).empty()) {
            requireAutomation(co_await m_automation.openPath(path));
        }
        break;
    }
    case ActionKind::volume:
    case ActionKind::volumeKnob: {
        const std::string direction = readText(task, "volumeAction", Trim::no, value);
        // At most 20 repeats for one step, whatever number is stored.
        const auto repeat = static_cast<int>(wholeNumberOption(task, "repeat", 1, 1, 20));
        if (!trimmed(direction).empty())
            requireAutomation(co_await m_automation.sendVolumeAction(direction, repeat));
        break;
    }
    case ActionKind::lcdTicker:
        co_await executeLinkedActionById(readText(task, "tapActionId", Trim::no, ""), deviceId, profile, stack);
        break;
    case ActionKind::keyLogic:
        // The last use of the parameters, so they are moved into the helper's own frame instead of
        // being copied.
        co_await executeKeyLogicTask(std::move(task), std::move(deviceId), std::move(profile), std::move(stack));
        break;
    case ActionKind::sensorAction:
    case ActionKind::handSignAction:
        logLine("Host", "Sensor/HandSign received: " + value);
        break;
    // Nothing as a step: the first four run through their own paths in performKind, and a page
    // indicator only shows.
    case ActionKind::macro:
    case ActionKind::toggle:
    case ActionKind::randomAction:
    case ActionKind::hotkeySwitch:
    case ActionKind::pageIndicator:
        break;
    }
}

// A non-empty "sequence" wins over "keys" and is sent hotkey by hotkey. The references must stay
// valid across the waits, which holds because executeTask owns both objects and awaits this call.
QCoro::Task<void> ActionEngine::executeKeystrokeTask(const Json &task, const Profile &profile)
{
    const auto names = splitKeySequence(readText(task, "sequence", Trim::no, ""), maxKeySequenceLength);
    if (!names.empty()) {
        // All or nothing: no press of the series goes out before an entry that cannot.
        for (const auto &hotkey : names)
            requireSendableHotkey(hotkey);
        co_await requireFocus(profile);
        for (const auto &hotkey : names) {
            requireAutomation(co_await m_automation.sendKeystroke(hotkey));
            // The gap also follows the last hotkey, so three hotkeys wait three times and the next
            // step does not start right on the final press.
            co_await waitFor(m_timers, keySequenceGap);
        }
        co_return;
    }
    // A press: focus and keys as one call. Without keys the focus still happens (and fails for
    // a missing target), as the profile asks.
    std::string keys = readText(task, "keys", Trim::no, readText(task, "value", Trim::no, ""));
    if (keys.empty())
        co_await requireFocus(profile);
    else
        co_await sendKeystrokeAfterFocus(profile, std::move(keys));
}

// A blank id, or one that the profile does not hold, ends without an error. Callers that must
// report a missing link have to test for it before the call.
QCoro::Task<void> ActionEngine::executeLinkedActionById(std::string actionId, DeviceId deviceId, Profile profile,
                                                        Guard stack)
{
    const std::string id = trimmed(actionId);
    if (id.empty())
        co_return;
    const auto linked = actionIn(profile, id);
    if (!linked)
        co_return;
    co_await performAction(*linked, deviceId, profile, Json::object(), stack);
}

// A linked action wins for every trigger, even on a trackpad. Without a link, only the trackpad
// surface of a magicTrackpad tile has a built-in gesture to perform, and other tiles throw.
QCoro::Task<void> ActionEngine::executeKeyLogicTask(Json task, DeviceId deviceId, Profile profile, Guard stack)
{
    std::string trigger = readText(task, "trigger", Trim::yes, "");
    // A task without a trigger, such as a plain press, counts as a tap.
    if (trigger.empty())
        trigger = "tap";
    const std::string id = keyLogicActionIdForTrigger(task, trigger);
    const bool trackpad = readText(task, "useCase", Trim::no, "") == "magicTrackpad"
                          && readText(task, "controlSurface", Trim::no, "") == "trackpad";
    if (!id.empty() || !trackpad) {
        // A trigger without a linked action would do nothing: the press says so.
        if (id.empty() && !isKeyLogicTrigger(trigger))
            throw ActionError("Unknown key logic trigger: " + trigger);
        if (id.empty())
            throw ActionError("Key logic trigger has no action: " + trigger);
        co_await executeLinkedActionById(id, deviceId, profile, stack);
        co_return;
    }
    // The test has to come before the call below, which moves the trigger away.
    if (magicTrackpadTriggerUsesForegroundWindow(trigger))
        co_await requireFocus(profile);
    requireAutomation(co_await performMagicTrackpadTrigger(std::move(trigger)));
}

// Fetches either cards or a single text, by the display mode, and writes what it found to the log.
// A step without an address or a selector is skipped before a request is made.
QCoro::Task<void> ActionEngine::executeScrapingStep(Json task)
{
    const std::string value = readText(task, "value", Trim::no, "");
    const std::string url = readText(task, "url", Trim::no, value);
    const std::string selector = readText(task, "selector", Trim::no, "");
    if (url.empty() || selector.empty())
        co_return;
    // The step's result reaches no one: it only logs, and never fails its action.
    try {
        if (scrapingDisplayMode(task) == "cards") {
            const auto cards = co_await m_scraper->fetchCards(url, selector, scrapingItemSelector(task));
            logLine("Host", "Scraping cards from " + url + " (" + selector + "): " + std::to_string(cards.size()));
        } else {
            const auto text = co_await m_scraper->fetchText(url, selector);
            logLine("Host", "Scraping result from " + url + " (" + selector
                                + "): " + (text ? *text : std::string("Element not found")));
        }
    } catch (const std::exception &error) {
        logLine("Host", std::string("Scraping error: ") + error.what());
    }
}

// Returns as soon as the timer is armed, so the macro goes on with its next step and does not wait
// for the countdown.
void ActionEngine::startStepTimer(const Json &task, const DeviceId &deviceId, const Profile &profile,
                                  const Guard &stack)
{
    const auto delay = stepTimerDelay(task);
    const std::string label = readText(task, "label", Trim::no, "Timer");
    // The log shows the stored number and not the clamped one: "-5" is logged as -5 although the
    // delay is 0.
    const std::string shownSeconds = [&] {
        const auto text = readText(task, "duration", Trim::no);
        const auto number = text ? parseDecimalInteger(*text) : std::nullopt;
        return std::to_string(number.value_or(60));
    }();
    logLine("Host", "Timer started: " + label + " for " + shownSeconds + " sec");

    const std::string completionId = readText(task, "completionActionId", Trim::yes, "");
    // The guard is copied when the timer fires: a completion that leads back into an action
    // still running then fails as circular, one after it has ended runs again.
    auto fire = [this, label, completionId, deviceId, profile, weakStack = std::weak_ptr(stack)] {
        logLine("Host", "Timer finished: " + label);
        if (completionId.empty())
            return;
        // Stays empty when the original set is gone, which means that the press that started the
        // timer has ended. The timer holds the set only weakly, so it does not prolong that
        // press's guard.
        std::set<std::string> guard;
        if (const auto held = weakStack.lock())
            guard = *held;
        guard.insert(label);
        startDetached(completeStepTimer(completionId, deviceId, profile, std::move(guard)), "Host");
    };
    m_taskTimers.erase(label); // cancels the timer of the same label
    // The label alone is the key, so steps of different actions or devices with the same label
    // share one timer, and the later one replaces the earlier. Steps without a label all use
    // "Timer".
    m_taskTimers[label] = m_timers.singleShot(delay, std::move(fire));
}

// Runs detached from the timer callback with no caller to receive an error, so failures are logged
// here. The profile is the copy made when the timer was started, and an id not found in it ends
// quietly.
QCoro::Task<void> ActionEngine::completeStepTimer(std::string completionActionId, DeviceId deviceId, Profile profile,
                                                  std::set<std::string> guard)
{
    const auto action = actionIn(profile, completionActionId);
    if (!action)
        co_return;
    try {
        co_await performAction(*action, deviceId, profile, Json::object(),
                               std::make_shared<std::set<std::string>>(std::move(guard)));
    } catch (const std::exception &error) {
        logLine("Host", "Timer task completion action error: " + loggedActionFailure(error));
    }
}

// Each tick only writes a log line. The timer goes on after its step has ended, until a step with
// the same label replaces it; the callback copies the label because the task is gone by then.
void ActionEngine::startPeriodicTask(const Json &task)
{
    const std::string label = readText(task, "label", Trim::no, "Periodic");
    m_periodicTimers.erase(label);
    m_periodicTimers[label] = m_timers.periodic(periodicTaskInterval(task),
                                                [label] { logLine("Host", "Executing periodic task: " + label); });
}

} // namespace bruneld
