#pragma once

// The pending pair request as tests ask about it: the device and address it names, and the
// user's answer to whatever request is pending at that moment (a screen answers only the request
// it showed).

#include "state/host_state.h"

#include <QCoro/QCoroTask>

#include <optional>
#include <string>

namespace bruneld::test {

inline std::optional<Device> pendingDevice(const HostState &host)
{
    const std::optional<PendingRequest> pending = host.pendingRequest();
    return pending ? std::optional<Device>(pending->device) : std::nullopt;
}

// "address:port" of the pending request, "" without one.
inline std::string pendingDeviceAddress(const HostState &host)
{
    const std::optional<PendingRequest> pending = host.pendingRequest();
    return pending ? pending->address : std::string();
}

inline QCoro::Task<void> approvePendingDevice(HostState &host)
{
    if (const std::optional<PendingRequest> pending = host.pendingRequest())
        co_await host.approvePendingRequest(pending->serial);
}

inline void rejectPendingDevice(HostState &host)
{
    if (const std::optional<PendingRequest> pending = host.pendingRequest())
        host.rejectPendingRequest(pending->serial);
}

} // namespace bruneld::test
