// The data channel's fragment assembler and decoding of what it puts together, as a peer's
// binary messages reach them: the input is a series of messages, each two bytes of length
// (little-endian) and that many bytes. A text comes out only whole (as long as its first
// fragment announced, within the cap) and is decoded as the session decodes it. The input's
// own text also goes out through both fragment makers (cut at a size the input picks) and
// must come back unchanged.

#include "fuzz_check.h"
#include "fuzz_input.h"

#include "infrastructure/signaling/envelope.h"
#include "infrastructure/webrtc/internal/message_fragments.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

// Small, so that announced lengths beyond it are met.
constexpr std::size_t maxMessageBytes = 64 * 1024;

void decode(const std::string &text)
{
    try {
        const bruneld::DataChannelMessage message = bruneld::DataChannelMessage::decode(text);
        FUZZ_CHECK(message.data.is_object());
    } catch (const bruneld::EnvelopeError &) {
    }
}

// Sent whole and cut into fragments of `fragmentBytes`, then put together again.
void checkRoundTrip(std::string_view text, std::size_t fragmentBytes)
{
    bruneld::FragmentAssembler assembler(text.size() + 1);
    const std::vector<std::string> fragments = bruneld::splitIntoFragments(text, fragmentBytes);
    for (std::size_t i = 0; i < fragments.size(); ++i) {
        FUZZ_CHECK(fragments[i].size() <= fragmentBytes);
        const auto whole = assembler.add(fragments[i]);
        FUZZ_CHECK(whole.has_value() == (i + 1 == fragments.size()));
        if (whole)
            FUZZ_CHECK(*whole == text);
    }
    bruneld::EncodedText pieces;
    const std::size_t half = text.size() / 2;
    pieces.append(std::string(text.substr(0, half)));
    pieces.append(std::string(text.substr(half)));
    bruneld::FragmentSource source(std::move(pieces), fragmentBytes);
    std::size_t count = 0;
    while (!source.done()) {
        const std::string fragment = source.next();
        FUZZ_CHECK(count < fragments.size() && fragment == fragments[count]);
        ++count;
    }
    FUZZ_CHECK(count == fragments.size());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const bruneld::fuzz::InputTimeBound bound;
    const std::string_view input(reinterpret_cast<const char *>(data), size);
    bruneld::FragmentAssembler assembler(maxMessageBytes);
    std::size_t at = 0;
    while (at + 2 <= input.size()) {
        const std::size_t length = std::size_t(std::uint8_t(input[at])) | std::size_t(std::uint8_t(input[at + 1])) << 8;
        at += 2;
        const std::string_view fragment = input.substr(at, length);
        at += fragment.size();
        if (const auto text = assembler.add(fragment)) {
            FUZZ_CHECK(text->size() <= maxMessageBytes);
            decode(*text);
        }
    }
    if (size > 0)
        checkRoundTrip(input, 10 + std::size_t(data[0]) * 64);
    return 0;
}
