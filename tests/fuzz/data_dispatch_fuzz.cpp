// Arbitrary data-channel text from the current phone, handed to the host as its peer session
// hands it over: decoded, then dispatched; nothing may escape and the host keeps answering.

#include "fuzz_check.h"
#include "host_harness.h"

#include "infrastructure/signaling/envelope.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

bruneld::fuzz::HostHarness &harness()
{
    // Kept to the end of the process: the host outlives every input.
    static auto *instance = [] {
        auto *made = new bruneld::fuzz::HostHarness();
        made->peer().openChannel();
        return made;
    }();
    return *instance;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    bruneld::fuzz::HostHarness &fixture = harness();
    bruneld::DataChannelMessage message;
    try {
        message = bruneld::DataChannelMessage::decode(std::string_view(reinterpret_cast<const char *>(data), size));
    } catch (const bruneld::EnvelopeError &) {
        return 0;
    }
    fixture.peer().deliver(message);
    fixture.afterInput();

    // Whatever came before, a heartbeat is still answered.
    const std::size_t sentBefore = fixture.peer().sentCount();
    fixture.peer().deliver(bruneld::DataChannelMessage{.type = bruneld::DataMessageType::heartbeat});
    FUZZ_CHECK(fixture.peer().sentCount() == sentBefore + 1);
    return 0;
}
