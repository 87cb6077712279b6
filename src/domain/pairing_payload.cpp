/*
 * Writes a pairing offer as QR text, reads it back and picks the addresses to dial. Reading goes
 * through the strict helpers and throws on an unusable field; tryParse wraps that same path and
 * turns a failure into an empty result. The fingerprint ties the parts together: it is written
 * only when set, checked on reading, and decides which URLs urlsToTry keeps.
 */
#include "domain/pairing_payload.h"

#include "domain/json.h"
#include "domain/strict_json.h"

#include <algorithm>
#include <iterator>

namespace bruneld {

namespace {

constexpr std::string_view pairingRecord = "PairingPayload";

std::vector<std::string> urlsOf(const Json &root)
{
    // A "urls" array settles the matter even when it is empty: "url" is then not looked at. A
    // missing "urls", or one that is no array, falls through to "url", and with neither the list
    // stays empty. One element that is no string fails the whole read.
    std::vector<std::string> urls;
    const auto list = root.find("urls");
    if (list != root.end() && list->is_array()) {
        for (const Json &element : *list) {
            if (!element.is_string())
                strict::fail(pairingRecord, "urls", "an array of strings");
            urls.push_back(element.get<std::string>());
        }
        return urls;
    }
    // The earlier form carried a single address.
    if (auto url = strict::optionalString(root, pairingRecord, "url"))
        urls.push_back(std::move(*url));
    return urls;
}

} // namespace

std::string PairingPayload::toJson() const
{
    Json json = Json::object();
    json["v"] = version;
    json["hostId"] = hostId;
    json["hostName"] = hostName;
    json["urls"] = urls;
    json["tok"] = token;
    json["exp"] = toEpochMs(expiresAt);
    // Without a pin the key is left out, and fromJson turns the missing key back into "", so the
    // round trip holds.
    if (!fingerprint.empty())
        json["fp"] = fingerprint;
    return strict::compactText(json);
}

PairingPayload PairingPayload::fromJson(std::string_view text)
{
    using namespace strict;
    const Json root = parseObject(text, pairingRecord);
    PairingPayload payload;
    payload.urls = urlsOf(root);
    payload.version = requiredInteger(root, pairingRecord, "v");
    payload.hostId = requiredString(root, pairingRecord, "hostId");
    payload.hostName = requiredString(root, pairingRecord, "hostName");
    payload.token = requiredString(root, pairingRecord, "tok");
    payload.expiresAt = requiredTime(root, pairingRecord, "exp");
    // A pin that cannot match any certificate would only fail later, and less plainly.
    payload.fingerprint = optionalString(root, pairingRecord, "fp").value_or("");
    if (!payload.fingerprint.empty() && !isFingerprint(payload.fingerprint))
        fail(pairingRecord, "fp", "64 lower-case hex digits");
    return payload;
}

std::optional<PairingPayload> PairingPayload::tryParse(std::string_view text) noexcept
{
    // The function is noexcept, so an exception that got past this block would end the program;
    // hence the catch of everything, not just RecordError.
    try {
        return fromJson(text);
    } catch (...) {
        return std::nullopt;
    }
}

bool PairingPayload::isFingerprint(std::string_view text)
{
    return text.size() == 64 && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

std::vector<std::string> PairingPayload::urlsToTry() const
{
    std::vector<std::string> chosen;
    const bool pinned = !fingerprint.empty();
    std::copy_if(urls.begin(), urls.end(), std::back_inserter(chosen),
                 [pinned](const std::string &url) { return url.starts_with("wss://") == pinned; });
    return chosen;
}

std::string PairingPayload::signalingUrl() const
{
    return urls.empty() ? std::string() : urls.front();
}

} // namespace bruneld
