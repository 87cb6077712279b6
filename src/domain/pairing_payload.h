#pragma once

#include "domain/epoch_time.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bruneld {

// What the pairing QR code carries. Its text form is compact JSON with the keys
// "v", "hostId", "hostName", "urls", "tok", "exp" (epoch ms), in that order, and "fp" last when
// the host serves TLS.
struct PairingPayload
{
    std::int64_t version = 1;
    std::string hostId{};
    std::string hostName{};
    std::vector<std::string> urls{}; // in the order the phone tries them
    std::string token{};
    TimePoint expiresAt{};
    // SHA-256 of the host's TLS certificate as 64 lower-case hex digits; "" when it has none.
    std::string fingerprint{};

    // The QR text.
    std::string toJson() const;
    // Reads QR text (also the earlier single "url" form); throws RecordError on unusable text,
    // which includes an "fp" that is not 64 lower-case hex digits.
    // Neither the version nor the expiry is judged here.
    static PairingPayload fromJson(std::string_view text);
    // fromJson with every failure turned into nothing: for whatever a camera scans.
    static std::optional<PairingPayload> tryParse(std::string_view text) noexcept;

    // The first URL, or "".
    std::string signalingUrl() const;

    // The URLs a phone that speaks TLS tries, in order: with a fingerprint only the wss:// ones
    // (a pinned host is never reached in plain), else every other one.
    std::vector<std::string> urlsToTry() const;

    static bool isFingerprint(std::string_view text);

    bool operator==(const PairingPayload &) const = default;
};

} // namespace bruneld
