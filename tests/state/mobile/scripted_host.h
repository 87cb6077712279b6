#pragma once

// A host made of the project's own transport, driven step by step by the test: a signaling
// server on a free port and an offering loopback peer session. It remembers what the phone
// sent and answers only what the test tells it to.

#include "infrastructure/signaling/signaling_server.h"
#include "infrastructure/webrtc/rtc_session.h"
#include "shared/runtime/detached_task.h"

#include "support/run_task.h"
#include "support/test_certificate.h"

#include <QTest>

#include <algorithm>
#include <string>
#include <vector>

namespace bruneld::test {

class ScriptedHost
{
public:
    // Serves TLS (with the tests' certificate) and plain on one port, as the host does.
    ScriptedHost()
        : server(SignalingServer::Options{
            .preferredPort = 0, .listenAddress = "127.0.0.1", .certificateFile = testCertificateFile()})
    {
        server.start();
        QObject::connect(
            &server, &SignalingServer::messageReceived, &server,
            [this](const SignalingMessage &message, SignalingClientId from) {
                received.push_back(message);
                client = from;
                if (message.type == SignalingType::sdpAnswer && answerOffers)
                    startDetached(rtc.setRemoteAnswer(
                                      {.sdp = message.data.value("sdp", ""), .type = message.data.value("type", "")}),
                                  "Test");
                if (message.type == SignalingType::iceCandidate && answerOffers)
                    startDetached(rtc.addIceCandidate(
                                      {.candidate = message.data.value("candidate", std::string()),
                                       .sdpMid = message.data["sdpMid"].is_string()
                                                     ? std::optional(message.data["sdpMid"].get<std::string>())
                                                     : std::nullopt,
                                       .sdpMLineIndex = message.data["sdpMLineIndex"].is_number_integer()
                                                            ? std::optional(message.data["sdpMLineIndex"].get<int>())
                                                            : std::nullopt}),
                                  "Test");
            });
        QObject::connect(&rtc, &RtcSession::localCandidate, &rtc, [this](const IceCandidate &candidate) {
            if (!sendCandidates)
                return;
            send(SignalingType::iceCandidate,
                 Json{{"candidate", candidate.candidate.value_or("")},
                      {"sdpMid", candidate.sdpMid ? Json(*candidate.sdpMid) : Json(nullptr)},
                      {"sdpMLineIndex", candidate.sdpMLineIndex ? Json(*candidate.sdpMLineIndex) : Json(nullptr)}});
        });
        QObject::connect(&rtc, &RtcSession::dataChannelOpened, &rtc, [this] { channelOpen = true; });
        QObject::connect(&rtc, &RtcSession::messageReceived, &rtc,
                         [this](const DataChannelMessage &message) { data.push_back(message); });
    }

    std::string url() const { return "http://127.0.0.1:" + std::to_string(server.port()); }
    std::string secureUrl() const { return "wss://127.0.0.1:" + std::to_string(server.port()); }

    void send(SignalingType type, Json body = Json::object())
    {
        server.send(client, SignalingMessage{.type = type, .data = std::move(body)});
    }

    // pairAccepted (with a device secret), then the offer.
    void accept(const std::string &deviceSecret = "secret-1")
    {
        send(SignalingType::pairAccepted, Json{{"deviceToken", deviceSecret}});
        const SessionDescription offer = runTask(rtc.createOffer());
        send(SignalingType::sdpOffer, Json{{"sdp", offer.sdp}, {"type", offer.type}});
    }

    bool sendData(DataMessageType type, Json body) { return rtc.send({.type = type, .data = std::move(body)}); }

    int count(SignalingType type) const
    {
        return int(std::count_if(received.begin(), received.end(),
                                 [&](const SignalingMessage &message) { return message.type == type; }));
    }
    const SignalingMessage *first(SignalingType type) const
    {
        const auto found = std::find_if(received.begin(), received.end(),
                                        [&](const SignalingMessage &message) { return message.type == type; });
        return found == received.end() ? nullptr : &*found;
    }
    bool waitFor(SignalingType type, int timeoutMs = 10000) const
    {
        return QTest::qWaitFor([&] { return first(type) != nullptr; }, timeoutMs);
    }

    SignalingServer server;
    RtcSession rtc{RtcSession::loopbackOptions()};
    SignalingClientId client = 0;
    std::vector<SignalingMessage> received;
    std::vector<DataChannelMessage> data;
    bool channelOpen = false;
    // Off: the host's candidates are not sent, so the channel never opens.
    bool sendCandidates = true;
    // Off: answers and candidates of the phone are not applied.
    bool answerOffers = true;
};

} // namespace bruneld::test
