#pragma once

// A host state on 127.0.0.1 with a manual clock, an in-memory store and scripted phones made
// from the project's own signaling client.

#include "infrastructure/signaling/signaling_client.h"
#include "shared/runtime/completion.h"
#include "shared/runtime/timer_source.h"
#include "state/host/workspace_store.h"
#include "state/host_state.h"
#include "state/host_state_parts.h"
#include "state/seeds/seed_workspace.h"
#include "support/recording_host_automation.h"

#include "support/log_capture.h"
#include "support/pending_pairing.h"
#include "support/pool_work.h"
#include "support/run_task.h"
#include "support/test_certificate.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QTest>
#include <QWebSocket>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace bruneld::test {

// Keeps records by id as the database does: a save replaces the record of its id in place or
// adds it at the end, a load returns what is kept. Unlike the database it keeps a device's
// presence, so that a test can start with a phone shown as connected. Tests set what a start
// loads in storedDevices and storedProfiles; the last save and every delete of each id are kept
// apart for them to read. Saves can be held back to test interleaving.
class MemoryWorkspaceStore final : public WorkspaceStore
{
public:
    std::vector<Device> storedDevices;
    std::vector<Profile> storedProfiles;
    std::map<std::string, Device> devices;
    std::map<std::string, Profile> profiles;
    std::vector<std::string> deletedDevices;
    std::vector<std::string> deletedProfiles;
    int saveCalls = 0;
    std::optional<Completion<bool>> gate; // while set, every save waits for it
    std::string failSavesWith;
    std::vector<std::string> unreadable; // device rows the store could not read

    QCoro::Task<std::vector<Device>> loadDevices() override { co_return std::vector<Device>(storedDevices); }
    QCoro::Task<std::vector<Profile>> loadProfiles() override { co_return std::vector<Profile>(storedProfiles); }
    QCoro::Task<void> saveDevice(Device device) override
    {
        co_await waitAtGate();
        keep(storedDevices, device);
        devices[device.id] = std::move(device);
    }
    QCoro::Task<void> saveProfile(Profile profile) override
    {
        co_await waitAtGate();
        keep(storedProfiles, profile);
        profiles[profile.id] = std::move(profile);
    }
    QCoro::Task<void> deleteDevice(std::string deviceId) override
    {
        std::erase_if(storedDevices, [&](const Device &device) { return device.id == deviceId; });
        devices.erase(deviceId);
        deletedDevices.push_back(deviceId);
        co_return;
    }
    QCoro::Task<void> deleteProfile(std::string profileId) override
    {
        std::erase_if(storedProfiles, [&](const Profile &profile) { return profile.id == profileId; });
        profiles.erase(profileId);
        deletedProfiles.push_back(profileId);
        co_return;
    }

    std::vector<std::string> unreadableDeviceIds() const override { return unreadable; }

    void holdSaves() { gate = Completion<bool>(); }
    void releaseSaves()
    {
        auto held = std::exchange(gate, std::nullopt);
        if (held)
            held->resolve(true);
    }

private:
    template <typename Record>
    static void keep(std::vector<Record> &records, const Record &record)
    {
        const auto found =
            std::find_if(records.begin(), records.end(), [&](const Record &each) { return each.id == record.id; });
        if (found == records.end())
            records.push_back(record);
        else
            *found = record;
    }
    QCoro::Task<void> waitAtGate()
    {
        ++saveCalls;
        if (gate) {
            const Completion<bool> held = *gate;
            co_await held;
        }
        if (!failSavesWith.empty())
            throw std::runtime_error(failSavesWith);
    }
};

// Stands in for the WebRTC session: records what the host asks of it.
class ScriptedPeerSession final : public PeerSession
{
public:
    std::vector<SessionDescription> answers;
    std::vector<IceCandidate> remoteCandidates;
    std::vector<DataChannelMessage> sent;
    int offers = 0;
    int closes = 0;
    bool open = false;

    QCoro::Task<SessionDescription> createOffer() override
    {
        ++offers;
        co_return SessionDescription{.sdp = "v=0 offer " + std::to_string(offers), .type = "offer"};
    }
    QCoro::Task<void> setRemoteAnswer(SessionDescription answer) override
    {
        answers.push_back(std::move(answer));
        co_return;
    }
    QCoro::Task<void> addIceCandidate(IceCandidate candidate) override
    {
        remoteCandidates.push_back(std::move(candidate));
        co_return;
    }
    bool send(const DataChannelMessage &message) override
    {
        if (!open)
            return false;
        sent.push_back(message);
        return true;
    }
    bool isOpen() const override { return open; }
    QCoro::Task<void> close() override
    {
        ++closes;
        open = false;
        if (closeGate) {
            const Completion<bool> held = *closeGate;
            co_await held;
        }
    }

    void openChannel()
    {
        open = true;
        Q_EMIT dataChannelOpened();
    }
    // The phone or the network ended the channel.
    void closeChannelFromPeer()
    {
        open = false;
        Q_EMIT dataChannelClosed();
    }
    // The phone stopped answering: the link failed while the channel still counts as open.
    void loseLink() { Q_EMIT connectionLost(); }
    void holdCloses() { closeGate = Completion<bool>(); }
    void releaseCloses()
    {
        if (auto held = std::exchange(closeGate, std::nullopt))
            held->resolve(true);
    }

    std::optional<Completion<bool>> closeGate; // while set, close() waits for it
};

// A phone made of our own signaling client, remembering everything the host sent it. With the
// host's certificate fingerprint it connects over TLS, pinned to it, else in plain.
class ScriptedPhone
{
public:
    explicit ScriptedPhone(std::uint16_t port, const std::string &fingerprint = {})
        : m_url((fingerprint.empty() ? "http://127.0.0.1:" : "wss://127.0.0.1:") + std::to_string(port))
    {
        QObject::connect(&client, &SignalingClient::messageReceived, &client,
                         [this](const SignalingMessage &message) { received.push_back(message); });
        runTask(client.connect(m_url, fingerprint));
    }

    void pair(const std::string &token, const std::string &deviceId, const std::string &deviceName,
              const std::string &deviceToken = {})
    {
        Json body{{"token", token}, {"deviceId", deviceId}, {"deviceName", deviceName}};
        if (!deviceToken.empty())
            body["deviceToken"] = deviceToken;
        send(SignalingType::pairRequest, std::move(body));
    }
    void send(SignalingType type, Json body = Json::object())
    {
        client.send(SignalingMessage{.type = type, .data = std::move(body)});
    }

    std::vector<SignalingType> types() const
    {
        std::vector<SignalingType> result;
        for (const auto &message : received)
            result.push_back(message.type);
        return result;
    }
    const SignalingMessage *first(SignalingType type) const
    {
        const auto found = std::find_if(received.begin(), received.end(),
                                        [&](const SignalingMessage &message) { return message.type == type; });
        return found == received.end() ? nullptr : &*found;
    }
    bool waitFor(SignalingType type, int timeoutMs = 5000) const
    {
        return QTest::qWaitFor([&] { return first(type) != nullptr; }, timeoutMs);
    }

    // Two pings, each answered by the host's socket once it has read every frame before it. The
    // host handles a frame in a posted event before the pong can reach us, so after the first
    // answer it has handled all this phone sent; what it sent meanwhile is ahead of the second
    // answer. False when the connection is gone (nothing more is in flight then) or the host
    // did not answer.
    bool roundTrip(int timeoutMs = 5000)
    {
        QWebSocket *socket = client.findChild<QWebSocket *>();
        if (!socket || !client.isConnected())
            return false;
        int answers = 0;
        const QMetaObject::Connection counting =
            QObject::connect(socket, &QWebSocket::pong, socket, [&answers] { ++answers; });
        const QPointer<QWebSocket> alive(socket);
        bool answered = true;
        for (int ping = 1; ping <= 2 && answered; ++ping) {
            socket->ping();
            answered = QTest::qWaitFor([&] { return !alive || !client.isConnected() || answers >= ping; }, timeoutMs)
                       && alive && client.isConnected();
        }
        if (alive)
            QObject::disconnect(counting);
        QCoreApplication::processEvents();
        return answered;
    }

    SignalingClient client;
    std::vector<SignalingMessage> received;

private:
    std::string m_url;
};

// Starts the task and sets `done` when it has finished (also by an exception).
inline QCoro::Task<void> awaitAndMark(QCoro::Task<void> task, bool &done)
{
    try {
        co_await std::move(task);
    } catch (...) {
    }
    done = true;
}

class HostStateTest : public ::testing::Test
{
protected:
    HostStateTest()
    {
        host = createSeedHostState(timers, automation, scriptedOptions());
        QObject::connect(host.get(), &HostState::changed, [this] { ++notifications; });
    }

    // Work a test started without awaiting (a save pass, a folder reload) ends while the host
    // still exists; listeners a test connected to it may be gone by then.
    ~HostStateTest() override
    {
        if (host)
            host->disconnect();
        settleEvents();
    }

    // Loopback only, with the scripted peer session; tests that build their own host start here.
    HostState::Options scriptedOptions()
    {
        HostState::Options options;
        options.signalingPort = 0;
        options.signalingListenAddress = "127.0.0.1";
        options.certificateFile = testCertificateFile();
        options.localAddresses = [] { return std::vector<std::string>{"127.0.0.1"}; };
        options.makePeerSession = [this] {
            auto session = std::make_unique<ScriptedPeerSession>();
            peer = session.get();
            return session;
        };
        return options;
    }

    void startHosting(bool withStore = true)
    {
        if (withStore)
            runTask(host->initPersistence(store));
        runTask(host->startHosting());
    }

    std::string token() const { return pairingSession(*host).payload.token; }

    // Over TLS, pinned to the host's certificate, as the project's phone connects.
    std::unique_ptr<ScriptedPhone> connectPhone()
    {
        return std::make_unique<ScriptedPhone>(signalingPort(*host), pairingSession(*host).payload.fingerprint);
    }
    // A phone that speaks no TLS.
    std::unique_ptr<ScriptedPhone> connectPlainPhone() { return std::make_unique<ScriptedPhone>(signalingPort(*host)); }

    // Queued signals and zero timers delivered, pool work ended and its results in, deleteLater's
    // deletions done (outside a running loop only an explicit send delivers those). The memory
    // store and the scripted session finish at once, so a detached task has run to its next wait
    // on the network, a gate or the manual clock by then.
    static void settleEvents()
    {
        for (int pass = 0; pass < 3; ++pass) {
            (void)poolWorkDelivered();
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    // Everything each phone sent has been handled and what the host sent back has arrived.
    template <typename... Phones>
    static void settleWith(Phones &...phones)
    {
        ((void)phones.roundTrip(), ...);
        settleEvents();
    }

    // Closes the phone's socket and waits until the host has let it go, and settles.
    bool closeAndSettle(ScriptedPhone &phone, int timeoutMs = 5000)
    {
        bool gone = false;
        const QMetaObject::Connection watching = QObject::connect(&HostStateParts::link(*host), &PhoneLink::clientGone,
                                                                  [&gone](SignalingClientId) { gone = true; });
        runTask(phone.client.disconnect());
        const bool seen = waitUntil([&] { return gone; }, timeoutMs);
        QObject::disconnect(watching);
        settleEvents();
        return seen;
    }

    bool waitUntil(const std::function<bool()> &condition, int timeoutMs = 5000)
    {
        return QTest::qWaitFor(condition, timeoutMs);
    }

    std::optional<Device> device(const std::string &id) const
    {
        for (const Device &candidate : host->devices())
            if (candidate.id == id)
                return candidate;
        return std::nullopt;
    }

    // A phone that asked with the current token and was approved; returns its device secret.
    std::string pairAndApprove(ScriptedPhone &phone, const std::string &deviceId)
    {
        phone.pair(token(), deviceId, "Phone " + deviceId);
        EXPECT_TRUE(waitUntil([&] { return pendingDevice(*host).has_value(); }));
        runTask(approvePendingDevice(*host));
        EXPECT_TRUE(phone.waitFor(SignalingType::sdpOffer));
        const SignalingMessage *accepted = phone.first(SignalingType::pairAccepted);
        return accepted ? accepted->data.value("deviceToken", std::string()) : std::string();
    }

    LogCapture log;
    ManualTimerSource timers;
    RecordingHostAutomation automation;
    MemoryWorkspaceStore store;
    ScriptedPeerSession *peer = nullptr;
    std::unique_ptr<HostState> host;
    int notifications = 0;
};

} // namespace bruneld::test
