/*
 * Turns link states into at most one loss report: failure reports at once, while a disconnection
 * starts a timer that a return to checking or connected cancels.
 */
#include "infrastructure/webrtc/peer_link_watch.h"

namespace bruneld {

PeerLinkWatch::PeerLinkWatch(TimerSource &timers, std::function<void(const std::string &reason)> lost)
    : m_timers(timers)
    , m_lost(std::move(lost))
{
}

PeerLinkWatch::~PeerLinkWatch() = default;

void PeerLinkWatch::update(PeerLinkState state)
{
    if (m_reported)
        return;
    switch (state) {
    case PeerLinkState::checking:
    case PeerLinkState::connected:
        // Back within the grace: the link lives on.
        m_grace.reset();
        return;
    case PeerLinkState::disconnected:
        // A repeated disconnected state leaves the running timer alone; restarting it would push
        // the report back each time.
        if (!m_grace)
            m_grace = m_timers.singleShot(disconnectedGrace, [this] {
                report("no answer from the peer for " + std::to_string(disconnectedGrace.count()) + " s");
            });
        return;
    case PeerLinkState::failed:
        report("ICE connection failed");
        return;
    case PeerLinkState::closed:
        // Closed by our own side: nobody is told.
        m_grace.reset();
        // Shares the flag with a real report, so later updates return at the top.
        m_reported = true;
        return;
    }
}

void PeerLinkWatch::report(const std::string &reason)
{
    if (m_reported)
        return;
    // Set before the callback, so an update made from inside it does nothing.
    m_reported = true;
    m_grace.reset();
    if (m_lost)
        m_lost(reason);
}

} // namespace bruneld
