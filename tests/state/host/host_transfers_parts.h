#pragma once

#include "state/host/host_transfers.h"

#include <cstddef>

namespace bruneld {

// The tests' way to the number of uploads under way and to the real clipboard's setter.
struct HostTransfersParts
{
    static std::size_t incomingTransferCount(const HostTransfers &transfers)
    {
        return transfers.incomingTransferCount();
    }
    static HostTransfers::SetClipboardText systemClipboard() { return HostTransfers::systemClipboard(); }
};

} // namespace bruneld
