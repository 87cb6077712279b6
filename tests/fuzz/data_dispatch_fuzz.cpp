// Arbitrary data-channel text from the current phone, handed to the host as its peer session
// hands it over: decoded, then dispatched; nothing may escape and the host keeps answering.
// Presses run the seed profiles' actions against recorded automation. An input may carry a
// profile of its own first (its JSON, then a line "---"): it is stored as "fuzz-profile" before
// the message is handed over, so a press reaches every kind and payload a profile can hold.

#include "fuzz_check.h"
#include "fuzz_input.h"
#include "fuzz_support.h"
#include "host_harness.h"

#include "domain/profile.h"
#include "domain/record_error.h"
#include "domain/strict_json.h"
#include "infrastructure/signaling/envelope.h"
#include "support/run_task.h"

#include <algorithm>
#include <chrono>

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

constexpr std::string_view profileSeparator = "\n---\n";
constexpr std::string_view fuzzProfileId = "fuzz-profile";

// The input's profile, stored in the host as "fuzz-profile" (added once, then replaced); an
// unreadable one is left out.
void storeProfile(std::string_view text)
{
    bruneld::Profile profile;
    try {
        profile = bruneld::Profile::fromJson(bruneld::strict::parseObject(text, "Profile"), bruneld::TimePoint{});
    } catch (const bruneld::RecordError &) {
        return;
    }
    profile.id = std::string(fuzzProfileId);
    bruneld::HostState &host = harness().host();
    const auto &profiles = host.profiles();
    const bool known = std::any_of(profiles.begin(), profiles.end(),
                                   [](const bruneld::Profile &held) { return held.id == fuzzProfileId; });
    using namespace std::chrono_literals;
    bruneld::test::runTask(known ? host.updateProfile(std::move(profile)) : host.addProfile(std::move(profile)), 5s);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzPhone &client = phone();
    const bruneld::fuzz::PeriodicLeakCheck leaks;
    const bruneld::fuzz::InputTimeBound bound;
    const std::string input =
        bruneld::fuzz::expandRepeats(std::string_view(reinterpret_cast<const char *>(data), size));
    std::string_view text = input;
    if (const std::size_t split = text.find(profileSeparator); split != std::string_view::npos) {
        storeProfile(text.substr(0, split));
        text.remove_prefix(split + profileSeparator.size());
    }
    bruneld::DataChannelMessage message;
    try {
        message = bruneld::DataChannelMessage::decode(text);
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
