#pragma once

// Two WebRTC sessions joined on loopback in one process, for benchmarks of what travels over the
// data channel. Offer, answer and candidates are handed across directly: signaling is not what
// is measured.

#include "infrastructure/webrtc/rtc_session.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <vector>

namespace bruneld::bench {

using Clock = std::chrono::steady_clock;

inline QCoreApplication &application()
{
    static int argc = 1;
    static char name[] = "bench";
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

struct Peers
{
    RtcSession host{RtcSession::loopbackOptions()};
    RtcSession phone{RtcSession::loopbackOptions()};
    std::vector<QCoro::Task<void>> tasks;

    bool connect()
    {
        QObject::connect(&host, &RtcSession::localCandidate, &host,
                         [this](const IceCandidate &c) { tasks.push_back(phone.addIceCandidate(c)); });
        QObject::connect(&phone, &RtcSession::localCandidate, &phone,
                         [this](const IceCandidate &c) { tasks.push_back(host.addIceCandidate(c)); });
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

} // namespace bruneld::bench
