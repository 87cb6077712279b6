/*
 * Brings up the three threads WebRTC runs on and one peer connection factory on top of them, then
 * makes peer connections from it on request. The factory owns the network manager, while a plain
 * pointer kept here lets the addresses be replaced before a connection is made. Construction
 * either completes or throws TransportError. Teardown runs the other way round, with the factory
 * going before the threads it uses.
 */
#include "infrastructure/webrtc/internal/rtc_engine.h"

#include "infrastructure/signaling/transport_error.h"
#include "infrastructure/webrtc/internal/fixed_network_manager.h"

#include <api/call/call_factory_interface.h>
#include <api/rtc_event_log/rtc_event_log_factory.h>
#include <api/task_queue/default_task_queue_factory.h>
#include <api/transport/field_trial_based_config.h>
#include <rtc_base/logging.h>

namespace bruneld {

RtcEngine::RtcEngine()
    : m_networkThread(rtc::Thread::CreateWithSocketServer())
    , m_workerThread(rtc::Thread::Create())
    , m_signalingThread(rtc::Thread::Create())
{
    // The library's own log is far too chatty for our stdout; keep its errors only.
    rtc::LogMessage::LogToDebug(rtc::LS_ERROR);
    m_networkThread->SetName("rtc-network", nullptr);
    m_workerThread->SetName("rtc-worker", nullptr);
    m_signalingThread->SetName("rtc-signaling", nullptr);
    // Evaluated left to right, so a thread that fails to start keeps the later ones from being
    // started.
    if (!m_networkThread->Start() || !m_workerThread->Start() || !m_signalingThread->Start())
        throw TransportError("cannot start the WebRTC threads");

    webrtc::PeerConnectionFactoryDependencies dependencies;
    dependencies.network_thread = m_networkThread.get();
    dependencies.worker_thread = m_workerThread.get();
    dependencies.signaling_thread = m_signalingThread.get();
    dependencies.task_queue_factory = webrtc::CreateDefaultTaskQueueFactory();
    dependencies.call_factory = webrtc::CreateCallFactory();
    // Borrows the task queue factory, which must therefore be set by now; both move into the peer
    // connection factory together.
    dependencies.event_log_factory =
        std::make_unique<webrtc::RtcEventLogFactory>(dependencies.task_queue_factory.get());
    dependencies.trials = std::make_unique<webrtc::FieldTrialBasedConfig>();
    auto networkManager = std::make_unique<FixedNetworkManager>();
    // The pointer is taken before the move empties the local owner. It is valid as long as the
    // factory lives.
    m_networkManager = networkManager.get();
    dependencies.network_manager = std::move(networkManager);
    // No media engine: the data channel is all we use.
    m_factory = webrtc::CreateModularPeerConnectionFactory(std::move(dependencies));
    if (!m_factory)
        throw TransportError("cannot create the WebRTC peer connection factory");

    webrtc::PeerConnectionFactoryInterface::Options options;
    // The default mask ignores loopback, which would leave tests without a single candidate;
    // which interfaces to use is decided by the network manager instead.
    options.network_ignore_mask = 0;
    m_factory->SetOptions(options);
}

RtcEngine::~RtcEngine()
{
    // Released while the threads still run, because the factory's destruction does work on them.
    m_factory = nullptr;
    m_signalingThread->Stop();
    m_workerThread->Stop();
    m_networkThread->Stop();
}

rtc::scoped_refptr<webrtc::PeerConnectionInterface> RtcEngine::createPeerConnection(
    webrtc::PeerConnectionObserver *observer, const std::vector<std::string> &iceServers,
    const std::vector<std::string> &addresses)
{
    // Set on the network thread, where the library uses the manager. The call waits for
    // completion, so the addresses may be captured by reference, and they are in place before the
    // connection exists to gather on them.
    m_networkThread->BlockingCall([this, &addresses] { m_networkManager->setAddresses(addresses); });

    webrtc::PeerConnectionInterface::RTCConfiguration configuration;
    configuration.sdp_semantics = webrtc::SdpSemantics::kUnifiedPlan;
    for (const std::string &url : iceServers) {
        // One entry per URL; an empty list leaves the connection with host candidates alone.
        webrtc::PeerConnectionInterface::IceServer server;
        server.urls.push_back(url);
        configuration.servers.push_back(server);
    }
    webrtc::PeerConnectionDependencies dependencies(observer);
    auto result = m_factory->CreatePeerConnectionOrError(configuration, std::move(dependencies));
    if (!result.ok())
        throw TransportError(std::string("cannot create a peer connection: ") + result.error().message());
    return result.MoveValue();
}

} // namespace bruneld
