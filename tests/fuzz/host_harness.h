#pragma once

// A started host state for the fuzz targets, built as a test builds one: the seed workspace, a
// manual clock, recorded automation, a store in memory, a peer session that only counts, the
// signaling server on a port the system picks and every file it writes in a temporary folder.

#include "shared/runtime/timer_source.h"
#include "state/host/peer_session.h"
#include "state/host/workspace_store.h"
#include "state/host_state.h"
#include "support/recording_host_automation.h"

#include <QString>
#include <QWebSocket>

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace bruneld::fuzz {

class CountingPeerSession final : public PeerSession
{
public:
    QCoro::Task<SessionDescription> createOffer() override;
    QCoro::Task<void> setRemoteAnswer(SessionDescription answer) override;
    QCoro::Task<void> addIceCandidate(IceCandidate candidate) override;
    bool send(const DataChannelMessage &message) override;
    bool isOpen() const override { return m_open; }
    QCoro::Task<void> close() override;

    // The phone's end opened the channel / sent a message on it.
    void openChannel();
    void deliver(const DataChannelMessage &message) { Q_EMIT messageReceived(message); }

    std::size_t sentCount() const { return m_sent; }

private:
    bool m_open = false;
    std::size_t m_sent = 0;
};

// Keeps the last save of each record.
class MemoryWorkspaceStore final : public WorkspaceStore
{
public:
    QCoro::Task<std::vector<Device>> loadDevices() override;
    QCoro::Task<std::vector<Profile>> loadProfiles() override;
    QCoro::Task<void> saveDevice(Device device) override;
    QCoro::Task<void> saveProfile(Profile profile) override;
    QCoro::Task<void> deleteDevice(std::string deviceId) override;
    QCoro::Task<void> deleteProfile(std::string profileId) override;

private:
    std::map<std::string, Device> m_devices;
    std::map<std::string, Profile> m_profiles;
};

class HostHarness
{
public:
    HostHarness();
    ~HostHarness();

    HostState &host() { return *m_host; }
    CountingPeerSession &peer() { return *m_peer; }

    // After each input: time moves on a second (timers due fire), the wheel clicks asked for are
    // checked against the input's time limit, every file written is checked to be where it may
    // be, recorded calls are dropped and now and then the received files are removed.
    void afterInput();

private:
    void checkWheelClicks();
    void checkWrittenFiles();

    ManualTimerSource m_timers;
    RecordingHostAutomation m_automation;
    MemoryWorkspaceStore m_store;
    CountingPeerSession *m_peer = nullptr;
    std::unique_ptr<HostState> m_host;
    QString m_receiveFolder;
    std::size_t m_inputs = 0;
    // Wheel units not yet a whole notch, carried as the X11 backend carries them.
    std::int64_t m_verticalUnits = 0;
    std::int64_t m_horizontalUnits = 0;
};

// Every device the host keeps, and the one waiting for approval: a peer's device name is cut to
// 64 characters where it is read and a longer id than 128 is refused, so a megabyte name does
// not live on in the host's records, its screens and its log; the name stays on one line as
// written (no controls, line breaks or bidirectional controls). Aborts otherwise.
void checkDevices(HostState &host);

// A phone on a real WebSocket to the host's signaling server on 127.0.0.1, paired and approved
// at construction under the id "fuzz-phone". In text it sends, "@token@" stands for the current
// pairing token and "@secret@" for its device secret.
class FuzzPhone
{
public:
    static constexpr std::string_view deviceId = "fuzz-phone";

    explicit FuzzPhone(HostHarness &harness);

    // Connected, and the host's current client under its own id (asks again with its secret).
    void becomeCurrent();
    void sendText(std::string text);
    // Sends a frame that only logs a marker key and waits for it in the log: the frames before
    // it have been handled. The host must answer within seconds whatever came before.
    void waitUntilHandled();
    // Approves the pending request as the user would; a secret handed out for our own id is
    // kept (the fuzzer also asks for other ids on this socket).
    void approvePending();

    HostState &host() { return m_harness.host(); }

private:
    void connect();

    HostHarness &m_harness;
    QWebSocket m_socket;
    std::string m_secret;
    std::string m_issuedSecret;
    std::uint64_t m_issuedSecrets = 0;
    // A signaling message is small (SDP a few KiB): a host may refuse frames beyond this.
    static constexpr std::size_t largeFrame = 64 * 1024;

    std::string m_marker;
    std::size_t m_largestFrame = 0;
    bool m_markerSeen = false;
    std::uint64_t m_markers = 0;
};

} // namespace bruneld::fuzz
