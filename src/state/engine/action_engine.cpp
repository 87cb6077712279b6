/*
 * Runs the action a phone press names and answers the phone with the outcome. A request goes from
 * executeAction through handleExecuteAction and executeActionById to performAction, which guards
 * against actions that lead back to themselves, and on to performKind, which picks the work by
 * kind. Most kinds become one task map built by taskFromAction; the others follow a linked action,
 * run a list of tasks, send keys or read a web page. Failures travel up as exceptions until
 * handleExecuteAction logs them and turns them into a failed answer. Lookups are copied before
 * anything waits, so a run keeps working on the profile it started with.
 */
#include "state/engine/action_engine.h"

#include "domain/json_values.h"
#include "platform/host/hotkey_check.h"
#include "platform/host/hotkey_text.h"
#include "shared/payloads/scraping_payload.h"
#include "shared/runtime/detached_task.h"
#include "shared/runtime/log.h"
#include "shared/runtime/timer_source.h"
#include "shared/runtime/timer_wait.h"
#include "shared/scraping/scraping.h"
#include "state/engine/action_errors.h"
#include "state/engine/action_requirements.h"
#include "state/engine/action_tasks.h"

#include <QRandomGenerator>

#include <algorithm>
#include <utility>

namespace bruneld {

namespace {

// The first of two keys that holds text, else "".
std::string textOfEither(const Json &map, std::string_view key, std::string_view otherKey)
{
    return readText(map, key, Trim::no).value_or(readText(map, otherKey, Trim::no, ""));
}

// The runtime keys a request may lay over an action's stored payload. Anything else the phone
// sends (a "kind", a "command", a "path") must not decide what runs.
bool isRuntimeKeyFor(ActionKind kind, std::string_view key)
{
    // The kinds are listed without a default label, so a compiler that checks enum switches points
    // here when a kind is added, and its runtime keys get decided on purpose.
    switch (kind) {
    case ActionKind::keyLogic:
        return key == "trigger";
    case ActionKind::volume:
    case ActionKind::volumeKnob:
        return key == "volumeAction" || key == "repeat";
    case ActionKind::keystroke:
    case ActionKind::shell:
    case ActionKind::appLaunch:
    case ActionKind::macro:
    case ActionKind::toggle:
    case ActionKind::lcdTicker:
    case ActionKind::timer:
    case ActionKind::periodic:
    case ActionKind::webAccess:
    case ActionKind::scraping:
    case ActionKind::profileSwitch:
    case ActionKind::taskSwitch:
    case ActionKind::sensorAction:
    case ActionKind::handSignAction:
    case ActionKind::system:
    case ActionKind::text:
    case ActionKind::media:
    case ActionKind::audio:
    case ActionKind::mouse:
    case ActionKind::randomAction:
    case ActionKind::hotkeySwitch:
    case ActionKind::folder:
    case ActionKind::previousPage:
    case ActionKind::nextPage:
    case ActionKind::pageJump:
    case ActionKind::pageIndicator:
        return false;
    }
    return false;
}

// "isOn" of a toggle or hotkey switch: absent is false, anything but a boolean is a type error.
bool readIsOn(const ActionDefinition &action)
{
    const Json *value = findKey(action.payload, "isOn");
    if (!value)
        return false;
    if (!value->is_boolean())
        throw ActionError("Type error: \"isOn\" of " + action.id + " is not a boolean");
    return value->get<bool>();
}

// A missing list comes back empty, and the callers report that in their own words; a value of
// another type is refused here, as damaged data rather than as something not configured.
Json readTaskList(const ActionDefinition &action)
{
    const Json *value = findKey(action.payload, "tasks");
    if (!value)
        return Json::array();
    if (!value->is_array())
        throw ActionError("Type error: \"tasks\" of " + action.id + " is not a list");
    return *value;
}

// Checked when the entry's turn comes, not ahead of the run: a macro whose third entry is no map
// has already carried out the first two. The copy uses parentheses because brace initialisation of
// this JSON type can wrap the value in a one-element array.
Json readTaskEntry(const Json &entry)
{
    if (!entry.is_object())
        throw ActionError("Type error: a task entry is not a map");
    return Json(entry);
}

// Takes an id back out of the set of running actions when it goes out of scope. Create it only
// after this same call has inserted the id, or the mark of an outer run would be erased, and do
// not copy it, since each copy erases again. Sharing the set keeps it alive until then.
struct GuardEntry
{
    std::shared_ptr<std::set<std::string>> stack;
    std::string id;
    ~GuardEntry() { stack->erase(id); }
};

// A press's place among the presses in flight, given back when the request ends.
template <class Presses>
class PressSlot
{
public:
    PressSlot(std::shared_ptr<Presses> presses, std::string device)
        : m_presses(std::move(presses))
        , m_device(std::move(device))
    {
        // The first press of a device creates its entry at zero, which this raises to 1.
        ++m_presses->running[m_device];
    }
    ~PressSlot()
    {
        const auto found = m_presses->running.find(m_device);
        // A count that falls to zero is removed, so the map does not keep growing with devices
        // that have nothing running.
        if (found != m_presses->running.end() && --found->second == 0)
            m_presses->running.erase(found);
        // A place is free again, so the next refusal starts a new run of refusals and is logged
        // once more.
        m_presses->refusing = false;
    }
    // A copy would give the same place back twice.
    PressSlot(const PressSlot &) = delete;
    PressSlot &operator=(const PressSlot &) = delete;

private:
    // A share of the counts, so they stay valid until the last slot is released.
    std::shared_ptr<Presses> m_presses;
    std::string m_device;
};

// One row of the table below: the gesture name that comes in, the mouse operation sent for it and
// how much of it, 1 unless the row says otherwise.
struct TrackpadTrigger
{
    std::string_view trigger;
    std::string_view operation;
    int amount = 1;
};

// The lookup takes the first row that fits, so a trigger must stand here once, while several
// triggers may share an operation: desktopLeft and fullScreenLeft both send desktopLeft. The two
// scroll rows send an amount of 4. Pinching in zooms out and pinching out zooms in.
constexpr TrackpadTrigger trackpadTriggers[] = {
    {"tap", "leftClick"},
    {"secondaryClick", "rightClick"},
    {"scrollUp", "scrollUp", 4},
    {"scrollDown", "scrollDown", 4},
    {"back", "browserBack"},
    {"forward", "browserForward"},
    {"pinchIn", "zoomOut"},
    {"pinchOut", "zoomIn"},
    {"smartZoom", "smartZoom"},
    {"forcePress", "lookupPreview"},
    {"threeFingerTap", "lookupPreview"},
    {"missionControl", "missionControl"},
    {"appSwitch", "appSwitch"},
    {"notificationCenter", "notificationCenter"},
    {"desktopLeft", "desktopLeft"},
    {"fullScreenLeft", "desktopLeft"},
    {"desktopRight", "desktopRight"},
    {"fullScreenRight", "desktopRight"},
    {"rotateClockwise", "rotateClockwise"},
    {"rotateCounterClockwise", "rotateCounterClockwise"},
    {"showDesktop", "showDesktop"},
    {"launchpad", "launchpad"},
    {"appExpose", "appExpose"},
};

} // namespace

// Bridges the two ways of reporting failure: the automation returns a result, the engine works
// with exceptions. A success passes through, and a failure without a text gets a general one so
// that the phone has something to show.
void requireAutomation(const AutomationResult &result)
{
    if (result)
        return;
    if (result.error.empty())
        throw PlatformActionError("The computer could not carry out this action.");
    // Has to match the automation's own wording letter for letter. What follows the prefix is
    // taken as the key's name, so an error ending in "token: foo" tells the user about "foo", with
    // the full error handed along as the second argument. With other wording the error is passed
    // on as it is.
    constexpr std::string_view unsupported = "Invalid argument(s): Unsupported hotkey token: ";
    if (result.error.starts_with(unsupported))
        throw PlatformActionError("The hotkey holds a key that this computer cannot press: \""
                                      + result.error.substr(unsupported.size())
                                      + "\". Record the keys again in the editor.",
                                  result.error);
    throw PlatformActionError(result.error);
}

ActionEngine::ActionEngine(ActionEngineHost &host, HostAutomation &automation, TimerSource &timers,
                           std::unique_ptr<ActionScraper> scraper)
    : ActionEngine(host, std::make_unique<AutomationQueue>(automation), timers, std::move(scraper))
{
}

// Middle step for callers that bring a bare HostAutomation: the queue made for it is lent to the
// main constructor as a reference, then kept by this object.
ActionEngine::ActionEngine(ActionEngineHost &host, std::unique_ptr<AutomationQueue> ownedAutomation,
                           TimerSource &timers, std::unique_ptr<ActionScraper> scraper)
    : ActionEngine(host, *ownedAutomation, timers, std::move(scraper))
{
    // Moving the pointer leaves the queue itself where it is, so the reference stored by the main
    // constructor stays valid.
    m_ownedAutomation = std::move(ownedAutomation);
}

// The main constructor, reached by the other two as well. The caller keeps ownership of the queue
// passed here and must let it outlive the engine. A null scraper is replaced by the one that reads
// the web.
ActionEngine::ActionEngine(ActionEngineHost &host, AutomationQueue &automation, TimerSource &timers,
                           std::unique_ptr<ActionScraper> scraper)
    : m_host(host)
    , m_automation(automation)
    , m_timers(timers)
    , m_scraper(scraper ? std::move(scraper) : ActionScraper::web())
{
    m_timerActions = std::make_unique<TimerActions>(
        host, timers, [this](ActionDefinition action, DeviceId deviceId, Profile profile, TimerActions::Guard stack) {
            // Actions started by a timer get an empty runtime payload, so nothing the phone sent
            // with its press reaches them. They come back through performAction and so pass the
            // same circle check.
            return performAction(std::move(action), std::move(deviceId), std::move(profile), Json::object(),
                                 std::move(stack));
        });
}

ActionEngine::~ActionEngine() = default;

void ActionEngine::executeAction(const Json &body)
{
    // The body is copied into the coroutine's own parameter, so the caller's message may go away
    // while the action still runs.
    startDetached(handleExecuteAction(body), "Host");
}

QCoro::Task<void> ActionEngine::handleExecuteAction(Json body)
{
    // A request without a textual action id is dropped silently, since there is no id an answer
    // could carry.
    const Json *actionIdValue = findKey(body, "actionId");
    if (!actionIdValue || !actionIdValue->is_string())
        co_return;
    const std::string actionId = actionIdValue->get<std::string>();
    // Read once, before anything waits, so the press is counted, looked up and run for the same
    // device even if another phone is served later.
    const DeviceId device = m_host.currentDeviceId();

    const std::string deviceKey = device.value_or("");
    // With the limit already reached the press is refused here, before it takes a slot, so a
    // refused press does not raise the count. A press without a device is counted under the empty
    // key.
    if (const auto found = m_pressesInFlight->running.find(deviceKey);
        found != m_pressesInFlight->running.end() && found->second >= maxPressesInFlight) {
        // One log line for a whole run of refusals; the flag falls when a slot is released.
        if (!m_pressesInFlight->refusing)
            logLine("Host", "More than " + std::to_string(maxPressesInFlight)
                                + " actions at once: refusing presses until one finishes");
        m_pressesInFlight->refusing = true;
        sendActionResult(actionId, false, "Too many actions at once");
        co_return;
    }
    // Must be a named local: it lives in the coroutine frame and holds the place until the action
    // has finished. An unnamed temporary would give it back on this very line.
    const PressSlot slot(m_pressesInFlight, deviceKey);

    std::optional<std::string> profileId;
    if (std::string text = readText(body, "profileId", Trim::yes, ""); !text.empty())
        profileId = std::move(text);
    Json runtime = Json::object();
    if (const Json *value = findKey(body, "runtime"); value && value->is_object())
        runtime = *value;

    // This first lookup finds the label and kind for the log and answers an unknown action early.
    // The action is copied, because the lookup ends with the block.
    std::optional<ActionDefinition> action;
    try {
        const ProfileLookup lookup = m_host.profileLookup(device);
        // An unknown profile id is answered by the run below, as its own failure: meanwhile the
        // action is looked for in the active profile.
        const bool knownProfile = profileId && lookup.profileById(*profileId);
        if (const ActionDefinition *found = lookup.actionById(actionId, knownProfile ? profileId : std::nullopt))
            action = *found;
    } catch (const std::exception &error) {
        // A lookup that throws leaves the action empty, so the phone is told "Unknown action"
        // while the log keeps the reason.
        logLine("Host", "Action execution error: " + loggedActionFailure(error));
    }
    if (!action) {
        sendActionResult(actionId, false, "Unknown action");
        co_return;
    }
    logLine("Host", "Executing action: " + action->label + " (" + std::string(name(action->kind)) + ")");

    try {
        // The profile id goes on as the phone sent it, even when it was not found above, so that
        // an unknown one fails inside as "Unknown profile" instead of silently running the active
        // profile's action.
        const std::string result = co_await executeActionById(action->id, profileId, device, std::move(runtime));
        sendActionResult(actionId, true, result);
    } catch (const std::exception &error) {
        logLine("Host", "Action execution error: " + loggedActionFailure(error));
        sendActionResult(actionId, false, std::string("Error: ") + error.what());
    } catch (...) {
        logLine("Host", "Action execution error: unknown failure");
        sendActionResult(actionId, false, "Error: unknown failure");
    }
}

void ActionEngine::sendActionResult(const std::string &actionId, bool success, const std::string &message)
{
    m_host.sendToCurrentClient(DataMessageType::actionResult,
                               Json{{"actionId", actionId}, {"success", success}, {"message", message}});
}

QCoro::Task<std::string> ActionEngine::executeActionById(std::string actionId, std::optional<std::string> profileId,
                                                         DeviceId deviceId, Json runtimePayload)
{
    // Without a profile id the device's active profile is used. The profile is copied out of a
    // short-lived lookup, so edits made while the action waits do not change the run under way.
    std::optional<Profile> profile;
    {
        const ProfileLookup lookup = m_host.profileLookup(deviceId);
        if (const Profile *found = profileId ? lookup.profileById(*profileId) : lookup.activeProfile())
            profile = *found;
    }
    if (!profile)
        throw ActionError("Unknown profile");
    const auto action = actionIn(*profile, actionId);
    if (!action)
        throw ActionError("Unknown action");
    // The phone dims a disabled action and sends nothing for it; a request that comes anyway
    // must not run it.
    if (!action->isEnabled)
        throw ActionError("Action is disabled: " + action->label);
    // (No conditional inside the co_await: docs/coroutines.md.)
    if (!runtimePayload.is_object())
        runtimePayload = Json::object();
    // The null guard makes performAction start a new set: each request checks for circles on its
    // own, and two presses of the same action do not block each other.
    co_return co_await performAction(*action, deviceId, *profile, std::move(runtimePayload), nullptr);
}

std::optional<Profile> ActionEngine::findProfileById(const std::string &profileId, const DeviceId &deviceId) const
{
    const ProfileLookup lookup = m_host.profileLookup(deviceId);
    const Profile *found = lookup.profileById(profileId);
    // Returned as a copy, since the lookup the pointer came from ends with this function.
    return found ? std::optional<Profile>(*found) : std::nullopt;
}

std::optional<ActionDefinition> ActionEngine::actionIn(const Profile &profile, const std::string &actionId)
{
    const ActionDefinition *found = findAction(profile, actionId);
    return found ? std::optional<ActionDefinition>(*found) : std::nullopt;
}

QCoro::Task<std::string> ActionEngine::performAction(ActionDefinition action, DeviceId deviceId, Profile profile,
                                                     Json runtimePayload, Guard stack)
{
    if (!stack)
        stack = std::make_shared<std::set<std::string>>();
    // The set holds the ids running now, not all that ever ran. If A leads to B and B back to A,
    // the second insert of A fails and the chain stops with this error; running the same action
    // twice in a row is fine, because the first run has left the set by then.
    if (!stack->insert(action.id).second)
        throw ActionError("Circular action reference: " + action.id);
    // Leaves the set on every way out, once the kind's work (and what it awaits) has ended.
    const GuardEntry entry{stack, action.id};
    // performKind takes references into this coroutine's frame, which stays alive while it is
    // awaited here. Starting it detached would leave those references dangling.
    co_return co_await performKind(action, deviceId, profile, runtimePayload, stack);
}

QCoro::Task<std::string> ActionEngine::performKind(const ActionDefinition &action, const DeviceId &deviceId,
                                                   const Profile &profile, const Json &runtimePayload,
                                                   const Guard &stack)
{
    // Kinds with a flow of their own return from inside the switch; the others break out of it and
    // become a task. As all kinds are named, a new one has to be placed in one of the two groups.
    switch (action.kind) {
    case ActionKind::toggle:
        co_return co_await performToggleAction(action, deviceId, profile, stack);
    case ActionKind::hotkeySwitch:
        co_return co_await performHotkeySwitchAction(action, deviceId, profile);
    case ActionKind::lcdTicker:
        co_return co_await performLcdTickerAction(action, deviceId, profile, stack);
    case ActionKind::scraping:
        co_return co_await performScrapingAction(action);
    case ActionKind::timer:
        // Not awaited: the timer action gives its answer text at once, and the press does not last
        // as long as the timer.
        co_return m_timerActions->performTimerAction(action, deviceId, profile, stack);
    case ActionKind::randomAction:
        co_return co_await performRandomAction(action, deviceId, profile, stack);
    case ActionKind::macro:
        co_return co_await performMacroAction(action, deviceId, profile, stack);
    // The rest run as one task of their kind.
    case ActionKind::keystroke:
    case ActionKind::shell:
    case ActionKind::appLaunch:
    case ActionKind::volume:
    case ActionKind::volumeKnob:
    case ActionKind::periodic:
    case ActionKind::webAccess:
    case ActionKind::profileSwitch:
    case ActionKind::taskSwitch:
    case ActionKind::sensorAction:
    case ActionKind::handSignAction:
    case ActionKind::system:
    case ActionKind::text:
    case ActionKind::media:
    case ActionKind::audio:
    case ActionKind::mouse:
    case ActionKind::folder:
    case ActionKind::previousPage:
    case ActionKind::nextPage:
    case ActionKind::pageJump:
    case ActionKind::pageIndicator:
    case ActionKind::keyLogic:
        break;
    }
    Json task = taskFromAction(action, runtimePayload);
    // Sits between building and running, as it judges the finished task, which the next line moves
    // away.
    requireWhatThePressNeeds(action, task);
    co_await executeTask(std::move(task), deviceId, profile, stack);
    co_return "Executed: " + action.label;
}

QCoro::Task<std::string> ActionEngine::performRandomAction(ActionDefinition action, DeviceId deviceId, Profile profile,
                                                           Guard stack)
{
    const Json tasks = readTaskList(action);
    if (tasks.empty())
        throw ActionError("Random action has no configured tasks");
    // An upper bound that is itself excluded: three tasks give an index of 0, 1 or 2. The empty
    // list has to be refused first, as it has no valid index. Only the drawn entry is checked for
    // being a map.
    const auto index = QRandomGenerator::global()->bounded(static_cast<quint32>(tasks.size()));
    co_await executeTask(readTaskEntry(tasks[index]), deviceId, profile, stack);
    co_return "Random action executed: " + action.label;
}

QCoro::Task<std::string> ActionEngine::performMacroAction(ActionDefinition action, DeviceId deviceId, Profile profile,
                                                          Guard stack)
{
    const Json tasks = readTaskList(action);
    if (tasks.empty())
        throw ActionError("Macro has no configured tasks");
    // The entries run strictly one after another. One that fails throws out of the loop, so the
    // later ones are not run, while what the earlier ones did stays done.
    for (const Json &entry : tasks) {
        co_await executeTask(readTaskEntry(entry), deviceId, profile, stack);
        // The pause follows the last entry too: a macro of three entries waits three gaps before
        // it answers.
        co_await waitFor(m_timers, macroStepGap);
    }
    co_return "Macro executed: " + action.label;
}

QCoro::Task<std::string> ActionEngine::performToggleAction(ActionDefinition action, DeviceId deviceId, Profile profile,
                                                           Guard stack)
{
    // The payload holds the state before the press, and the press asks for the opposite: a stored
    // false, or none, gives true here and picks onActionId.
    const bool isOn = !readIsOn(action);
    const std::string linkedId = readText(action.payload, isOn ? "onActionId" : "offActionId", Trim::no, "");
    if (linkedId.empty())
        throw ActionError(isOn ? "Toggle ON action is not configured" : "Toggle OFF action is not configured");
    const auto linked = actionIn(profile, linkedId);
    if (!linked)
        throw ActionError("Linked action not found: " + linkedId);
    // The new state is stored only after the linked action has succeeded; if it throws, the switch
    // keeps its old state and the next press tries the same side again.
    const std::string result = co_await performAction(*linked, deviceId, profile, Json::object(), stack);
    // Detached, so the answer does not wait for the store. The coroutine takes its arguments by
    // value because this one ends first.
    startDetached(storeSwitchState(action.id, isOn, deviceId, profile.id), "Host");
    co_return std::string("Toggle ") + (isOn ? "ON" : "OFF") + ": " + result;
}

QCoro::Task<std::string> ActionEngine::performHotkeySwitchAction(ActionDefinition action, DeviceId deviceId,
                                                                 Profile profile)
{
    const bool isOn = !readIsOn(action);
    const std::string keys = readText(action.payload, isOn ? "onKeys" : "offKeys", Trim::no, "");
    if (keys.empty())
        throw ActionError(isOn ? "Hotkey switch ON keys are not configured"
                               : "Hotkey switch OFF keys are not configured");
    // Keys first, state second: a missing target or a failed keystroke throws here and leaves the
    // stored state as it was. Unlike the toggle, this switch waits for the store before it
    // answers.
    co_await sendKeystrokeAfterFocus(profile, keys);
    co_await storeSwitchState(action.id, isOn, deviceId, profile.id);
    co_return std::string("Hotkey switch ") + (isOn ? "ON" : "OFF") + ": " + action.label;
}

QCoro::Task<void> ActionEngine::storeSwitchState(std::string actionId, bool isOn, DeviceId deviceId,
                                                 std::string profileId)
{
    // The profile as it is now, not as the execution found it: the linked action may have
    // waited, and edits made meanwhile must not be undone by this write.
    auto current = findProfileById(profileId, deviceId);
    // A profile or action deleted in the meantime is logged and not treated as a failure, since
    // the keys or the linked action have already been carried out.
    if (!current) {
        logLine("Host", "Switch state not stored: profile " + profileId + " is gone");
        co_return;
    }
    auto actions = current->actions;
    bool changed = false;
    // Works on a copy of the action list and replaces just "isOn" in the matching action, so its
    // other payload keys keep their current values.
    for (auto &candidate : actions)
        if (candidate.id == actionId) {
            Json payload = candidate.payload;
            payload["isOn"] = isOn;
            candidate = candidate.copyWith({.payload = std::move(payload)});
            changed = true;
        }
    if (!changed) {
        logLine("Host", "Switch state not stored: action " + actionId + " is gone");
        co_return;
    }
    // The time comes from the engine's timer source, the same one its waits use, so a test that
    // drives the timers also controls this stamp.
    Profile updated = current->copyWith({.actions = std::move(actions), .updatedAt = m_timers.now()});
    // The write goes back to where the profile was read from. A device with a set of its own has
    // it changed there; otherwise the profile is the host's, and the new state shows for everyone
    // who uses that profile.
    if (deviceId && m_host.profileLookup(deviceId).hasOwnSet())
        co_await m_host.updateDeviceBundleProfile(*deviceId, std::move(updated));
    else
        co_await m_host.updateProfile(std::move(updated));
}

QCoro::Task<std::string> ActionEngine::performLcdTickerAction(ActionDefinition action, DeviceId deviceId,
                                                              Profile profile, Guard stack)
{
    // A runtime "tapActionId" is not honoured: the phone must not pick which action a ticker runs.
    const std::string id = readText(action.payload, "tapActionId", Trim::no, "");
    // A ticker without a tap action is no error: the press succeeds and does nothing but answer.
    if (id.empty())
        co_return "Ticker active: " + action.label;
    const auto linked = actionIn(profile, id);
    if (!linked)
        throw ActionError("Linked action not found: " + id);
    // Runs with the guard set that already holds the ticker, so a tapActionId naming the ticker
    // itself ends in the circular reference error instead of an endless loop.
    co_return co_await performAction(*linked, deviceId, profile, Json::object(), stack);
}

QCoro::Task<std::string> ActionEngine::performScrapingAction(ActionDefinition action)
{
    const Json &payload = action.payload;
    const std::string url = trimmed(textOfEither(payload, "url", "value"));
    const std::string selector = readText(payload, "selector", Trim::yes, "");
    if (url.empty())
        throw ActionError("Scraping URL is not configured");
    if (selector.empty())
        throw ActionError("Scraping selector is not configured");
    // Used for log lines and messages only; the scraper is given the selector as the user wrote
    // it, apart from the trimming.
    const std::string shown = normalizeScrapingSelector(selector);

    // A page that cannot be fetched says so in plain words; the log keeps the network's own.
    const auto unreachable = [&url](const std::exception &error) {
        // Both kinds of trouble arrive as the same exception type and are told apart by how the
        // text begins, so this depends on the scraper's wording. The error is returned, not
        // thrown, and the catch blocks throw it.
        const std::string raw = error.what();
        if (raw.starts_with("Invalid selector"))
            return PlatformActionError(raw + ". Correct it in the editor.");
        return PlatformActionError(
            "Could not load the page " + url + ". Check its address and this computer's network.", raw);
    };
    if (scrapingDisplayMode(payload) == "cards") {
        std::vector<ScrapedMediaCard> cards;
        try {
            // Only a ScrapingError is translated into plain words; other exceptions pass through
            // unchanged.
            cards = co_await m_scraper->fetchCards(url, selector, scrapingItemSelector(payload));
        } catch (const ScrapingError &error) {
            throw unreachable(error);
        }
        logLine("Host", "Scraping cards from " + url + " (" + shown + "): " + std::to_string(cards.size()));
        // Has to come before front(), which needs at least one card.
        if (cards.empty())
            throw ActionError("No cards matched selector \"" + shown + "\"");
        co_return "Scraped " + std::to_string(cards.size()) + " cards: " + cards.front().title;
    }
    std::optional<std::string> fetched;
    try {
        fetched = co_await m_scraper->fetchText(url, selector);
    } catch (const ScrapingError &error) {
        throw unreachable(error);
    }
    // No match and a match with nothing but blanks both become empty text here, and both fail
    // below with the same message.
    const std::string text = fetched ? trimmed(*fetched) : std::string();
    logLine("Host", "Scraping result from " + url + " (" + shown + "): " + (text.empty() ? "Element not found" : text));
    if (text.empty())
        throw ActionError("No element matched selector \"" + shown + "\"");
    co_return "Scraped: " + text;
}

Json ActionEngine::taskFromAction(const ActionDefinition &action, const Json &runtimePayload)
{
    // The stored payload is the base, and runtime values replace it only under the keys allowed
    // for the kind. For a volume action a request with "repeat" and "command" has its "repeat"
    // taken over and its "command" ignored.
    Json merged = action.payload.is_object() ? action.payload : Json::object();
    if (runtimePayload.is_object())
        for (const auto &[key, value] : runtimePayload.items())
            if (isRuntimeKeyFor(action.kind, key))
                merged[key] = value;

    const std::string kindName(name(action.kind));
    // These three kinds get a task with a fixed set of keys and return at once, so other stored
    // keys are left behind. The text is written under both of its names: a keystroke stored only
    // as "keys" also gets the same text as "value".
    switch (action.kind) {
    case ActionKind::keystroke: {
        const std::string keys = textOfEither(merged, "value", "keys");
        Json task{{"kind", kindName}, {"value", keys}, {"keys", keys}};
        if (const std::string sequence = readText(merged, "sequence", Trim::no, ""); !sequence.empty())
            task["sequence"] = sequence;
        return task;
    }
    case ActionKind::shell: {
        const std::string command = textOfEither(merged, "command", "value");
        return Json{{"kind", kindName}, {"command", command}, {"value", command}};
    }
    case ActionKind::appLaunch: {
        const std::string path = textOfEither(merged, "path", "value");
        return Json{{"kind", kindName}, {"path", path}, {"value", path}};
    }
    case ActionKind::macro:
    case ActionKind::toggle:
    case ActionKind::volume:
    case ActionKind::volumeKnob:
    case ActionKind::lcdTicker:
    case ActionKind::timer:
    case ActionKind::periodic:
    case ActionKind::webAccess:
    case ActionKind::scraping:
    case ActionKind::profileSwitch:
    case ActionKind::taskSwitch:
    case ActionKind::sensorAction:
    case ActionKind::handSignAction:
    case ActionKind::system:
    case ActionKind::text:
    case ActionKind::media:
    case ActionKind::audio:
    case ActionKind::mouse:
    case ActionKind::randomAction:
    case ActionKind::hotkeySwitch:
    case ActionKind::folder:
    case ActionKind::previousPage:
    case ActionKind::nextPage:
    case ActionKind::pageJump:
    case ActionKind::pageIndicator:
    case ActionKind::keyLogic:
        break;
    }

    Json task{{"kind", kindName}};
    // Sets what a kind needs when the payload lacks it: a media action without "operation" gets
    // "playPause", a mouse action without "amount" gets 1. The loop after the switch lays the
    // merged payload over these values, so they last only for keys that are missing there.
    switch (action.kind) {
    case ActionKind::volume:
    case ActionKind::volumeKnob:
    case ActionKind::profileSwitch:
    case ActionKind::sensorAction:
    case ActionKind::handSignAction:
    case ActionKind::folder:
    case ActionKind::pageJump:
        task["value"] = readText(merged, "value", Trim::no, "");
        break;
    case ActionKind::periodic: {
        // Without a stored interval the task gets 5, and without a label it takes the action's
        // own.
        const Json *interval = findKey(merged, "interval");
        task["interval"] = interval && !interval->is_null() ? *interval : Json(5);
        task["label"] = readText(merged, "label", Trim::no, action.label);
        break;
    }
    case ActionKind::webAccess: {
        const std::string url = textOfEither(merged, "url", "value");
        task["url"] = url;
        task["value"] = url;
        break;
    }
    case ActionKind::system:
        task["operation"] = readText(merged, "operation", Trim::no, "lock");
        task["path"] = readText(merged, "path", Trim::no, "");
        task["processName"] = readText(merged, "processName", Trim::no, "");
        break;
    case ActionKind::text:
        task["text"] = textOfEither(merged, "text", "value");
        break;
    case ActionKind::media:
        task["operation"] = readText(merged, "operation", Trim::no, "playPause");
        break;
    case ActionKind::audio:
        task["mode"] = readText(merged, "mode", Trim::no, "play");
        task["path"] = readText(merged, "path", Trim::no, "");
        task["processName"] = readText(merged, "processName", Trim::no, "");
        break;
    case ActionKind::mouse: {
        task["operation"] = readText(merged, "operation", Trim::no, "leftClick");
        const Json *amount = findKey(merged, "amount");
        task["amount"] = amount && !amount->is_null() ? *amount : Json(1);
        break;
    }
    case ActionKind::keystroke:
    case ActionKind::shell:
    case ActionKind::appLaunch:
    case ActionKind::macro:
    case ActionKind::toggle:
    case ActionKind::lcdTicker:
    case ActionKind::timer:
    case ActionKind::scraping:
    case ActionKind::taskSwitch:
    case ActionKind::randomAction:
    case ActionKind::hotkeySwitch:
    case ActionKind::previousPage:
    case ActionKind::nextPage:
    case ActionKind::pageIndicator:
    case ActionKind::keyLogic:
        break;
    }
    // The stored payload (never a runtime value other than the kind's own) fills in the rest;
    // "kind" stays the action's own.
    for (const auto &[key, value] : merged.items())
        if (key != "kind")
            task[key] = value;
    return task;
}

bool ActionEngine::magicTrackpadTriggerUsesForegroundWindow(std::string_view trigger)
{
    // The gestures in this list are scrolling, back and forward, zooming and looking up. A trigger
    // that is not listed gives false, including one the table above does not know, so a new
    // gesture for the front window has to be added in both places.
    constexpr std::string_view triggers[] = {"scrollUp", "scrollDown", "back",       "forward",       "pinchIn",
                                             "pinchOut", "smartZoom",  "forcePress", "threeFingerTap"};
    return std::find(std::begin(triggers), std::end(triggers), trigger) != std::end(triggers);
}

QCoro::Task<AutomationResult> ActionEngine::performMagicTrackpadTrigger(std::string trigger)
{
    for (const auto &entry : trackpadTriggers)
        if (entry.trigger == trigger)
            co_return co_await m_automation.sendMouseAction(std::string(entry.operation), entry.amount);
    // An unknown trigger sends nothing and still counts as success.
    co_return AutomationResult::success();
}

namespace {

// Which window to bring to the front. focusTargetOf hands one out only if at least one of the two
// texts is filled.
struct FocusTarget
{
    std::string processName;
    std::string windowTitle;
};

// None when the profile does not ask for focusing or names no target.
std::optional<FocusTarget> focusTargetOf(const Profile &profile)
{
    if (!profile.focusBeforeAction)
        return std::nullopt;
    // Trimmed before the test, so a field of blanks counts as empty: a process name of two spaces
    // with the title "Notes" looks for the title alone.
    FocusTarget target{trimmed(profile.targetProcessName), trimmed(profile.targetWindowTitle)};
    if (target.processName.empty() && target.windowTitle.empty())
        return std::nullopt;
    return target;
}

ActionError targetNotFound(const Profile &profile)
{
    return ActionError("Target app not found: " + profile.name);
}

} // namespace

QCoro::Task<bool> ActionEngine::focusProfileTargetForInput(const Profile &profile)
{
    std::optional<FocusTarget> target = focusTargetOf(profile);
    // A profile that asks for no focusing is ready for input as it is, hence true rather than a
    // failure.
    if (!target)
        co_return true;
    const auto result =
        co_await m_automation.focusApplication(std::move(target->processName), std::move(target->windowTitle));
    co_return result.ok;
}

QCoro::Task<void> ActionEngine::requireFocus(const Profile &profile)
{
    // Input sent to whatever window happens to be in front would land in the wrong program;
    // the request fails so the user learns the target is missing.
    // (Awaited into a local, not inside the if: docs/coroutines.md.)
    const bool focused = co_await focusProfileTargetForInput(profile);
    if (!focused)
        throw targetNotFound(profile);
}

void ActionEngine::requireSendableHotkey(std::string_view keys)
{
    // Blank keys send nothing and are no failure; anything else must be a whole chord, so a
    // press never answers "Executed" for keys that were dropped or cut short.
    if (trimmedAscii(keys).empty())
        return;
    if (const auto problem = hotkeyProblem(keys)) {
        // A runaway text is named by its start.
        constexpr std::size_t shownLength = 40;
        // Cut by bytes, then moved back to the start of a UTF-8 character. If a three-byte
        // character fills bytes 39 to 41, byte 40 is a continuation byte, so the cut moves to 39
        // and the character is left out whole. A text of up to 40 bytes is not cut, and the size
        // test keeps the loop from reading past its end.
        std::size_t cut = std::min(keys.size(), shownLength);
        while (cut < keys.size() && cut > 0 && (static_cast<unsigned char>(keys[cut]) & 0xC0) == 0x80)
            --cut; // not inside a character
        std::string shown(keys.substr(0, cut));
        if (cut < keys.size())
            shown += "…";
        const std::string message = hotkeyProblemMessage(*problem);
        // The prefix is dropped by its length without being compared, so each text from
        // hotkeyProblemMessage has to begin with it; substr throws when a text is shorter than
        // that.
        throw ActionError(message, "The hotkey \"" + shown + "\" cannot be sent: "
                                       + message.substr(std::string_view("Cannot send hotkey: ").size())
                                       + ". Record the keys again in the editor.");
    }
}

QCoro::Task<void> ActionEngine::sendKeystrokeAfterFocus(const Profile &profile, std::string keys)
{
    // Checked before focusing, so a hotkey that cannot be sent fails without first pulling another
    // window to the front.
    requireSendableHotkey(keys);
    std::optional<FocusTarget> target = focusTargetOf(profile);
    if (!target) {
        requireAutomation(co_await m_automation.sendKeystroke(std::move(keys)));
        co_return;
    }
    // Focusing and typing go to the queue as one call, whose result tells the two apart.
    const AutomationQueue::FocusedInput result = co_await m_automation.sendKeystrokeTo(
        std::move(target->processName), std::move(target->windowTitle), std::move(keys));
    // Looked at first, so a missing window is reported as such and the outcome of the keystroke
    // counts only once the target had the focus.
    if (!result.focused)
        throw targetNotFound(profile);
    requireAutomation(result.input);
}

} // namespace bruneld
