/*
 * Keeps the device list in a vector searched by id, next to a cache of parsed profile sets that
 * ownSet() fills on demand. The calls that change devices drop the affected cache entries before
 * they touch the list, so a later ownSet() parses the new text. Pointers from find() lead into the
 * vector and hold only until the next change of the list.
 */
#include "state/host/device_registry.h"

#include "domain/json_values.h"
#include "shared/runtime/log.h"

#include <algorithm>
#include <exception>
#include <iterator>

namespace bruneld {

namespace {

bool preferDevice(const Device &candidate, const Device &kept)
{
    const bool candidateConnected = candidate.presence == DevicePresence::connected;
    const bool keptConnected = kept.presence == DevicePresence::connected;
    if (candidateConnected && !keptConnected)
        return true;
    const auto timeOf = [](const Device &device) {
        // Last seen, else paired, else the epoch. A record never seen but paired at 100 thus beats
        // one last seen at 90; on equal times the strict comparison below keeps the earlier
        // record.
        return device.lastSeenAt.value_or(device.pairedAt.value_or(TimePoint{}));
    };
    return timeOf(candidate) > timeOf(kept);
}

} // namespace

DeviceRegistry::DeviceRegistry(std::vector<Device> devices, std::function<TimePoint()> now)
    : m_devices(std::move(devices))
    , m_now(std::move(now))
{
}

std::vector<Device> DeviceRegistry::visible() const
{
    std::vector<Device> visible;
    std::copy_if(m_devices.begin(), m_devices.end(), std::back_inserter(visible), [](const Device &device) {
        // One that came with an imported workspace and must pair here first is listed:
        // the user sees it there and can revoke it.
        return !isOfflineUnknown(device) || device.trustLevel != TrustLevel::trusted;
    });
    return visible;
}

bool DeviceRegistry::isOfflineUnknown(const Device &device)
{
    // The three conditions must all hold: a network label that is more than blanks, or a single
    // sighting, is enough to make an offline device known.
    return device.presence == DevicePresence::offline && !device.lastSeenAt && trimmed(device.networkLabel).empty();
}

int DeviceRegistry::indexOf(std::string_view id) const
{
    const auto found =
        std::find_if(m_devices.begin(), m_devices.end(), [&](const Device &device) { return device.id == id; });
    return found == m_devices.end() ? -1 : static_cast<int>(found - m_devices.begin());
}

const Device *DeviceRegistry::find(std::string_view id) const
{
    const int index = indexOf(id);
    return index < 0 ? nullptr : &m_devices[static_cast<std::size_t>(index)];
}

void DeviceRegistry::upsert(Device device)
{
    // Done before the device is moved into the list, while its id can still be read.
    if (const auto cached = m_ownSets.find(device.id); cached != m_ownSets.end())
        m_ownSets.erase(cached);
    const int index = indexOf(device.id);
    if (index < 0)
        m_devices.push_back(std::move(device));
    else
        m_devices[static_cast<std::size_t>(index)] = std::move(device);
}

void DeviceRegistry::replace(std::string_view id, const DeviceChanges &changes)
{
    const int index = indexOf(id);
    if (index < 0)
        return;
    // Changes that leave the bundle text alone, such as a new presence, keep the parsed set.
    if (changes.profileBundleJson)
        if (const auto cached = m_ownSets.find(id); cached != m_ownSets.end())
            m_ownSets.erase(cached);
    Device &device = m_devices[static_cast<std::size_t>(index)];
    device = device.copyWith(changes);
}

void DeviceRegistry::remove(std::string_view id)
{
    if (const auto cached = m_ownSets.find(id); cached != m_ownSets.end())
        m_ownSets.erase(cached);
    std::erase_if(m_devices, [&](const Device &device) { return device.id == id; });
}

void DeviceRegistry::replaceAll(std::vector<Device> devices)
{
    m_ownSets.clear();
    m_devices = std::move(devices);
}

std::optional<std::string> DeviceRegistry::assignedProfileId(std::string_view id) const
{
    const Device *device = find(id);
    if (!device)
        return std::nullopt;
    std::string assigned{trimmed(device->assignedProfileId)};
    return assigned.empty() ? std::nullopt : std::optional<std::string>(std::move(assigned));
}

std::shared_ptr<const ProfileBundle> DeviceRegistry::ownSet(std::string_view id) const
{
    // A hit may be null: that records a blank or unreadable text, so it is neither parsed nor
    // logged again until an entry is dropped.
    if (const auto cached = m_ownSets.find(id); cached != m_ownSets.end())
        return cached->second;
    const Device *device = find(id);
    // An unknown id is not cached, so a device added later under it is still read.
    if (!device)
        return nullptr;
    std::shared_ptr<const ProfileBundle> read;
    if (!trimmed(device->profileBundleJson).empty()) {
        try {
            read = std::make_shared<const ProfileBundle>(
                ProfileBundle::fromJsonString(device->profileBundleJson, m_now()));
        } catch (const std::exception &error) {
            logLine("Host", "Could not parse device bundle for " + device->id + ": " + error.what());
        }
    }
    m_ownSets.emplace(device->id, read);
    return read;
}

std::vector<Device> DeviceRegistry::dedupe(const std::vector<Device> &devices)
{
    std::vector<Device> kept;
    std::map<std::string, std::size_t> positionById;
    for (const Device &device : devices) {
        // try_emplace stores the slot the record would take and leaves an existing slot as it is.
        // For ids a, b, a the third record finds slot 0 and can replace only that one, so b stays
        // at slot 1.
        const auto [position, isNew] = positionById.try_emplace(device.id, kept.size());
        if (isNew)
            kept.push_back(device);
        else if (preferDevice(device, kept[position->second]))
            kept[position->second] = device;
    }
    return kept;
}

} // namespace bruneld
