#pragma once

#include "state/host/host_transfers.h"

#include <cstddef>

namespace bruneld {

// The tests' way to the number of uploads under way.
struct HostTransfersParts
{
    static std::size_t incomingTransferCount(const HostTransfers &transfers)
    {
        return transfers.incomingTransferCount();
    }
};

} // namespace bruneld
