// Saving and loading a workspace of 50 profiles with 128 actions each, through the database
// worker as the host does it (each save awaited before the next).

#include "infrastructure/persistence/host_database.h"

#include "event_loop_bench_main.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <qcoro/qcorotask.h>

#include <cstdio>
#include <cstdlib>
#include <exception>

namespace {

using namespace bruneld;

constexpr int profileCount = 50;
constexpr int actionCount = 128;

std::vector<Profile> workspace()
{
    std::vector<Profile> profiles;
    for (int p = 0; p < profileCount; ++p) {
        Profile profile;
        profile.id = "prof-" + std::to_string(p);
        profile.name = "Profile " + std::to_string(p);
        profile.targetProcessName = "app.exe";
        profile.updatedAt = fromEpochMs(1700000000000 + p);
        for (int a = 0; a < actionCount; ++a) {
            ActionDefinition action;
            action.id = "act-" + std::to_string(a);
            action.label = "Action " + std::to_string(a);
            action.subtitle = "ctrl+shift+" + std::to_string(a % 10);
            action.kind = ActionKind::keystroke;
            action.iconCodePoint = 0xE000 + a;
            action.payload = Json{{"keys", action.subtitle}, {"rowSpan", 1 + a % 2}, {"note", std::string(40, 'x')}};
            action.onLongPressActionId = "act-" + std::to_string((a + 1) % actionCount);
            profile.actions.push_back(std::move(action));
        }
        profiles.push_back(std::move(profile));
    }
    return profiles;
}

// waitFor would wait forever on a task that throws: stop loudly instead.
template <typename T>
QCoro::Task<T> orAbort(QCoro::Task<T> task)
{
    try {
        co_return co_await std::move(task);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "benchmark step failed: %s\n", error.what());
        std::abort();
    }
}

// The benchmark loop is synchronous: each step runs its task to the end in a local loop.
template <typename T>
T finish(QCoro::Task<T> task)
{
    return QCoro::waitFor(orAbort(std::move(task)));
}

QCoro::Task<> saveAll(HostDatabase &database, const std::vector<Profile> &profiles)
{
    for (const Profile &profile : profiles)
        co_await database.saveProfile(profile);
}

void BM_SaveWorkspace(benchmark::State &state)
{
    QTemporaryDir dir;
    HostDatabase database(dir.path());
    finish(database.open());
    const std::vector<Profile> profiles = workspace();
    for (auto _ : state)
        finish(saveAll(database, profiles));
    state.SetItemsProcessed(state.iterations() * profileCount * actionCount);
}
BENCHMARK(BM_SaveWorkspace)->Unit(benchmark::kMillisecond);

void BM_LoadWorkspace(benchmark::State &state)
{
    QTemporaryDir dir;
    HostDatabase database(dir.path());
    finish(database.open());
    finish(saveAll(database, workspace()));
    for (auto _ : state) {
        const std::vector<Profile> loaded = finish(database.loadProfiles());
        if (loaded.size() != profileCount)
            state.SkipWithError("wrong number of profiles loaded");
        benchmark::DoNotOptimize(loaded.data());
    }
    state.SetItemsProcessed(state.iterations() * profileCount * actionCount);
}
BENCHMARK(BM_LoadWorkspace)->Unit(benchmark::kMillisecond);

} // namespace

// The database worker hands results back through the event loop, so the benchmarks need an
// application object of their own.
int main(int argc, char **argv)
{
    return bruneld::bench::runWithEventLoop(argc, argv);
}
