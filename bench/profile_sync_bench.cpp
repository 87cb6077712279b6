// Building the profileSync body and its wire text: the seed workspace, and 50 profiles of 128
// actions whose icons are local files inlined as data URIs, through one icon cache as the host
// keeps it (each file read once, then only checked for a change). The Send cases also send it over a loopback data
// channel and wait until the other end has it decoded.

#include "domain/epoch_time.h"
#include "domain/profile_bundle.h"
#include "state/host/icon_cache.h"
#include "state/host/profile_sync_body.h"
#include "state/host/profile_sync_pusher.h"
#include "state/seeds/seed_workspace.h"

#include "loopback_peers.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <string>

namespace {

using namespace bruneld;

// cached: through one icon cache as the host keeps it; else every icon is read on every build.
void measure(benchmark::State &state, const ProfileBundle &bundle, bool cached = true)
{
    const TimePoint now = std::chrono::time_point_cast<std::chrono::milliseconds>(std::chrono::system_clock::now());
    std::size_t bytes = 0;
    IconCache icons;
    for (auto _ : state) {
        const std::string text = buildProfileSyncBody(bundle, 42, "connected", now, cached ? &icons : nullptr).dump();
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.counters["body_bytes"] = static_cast<double>(bytes);
}

// Built as the host does and sent; the time runs until the phone's session has decoded it.
void measureSending(benchmark::State &state, const ProfileBundle &bundle)
{
    bench::application();
    auto peers = std::make_unique<bench::Peers>();
    if (!peers->connect()) {
        state.SkipWithError("data channel did not open");
        return;
    }
    int received = 0;
    QObject::connect(&peers->phone, &RtcSession::messageReceived, &peers->phone,
                     [&](const DataChannelMessage &message) {
                         if (message.type == DataMessageType::profileSync)
                             ++received;
                     });
    const TimePoint now = std::chrono::time_point_cast<std::chrono::milliseconds>(std::chrono::system_clock::now());
    IconCache icons;
    for (auto _ : state) {
        const int expected = received + 1;
        const auto started = bench::Clock::now();
        peers->host.send(DataChannelMessage{.type = DataMessageType::profileSync,
                                            .data = buildProfileSyncBody(bundle, 42, "connected", now, &icons)});
        if (!bench::spinUntil([&] { return received >= expected; }, std::chrono::seconds(30))) {
            state.SkipWithError("profileSync did not arrive");
            break;
        }
        const std::chrono::duration<double> elapsed = bench::Clock::now() - started;
        state.SetIterationTime(elapsed.count());
    }
}

ProfileBundle seedBundle()
{
    const TimePoint now = std::chrono::time_point_cast<std::chrono::milliseconds>(std::chrono::system_clock::now());
    return ProfileBundle{.version = 1, .activeProfileId = std::nullopt, .profiles = seedProfiles(now)};
}

// 50 profiles of 128 actions, each with a 4 KiB icon file in `dir`; empty on a write failure.
std::optional<ProfileBundle> largeBundle(const QTemporaryDir &dir)
{
    const QString icon = dir.filePath("icon.png");
    QFile file(icon);
    if (!file.open(QIODevice::WriteOnly))
        return std::nullopt;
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
    return bundle;
}

void BM_ProfileSyncSeed(benchmark::State &state)
{
    measure(state, seedBundle());
}
BENCHMARK(BM_ProfileSyncSeed)->Unit(benchmark::kMicrosecond);

void BM_ProfileSyncLarge(benchmark::State &state)
{
    QTemporaryDir dir;
    const auto bundle = largeBundle(dir);
    if (!bundle) {
        state.SkipWithError("cannot write the icon file");
        return;
    }
    measure(state, *bundle);
}
BENCHMARK(BM_ProfileSyncLarge)->Unit(benchmark::kMillisecond);

// The same without the icon cache: what every push cost when it re-read every icon.
void BM_ProfileSyncLargeUncached(benchmark::State &state)
{
    QTemporaryDir dir;
    const auto bundle = largeBundle(dir);
    if (!bundle) {
        state.SkipWithError("cannot write the icon file");
        return;
    }
    measure(state, *bundle, false);
}
BENCHMARK(BM_ProfileSyncLargeUncached)->Unit(benchmark::kMillisecond);

void BM_ProfileSyncSendSeed(benchmark::State &state)
{
    measureSending(state, seedBundle());
}
BENCHMARK(BM_ProfileSyncSendSeed)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(200);

void BM_ProfileSyncSendLarge(benchmark::State &state)
{
    QTemporaryDir dir;
    const auto bundle = largeBundle(dir);
    if (!bundle) {
        state.SkipWithError("cannot write the icon file");
        return;
    }
    measureSending(state, *bundle);
}
BENCHMARK(BM_ProfileSyncSendLarge)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_ProfileSyncEncodeEdit(benchmark::State &state)
{
    QTemporaryDir dir;
    auto bundle = largeBundle(dir);
    const TimePoint now = std::chrono::time_point_cast<std::chrono::milliseconds>(std::chrono::system_clock::now());
    ProfileSyncEncoder encoder;
    encoder.encode(*bundle, 42, "x", now);
    int edits = 0;
    for (auto _ : state) {
        bundle->profiles[17].actions[42].label = "Edited " + std::to_string(edits++);
        const auto text = encoder.encode(*bundle, 42, "x", now);
        benchmark::DoNotOptimize(text.pieces.data());
    }
}
BENCHMARK(BM_ProfileSyncEncodeEdit)->Unit(benchmark::kMillisecond);

// The host's push as it runs in the product: the bundle copied on the GUI thread, encoded by the
// pusher's worker (each profile's part kept), the text handed to the data channel on the GUI
// thread. first_ms: a fresh host's first push, request to the text queued on the channel;
// edit_ms: the same after one action's label changed; gui_stretch_ms: the longest single turn
// of the GUI thread's event loop inside those two spans (everything it ran in one go, the phone's
// receiving in this same process included); gui_request_ms and gui_handover_ms: the host's own
// two pieces of GUI work, copying the bundle with the request and handing the text to the
// channel (its first megabyte sent), the longest of each.
void BM_ProfileSyncPushLarge(benchmark::State &state)
{
    bench::application();
    QTemporaryDir dir;
    const auto source = largeBundle(dir);
    if (!source) {
        state.SkipWithError("cannot write the icon file");
        return;
    }
    auto peers = std::make_unique<bench::Peers>();
    if (!peers->connect()) {
        state.SkipWithError("data channel did not open");
        return;
    }
    int received = 0;
    QObject::connect(&peers->phone, &RtcSession::messageReceived, &peers->phone,
                     [&](const DataChannelMessage &message) {
                         if (message.type == DataMessageType::profileSync)
                             ++received;
                     });
    const TimePoint now = std::chrono::time_point_cast<std::chrono::milliseconds>(std::chrono::system_clock::now());
    // What the phone's decoding in this process leaves behind (its message freed, the channel's
    // buffers) runs for a while after the arrival: before a measured push, let it finish.
    const auto settle = [] { bench::spinUntil([] { return false; }, std::chrono::milliseconds(200)); };
    double firstSum = 0, editSum = 0, longest = 0, request = 0, handover = 0;
    int edits = 0;
    for (auto _ : state) {
        ProfileSyncPusher pusher(ProfileSyncPusher::Thread::worker);
        ProfileBundle workspace = *source;
        // One push: the span from the request until the text is on the channel, turning the
        // event loop by hand to time each turn.
        const auto push = [&]() -> double {
            bool sent = false;
            const auto started = bench::Clock::now();
            auto turnStarted = started;
            pusher.push(ProfileBundle(workspace), 43, "profileUpdated", now, [&](EncodedText text) {
                const auto handing = bench::Clock::now();
                peers->host.sendEncoded(std::move(text));
                handover = std::max(handover,
                                    std::chrono::duration<double, std::milli>(bench::Clock::now() - handing).count());
                sent = true;
            });
            request =
                std::max(request, std::chrono::duration<double, std::milli>(bench::Clock::now() - started).count());
            for (;;) {
                const auto turnEnded = bench::Clock::now();
                longest = std::max(longest, std::chrono::duration<double, std::milli>(turnEnded - turnStarted).count());
                if (sent)
                    return std::chrono::duration<double, std::milli>(turnEnded - started).count();
                if (turnEnded - started > std::chrono::seconds(30))
                    return -1;
                turnStarted = bench::Clock::now();
                QCoreApplication::processEvents(QEventLoop::AllEvents);
            }
        };
        const int expected = received + 2;
        settle();
        const double first = push();
        // The phone decodes in this same process: let it, outside the measured spans.
        if (first < 0 || !bench::spinUntil([&] { return received >= expected - 1; }, std::chrono::seconds(60))) {
            state.SkipWithError("the first push did not arrive");
            break;
        }
        workspace.profiles[17].actions[42].label = "Edited " + std::to_string(edits++);
        settle();
        const double edit = push();
        if (edit < 0 || !bench::spinUntil([&] { return received >= expected; }, std::chrono::seconds(60))) {
            state.SkipWithError("the edit push did not arrive");
            break;
        }
        firstSum += first;
        editSum += edit;
        state.SetIterationTime(first / 1000.0);
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["first_ms"] = runs > 0 ? firstSum / runs : 0;
    state.counters["edit_ms"] = runs > 0 ? editSum / runs : 0;
    state.counters["gui_stretch_ms"] = longest;
    state.counters["gui_request_ms"] = request;
    state.counters["gui_handover_ms"] = handover;
}
BENCHMARK(BM_ProfileSyncPushLarge)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
