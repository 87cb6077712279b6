// Building the profileSync body and its wire text: the seed workspace, and 50 profiles of 128
// actions whose icons are local files inlined as data URIs (read from disk each time, as the
// host does on every push).

#include "domain/epoch_time.h"
#include "domain/profile_bundle.h"
#include "state/profile_sync_body.h"
#include "state/seed_workspace.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <string>

namespace {

using namespace bruneld;

void measure(benchmark::State &state, const ProfileBundle &bundle)
{
    const TimePoint now = std::chrono::time_point_cast<std::chrono::milliseconds>(std::chrono::system_clock::now());
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string text = buildProfileSyncBody(bundle, 42, "connected", now).dump();
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.counters["body_bytes"] = static_cast<double>(bytes);
}

void BM_ProfileSyncSeed(benchmark::State &state)
{
    const TimePoint now = std::chrono::time_point_cast<std::chrono::milliseconds>(std::chrono::system_clock::now());
    measure(state, ProfileBundle{.version = 1, .activeProfileId = std::nullopt, .profiles = seedProfiles(now)});
}
BENCHMARK(BM_ProfileSyncSeed)->Unit(benchmark::kMicrosecond);

void BM_ProfileSyncLarge(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString icon = dir.filePath("icon.png");
    QFile file(icon);
    if (!file.open(QIODevice::WriteOnly)) {
        state.SkipWithError("cannot write the icon file");
        return;
    }
    file.write(QByteArray(4096, '\x7f')); // a typical small tile icon
    file.close();

    ProfileBundle bundle{.version = 1, .activeProfileId = std::nullopt, .profiles = {}};
    for (int p = 0; p < 50; ++p) {
        Profile profile{.id = "bulk-" + std::to_string(p), .name = "Bulk " + std::to_string(p)};
        for (int a = 0; a < 128; ++a) {
            ActionDefinition action;
            action.id = profile.id + "-" + std::to_string(a);
            action.label = "Action " + std::to_string(a);
            action.imagePath = icon.toStdString();
            profile.actions.push_back(std::move(action));
        }
        bundle.profiles.push_back(std::move(profile));
    }
    measure(state, bundle);
}
BENCHMARK(BM_ProfileSyncLarge)->Unit(benchmark::kMillisecond);

} // namespace
