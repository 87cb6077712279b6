// An import of many small profiles on the host's GUI thread, offscreen: the Profiles tab shown,
// the file already read and parsed (a worker does that), then the merge into the host's
// profiles, the push, the save and the tab's refresh. Reported:
//  - BM_ImportAtTheBound: the longest turn of the GUI thread's event loop while an import of the
//    bound's number of profiles (and of 500) is merged and shown (goal < 100 ms), each import of
//    new ids;
//  - BM_MergeList: the merge of a bundle of that many profiles into as many host profiles of
//    other ids, on its own (what the merge cost before it looked profiles up by id: 10,000 in
//    0.68 s, 30,000 in 4.2 s, 60,000 in 25.4 s);
//  - BM_Reimport: the same 500-profile file imported 15 times; resident memory and the heap's
//    live blocks before, after the first import and after the last (goal: the last within
//    10 % of the first; the live heap flat).
//
//   build/bench/profile_import_screen_bench

#include "app/app_fonts.h"
#include "app/app_theme.h"
#include "domain/json_text.h"
#include "domain/profile_bounds.h"
#include "features/host/presentation/profiles/profiles_tab.h"
#include "infrastructure/persistence/host_database.h"
#include "shared/runtime/timer_source.h"
#include "state/app_state_scope.h"
#include "state/host/workspace_export.h"
#include "state/host_state.h"
#include "state/seeds/seed_workspace.h"
#include "support/recording_host_automation.h"
#include "support/run_task.h"

#include "event_loop_bench_main.h"
#include "memory_figures.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace bruneld {
namespace {

using bench::liveHeapMib;
using bench::residentMib;

Json profileJson(const std::string &id)
{
    Json actions = Json::array();
    for (int i = 0; i < 2; ++i)
        actions.push_back({{"id", id + "-a" + std::to_string(i)},
                           {"label", "Key " + std::to_string(i)},
                           {"kind", "keystroke"},
                           {"payload", {{"value", "ctrl+" + std::to_string(i)}}}});
    return {{"id", id}, {"name", "Imported " + id}, {"actions", std::move(actions)}};
}

Json workspace(std::size_t profiles, const std::string &prefix)
{
    Json list = Json::array();
    for (std::size_t i = 0; i < profiles; ++i)
        list.push_back(profileJson(prefix + std::to_string(i)));
    return {{"workspaceVersion", 2}, {"exportedAt", 1'760'000'000'000}, {"profiles", std::move(list)}};
}

// The host with the Profiles tab on screen, refreshed at each notification as the window is.
struct Host
{
    Host()
    {
        const TimePoint now = timers.now();
        host = std::make_unique<HostState>(seedPairingSession(now, "bench"), std::vector<Device>{},
                                           HostIdentity{"host-001", "bench"}, seedProfiles(now), SyncRevision{}, timers,
                                           automation);
        // Imports are saved to a database file, as on a real host.
        test::runTask(database.open());
        test::runTask(host->initPersistence(database));
        scope.setHost(host.get());
        scope.setTimers(timers);
        window.resize(1600, 1000);
        AppTheme::apply(window);
        tab = new ProfilesTab(scope, &window);
        tab->setGeometry(window.rect());
        QObject::connect(host.get(), &HostState::changed, tab, [this] { tab->showSnapshot(host->toSnapshot()); });
        window.show();
        tab->showSnapshot(host->toSnapshot());
        QApplication::processEvents();
    }

    // As the tab's import does: a worker of the shared pool reads the file's text, then the
    // GUI thread merges what it made.
    void import(const std::string &text)
    {
        auto parsed = std::make_shared<Json>();
        QThreadPool::globalInstance()->start([text, parsed, now = timers.now()] {
            *parsed = parseJsonText(text);
            (void)ProfileBundle::fromJson(*parsed, now);
        });
        QThreadPool::globalInstance()->waitForDone();
        // Posted, as the worker's result arrives, so the merge runs inside a measured stretch.
        bool done = false;
        QMetaObject::invokeMethod(
            &window,
            [&] {
                [](HostState *state, Json document, bool &flag) -> QCoro::Task<void> {
                    co_await state->mergeWorkspaceExport(std::move(document));
                    flag = true;
                }(host.get(), std::move(*parsed), done);
            },
            Qt::QueuedConnection);
        // Each turn of the loop: what it ran, and at most the 5 ms wait of an idle turn.
        QTimer wake;
        wake.start(5);
        QElapsedTimer turn;
        while (!done) {
            turn.start();
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            longestTurnMs = std::max(longestTurnMs, double(turn.nsecsElapsed()) / 1e6);
        }
        turn.start();
        QCoreApplication::processEvents();
        longestTurnMs = std::max(longestTurnMs, double(turn.nsecsElapsed()) / 1e6);
    }
    double longestTurnMs = 0;

    QTemporaryDir folder;
    HostDatabase database{folder.path()};
    ManualTimerSource timers;
    RecordingHostAutomation automation;
    std::unique_ptr<HostState> host;
    AppStateScope scope{nullptr};
    QWidget window;
    ProfilesTab *tab = nullptr;
};

void BM_ImportAtTheBound(benchmark::State &state)
{
    const std::size_t count = std::size_t(state.range(0));
    Host host;
    int round = 0;
    for (auto _ : state) {
        const std::string text = workspace(count, "import-" + std::to_string(++round) + "-").dump();
        QElapsedTimer clock;
        clock.start();
        host.import(text);
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
    }
    state.counters["gui_stretch_ms"] = host.longestTurnMs;
    state.counters["profiles_after"] = double(host.host->profiles().size());
}
BENCHMARK(BM_ImportAtTheBound)
    ->ArgName("profiles")
    ->Arg(500)
    ->Arg(int(kMaxImportedProfiles))
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

void BM_MergeList(benchmark::State &state)
{
    const std::size_t count = std::size_t(state.range(0));
    std::vector<Profile> hostProfiles;
    ProfileBundle bundle;
    for (std::size_t i = 0; i < count; ++i) {
        hostProfiles.push_back(Profile{.id = "host-" + std::to_string(i)});
        bundle.profiles.push_back(Profile{.id = "file-" + std::to_string(i)});
    }
    for (auto _ : state) {
        auto merged = mergeProfilesFromBundle(hostProfiles, bundle);
        benchmark::DoNotOptimize(merged);
    }
}
BENCHMARK(BM_MergeList)->ArgName("profiles")->Arg(10000)->Arg(30000)->Arg(60000)->Unit(benchmark::kMillisecond);

void BM_Reimport(benchmark::State &state)
{
    Host host;
    const std::string document = workspace(500, "same-").dump();
    double before = 0, first = 0, last = 0, liveFirst = 0, liveLast = 0;
    for (auto _ : state) {
        before = residentMib();
        for (int round = 1; round <= state.range(0); ++round) {
            host.import(document);
            QThreadPool::globalInstance()->waitForDone();
            if (round == 1) {
                first = residentMib();
                liveFirst = liveHeapMib();
            }
        }
        last = residentMib();
        liveLast = liveHeapMib();
    }
    state.counters["rss_before_mib"] = before;
    state.counters["rss_after_first_mib"] = first;
    state.counters["rss_after_last_mib"] = last;
    state.counters["heap_live_after_first_mib"] = liveFirst;
    state.counters["heap_live_after_last_mib"] = liveLast;
    std::printf("Host re-import of 500 profiles: resident %.1f MiB before, %.1f after the first, %.1f after %d "
                "(live heap %.1f after the first, %.1f after the last)\n",
                before, first, last, int(state.range(0)), liveFirst, liveLast);
}
BENCHMARK(BM_Reimport)->ArgName("imports")->Arg(15)->Arg(60)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace bruneld

int main(int argc, char **argv)
{
    QStandardPaths::setTestModeEnabled(true);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The plain dispatcher emits awake before it delivers posted events, so a stretch holds them.
    qputenv("QT_NO_GLIB", "1");
    QApplication application(argc, argv);
    bruneld::loadAppFonts();
    return bruneld::bench::runNamedBenchmarks(argc, argv);
}
