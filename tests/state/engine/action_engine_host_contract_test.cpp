// The contract the action engine relies on, run against the host state and against the engine
// tests' fake host: both must answer every lookup alike, or the engine tests check the fake.

#include "fake_action_engine_host.h"
#include "shared/runtime/timer_source.h"
#include "state/engine/action_engine.h"
#include "state/engine/timer_actions_parts.h"
#include "state/host_state_fixture.h"
#include "support/recording_host_automation.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace bruneld::test {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Host profiles h-main (primary) and h-other; phones with an own set, an empty own set, an
// assignment among the host's profiles, and nothing of their own.
struct Workspace
{
    std::vector<Profile> hostProfiles;
    // An entry with an empty list is not the same as no entry: with the first a phone sees no
    // profiles, with the second it sees the host's.
    std::map<std::string, std::vector<Profile>> ownSets;
    // The id may name a profile of the phone's own set or one of the host's.
    std::map<std::string, std::string> assigned;
};

// No action id occurs in two profiles, so a lookup that strays into another set is noticed:
// act-001 is found only in h-main and own-1 only in own-a.
Workspace contractWorkspace()
{
    Workspace workspace;
    Profile main = makeProfile("h-main", "Main",
                               {makeAction("act-001", "Launch", ActionKind::keystroke, {{"value", "ctrl+n"}}),
                                makeAction("tmr", "Tea", ActionKind::timer, {{"duration", 30}})});
    main.isPrimary = true;
    workspace.hostProfiles = {
        main, makeProfile("h-other", "Other",
                          {makeAction("act-002", "Other", ActionKind::keystroke, {{"value", "ctrl+o"}})})};
    workspace.ownSets["mob-own"] = {
        makeProfile("own-a", "Own A", {makeAction("own-1", "Own one", ActionKind::keystroke, {{"value", "f1"}})}),
        makeProfile("own-b", "Own B", {makeAction("own-2", "Own two", ActionKind::keystroke, {{"value", "f2"}})})};
    // The second profile is assigned, so an answer that just took the first would show as own-a.
    workspace.assigned["mob-own"] = "own-b";
    // This line stores a present but empty list. Without it mob-empty would be a phone with no set
    // of its own.
    workspace.ownSets["mob-empty"] = {};
    workspace.assigned["mob-host"] = "h-other";
    return workspace;
}

// Both subjects offer the same members, load, host, engine, timers and automation, and the typed
// suite uses nothing else of them.
class FakeSubject
{
public:
    void load(const Workspace &workspace)
    {
        m_host.hostProfiles = workspace.hostProfiles;
        m_host.activeProfileId = "h-main";
        m_host.deviceBundles = workspace.ownSets;
        m_host.assignedProfiles = workspace.assigned;
        // No scraper is passed, as none of the contract's actions scrapes.
        m_engine = std::make_unique<ActionEngine>(m_host, automation, timers);
    }
    ActionEngineHost &host() { return m_host; }
    ActionEngine &engine() { return *m_engine; }

    ManualTimerSource timers;
    RecordingHostAutomation automation{&timers.clock()};

private:
    FakeActionEngineHost m_host;
    std::unique_ptr<ActionEngine> m_engine;
};

class HostStateSubject
{
public:
    // Loaded from a store as the host starts, so the sets are read from their stored text.
    void load(const Workspace &workspace)
    {
        m_host = createSeedHostState(timers, automation);
        store.storedProfiles = workspace.hostProfiles;
        // mob-plain is in neither map and so stays a bare device. The id nobody, used in a row
        // further down, is left out on purpose here: it is not stored at all.
        for (const std::string id : {"mob-own", "mob-empty", "mob-host", "mob-plain"}) {
            Device device;
            device.id = id;
            device.name = id;
            device.trustLevel = TrustLevel::trusted;
            // The test is whether an entry exists, not whether it holds profiles, so mob-empty
            // gets the text of a bundle without profiles while mob-host gets no bundle text.
            if (auto own = workspace.ownSets.find(id); own != workspace.ownSets.end())
                device.profileBundleJson = ProfileBundle{.profiles = own->second}.toJsonString();
            if (auto assigned = workspace.assigned.find(id); assigned != workspace.assigned.end())
                device.assignedProfileId = assigned->second;
            store.storedDevices.push_back(device);
        }
        // Loading comes last, when the profiles and all four devices are in the store.
        runTask(m_host->initPersistence(store));
    }
    ActionEngineHost &host() { return *m_host; }
    ActionEngine &engine() { return actionEngine(*m_host); }

    ManualTimerSource timers;
    RecordingHostAutomation automation{&timers.clock()};
    MemoryWorkspaceStore store;

private:
    // Declared after the store, automation and timers it was given, so it is destroyed before
    // them.
    std::unique_ptr<HostState> m_host;
};

// Each typed test runs once for each subject, on a freshly loaded workspace.
template <typename Subject>
class ActionEngineHostContract : public ::testing::Test
{
protected:
    void SetUp() override { subject.load(contractWorkspace()); }

    ProfileLookup lookup(const DeviceId &device) { return subject.host().profileLookup(device); }

    std::string run(const std::string &actionId, std::optional<std::string> profileId, DeviceId device)
    {
        Started<std::string> started(subject.engine().executeActionById(actionId, std::move(profileId), device));
        // The clock moved must be the subject's own, since that is the one its engine waits on.
        subject.timers.advance(1s);
        return started.outcome();
    }

    Subject subject;
    LogCapture log;
};

using Subjects = ::testing::Types<FakeSubject, HostStateSubject>;
// googletest asks GetName for the suffix of each instance. Without it the two would be told apart
// by a bare index.
class SubjectNames
{
public:
    template <typename T>
    static std::string GetName(int)
    {
        // Every type but FakeSubject is called hostState, so a third subject would need a branch
        // of its own.
        return std::is_same_v<T, FakeSubject> ? "fake" : "hostState";
    }
};
TYPED_TEST_SUITE(ActionEngineHostContract, Subjects, SubjectNames);

TYPED_TEST(ActionEngineHostContract, EachDeviceSeesItsOwnSetOrTheHostsProfiles)
{
    struct Row
    {
        DeviceId device;
        std::vector<std::string> profileIds;
        std::optional<std::string> activeId;
        bool ownSet;
    };
    // An assignment picks the active profile within what the device sees: h-other for mob-host,
    // own-b for mob-own. An empty own set has no active profile, and an id that no device has is
    // answered like a phone without its own set.
    const std::vector<Row> rows = {
        {std::nullopt, {"h-main", "h-other"}, "h-main", false},
        {"mob-plain", {"h-main", "h-other"}, "h-main", false},
        {"mob-host", {"h-main", "h-other"}, "h-other", false},
        {"mob-own", {"own-a", "own-b"}, "own-b", true},
        {"mob-empty", {}, std::nullopt, true},
        {"nobody", {"h-main", "h-other"}, "h-main", false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.device.value_or("host"));
        // The base class depends on the type parameter, so its members are reached through this.
        const ProfileLookup found = this->lookup(row.device);
        EXPECT_EQ(found.profileIds(), row.profileIds);
        EXPECT_EQ(found.activeProfileId(), row.activeId);
        EXPECT_EQ(found.hasOwnSet(), row.ownSet);
    }
}

TYPED_TEST(ActionEngineHostContract, AnActionIdMeansAnActionOnlyAmongTheProfilesTheDeviceSees)
{
    struct Row
    {
        DeviceId device;
        std::string actionId;
        std::optional<std::string> profileId;
        bool found;
    };
    // Without a profile id the search covers the device's active profile alone: act-002 is missed
    // for the host, where h-main is active, and found for mob-host, where h-other is. Naming a
    // host profile does not help a phone that has its own set.
    const std::vector<Row> rows = {
        {std::nullopt, "act-001", std::nullopt, true},
        {std::nullopt, "act-002", std::nullopt, false}, // not in the active profile
        {std::nullopt, "act-002", "h-other", true},
        {"mob-host", "act-002", std::nullopt, true},
        {"mob-own", "own-2", std::nullopt, true},
        {"mob-own", "own-1", "own-a", true},
        {"mob-own", "act-001", std::nullopt, false},
        {"mob-own", "act-001", "h-main", false},
        {"mob-empty", "act-001", std::nullopt, false},
        {"mob-empty", "act-001", "h-main", false},
        {"mob-empty", "tmr", std::nullopt, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.device.value_or("host") + " " + row.actionId + " in " + row.profileId.value_or("active"));
        EXPECT_EQ(this->lookup(row.device).actionById(row.actionId, row.profileId) != nullptr, row.found);
    }
}

TYPED_TEST(ActionEngineHostContract, APhoneWithAnEmptyOwnSetRunsNothingAndStartsNoTimer)
{
    // The list also holds own-1, which belongs to another phone's set.
    for (const std::string id : {"act-001", "act-002", "tmr", "own-1"}) {
        EXPECT_EQ(this->run(id, std::nullopt, std::string("mob-empty")),
                  "error: This tile's profile is no longer on the computer.")
            << id;
        EXPECT_EQ(this->run(id, std::string("h-main"), std::string("mob-empty")),
                  "error: This tile's profile is no longer on the computer.")
            << id;
    }
    // The error texts alone would not show a timer that was started before the press failed.
    EXPECT_EQ(TimerActionsParts::runtimeCount(this->subject.engine().timerActions()), 0u);
    EXPECT_THAT(this->subject.automation.lines(), IsEmpty());

    // The same ids run for the host's screens and for a phone that sees the host's profiles.
    EXPECT_EQ(this->run("act-001", std::nullopt, std::string("mob-plain")), "ok: Executed: Launch");
    EXPECT_EQ(this->run("own-1", std::string("own-a"), std::string("mob-own")), "ok: Executed: Own one");
    // Exactly two lines for the whole test, which also covers the presses in the loop above.
    EXPECT_THAT(this->subject.automation.lines(), ElementsAre("sendKeystroke(ctrl+n)", "sendKeystroke(f1)"));
}

} // namespace
} // namespace bruneld::test
