#pragma once

// The pairing offer the host shows as its QR code: a fresh token, the addresses a phone can
// reach, the display code ("QU-" and the token's first four characters, upper case) and the
// expiry.

#include "domain/epoch_time.h"
#include "domain/host_identity.h"
#include "domain/pairing_session.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace bruneld {

// No addresses: 127.0.0.1. With a certificate fingerprint the payload pins it and lists a
// wss:// URL for each address before the http:// ones.
PairingSession makePairingSession(const HostIdentity &host, std::uint16_t signalingPort,
                                  std::vector<std::string> addresses, TimePoint now, std::chrono::seconds lifetime,
                                  std::string certificateFingerprint = {});

// Only someone who can see the current code may ask the user: the token is that session's and
// the session has not expired.
bool isCurrentPairingToken(const PairingSession &session, std::string_view token, TimePoint now);

} // namespace bruneld
