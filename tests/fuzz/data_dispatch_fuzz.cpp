// Arbitrary data-channel text from the current phone, handed to the host as its peer session
// hands it over: decoded, then dispatched; nothing may escape and the host keeps answering.
// Presses run the seed profiles' actions against recorded automation.

#include "fuzz_check.h"
#include "fuzz_input.h"
#include "host_harness.h"

#include "infrastructure/signaling/envelope.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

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
    static auto *instance = [] {
        auto *made = new FuzzPhone(harness());
        harness().peer().openChannel();
        return made;
    }();
    return *instance;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzPhone &client = phone();
    const bruneld::fuzz::InputTimeBound bound;
    bruneld::DataChannelMessage message;
    try {
        message = bruneld::DataChannelMessage::decode(
            bruneld::fuzz::expandRepeats(std::string_view(reinterpret_cast<const char *>(data), size)));
    } catch (const bruneld::EnvelopeError &) {
        return 0;
    }
    client.becomeCurrent();
    if (!harness().peer().isOpen())
        harness().peer().openChannel();
    harness().peer().deliver(message);
    harness().afterInput();

    // Whatever came before, a heartbeat is still answered.
    const std::size_t sentBefore = harness().peer().sentCount();
    harness().peer().deliver(bruneld::DataChannelMessage{.type = bruneld::DataMessageType::heartbeat});
    FUZZ_CHECK(harness().peer().sentCount() == sentBefore + 1);
    return 0;
}
