// Reading 1 MiB of outside JSON: an ordinary profileSync (copies of the seed profiles) beside
// the same size of distinct keys, one object of them all (refused at the key bound) and objects
// within the bound (read whole). The library's own reader of the one object is kept for
// comparison: its ordered objects check each new key against all before it.

#include "domain/epoch_time.h"
#include "domain/json_text.h"
#include "domain/profile_bundle.h"
#include "infrastructure/signaling/envelope.h"
#include "state/host/profile_sync_body.h"
#include "state/seeds/seed_workspace.h"

#include "support/many_keys_json.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

namespace {

using namespace bruneld;

constexpr std::size_t kTextBytes = 1024 * 1024;

std::string envelopeOf(const std::string &body)
{
    return R"({"t":"profileSync","d":)" + body + "}";
}

// Seed profiles under new ids until the body is 1 MiB.
std::string ordinaryProfileSync()
{
    const TimePoint now = std::chrono::time_point_cast<std::chrono::milliseconds>(std::chrono::system_clock::now());
    const std::vector<Profile> seed = seedProfiles(now);
    ProfileBundle bundle{.version = 1, .activeProfileId = std::nullopt, .profiles = {}};
    std::string text;
    for (int copy = 0; text.size() < kTextBytes; ++copy) {
        for (Profile profile : seed) {
            profile.id += "-" + std::to_string(copy);
            bundle.profiles.push_back(std::move(profile));
        }
        text = DataChannelMessage{DataMessageType::profileSync, buildProfileSyncBody(bundle, 42, "connected", now)}
                   .encode();
    }
    return text;
}

void measure(benchmark::State &state, const std::string &text)
{
    bool read = false;
    for (auto _ : state) {
        try {
            const DataChannelMessage message = DataChannelMessage::decode(text);
            benchmark::DoNotOptimize(message.data.size());
            read = true;
        } catch (const EnvelopeError &) {
            read = false;
        }
    }
    state.counters["text_bytes"] = static_cast<double>(text.size());
    state.counters["read"] = read ? 1 : 0;
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void BM_DecodeOrdinaryProfileSync(benchmark::State &state)
{
    measure(state, ordinaryProfileSync());
}
BENCHMARK(BM_DecodeOrdinaryProfileSync)->Unit(benchmark::kMillisecond);

void BM_DecodeDistinctKeysOneObject(benchmark::State &state)
{
    measure(state, envelopeOf(test::distinctKeysObject(kTextBytes)));
}
BENCHMARK(BM_DecodeDistinctKeysOneObject)->Unit(benchmark::kMillisecond);

void BM_DecodeDistinctKeysWithinBound(benchmark::State &state)
{
    measure(state, envelopeOf(R"({"x":)" + test::keysWithinBound(kTextBytes) + "}"));
}
BENCHMARK(BM_DecodeDistinctKeysWithinBound)->Unit(benchmark::kMillisecond);

// The old reader: the library's own parse, of the ordinary sync and of the one object.
void BM_LibraryParseOrdinaryProfileSync(benchmark::State &state)
{
    const std::string text = ordinaryProfileSync();
    for (auto _ : state)
        benchmark::DoNotOptimize(Json::parse(text).size());
    state.counters["text_bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_LibraryParseOrdinaryProfileSync)->Unit(benchmark::kMillisecond);

void BM_LibraryParseDistinctKeysOneObject(benchmark::State &state)
{
    const std::string text = envelopeOf(test::distinctKeysObject(kTextBytes));
    for (auto _ : state)
        benchmark::DoNotOptimize(Json::parse(text).size());
    state.counters["text_bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_LibraryParseDistinctKeysOneObject)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
