// executeAction received -> the automation call, per action kind, with the recording double.
// The clock marks the moment the body is handed over and the moment the double records the
// effect; Google Benchmark reports the median and the 99th percentile of that span.

#include "domain/action_definition.h"
#include "domain/profile.h"
#include "shared/runtime/timer_source.h"
#include "state/engine/action_engine.h"
#include "support/recording_host_automation.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

using namespace bruneld;

// Stands in for the engine's host with nothing but an in-memory profile list: lookups and profile
// updates work on that list, while the remaining tasks finish at once without effect, so little
// besides the engine's own work falls inside the measured span.
class BenchHost final : public ActionEngineHost
{
public:
    std::vector<Profile> profiles;
    ProfileLookup profileLookup(const DeviceId &) const override { return ProfileLookup(profiles, std::nullopt); }
    QCoro::Task<void> updateProfile(Profile profile) override
    {
        // Replaces the first entry whatever id the new profile carries, which holds because the
        // benchmark stores exactly one; on an empty list front() would be undefined.
        profiles.front() = std::move(profile);
        co_return;
    }
    QCoro::Task<void> updateDeviceBundleProfile(std::string, Profile) override { co_return; }
    QCoro::Task<void> setActiveProfile(std::string) override { co_return; }
    QCoro::Task<void> setDeviceAssignedProfile(std::string, std::string) override { co_return; }
    QCoro::Task<void> switchProfileRelative(int, DeviceId) override { co_return; }
    DeviceId currentDeviceId() const override { return std::string("mob-bench"); }
    void sendToCurrentClient(DataMessageType, Json) override {}
    void notify() override {}
};

ActionDefinition action(std::string id, ActionKind kind, Json payload)
{
    ActionDefinition result;
    result.id = std::move(id);
    result.label = "Bench";
    result.kind = kind;
    result.payload = std::move(payload);
    return result;
}

void BM_ExecuteActionToAutomation(benchmark::State &state, ActionDefinition benched, Json runtime)
{
    BenchHost host;
    Profile profile;
    profile.id = "prof-004";
    // The second action is the keystroke that the key_logic_trigger and toggle cases name by the
    // id "k"; without it their references would point at nothing in this profile.
    profile.actions = {benched, action("k", ActionKind::keystroke, {{"value", "ctrl+z"}})};
    host.profiles = {profile};
    ManualTimerSource timers;
    RecordingHostAutomation automation;
    ActionEngine engine(host, automation, timers);

    std::chrono::steady_clock::time_point effect;
    // Each observed call overwrites the time, so a span ends at the last call seen before
    // executeAction returns, and a case has to reach the automation within that call.
    automation.setObserver([&](const AutomationCall &) { effect = std::chrono::steady_clock::now(); });
    const Json body{{"actionId", benched.id}, {"profileId", "prof-004"}, {"runtime", runtime}};

    std::vector<double> spans;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        engine.executeAction(body);
        spans.push_back(std::chrono::duration<double, std::micro>(effect - start).count());
        // Clearing after the span is taken keeps recorded calls from piling up over the iterations
        // without entering the two counters; Google Benchmark's own iteration time does include
        // it.
        automation.clear();
    }
    std::sort(spans.begin(), spans.end());
    if (!spans.empty()) {
        state.counters["median_us"] = spans[spans.size() / 2];
        // With 200 sorted spans this reads index 198, and the median above reads index 100, the
        // upper of the two middle values.
        state.counters["p99_us"] = spans[std::min(spans.size() - 1, spans.size() * 99 / 100)];
    }
}

BENCHMARK_CAPTURE(BM_ExecuteActionToAutomation, keystroke, action("a", ActionKind::keystroke, {{"value", "ctrl+z"}}),
                  Json::object());
BENCHMARK_CAPTURE(BM_ExecuteActionToAutomation, volume_knob, action("a", ActionKind::volume, {{"value", "up"}}),
                  Json{{"volumeAction", "down"}, {"repeat", 3}});
BENCHMARK_CAPTURE(BM_ExecuteActionToAutomation, mouse, action("a", ActionKind::mouse, {{"operation", "leftClick"}}),
                  Json::object());
BENCHMARK_CAPTURE(BM_ExecuteActionToAutomation, key_logic_trigger,
                  action("a", ActionKind::keyLogic, {{"upActionId", "k"}}), Json{{"trigger", "up"}});
// Both ids name the same keystroke, so the target is the same for either state.
BENCHMARK_CAPTURE(BM_ExecuteActionToAutomation, toggle,
                  action("a", ActionKind::toggle, {{"onActionId", "k"}, {"offActionId", "k"}}), Json::object());

} // namespace
