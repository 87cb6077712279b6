// Round trip of one small message over the data channel between two sessions on loopback:
// the baseline for every latency goal built on the channel.

#include "loopback_peers.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

namespace {

using namespace bruneld;
using namespace bruneld::bench;

void BM_DataChannelRoundTrip(benchmark::State &state)
{
    application();
    auto peers = std::make_unique<Peers>();
    if (!peers->connect()) {
        state.SkipWithError("data channel did not open");
        return;
    }
    // The phone side sends each message straight back, so what the host receives is its own ping
    // and one echo closes one round trip.
    QObject::connect(&peers->phone, &RtcSession::messageReceived, &peers->phone,
                     [&](const DataChannelMessage &message) { peers->phone.send(message); });
    int echoes = 0;
    QObject::connect(&peers->host, &RtcSession::messageReceived, &peers->host,
                     [&](const DataChannelMessage &) { ++echoes; });

    const DataChannelMessage ping{DataMessageType::heartbeat, {{"seq", 1}}};
    std::vector<double> micros;
    for (auto _ : state) {
        // The target follows the count so far: after 7 echoes the loop waits for 8, and since the
        // next ping leaves only then, one ping is under way at a time.
        const int expected = echoes + 1;
        const auto started = Clock::now();
        peers->host.send(ping);
        if (!spinUntil([&] { return echoes >= expected; }, std::chrono::seconds(5))) {
            state.SkipWithError("echo did not arrive");
            // Leaving here keeps the timed-out trip out of the samples, since they are filled only
            // after the wait succeeds.
            break;
        }
        const std::chrono::duration<double> elapsed = Clock::now() - started;
        // Manual time is given in seconds, while the samples hold microseconds: a trip of 0.00025
        // s is stored as 250.
        state.SetIterationTime(elapsed.count());
        micros.push_back(elapsed.count() * 1e6);
    }
    if (!micros.empty()) {
        std::sort(micros.begin(), micros.end());
        state.counters["median_us"] = micros[micros.size() / 2];
        state.counters["p99_us"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
    }
}
BENCHMARK(BM_DataChannelRoundTrip)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(2000);

} // namespace
