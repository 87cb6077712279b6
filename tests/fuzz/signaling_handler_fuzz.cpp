// Arbitrary signaling frames from a phone that is the host's current client, sent over a real
// WebSocket on 127.0.0.1 so they take the server's path into the host. In the input "@token@"
// stands for the current pairing token and "@secret@" for the phone's device secret, so the
// fuzzer reaches the trusted paths too. A request left waiting for approval is approved or
// rejected as the user would. After each frame a marker frame must come through: the host
// keeps answering whatever came before.

#include "fuzz_check.h"
#include "fuzz_support.h"
#include "host_harness.h"

#include "infrastructure/signaling/envelope.h"
#include "shared/log.h"
#include "support/run_task.h"

#include <QUrl>
#include <QWebSocket>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

using namespace std::chrono_literals;

constexpr std::string_view kPhoneId = "fuzz-phone";

void replaceAll(std::string &text, std::string_view from, std::string_view to)
{
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

class Phone
{
public:
    explicit Phone(bruneld::fuzz::HostHarness &harness) : m_harness(harness)
    {
        QObject::connect(&m_socket, &QWebSocket::textMessageReceived, [this](const QString &text) {
            try {
                const auto message = bruneld::SignalingMessage::decode(text.toStdString());
                if (message.type == bruneld::SignalingType::pairAccepted && message.data.contains("deviceToken")) {
                    m_issuedSecret = message.data.value("deviceToken", std::string());
                    ++m_issuedSecrets;
                }
            } catch (const bruneld::EnvelopeError &) {
                FUZZ_CHECK(!"the host sent a frame that is no envelope");
            }
        });
        bruneld::setLogSink([this](std::string_view line) {
            if (!m_marker.empty() && line.find(m_marker) != std::string_view::npos)
                m_markerSeen = true;
        });
        connect();
        // First pairing with the code shown, approved on the host.
        sendText(R"({"t":"pairRequest","d":{"token":"@token@","deviceId":"fuzz-phone","deviceName":"Fuzz"}})");
        FUZZ_CHECK(bruneld::fuzz::processEventsUntil([&] { return host().pendingDevice().has_value(); }, 5s));
        approvePending();
        FUZZ_CHECK(!m_secret.empty());
    }

    // Approves as the user would; the secret handed out is ours when the request was made
    // under our id (the fuzzer also asks for other ids on this socket).
    void approvePending()
    {
        const std::string deviceId = host().pendingDevice()->id;
        const std::uint64_t issuedBefore = m_issuedSecrets;
        bruneld::test::runTask(host().approvePendingDevice(), 5s);
        if (host().currentDeviceId() != deviceId)
            return;
        FUZZ_CHECK(bruneld::fuzz::processEventsUntil([&] { return m_issuedSecrets > issuedBefore; }, 5s));
        if (deviceId == kPhoneId)
            m_secret = m_issuedSecret;
    }

    // Connected, and the host's current client under our own id.
    void becomeCurrent()
    {
        if (m_socket.state() != QAbstractSocket::ConnectedState)
            connect();
        if (host().currentDeviceId() == std::string(kPhoneId))
            return;
        sendText(R"({"t":"pairRequest","d":{"deviceId":"fuzz-phone","deviceName":"Fuzz","deviceToken":"@secret@"}})");
        FUZZ_CHECK(bruneld::fuzz::processEventsUntil(
            [&] { return host().currentDeviceId() == std::string(kPhoneId); }, 5s));
    }

    void sendText(std::string text)
    {
        replaceAll(text, "@token@", host().pairingSession().payload.token);
        replaceAll(text, "@secret@", m_secret);
        m_socket.sendTextMessage(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    }

    // A frame that only logs its key; seen in the log once the frames before it were handled.
    void waitUntilHandled()
    {
        m_marker = "fuzzMarker" + std::to_string(++m_markers);
        m_markerSeen = false;
        sendText(R"({"t":"iceCandidate","d":{")" + m_marker + R"(":null}})");
        FUZZ_CHECK(bruneld::fuzz::processEventsUntil([&] { return m_markerSeen; }, 5s));
        m_marker.clear();
    }

    bruneld::HostState &host() { return m_harness.host(); }
    void afterInput() { m_harness.afterInput(); }

private:
    void connect()
    {
        m_socket.abort();
        m_socket.open(QUrl(QStringLiteral("ws://127.0.0.1:%1").arg(host().signalingPort())));
        FUZZ_CHECK(bruneld::fuzz::processEventsUntil(
            [&] { return m_socket.state() == QAbstractSocket::ConnectedState; }, 5s));
    }

    bruneld::fuzz::HostHarness &m_harness;
    QWebSocket m_socket;
    std::string m_secret;
    std::string m_issuedSecret;
    std::uint64_t m_issuedSecrets = 0;
    std::string m_marker;
    bool m_markerSeen = false;
    std::uint64_t m_markers = 0;
};

Phone &phone()
{
    // Kept to the end of the process, as the host it talks to.
    static auto *harness = new bruneld::fuzz::HostHarness();
    static auto *instance = new Phone(*harness);
    return *instance;
}

void settlePendingRequest(Phone &client, bool approve)
{
    if (!client.host().pendingDevice())
        return;
    if (approve)
        client.approvePending();
    else
        client.host().rejectPendingDevice();
}

// New ids pile up across inputs; the oldest go once there are many.
void forgetSomeDevices(bruneld::HostState &host)
{
    const auto devices = host.devices();
    if (devices.size() <= 64)
        return;
    for (const bruneld::Device &device : devices)
        if (device.id != kPhoneId && host.currentDeviceId() != device.id)
            bruneld::test::runTask(host.removeDevice(device.id), 5s);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    Phone &client = phone();
    client.becomeCurrent();
    client.sendText(std::string(reinterpret_cast<const char *>(data), size));
    client.waitUntilHandled();
    settlePendingRequest(client, size % 2 == 0);
    forgetSomeDevices(client.host());
    client.afterInput();
    return 0;
}
