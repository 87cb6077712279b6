#pragma once

// The devices the host knows, in stored order, with each one's own profile set read from its
// stored text once after every change of that text (not on every lookup). Device ids compare
// exactly. GUI thread only.

#include "domain/device.h"
#include "domain/epoch_time.h"
#include "domain/profile_bundle.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bruneld {

class DeviceRegistry final
{
public:
    // now: the time a set without its own export time is read with.
    explicit DeviceRegistry(std::vector<Device> devices, std::function<TimePoint()> now);

    const std::vector<Device> &all() const { return m_devices; }
    // all() without the trusted offline devices never seen and without a network label.
    std::vector<Device> visible() const;
    const Device *find(std::string_view id) const;
    bool contains(std::string_view id) const { return find(id) != nullptr; }

    void upsert(Device device);
    // Nothing for an unknown id.
    void replace(std::string_view id, const DeviceChanges &changes);
    void remove(std::string_view id);
    void replaceAll(std::vector<Device> devices);

    // The device's assigned profile id, none when blank or the device is unknown.
    std::optional<std::string> assignedProfileId(std::string_view id) const;
    // The device's own profile set when its text is not blank and reads (possibly empty);
    // null otherwise, an unreadable text logged once.
    std::shared_ptr<const ProfileBundle> ownSet(std::string_view id) const;

    // Each id once, at the position of its first record, keeping the connected or most
    // recently seen record.
    static std::vector<Device> dedupe(const std::vector<Device> &devices);
    static bool isOfflineUnknown(const Device &device);

private:
    int indexOf(std::string_view id) const;

    std::vector<Device> m_devices;
    std::function<TimePoint()> m_now;
    // Read sets by device id; an entry is dropped whenever that device's text may change.
    mutable std::map<std::string, std::shared_ptr<const ProfileBundle>, std::less<>> m_ownSets;
};

} // namespace bruneld
