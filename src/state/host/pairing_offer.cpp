/*
 * Builds a pairing session from the host's identity, port and addresses, and later judges whether
 * a presented token belongs to it. Neither function keeps state: the caller holds the session and
 * passes in the time.
 */
#include "state/host/pairing_offer.h"

#include <QUuid>

#include <algorithm>
#include <cctype>

namespace bruneld {

PairingSession makePairingSession(const HostIdentity &host, std::uint16_t signalingPort,
                                  std::vector<std::string> addresses, TimePoint now, std::chrono::seconds lifetime,
                                  std::string certificateFingerprint)
{
    if (addresses.empty())
        addresses = {"127.0.0.1"};
    // Lower case matters because the later check compares the token exactly, byte for byte.
    const std::string token = QUuid::createUuid().toString(QUuid::WithoutBraces).toLower().toStdString();
    const TimePoint expiresAt = now + lifetime;

    PairingPayload payload;
    payload.version = 1;
    payload.hostId = host.id;
    payload.hostName = host.name;
    const std::string port = std::to_string(signalingPort);
    // Both loops add one URL per address, so two addresses with a fingerprint give four URLs. The
    // fingerprint is tested here, before it is moved into the payload.
    if (!certificateFingerprint.empty())
        for (const std::string &address : addresses)
            payload.urls.push_back("wss://" + address + ":" + port);
    for (const std::string &address : addresses)
        payload.urls.push_back("http://" + address + ":" + port);
    payload.token = token;
    payload.expiresAt = expiresAt;
    payload.fingerprint = std::move(certificateFingerprint);

    // A token starting with 3fa9 shows as QU-3FA9.
    std::string code = "QU-" + token.substr(0, 4);
    std::transform(code.begin(), code.end(), code.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return PairingSession{.code = std::move(code), .expiresAt = expiresAt, .payload = std::move(payload)};
}

bool isCurrentPairingToken(const PairingSession &session, std::string_view token, TimePoint now)
{
    // The moment of expiry itself still counts as valid.
    return !token.empty() && token == session.payload.token && now <= session.expiresAt;
}

} // namespace bruneld
