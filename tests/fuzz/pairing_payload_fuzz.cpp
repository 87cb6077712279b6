// Whatever a camera might scan: tryParse never throws, and what it accepts survives its QR text.

#include "fuzz_check.h"
#include "fuzz_input.h"

#include "domain/pairing_payload.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const bruneld::fuzz::InputTimeBound bound;
    const std::string text = bruneld::fuzz::expandRepeats(std::string_view(reinterpret_cast<const char *>(data), size));
    const auto payload = bruneld::PairingPayload::tryParse(text);
    if (!payload)
        return 0;
    const auto again = bruneld::PairingPayload::tryParse(payload->toJson());
    FUZZ_CHECK(again.has_value());
    FUZZ_CHECK(*again == *payload);
    FUZZ_CHECK(payload->signalingUrl() == (payload->urls.empty() ? std::string() : payload->urls.front()));
    return 0;
}
