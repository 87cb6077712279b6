/*
 * Implements the engine's host interface over plain in-memory lists, with two small builders for
 * actions and profiles and a wrapper that runs a coroutine without an event loop. A test fills the
 * public fields, lets the engine work and then reads the same fields back. Each lookup is built
 * from the lists as they stand at that moment, so a write by the engine shows in the next one. The
 * write coroutines have no waits of their own, so they are complete when the call returns.
 */
#pragma once

// A profile store and served phone for engine tests: host profiles and optional per-device
// bundles, looked up by the host state's own rule (action_engine_host_contract_test.cpp), and a
// record of every write, switch and message the engine asked for.

#include "domain/action_definition.h"
#include "domain/profile.h"
#include "domain/profile_lookup.h"
#include "state/engine/action_engine_host.h"

#include <QCoro/QCoroTask>

#include <algorithm>
#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace bruneld::test {

// A payload left out is an empty object, not JSON null. Fields not set here keep the defaults of
// ActionDefinition.
inline ActionDefinition makeAction(std::string id, std::string label, ActionKind kind, Json payload = Json::object())
{
    ActionDefinition action;
    action.id = std::move(id);
    action.label = std::move(label);
    action.kind = kind;
    action.payload = std::move(payload);
    return action;
}

inline Profile makeProfile(std::string id, std::string name, std::vector<ActionDefinition> actions)
{
    Profile profile;
    profile.id = std::move(id);
    profile.name = std::move(name);
    profile.actions = std::move(actions);
    return profile;
}

// The type is kept beside the body so that sentOf can pick out one kind of message.
struct SentMessage
{
    DataMessageType type;
    Json body;
};

class FakeActionEngineHost final : public ActionEngineHost
{
public:
    std::vector<Profile> hostProfiles;
    std::string activeProfileId;
    std::map<std::string, std::vector<Profile>> deviceBundles; // devices with their own bundle
    std::map<std::string, std::string> assignedProfiles;
    DeviceId currentDevice;
    // When false, messages are dropped and not recorded, so an empty "sent" can also mean a closed
    // channel.
    bool channelOpen = true;
    std::vector<SentMessage> sent;
    std::vector<std::string> calls; // "updateProfile(p1)", "setActiveProfile(p2)", ...
    int notifications = 0;
    int timerCountNotifications = 0; // a running timer's count, and nothing else, moved

    // The same rule as the host state's: a device with an entry in deviceBundles, even an empty
    // one, sees only that set.
    ProfileLookup profileLookup(const DeviceId &deviceId) const override
    {
        std::shared_ptr<const ProfileBundle> own;
        std::optional<std::string> assigned;
        if (deviceId) {
            // The entry decides, not its content: an empty list still gives a non-null bundle,
            // while a device without an entry leaves the pointer null.
            if (auto found = deviceBundles.find(*deviceId); found != deviceBundles.end())
                own = std::make_shared<const ProfileBundle>(ProfileBundle{.profiles = found->second});
            // An empty assigned id counts as none, just as an empty active id does below.
            if (auto found = assignedProfiles.find(*deviceId);
                found != assignedProfiles.end() && !found->second.empty())
                assigned = found->second;
        }
        return ProfileLookup(hostProfiles, activeProfileId.empty() ? std::nullopt : std::optional(activeProfileId),
                             std::move(own), std::move(assigned));
    }

    QCoro::Task<void> updateProfile(Profile profile) override
    {
        // Reads the id before the profile is moved from on the next line; the order matters.
        calls.push_back("updateProfile(" + profile.id + ")");
        replaceIn(hostProfiles, std::move(profile));
        co_return;
    }

    QCoro::Task<void> updateDeviceBundleProfile(std::string deviceId, Profile profile) override
    {
        calls.push_back("updateDeviceBundleProfile(" + deviceId + ", " + profile.id + ")");
        replaceIn(deviceBundles[deviceId], std::move(profile));
        co_return;
    }

    QCoro::Task<void> setActiveProfile(std::string profileId) override
    {
        // The id is not checked against hostProfiles, so a test can see a switch to a profile that
        // does not exist.
        calls.push_back("setActiveProfile(" + profileId + ")");
        activeProfileId = profileId;
        co_return;
    }

    QCoro::Task<void> setDeviceAssignedProfile(std::string deviceId, std::string profileId) override
    {
        calls.push_back("setDeviceAssignedProfile(" + deviceId + ", " + profileId + ")");
        assignedProfiles[deviceId] = profileId;
        co_return;
    }

    QCoro::Task<void> switchProfileRelative(int delta, DeviceId deviceId) override
    {
        // Only recorded: neither the active nor an assigned profile moves. A call without a device
        // is written as "host".
        calls.push_back("switchProfileRelative(" + std::to_string(delta) + ", " + deviceId.value_or("host") + ")");
        co_return;
    }

    DeviceId currentDeviceId() const override { return currentDevice; }

    void sendToCurrentClient(DataMessageType type, Json body) override
    {
        if (channelOpen)
            sent.push_back({type, std::move(body)});
    }

    void notify() override { ++notifications; }
    void notifyTimerCount() override { ++timerCountNotifications; }

    std::vector<Json> sentOf(DataMessageType type) const
    {
        // Copies in the order of sending and leaves "sent" as it is; a test that wants only newer
        // messages clears it.
        std::vector<Json> bodies;
        for (const auto &message : sent)
            if (message.type == type)
                bodies.push_back(message.body);
        return bodies;
    }

    // The pointer leads into hostProfiles, so it is good only until that profile is replaced or
    // the list changes. Null means that no such pair of ids exists.
    const ActionDefinition *hostAction(const std::string &profileId, const std::string &actionId) const
    {
        for (const auto &profile : hostProfiles)
            if (profile.id == profileId)
                for (const auto &action : profile.actions)
                    if (action.id == actionId)
                        return &action;
        return nullptr;
    }

private:
    // Swaps the first profile with the same id. An unknown id changes nothing and is not appended,
    // though the call has been recorded by then.
    static void replaceIn(std::vector<Profile> &list, Profile profile)
    {
        for (auto &held : list)
            if (held.id == profile.id) {
                held = std::move(profile);
                return;
            }
    }
};

// A task started and watched without an event loop: the engine's waits run on a manual timer
// source, so a test advances time and then looks.
template <typename T>
class Started
{
public:
    explicit Started(QCoro::Task<T> task) : m_state(std::make_shared<State>())
    {
        // A QCoro task starts at once, so one that never has to wait is done when this constructor
        // returns. The driver holds its own share of the state, which keeps the state alive for as
        // long as the driver may write to it.
        m_driver = std::make_unique<QCoro::Task<void>>(drive(m_state, std::move(task)));
    }

    bool done() const { return m_state->done; }
    bool failed() const { return m_state->done && m_state->error.has_value(); }
    // Needs a task that is done and has not failed; otherwise the optional is empty and must not
    // be read.
    const T &value() const { return *m_state->value; }
    std::string error() const { return m_state->error.value_or(""); }
    // "ok: <value>" / "error: <text>" / "pending": one string to compare in tables.
    std::string outcome() const
    {
        if (!m_state->done)
            return "pending";
        if (m_state->error)
            return "error: " + *m_state->error;
        // Needs a T that can be added to a string. Other types still compile as long as outcome()
        // is not called on them.
        return "ok: " + *m_state->value;
    }

private:
    struct State
    {
        bool done = false;
        std::optional<T> value;
        std::optional<std::string> error;
    };

    static QCoro::Task<void> drive(std::shared_ptr<State> state, QCoro::Task<T> task)
    {
        try {
            state->value = co_await std::move(task);
        } catch (const std::exception &error) {
            state->error = error.what();
        }
        // Set last and on both paths, so "done" without an error means that the value is there.
        state->done = true;
    }

    std::shared_ptr<State> m_state;
    std::unique_ptr<QCoro::Task<void>> m_driver;
};

} // namespace bruneld::test
