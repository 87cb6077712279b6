#include "host_harness.h"

#include "fuzz_check.h"
#include "fuzz_support.h"

#include "state/seed_workspace.h"
#include "support/run_task.h"

#include <QDir>

#include <chrono>
#include <optional>
#include <utility>

namespace bruneld::fuzz {

QCoro::Task<PeerDescription> CountingPeerSession::createOffer()
{
    co_return PeerDescription{.sdp = "v=0 fuzz offer", .type = "offer"};
}

QCoro::Task<void> CountingPeerSession::setRemoteAnswer(PeerDescription)
{
    co_return;
}

QCoro::Task<void> CountingPeerSession::addIceCandidate(PeerCandidate)
{
    co_return;
}

bool CountingPeerSession::send(const DataChannelMessage &message)
{
    if (!m_open)
        return false;
    // What the host sends must always travel: an object body, an encoding that decodes again.
    FUZZ_CHECK(message.data.is_object());
    FUZZ_CHECK(DataChannelMessage::decode(message.encode()).type == message.type);
    ++m_sent;
    return true;
}

QCoro::Task<void> CountingPeerSession::close()
{
    m_open = false;
    co_return;
}

void CountingPeerSession::openChannel()
{
    m_open = true;
    Q_EMIT dataChannelOpened();
}

QCoro::Task<std::vector<Device>> MemoryWorkspaceStore::loadDevices()
{
    co_return std::vector<Device>{};
}

QCoro::Task<std::vector<Profile>> MemoryWorkspaceStore::loadProfiles()
{
    co_return std::vector<Profile>{};
}

QCoro::Task<void> MemoryWorkspaceStore::saveDevice(Device device)
{
    m_devices[device.id] = std::move(device);
    co_return;
}

QCoro::Task<void> MemoryWorkspaceStore::saveProfile(Profile profile)
{
    m_profiles[profile.id] = std::move(profile);
    co_return;
}

QCoro::Task<void> MemoryWorkspaceStore::deleteDevice(std::string deviceId)
{
    m_devices.erase(deviceId);
    co_return;
}

QCoro::Task<void> MemoryWorkspaceStore::deleteProfile(std::string profileId)
{
    m_profiles.erase(profileId);
    co_return;
}

HostHarness::HostHarness()
{
    ensureApplication();
    const QString home = freshFolder(QStringLiteral("home"));
    m_receiveFolder = freshFolder(QStringLiteral("received"));

    HostState::Options options;
    options.signalingPort = 0;
    options.localAddresses = [] { return std::vector<std::string>{"127.0.0.1"}; };
    options.makePeerSession = [this] {
        auto session = std::make_unique<CountingPeerSession>();
        m_peer = session.get();
        return session;
    };
    // The default receive folder and any other lookup stay inside the temporary folder.
    options.environment = [home](const char *name) -> std::optional<std::string> {
        if (std::string_view(name) == "HOME" || std::string_view(name) == "USERPROFILE")
            return home.toStdString();
        return std::nullopt;
    };
    m_host = createSeedHostState(m_timers, m_automation, std::move(options));
    m_host->setMediaReceiveDirectoryPath(m_receiveFolder.toStdString());
    test::runTask(m_host->initPersistence(m_store));
    test::runTask(m_host->startHosting());
    FUZZ_CHECK(m_peer != nullptr);
    FUZZ_CHECK(m_host->signalingPort() != 0);
}

HostHarness::~HostHarness() = default;

void HostHarness::afterInput()
{
    m_timers.advance(std::chrono::seconds(1));
    QCoreApplication::processEvents();
    m_automation.clear();
    if (++m_inputs % 512 == 0)
        freshFolder(QStringLiteral("received"));
}

} // namespace bruneld::fuzz
