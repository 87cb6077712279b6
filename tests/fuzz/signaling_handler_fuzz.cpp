// Arbitrary signaling frames from a phone that is the host's current client, sent over a real
// WebSocket on 127.0.0.1 so they take the server's path into the host. "@token@" and "@secret@"
// in the input stand for the pairing token and the phone's device secret, so the fuzzer reaches
// the trusted paths too. A request left waiting for approval is approved or rejected as the
// user would. After each frame a marker frame must come through: the host keeps answering
// whatever came before (or it closed the socket on an oversized frame, and the next input
// connects again). "@*N:F@" stands for N copies of F, as in a 1 MB device name. Before each
// input the devices of earlier ones are forgotten.

#include "fuzz_input.h"
#include "host_harness.h"

#include "state/host_state_parts.h"
#include "support/pending_pairing.h"
#include "support/run_task.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

using namespace std::chrono_literals;
using bruneld::fuzz::FuzzPhone;
using bruneld::fuzz::HostHarness;

// Kept to the end of the process: the host outlives every input.
HostHarness &harness()
{
    static auto *instance = new HostHarness();
    return *instance;
}

FuzzPhone &phone()
{
    static auto *instance = new FuzzPhone(harness());
    return *instance;
}

void settlePendingRequest(FuzzPhone &client, bool approve)
{
    if (!bruneld::test::pendingDevice(client.host()))
        return;
    if (approve)
        client.approvePending();
    else
        bruneld::test::rejectPendingDevice(client.host());
}

// The devices earlier inputs paired go before the next one, so an input meets the host as its
// saved unit alone would (a finding reproduces from it).
void forgetOtherDevices(bruneld::HostState &host)
{
    const auto devices = host.devices();
    for (const bruneld::Device &device : devices)
        if (device.id != FuzzPhone::deviceId && currentDeviceId(host) != device.id)
            bruneld::test::runTask(removeDevice(host, device.id), 5s);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzPhone &client = phone();
    // Upkeep, not an answer to the input: this phone is the current client and no other device
    // is kept.
    client.becomeCurrent();
    forgetOtherDevices(client.host());
    {
        const bruneld::fuzz::InputTimeBound bound;
        client.sendText(bruneld::fuzz::expandRepeats(std::string_view(reinterpret_cast<const char *>(data), size)));
        client.waitUntilHandled();
        bruneld::fuzz::checkDevices(client.host());
        settlePendingRequest(client, size % 2 == 0);
        harness().afterInput();
    }
    return 0;
}
