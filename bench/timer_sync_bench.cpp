// One timerSync as the phone applies it on its GUI thread: 10,000 timers that turn finished in a
// single update, against synced profiles of 16,384 and 30,000 actions; the update comes five
// times in a row, as a host repeating it would send it. The apply is the GUI thread's stretch
// (nothing else runs inside it); reports the longest and the resident memory before and after.

#include "state/mobile/mobile_timer_runtimes.h"

#include "memory_figures.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

namespace {

using namespace bruneld;
using bruneld::bench::residentMib;

TimerSyncBody timers(bool finished)
{
    TimerSyncBody body;
    for (int i = 0; i < 10'000; ++i) {
        // The profile's last actions: a linear search goes through all before them.
        const std::string actionId = "timer-" + std::to_string(i);
        body.entries.push_back(TimerSyncEntry{.key = "big::" + actionId,
                                              .profileId = "big",
                                              .actionId = actionId,
                                              .runtime = Json{{"runtimeIsFinished", finished}}});
    }
    return body;
}

void BM_TimerSyncOfFinishedTimers(benchmark::State &state)
{
    const int actionCount = int(state.range(0));
    const double before = residentMib();
    Profile profile{.id = "big", .name = "Big"};
    for (int i = 0; i < actionCount - 10'000; ++i)
        profile.actions.push_back(ActionDefinition{.id = "press-" + std::to_string(i), .label = "Press"});
    for (int i = 0; i < 10'000; ++i)
        profile.actions.push_back(
            ActionDefinition{.id = "timer-" + std::to_string(i), .label = "Timer " + std::to_string(i)});
    const std::vector<ProfilePtr> profiles{std::make_shared<const Profile>(std::move(profile))};
    const TimerSyncBody running = timers(false);
    const TimerSyncBody finished = timers(true);
    double longest = 0;
    std::string label;
    for (auto _ : state) {
        MobileTimerRuntimes runtimes;
        for (int repeat = 0; repeat < 5; ++repeat) {
            runtimes.apply(running, profiles);
            const auto start = std::chrono::steady_clock::now();
            runtimes.apply(finished, profiles);
            longest = std::max(
                longest, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        }
        label = runtimes.lastCompletion() ? runtimes.lastCompletion()->label : "";
    }
    const double after = residentMib();
    state.counters["longest_stretch_ms"] = longest;
    state.counters["rss_before_mib"] = before;
    state.counters["rss_after_mib"] = after;
    std::printf("10,000 finished timers x %d actions: longest apply %.1f ms (last label \"%s\"), resident %.1f MiB "
                "before, %.1f MiB after\n",
                actionCount, longest, label.c_str(), before, after);
}
BENCHMARK(BM_TimerSyncOfFinishedTimers)->Arg(16'384)->Arg(30'000)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
