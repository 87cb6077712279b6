/*
 * Writes the host's profiles and devices as one JSON document and reads such a document back.
 * Reading works on copies: the top-level fields are gathered into bundle JSON, checked and parsed,
 * then each listed device is merged by id into a copy of the current list. A RecordError on the
 * way thus leaves the caller's data as it was. The profiles come back unmerged;
 * mergeProfilesFromBundle combines them with the host's.
 */
#include "state/host/workspace_export.h"

#include "domain/json_values.h"
#include "domain/profile_bounds.h"
#include "domain/record_error.h"
#include "domain/strict_json.h"
#include "shared/runtime/log.h"

#include <algorithm>
#include <unordered_map>

namespace bruneld {

namespace {

constexpr std::string_view kRecord = "Workspace";

Json deviceJson(const Device &device, TimePoint now)
{
    Json json = Json::object();
    json["id"] = device.id;
    json["name"] = device.name;
    json["trustLevel"] = std::string(name(device.trustLevel));
    json["presence"] = std::string(name(device.presence));
    json["networkLabel"] = device.networkLabel;
    json["assignedProfileId"] = device.assignedProfileId;
    json["profileBundleLabel"] = device.profileBundleLabel;
    // A device without a profile set of its own gets no "profileBundle" key, which reading turns
    // back into an empty text.
    if (!trimmed(device.profileBundleJson).empty()) {
        try {
            json["profileBundle"] = ProfileBundle::fromJsonString(device.profileBundleJson, now).toJson();
        } catch (const RecordError &) {
            // An own profile set that does not read is not exported.
        }
    }
    return json;
}

template <NamedEnum E>
E enumFromText(const Json &element, std::string_view key, std::string_view fallback)
{
    const std::string text = readText(element, key, Trim::no, fallback);
    if (auto value = parseEnum<E>(text))
        return *value;
    // Thrown out of the device loop, so one unknown name fails the whole import, unlike a missing
    // id, which only skips its element.
    throw RecordError("Device " + std::string(key) + " is not a known name: " + text);
}

} // namespace

bool isWorkspaceDocument(const Json &document)
{
    // One of the two keys is enough. {"version": 1, "profiles": []} has neither and is not a
    // workspace.
    return document.is_object() && (document.contains("workspaceVersion") || document.contains("devices"));
}

Json buildWorkspaceExport(const std::vector<Profile> &profiles, const std::vector<Device> &devices, TimePoint now)
{
    Json document = Json::object();
    document["workspaceVersion"] = 2;
    document["exportedAt"] = toEpochMs(now);
    // The first primary profile is named; with none, the key is still written, as null.
    const auto active = std::find_if(profiles.begin(), profiles.end(), [](const Profile &p) { return p.isPrimary; });
    document["activeProfileId"] = active == profiles.end() ? Json(nullptr) : Json(active->id);
    Json profileList = Json::array();
    for (const auto &profile : profiles)
        profileList.push_back(profile.toJson());
    document["profiles"] = std::move(profileList);
    Json deviceList = Json::array();
    for (const auto &device : devices)
        deviceList.push_back(deviceJson(device, now));
    document["devices"] = std::move(deviceList);
    return document;
}

std::optional<std::vector<Profile>> mergeProfilesFromBundle(const std::vector<Profile> &profiles,
                                                            const ProfileBundle &bundle)
{
    if (bundle.profiles.empty())
        return std::nullopt;
    std::vector<Profile> merged = profiles;
    // By id, as for the devices below: a search of the list for each incoming profile would cost
    // the product of the two lists' lengths.
    std::unordered_map<std::string, std::size_t> indexOf;
    indexOf.reserve(merged.size() + bundle.profiles.size());
    merged.reserve(merged.size() + bundle.profiles.size());
    for (std::size_t i = 0; i < merged.size(); ++i)
        indexOf.emplace(merged[i].id, i);
    for (const auto &incoming : bundle.profiles) {
        // The index is taken before the push, when merged.size() is the place a new profile will
        // get; for a known id that value is ignored. With host profiles [a, b] and a bundle [b,
        // c], b is replaced at index 1 and c is appended at index 2. An id repeated in the bundle
        // ends with its last entry.
        const auto [known, added] = indexOf.emplace(incoming.id, merged.size());
        if (!added)
            merged[known->second] = incoming;
        else
            merged.push_back(incoming);
    }
    // This runs over the host's own profiles as well, so a former primary is cleared when the
    // bundle names another. Without an active id the flags stay as merged.
    if (bundle.activeProfileId)
        for (auto &profile : merged)
            profile = profile.copyWith({.isPrimary = profile.id == *bundle.activeProfileId});
    return merged;
}

WorkspaceImport readWorkspaceImport(const Json &document, const std::vector<Device> &currentDevices, TimePoint now)
{
    if (!document.is_object())
        throw RecordError("A workspace must be a JSON object");

    // The bundle part, with the defaults of an older document.
    Json bundleJson = Json::object();
    // "workspaceVersion" wins over "version", and with neither the number is 1. An error names
    // "workspaceVersion" whichever key held the value.
    const Json *version = strict::valueOf(document, kRecord, "workspaceVersion");
    if (!version)
        version = strict::valueOf(document, kRecord, "version");
    if (version && !version->is_number_integer())
        strict::fail(kRecord, "workspaceVersion", "an integer");
    bundleJson["version"] = version ? *version : Json(1);
    bundleJson["exportedAt"] = toEpochMs(strict::timeOr(document, kRecord, "exportedAt", now));
    bundleJson["activeProfileId"] = strict::optionalString(document, kRecord, "activeProfileId")
                                        ? Json(*strict::optionalString(document, kRecord, "activeProfileId"))
                                        : Json(nullptr);
    const Json *profiles = strict::optionalArray(document, kRecord, "profiles");
    bundleJson["profiles"] = profiles ? *profiles : Json::array();
    // Checked on the raw JSON, before fromJson builds any profile from it.
    checkImportBounds(bundleJson);

    WorkspaceImport result{.bundle = ProfileBundle::fromJson(bundleJson, now), .devices = std::nullopt};

    const Json *devices = strict::optionalArray(document, kRecord, "devices");
    // Without a device list the result says "no changes"; an empty list instead returns the
    // current devices as they are.
    if (!devices)
        return result;

    // Starting from the current devices means that one the document does not list stays: an import
    // adds and updates but removes nothing.
    std::vector<Device> merged = currentDevices;
    // By id: a document may list many devices, and a search of the list for each would cost
    // the square of their number.
    std::unordered_map<std::string, std::size_t> indexOf;
    for (std::size_t i = 0; i < merged.size(); ++i)
        indexOf.emplace(merged[i].id, i);
    for (const Json &element : *devices) {
        if (!element.is_object())
            continue;
        const std::string id = readText(element, "id", Trim::yes, "");
        if (id.empty())
            continue;
        // An id the pairing path would refuse could pose as another device: left out.
        try {
            (void)checkedDeviceId(id);
        } catch (const DeviceIdError &error) {
            logLine("Host", std::string("Skipped an imported device: ") + error.what());
            continue;
        }
        std::string bundleText;
        // An object is turned into text and a string is taken as it is; any other kind leaves the
        // text empty.
        if (const Json *bundle = findKey(element, "profileBundle")) {
            if (bundle->is_object())
                bundleText = strict::compactText(*bundle);
            else if (bundle->is_string())
                bundleText = bundle->get<std::string>();
        }
        const std::string deviceName = cleanDeviceName(readText(element, "name", Trim::no, id));
        // A missing level reads as "trusted", which grants nothing: a new device is lowered to
        // pending below, and a known one looks only for "revoked".
        const TrustLevel fileTrust = enumFromText<TrustLevel>(element, "trustLevel", "trusted");
        const DeviceChanges changes{
            .networkLabel = readText(element, "networkLabel", Trim::no, ""),
            .assignedProfileId = readText(element, "assignedProfileId", Trim::no, ""),
            .profileBundleJson = bundleText,
            .profileBundleLabel = readText(element, "profileBundleLabel", Trim::no, ""),
        };

        const auto known = indexOf.find(id);
        if (known == indexOf.end()) {
            // Read for its validity only: an imported device is never connected.
            (void)enumFromText<DevicePresence>(element, "presence", "offline");
            // Trust from the file can only go down: "trusted" arrives as pending, "revoked" stays
            // revoked.
            Device device{.id = id,
                          .name = deviceName,
                          .presence = DevicePresence::offline,
                          .trustLevel = fileTrust == TrustLevel::revoked ? TrustLevel::revoked : TrustLevel::pending};
            // Registered at once, so a second entry with this id is treated as a known device and
            // cannot add a duplicate.
            indexOf.emplace(id, merged.size());
            merged.push_back(device.copyWith(changes));
        } else {
            // Besides a revocation, only the four fields in changes reach a known device; the name
            // read from the document is not used for it.
            DeviceChanges knownChanges = changes;
            if (fileTrust == TrustLevel::revoked)
                knownChanges.trustLevel = TrustLevel::revoked;
            Device &device = merged[known->second];
            device = device.copyWith(knownChanges);
        }
    }
    result.devices = std::move(merged);
    return result;
}

} // namespace bruneld
