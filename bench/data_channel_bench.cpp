// Round trip of one small message over the data channel between two sessions on loopback:
// the baseline for every latency goal built on the channel.

#include "infrastructure/webrtc/rtc_session.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

namespace {

using namespace bruneld;
using Clock = std::chrono::steady_clock;

QCoreApplication &application()
{
    static int argc = 1;
    static char name[] = "data_channel_bench";
    static char *argv[] = {name, nullptr};
    static QCoreApplication *instance =
        QCoreApplication::instance() ? QCoreApplication::instance() : new QCoreApplication(argc, argv);
    return *instance;
}

// Runs the event loop until `done` holds or the limit passes; false on timeout.
template <typename Predicate>
bool spinUntil(Predicate done, std::chrono::milliseconds limit)
{
    const auto deadline = Clock::now() + limit;
    QTimer wake; // bounds each wait so the deadline is checked
    wake.start(50);
    while (!done()) {
        if (Clock::now() > deadline)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// Offer, answer and candidates handed across directly: signaling is not what is measured.
struct Peers {
    RtcSession host{RtcSession::loopbackOptions()};
    RtcSession phone{RtcSession::loopbackOptions()};
    std::vector<QCoro::Task<void>> tasks;

    bool connect()
    {
        host.setOnIceCandidate([this](const IceCandidate &c) { tasks.push_back(phone.addIceCandidate(c)); });
        phone.setOnIceCandidate([this](const IceCandidate &c) { tasks.push_back(host.addIceCandidate(c)); });
        tasks.push_back(negotiate());
        return spinUntil([this] { return host.isOpen() && phone.isOpen(); }, std::chrono::seconds(15));
    }

    QCoro::Task<void> negotiate()
    {
        const SessionDescription offer = co_await host.createOffer();
        const SessionDescription answer = co_await phone.acceptOffer(offer);
        co_await host.setRemoteAnswer(answer);
    }
};

void BM_DataChannelRoundTrip(benchmark::State &state)
{
    application();
    auto peers = std::make_unique<Peers>();
    if (!peers->connect()) {
        state.SkipWithError("data channel did not open");
        return;
    }
    QObject::connect(&peers->phone, &RtcSession::messageReceived, &peers->phone,
                     [&](const DataChannelMessage &message) { peers->phone.send(message); });
    int echoes = 0;
    QObject::connect(&peers->host, &RtcSession::messageReceived, &peers->host,
                     [&](const DataChannelMessage &) { ++echoes; });

    const DataChannelMessage ping{DataMessageType::heartbeat, {{"seq", 1}}};
    std::vector<double> micros;
    for (auto _ : state) {
        const int expected = echoes + 1;
        const auto started = Clock::now();
        peers->host.send(ping);
        if (!spinUntil([&] { return echoes >= expected; }, std::chrono::seconds(5))) {
            state.SkipWithError("echo did not arrive");
            break;
        }
        const std::chrono::duration<double> elapsed = Clock::now() - started;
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
