#pragma once

// A write of the phone's storage that failed, told once per kind and run: the next start would
// silently forget what it held.

#include <cstdint>

namespace bruneld {

struct StorageFailureNotice
{
    enum class Kind {
        hostConnection, // the host, its address and the pairing token: no Reconnect after a restart
        profileCache,   // the last profiles: an empty deck after a restart until the host sends them
        dataFolder,     // the data folder can only be read: nothing of the run is kept
    };
    std::int64_t sequence = 0;
    Kind kind = Kind::hostConnection;

    bool operator==(const StorageFailureNotice &) const = default;
};

} // namespace bruneld
