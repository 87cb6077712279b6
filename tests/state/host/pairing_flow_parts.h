#pragma once

#include "state/host/pairing_flow.h"

#include <QCoro/QCoroTask>

#include <string>

namespace bruneld {

// The tests' answers that name no request: to whatever request is pending, or a device by id.
struct PairingFlowParts
{
    static void rejectPendingDevice(PairingFlow &flow) { flow.rejectPendingDevice(); }
    static QCoro::Task<void> approvePendingDevice(PairingFlow &flow) { return flow.approvePendingDevice(); }
    static QCoro::Task<void> approveDevice(PairingFlow &flow, std::string deviceId)
    {
        return flow.approveDevice(std::move(deviceId));
    }
};

} // namespace bruneld
