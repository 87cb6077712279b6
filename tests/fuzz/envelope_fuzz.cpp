// Arbitrary text through both envelope decoders: either EnvelopeError or a message whose
// encoding decodes to the same message.

#include "fuzz_check.h"
#include "fuzz_input.h"

#include "infrastructure/signaling/envelope.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

// Message must offer a static decode, an encode, and comparable type and data members, as both
// envelope types do.
template <typename Message>
void checkDecode(std::string_view text)
{
    Message message;
    try {
        message = Message::decode(text);
    } catch (const bruneld::EnvelopeError &) {
        // Refusing the text is a valid outcome; any other exception escapes and fails the run.
        return;
    }
    FUZZ_CHECK(message.data.is_object());
    // Outside the try on purpose: an EnvelopeError for our own encoding must not pass as a
    // refusal.
    const Message again = Message::decode(message.encode());
    FUZZ_CHECK(again.type == message.type);
    FUZZ_CHECK(again.data == message.data);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const bruneld::fuzz::InputTimeBound bound;
    // Owns the expanded text that both decoders view.
    const std::string text = bruneld::fuzz::expandRepeats(std::string_view(reinterpret_cast<const char *>(data), size));
    checkDecode<bruneld::SignalingMessage>(text);
    checkDecode<bruneld::DataChannelMessage>(text);
    return 0;
}
