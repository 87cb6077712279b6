#pragma once

// The WebRTC threads, the peer connection factory and the network manager one session
// uses. Created and destroyed on the GUI thread; calls into the library marshal to its own
// threads.

#include <api/peer_connection_interface.h>
#include <api/scoped_refptr.h>
#include <rtc_base/thread.h>

#include <memory>
#include <string>
#include <vector>

namespace bruneld {

class FixedNetworkManager;

class RtcEngine
{
public:
    RtcEngine();
    ~RtcEngine();
    RtcEngine(const RtcEngine &) = delete;
    RtcEngine &operator=(const RtcEngine &) = delete;

    // A new peer connection gathering candidates on exactly `addresses`. Throws
    // TransportError when the library refuses.
    rtc::scoped_refptr<webrtc::PeerConnectionInterface> createPeerConnection(webrtc::PeerConnectionObserver *observer,
                                                                             const std::vector<std::string> &iceServers,
                                                                             const std::vector<std::string> &addresses);

    rtc::Thread *signalingThread() const { return m_signalingThread.get(); }

private:
    std::unique_ptr<rtc::Thread> m_networkThread;
    std::unique_ptr<rtc::Thread> m_workerThread;
    std::unique_ptr<rtc::Thread> m_signalingThread;
    FixedNetworkManager *m_networkManager = nullptr; // owned by the factory
    rtc::scoped_refptr<webrtc::PeerConnectionFactoryInterface> m_factory;
};

} // namespace bruneld
