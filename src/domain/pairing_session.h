#pragma once

#include "domain/epoch_time.h"
#include "domain/pairing_payload.h"

#include <string>

namespace bruneld {

// The host's current pairing offer: the display code ("QU-" and the token's first four
// characters in upper case), its expiry (the payload's) and the QR payload.
struct PairingSession
{
    std::string code{};
    TimePoint expiresAt{};
    PairingPayload payload{};

    std::string qrData() const { return payload.toJson(); }

    bool operator==(const PairingSession &) const = default;
};

} // namespace bruneld
