// A phone for tests and benchmarks, made of the project's own signaling client and WebRTC session
// (host candidates on one address, 127.0.0.1 unless told, no STUN). It runs the steps given on the command line one
// after another and prints one JSON object per line on stdout for each thing it saw or measured; a failed step prints
// {"event":"error",...} and ends the program with status 1.
//
//   test_phone (--payload JSON | --payload-file FILE | --qr PNG) [options] STEP...
//
// Options: --device-id ID, --device-name NAME, --device-secret SECRET (a saved "deviceToken"),
//          --timeout-ms N (limit of each wait, default 30000), --host-pid PID (for "rss"),
//          --candidate-address IPV4 (the one address ICE gathers on, default 127.0.0.1),
//          --signaling-url URL (tried in place of the payload's addresses; may be repeated),
//          --plain (a phone that speaks no TLS: only the payload's ws:// and http:// addresses,
//          nothing pinned). Otherwise a payload with a certificate fingerprint is reached over
//          wss:// alone, pinned to it, as the project's phone does.
// Steps:
//   pair                        connect, ask to pair, answer the offer, wait for the channel
//   wait-sync                   wait for the next profileSync and the full timerSync after it
//   wait-label:TEXT             wait for a profileSync whose profiles hold an action labelled
//                               TEXT; prints its revision and reason
//   press:ACTION[:PROFILE]      executeAction, wait for its actionResult
//   presses:ACTION:PROFILE:N    N presses one after another; prints latency figures and how
//                               many results reported a failure
//   pings:N                     N heartbeats one after another (the raw channel round trip)
//   reconnects:N                N times: disconnect, then pair again with the device secret the
//                               host gave (a trusted phone coming back); prints the times from
//                               the start of the connection to the open channel
//   trackpad:JSON               one trackpadEvent with that body
//   upload:FILE[:MEDIATYPE]     transferStart, 49,152-byte chunks, transferComplete; waits for
//                               "completed" or "failed"
//   sync-settings:PROFILE       syncSettings with that active profile, waits for its profileSync
//   rss                         the resident memory of --host-pid
//   sleep:MS                    let the event loop run that long
//   disconnect                  send disconnect, close the channel and the socket

#include "domain/json.h"
#include "domain/pairing_payload.h"
#include "infrastructure/signaling/signaling_client.h"
#include "infrastructure/webrtc/rtc_session.h"

#include "support/ice_candidate_body.h"
#include "support/qr_decode.h"
#include "support/run_task.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHostAddress>
#include <QImage>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <deque>
#include <fstream>
#include <functional>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace bruneld::test {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kChunkBytes = 49152;

class StepError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

void print(Json line)
{
    std::cout << line.dump() << '\n' << std::flush;
}

std::int64_t microsSince(Clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count();
}

// Nearest-rank percentile of sorted samples.
std::int64_t percentile(const std::vector<std::int64_t> &sorted, double fraction)
{
    if (sorted.empty())
        return 0;
    const auto rank = static_cast<std::size_t>(fraction * static_cast<double>(sorted.size()) + 0.999999);
    return sorted[std::clamp<std::size_t>(rank, 1, sorted.size()) - 1];
}

Json latencyFigures(std::vector<std::int64_t> samples)
{
    std::sort(samples.begin(), samples.end());
    std::int64_t total = 0;
    for (const auto sample : samples)
        total += sample;
    return Json{{"samples", samples.size()},
                {"medianUs", percentile(samples, 0.5)},
                {"p90Us", percentile(samples, 0.9)},
                {"p99Us", percentile(samples, 0.99)},
                {"maxUs", samples.empty() ? 0 : samples.back()},
                {"meanUs", samples.empty() ? 0 : total / std::int64_t(samples.size())}};
}

std::vector<std::string> splitOnce(const std::string &text, char separator, std::size_t maxParts)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (parts.size() + 1 < maxParts) {
        const auto at = text.find(separator, start);
        if (at == std::string::npos)
            break;
        parts.push_back(text.substr(start, at - start));
        start = at + 1;
    }
    parts.push_back(text.substr(start));
    return parts;
}

long parseCount(const std::string &text, const std::string &step)
{
    try {
        std::size_t used = 0;
        const long value = std::stol(text, &used);
        if (used == text.size() && value >= 0)
            return value;
    } catch (const std::exception &) {
    }
    throw StepError("bad number \"" + text + "\" in " + step);
}

std::optional<long> residentKilobytes(long pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.starts_with("VmRSS:"))
            return std::stol(line.substr(6));
    return std::nullopt;
}

class TestPhone
{
public:
    struct Settings
    {
        PairingPayload payload;
        std::string deviceId = "mob-test-phone";
        std::string deviceName = "Test phone";
        std::string deviceSecret;
        int timeoutMs = 30000;
        long hostPid = 0;
        std::string candidateAddress = "127.0.0.1";
        bool plain = false;
        // --signaling-url: tried as given.
        std::vector<std::string> urls;
    };

    explicit TestPhone(Settings settings) : m_settings(std::move(settings)), m_rtc(rtcOptions(m_settings))
    {
        QObject::connect(&m_rtc, &RtcSession::messageReceived, &m_rtc,
                         [this](const DataChannelMessage &message) { m_data.push_back(message); });
        QObject::connect(&m_rtc, &RtcSession::localCandidate, &m_rtc, [this](const IceCandidate &candidate) {
            if (m_signaling)
                m_signaling->send(
                    SignalingMessage{.type = SignalingType::iceCandidate, .data = candidateBody(candidate)});
        });
        QObject::connect(&m_rtc, &RtcSession::dataChannelOpened, &m_rtc, [this] { m_channelOpen = true; });
    }

    void run(const std::string &step)
    {
        const auto parts = splitOnce(step, ':', 2);
        const std::string &verb = parts[0];
        const std::string argument = parts.size() > 1 ? parts[1] : std::string();
        if (verb == "pair")
            pair();
        else if (verb == "wait-sync")
            waitSync();
        else if (verb == "wait-label")
            waitLabel(argument);
        else if (verb == "press") {
            const auto args = splitOnce(argument, ':', 2);
            press(args[0], args.size() > 1 ? args[1] : std::string(), true);
        } else if (verb == "presses") {
            const auto args = splitOnce(argument, ':', 3);
            if (args.size() != 3)
                throw StepError("presses needs ACTION:PROFILE:N");
            presses(args[0], args[1], parseCount(args[2], step));
        } else if (verb == "pings")
            pings(parseCount(argument, step));
        else if (verb == "reconnects")
            reconnects(parseCount(argument, step));
        else if (verb == "trackpad")
            trackpad(argument);
        else if (verb == "upload") {
            const auto args = splitOnce(argument, ':', 2);
            upload(args[0], args.size() > 1 ? args[1] : std::string("file"));
        } else if (verb == "sync-settings")
            syncSettings(argument);
        else if (verb == "rss")
            rss();
        else if (verb == "sleep")
            QTest::qWait(int(parseCount(argument, step)));
        else if (verb == "disconnect")
            disconnect();
        else
            throw StepError("unknown step \"" + step + "\"");
    }

    // Best effort at the end of any run, also a failed one: the host should not keep a dead peer.
    void shutDown()
    {
        try {
            if (m_signaling && m_signaling->isConnected())
                disconnect();
        } catch (const std::exception &) {
        }
    }

private:
    void pair()
    {
        const auto started = Clock::now();
        connectSignaling();
        Json body{{"token", m_settings.payload.token},
                  {"deviceId", m_settings.deviceId},
                  {"deviceName", m_settings.deviceName}};
        if (!m_settings.deviceSecret.empty())
            body["deviceToken"] = m_settings.deviceSecret;
        m_signaling->send(SignalingMessage{.type = SignalingType::pairRequest, .data = std::move(body)});
        print({{"event", "pairRequested"}, {"deviceId", m_settings.deviceId}});

        waitFor("pairAccepted", [&] { return m_accepted || m_rejected; });
        if (m_rejected)
            throw StepError("pairing rejected: " + m_rejectReason);
        print({{"event", "pairAccepted"}, {"deviceToken", m_deviceToken}, {"waitedUs", microsSince(started)}});
        waitFor("the data channel", [&] { return m_channelOpen; });
        print({{"event", "channelOpen"}, {"sinceRequestUs", microsSince(started)}});
    }

    static RtcSession::Options rtcOptions(const Settings &settings)
    {
        RtcSession::Options options = RtcSession::loopbackOptions();
        options.candidateAddresses = [address = settings.candidateAddress] {
            return std::vector<std::string>{address};
        };
        return options;
    }

    void connectSignaling()
    {
        std::string lastError = "the payload has no address";
        const PairingPayload &payload = m_settings.payload;
        std::vector<std::string> urls = m_settings.urls.empty() ? payload.urlsToTry() : m_settings.urls;
        if (m_settings.plain && m_settings.urls.empty())
            urls = PairingPayload{.urls = payload.urls}.urlsToTry();
        const std::string pin = m_settings.plain ? std::string() : payload.fingerprint;
        for (const std::string &url : urls) {
            auto client = std::make_unique<SignalingClient>();
            try {
                runTask(client->connect(url, pin), std::chrono::seconds(10));
            } catch (const std::exception &error) {
                lastError = url + ": " + error.what();
                continue;
            }
            m_signaling = std::move(client);
            QObject::connect(m_signaling.get(), &SignalingClient::messageReceived, m_signaling.get(),
                             [this](const SignalingMessage &message) { handleSignaling(message); });
            print({{"event", "connected"}, {"url", url}, {"secure", m_signaling->isSecure()}});
            return;
        }
        throw StepError("could not connect: " + lastError);
    }

    void handleSignaling(const SignalingMessage &message)
    {
        switch (message.type) {
        case SignalingType::pairAccepted:
            m_accepted = true;
            m_deviceToken = message.data.value("deviceToken", std::string());
            break;
        case SignalingType::pairRejected:
            m_rejected = true;
            m_rejectReason = message.data.dump();
            break;
        case SignalingType::disconnect:
            print({{"event", "hostDisconnected"}, {"body", message.data}});
            break;
        case SignalingType::sdpOffer:
        case SignalingType::iceCandidate:
            // Offer and candidates must reach the session in the order they came.
            m_signalingQueue.push_back(message);
            if (!m_pumping)
                startPump();
            break;
        default:
            break;
        }
    }

    void startPump()
    {
        m_pumping = true;
        m_pump = pumpSignaling();
    }

    QCoro::Task<void> pumpSignaling()
    {
        while (!m_signalingQueue.empty()) {
            const SignalingMessage message = m_signalingQueue.front();
            m_signalingQueue.pop_front();
            try {
                if (message.type == SignalingType::sdpOffer) {
                    SessionDescription offer{.sdp = message.data.value("sdp", std::string()),
                                             .type = message.data.value("type", std::string("offer"))};
                    const SessionDescription answer = co_await m_rtc.acceptOffer(std::move(offer));
                    if (m_signaling)
                        m_signaling->send(SignalingMessage{.type = SignalingType::sdpAnswer,
                                                           .data = Json{{"sdp", answer.sdp}, {"type", answer.type}}});
                } else {
                    IceCandidate candidate = candidateOf(message.data);
                    co_await m_rtc.addIceCandidate(std::move(candidate));
                }
            } catch (const std::exception &error) {
                print({{"event", "warning"}, {"message", std::string("signaling step failed: ") + error.what()}});
            }
        }
        m_pumping = false;
    }

    void waitSync()
    {
        const DataChannelMessage sync = takeData(DataMessageType::profileSync, "profileSync");
        Json ids = Json::array();
        std::size_t actions = 0;
        for (const Json &profile : sync.data.value("profiles", Json::array())) {
            ids.push_back(profile.value("id", std::string()));
            actions += profile.value("actions", Json::array()).size();
        }
        print({{"event", "profileSync"},
               {"revision", sync.data.value("revision", Json(nullptr))},
               {"reason", sync.data.value("reason", Json(nullptr))},
               {"activeProfileId", sync.data.value("activeProfileId", Json(nullptr))},
               {"profiles", ids},
               {"actions", actions}});
        const DataChannelMessage timers = takeData(DataMessageType::timerSync, "timerSync");
        print({{"event", "timerSync"},
               {"replace", timers.data.value("replace", Json(nullptr))},
               {"timers", timers.data.value("timers", Json::array()).size()}});
    }

    void waitLabel(const std::string &label)
    {
        if (label.empty())
            throw StepError("wait-label needs a label");
        std::string holder;
        const auto holds = [&](const Json &data) {
            const auto profiles = data.find("profiles");
            if (profiles == data.end() || !profiles->is_array())
                return false;
            for (const Json &profile : *profiles) {
                if (!profile.is_object())
                    continue;
                const auto actions = profile.find("actions");
                if (actions == profile.end() || !actions->is_array())
                    continue;
                for (const Json &action : *actions) {
                    if (!action.is_object())
                        continue;
                    const auto found = action.find("label");
                    if (found == action.end() || !found->is_string() || found->get<std::string>() != label)
                        continue;
                    const auto id = profile.find("id");
                    holder = id != profile.end() && id->is_string() ? id->get<std::string>() : std::string();
                    return true;
                }
            }
            return false;
        };
        const DataChannelMessage sync =
            takeData(DataMessageType::profileSync, "a profileSync with the label \"" + label + "\"", holds);
        print({{"event", "profileSync"},
               {"revision", sync.data.value("revision", Json(nullptr))},
               {"reason", sync.data.value("reason", Json(nullptr))},
               {"activeProfileId", sync.data.value("activeProfileId", Json(nullptr))},
               {"label", label},
               {"profileId", holder}});
    }

    std::int64_t press(const std::string &actionId, const std::string &profileId, bool report)
    {
        Json body{{"actionId", actionId}};
        if (!profileId.empty())
            body["profileId"] = profileId;
        const auto started = Clock::now();
        sendData(DataMessageType::executeAction, std::move(body));
        const DataChannelMessage result =
            takeData(DataMessageType::actionResult, "actionResult",
                     [&](const Json &data) { return data.value("actionId", std::string()) == actionId; });
        const std::int64_t roundTrip = microsSince(started);
        if (report)
            print({{"event", "actionResult"},
                   {"actionId", actionId},
                   {"success", result.data.value("success", Json(nullptr))},
                   {"message", result.data.value("message", Json(nullptr))},
                   {"roundTripUs", roundTrip}});
        if (result.data.value("success", false) != true) {
            ++m_failedPresses;
            m_lastFailure = result.data.value("message", std::string());
        }
        return roundTrip;
    }

    void presses(const std::string &actionId, const std::string &profileId, long count)
    {
        std::vector<std::int64_t> samples;
        samples.reserve(std::size_t(count));
        m_failedPresses = 0;
        m_lastFailure.clear();
        for (long i = 0; i < count; ++i) {
            samples.push_back(press(actionId, profileId, false));
            // Timer and other pushes the presses cause are not waited for.
            dropUnread();
        }
        Json line{{"event", "pressLatency"}, {"actionId", actionId}, {"failed", m_failedPresses}};
        if (m_failedPresses > 0)
            line["lastFailure"] = m_lastFailure;
        line.update(latencyFigures(std::move(samples)));
        print(std::move(line));
    }

    void pings(long count)
    {
        std::vector<std::int64_t> samples;
        samples.reserve(std::size_t(count));
        for (long i = 0; i < count; ++i) {
            const auto started = Clock::now();
            sendData(DataMessageType::heartbeat, Json::object());
            takeData(DataMessageType::heartbeat, "heartbeat");
            samples.push_back(microsSince(started));
        }
        Json line{{"event", "pingLatency"}};
        line.update(latencyFigures(std::move(samples)));
        print(std::move(line));
    }

    void reconnects(long count)
    {
        std::vector<std::int64_t> samples;
        for (long i = 0; i < count; ++i) {
            disconnect();
            if (!m_deviceToken.empty())
                m_settings.deviceSecret = m_deviceToken;
            m_accepted = false;
            m_rejected = false;
            const auto started = Clock::now();
            pair();
            samples.push_back(microsSince(started));
            waitSync();
        }
        Json line{{"event", "reconnectLatency"}};
        line.update(latencyFigures(std::move(samples)));
        print(std::move(line));
    }

    void trackpad(const std::string &bodyText)
    {
        Json body = Json::parse(bodyText, nullptr, false);
        if (!body.is_object())
            throw StepError("trackpad needs a JSON object body");
        sendData(DataMessageType::trackpadEvent, std::move(body));
        print({{"event", "trackpadSent"}});
    }

    void upload(const std::string &path, const std::string &mediaType)
    {
        QFile file(QString::fromStdString(path));
        if (!file.open(QIODevice::ReadOnly))
            throw StepError("cannot read " + path);
        const QByteArray content = file.readAll();
        const std::size_t total = std::size_t(content.size());
        const std::size_t chunks = std::max<std::size_t>(1, (total + kChunkBytes - 1) / kChunkBytes);
        const std::string id = "tx-" + std::to_string(QDateTime::currentMSecsSinceEpoch() * 1000);
        const std::string fileName = QFileInfo(file).fileName().toStdString();
        const auto started = Clock::now();
        sendData(DataMessageType::transferStart, Json{{"transferId", id},
                                                      {"fileName", fileName},
                                                      {"mediaType", mediaType},
                                                      {"totalBytes", total},
                                                      {"totalChunks", chunks}});
        for (std::size_t index = 0; index < chunks; ++index) {
            const QByteArray piece = content.mid(qsizetype(index * kChunkBytes), qsizetype(kChunkBytes));
            sendData(DataMessageType::transferChunk, Json{{"transferId", id},
                                                          {"index", index},
                                                          {"totalChunks", chunks},
                                                          {"data", piece.toBase64().toStdString()}});
        }
        sendData(DataMessageType::transferComplete, Json{{"transferId", id}});
        const DataChannelMessage status =
            takeData(DataMessageType::transferStatus, "the end of the upload", [&](const Json &data) {
                const std::string state = data.value("status", std::string());
                return data.value("transferId", std::string()) == id && (state == "completed" || state == "failed");
            });
        Json line{{"event", "transferStatus"}, {"elapsedUs", microsSince(started)}, {"chunks", chunks}};
        line.update(status.data);
        print(std::move(line));
    }

    void syncSettings(const std::string &profileId)
    {
        sendData(DataMessageType::syncSettings, Json{{"activeProfileId", profileId}});
        const DataChannelMessage sync = takeData(DataMessageType::profileSync, "profileSync");
        print({{"event", "profileSync"},
               {"revision", sync.data.value("revision", Json(nullptr))},
               {"reason", sync.data.value("reason", Json(nullptr))},
               {"activeProfileId", sync.data.value("activeProfileId", Json(nullptr))}});
    }

    void rss()
    {
        if (m_settings.hostPid <= 0)
            throw StepError("rss needs --host-pid");
        const auto kilobytes = residentKilobytes(m_settings.hostPid);
        if (!kilobytes)
            throw StepError("no process " + std::to_string(m_settings.hostPid));
        print({{"event", "hostRss"}, {"pid", m_settings.hostPid}, {"kB", *kilobytes}});
    }

    void disconnect()
    {
        if (m_signaling && m_signaling->isConnected())
            m_signaling->send(SignalingMessage{.type = SignalingType::disconnect, .data = Json::object()});
        runTask(m_rtc.close(), std::chrono::seconds(10));
        m_channelOpen = false;
        if (m_signaling)
            runTask(m_signaling->disconnect(), std::chrono::seconds(10));
        m_signaling.reset();
        print({{"event", "disconnected"}});
    }

    void sendData(DataMessageType type, Json body)
    {
        if (!m_rtc.send(DataChannelMessage{.type = type, .data = std::move(body)}))
            throw StepError("the data channel is not open");
    }

    // The first unread message of the type that satisfies `accept`; earlier ones of that type
    // that do not are dropped.
    DataChannelMessage takeData(DataMessageType type, const std::string &what,
                                const std::function<bool(const Json &)> &accept = {})
    {
        std::optional<DataChannelMessage> found;
        waitFor(what, [&] {
            while (!m_data.empty()) {
                DataChannelMessage message = std::move(m_data.front());
                m_data.pop_front();
                if (message.type == type && (!accept || accept(message.data))) {
                    found = std::move(message);
                    return true;
                }
                if (message.type != type)
                    m_unrelated.push_back(std::move(message));
            }
            return false;
        });
        // What came for other waits stays readable in order.
        while (!m_unrelated.empty()) {
            m_data.push_front(std::move(m_unrelated.back()));
            m_unrelated.pop_back();
        }
        return std::move(*found);
    }

    void dropUnread() { m_data.clear(); }

    // Sleeps only in the event loop (QTest::qWaitFor would add its own 10 ms naps to every
    // measured round trip).
    void waitFor(const std::string &what, const std::function<bool()> &condition)
    {
        const auto deadline = Clock::now() + std::chrono::milliseconds(m_settings.timeoutMs);
        QTimer wake; // bounds each wait so the deadline is checked
        wake.start(50);
        while (!condition()) {
            if (Clock::now() > deadline)
                throw StepError("timed out waiting for " + what);
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
    }

    Settings m_settings;
    RtcSession m_rtc;
    std::unique_ptr<SignalingClient> m_signaling;
    std::deque<DataChannelMessage> m_data;
    std::deque<DataChannelMessage> m_unrelated;
    std::deque<SignalingMessage> m_signalingQueue;
    QCoro::Task<void> m_pump; // the running (or last) pass over the signaling queue
    bool m_pumping = false;
    bool m_accepted = false;
    bool m_rejected = false;
    std::string m_rejectReason;
    std::string m_deviceToken;
    bool m_channelOpen = false;
    long m_failedPresses = 0; // in the current presses step
    std::string m_lastFailure;
};

PairingPayload readPayload(const std::string &option, const std::string &value)
{
    std::string text = value;
    if (option == "--payload-file" || option == "--qr") {
        if (option == "--qr") {
            const QImage image(QString::fromStdString(value));
            if (image.isNull())
                throw StepError("cannot read the image " + value);
            const auto decoded = decodeQrCode(image);
            if (!decoded)
                throw StepError("no QR code in " + value);
            text = *decoded;
        } else {
            QFile file(QString::fromStdString(value));
            if (!file.open(QIODevice::ReadOnly))
                throw StepError("cannot read " + value);
            text = file.readAll().toStdString();
        }
    }
    const auto payload = PairingPayload::tryParse(text);
    if (!payload)
        throw StepError("not a pairing payload: " + text);
    return *payload;
}

// An address the network manager can gather on: dotted IPv4, as it stands in candidates.
std::string ipv4Address(const std::string &text)
{
    QHostAddress address;
    // Qt also reads shorthands such as "10.1"; only the four-part form is meant.
    if (!address.setAddress(QString::fromStdString(text)) || address.protocol() != QAbstractSocket::IPv4Protocol
        || address.toString().toStdString() != text)
        throw StepError("not an IPv4 address: \"" + text + "\"");
    return text;
}

int runPhone(int argc, char **argv)
{
    TestPhone::Settings settings;
    bool havePayload = false;
    std::vector<std::string> steps;
    std::vector<std::string> signalingUrls;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        const auto value = [&]() -> std::string {
            if (i + 1 >= argc)
                throw StepError(argument + " needs a value");
            return argv[++i];
        };
        if (argument == "--payload" || argument == "--payload-file" || argument == "--qr") {
            settings.payload = readPayload(argument, value());
            havePayload = true;
            print({{"event", "payload"},
                   {"hostId", settings.payload.hostId},
                   {"urls", settings.payload.urls},
                   {"fingerprint", settings.payload.fingerprint}});
        } else if (argument == "--device-id")
            settings.deviceId = value();
        else if (argument == "--device-name")
            settings.deviceName = value();
        else if (argument == "--device-secret")
            settings.deviceSecret = value();
        else if (argument == "--timeout-ms")
            settings.timeoutMs = int(parseCount(value(), argument));
        else if (argument == "--host-pid")
            settings.hostPid = parseCount(value(), argument);
        else if (argument == "--candidate-address")
            settings.candidateAddress = ipv4Address(value());
        else if (argument == "--signaling-url")
            signalingUrls.push_back(value());
        else if (argument == "--plain")
            settings.plain = true;
        else if (argument.starts_with("--"))
            throw StepError("unknown option " + argument);
        else
            steps.push_back(argument);
    }
    if (!signalingUrls.empty()) {
        settings.urls = std::move(signalingUrls);
        print({{"event", "urls"}, {"urls", settings.urls}});
    }
    if (!havePayload && std::any_of(steps.begin(), steps.end(), [](const auto &step) { return step == "pair"; }))
        throw StepError("pairing needs --payload, --payload-file or --qr");

    TestPhone phone(std::move(settings));
    for (const std::string &step : steps) {
        try {
            phone.run(step);
        } catch (const std::exception &error) {
            print({{"event", "error"}, {"step", step}, {"message", error.what()}});
            phone.shutDown();
            return 1;
        }
    }
    print({{"event", "done"}});
    return 0;
}

} // namespace
} // namespace bruneld::test

int main(int argc, char **argv)
{
    // QImage needs a GUI application; the phone shows nothing.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    try {
        return bruneld::test::runPhone(argc, argv);
    } catch (const std::exception &error) {
        bruneld::test::print({{"event", "error"}, {"message", error.what()}});
        return 2;
    }
}
