#include "domain/pairing_payload.h"

#include "domain/json.h"
#include "domain/strict_json.h"

namespace bruneld {

namespace {

constexpr std::string_view pairingRecord = "PairingPayload";

std::vector<std::string> urlsOf(const Json &root)
{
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
    return payload;
}

std::optional<PairingPayload> PairingPayload::tryParse(std::string_view text) noexcept
{
    try {
        return fromJson(text);
    } catch (...) {
        return std::nullopt;
    }
}

std::string PairingPayload::signalingUrl() const
{
    return urls.empty() ? std::string() : urls.front();
}

} // namespace bruneld
