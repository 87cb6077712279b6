#pragma once

// A phone peer session the test drives by hand: it answers every offer with a fixed answer,
// keeps what the phone sent while its channel is open, and opens, closes or loses the channel
// when told to.

#include "state/mobile/phone_peer_session.h"

#include <QPointer>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace bruneld::test {

// No signals of its own: it emits the interface's.
class ScriptedPeer final : public PhonePeerSession
{
public:
    QCoro::Task<SessionDescription> acceptOffer(SessionDescription offer) override
    {
        offers.push_back(offer);
        co_return SessionDescription{.sdp = "answer-sdp", .type = "answer"};
    }
    QCoro::Task<void> addIceCandidate(IceCandidate candidate) override
    {
        candidates.push_back(std::move(candidate));
        co_return;
    }
    bool send(const DataChannelMessage &message) override
    {
        if (!open)
            return false;
        sent.push_back(message);
        if (closeAfterSends > 0 && int(sent.size()) >= closeAfterSends)
            open = false;
        return true;
    }
    bool isOpen() const override { return open; }
    QCoro::Task<bool> waitForQueuedAtMost(std::uint64_t) override { co_return open; }
    QCoro::Task<void> close() override
    {
        open = false;
        ++closes;
        if (onClose)
            onClose();
        co_return;
    }

    void openChannel()
    {
        open = true;
        Q_EMIT dataChannelOpened();
    }
    int count(DataMessageType type) const
    {
        return int(std::count_if(sent.begin(), sent.end(),
                                 [&](const DataChannelMessage &message) { return message.type == type; }));
    }

    bool open = false;
    // When set, the channel closes after that many messages were sent.
    int closeAfterSends = 0;
    int closes = 0;
    std::function<void()> onClose;
    std::vector<SessionDescription> offers;
    std::vector<IceCandidate> candidates;
    std::vector<DataChannelMessage> sent;
};

// Makes scripted peers and keeps a guarded pointer to each: the session deletes them later.
struct ScriptedPeers
{
    std::vector<QPointer<ScriptedPeer>> made;
    int closes = 0; // of all of them

    std::function<std::unique_ptr<PhonePeerSession>()> factory()
    {
        return [this] {
            auto peer = std::make_unique<ScriptedPeer>();
            peer->onClose = [this] { ++closes; };
            made.emplace_back(peer.get());
            return peer;
        };
    }
    ScriptedPeer *last() const { return made.empty() ? nullptr : made.back().data(); }
};

} // namespace bruneld::test
