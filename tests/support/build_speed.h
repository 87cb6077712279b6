#pragma once

// Wall-clock bounds in tests are sized for the release build. The sanitizer build (ASan, UBSan,
// no optimisation) runs the same code several times slower, so each such bound is scaled here,
// in this one place, rather than widened test by test.

#include <chrono>

namespace bruneld::test {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr int buildSlowdown = 8;
#else
inline constexpr int buildSlowdown = 1;
#endif

// A bound sized for the release build, for this build.
template <typename Rep, typename Period>
constexpr std::chrono::duration<Rep, Period> forThisBuild(std::chrono::duration<Rep, Period> releaseBound)
{
    return releaseBound * buildSlowdown;
}
constexpr int forThisBuild(int releaseBoundMs)
{
    return releaseBoundMs * buildSlowdown;
}

// An amount of work sized to keep something busy for a while in the release build, cut so that
// it keeps it busy about as long in this build.
constexpr int workForThisBuild(int releaseAmount)
{
    return releaseAmount / buildSlowdown;
}

} // namespace bruneld::test
