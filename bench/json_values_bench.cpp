/*
 * Times lenient integer reading from a JSON string, one call per iteration.
 */
#include "domain/json_values.h"

#include <benchmark/benchmark.h>

namespace {

void BM_LenientIntegerFromText(benchmark::State &state)
{
    // Built before the loop, so its construction isn't timed.
    const bruneld::Json value = " 12345 ";
    for (auto _ : state)
        benchmark::DoNotOptimize(bruneld::readLenientInteger(&value));
}
BENCHMARK(BM_LenientIntegerFromText);

} // namespace
