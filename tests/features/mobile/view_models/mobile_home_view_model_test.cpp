/*
 * Checks how the age of a profile is put into words, measured against a fixed "now".
 */
#include "features/mobile/view_models/mobile_home_view_model.h"

#include <gtest/gtest.h>

#include <chrono>

namespace bruneld {
namespace {

using namespace std::chrono_literals;

TEST(ProfileUpdatedLabelTest, WordsTheAgeInWholeUnits)
{
    const TimePoint now = fromEpochMs(1'700'000'000'000);
    struct Row
    {
        const char *name;
        TimePoint::duration age;
        const char *label;
    };
    // Ages are cut down, never rounded up: 59.9 s stays at 59 sec and 23 h 59 min at 23h. A
    // negative age, from a host clock that runs ahead, counts as zero.
    const Row rows[] = {
        {"59 s", 59s, "Updated 59 sec ago"},
        {"59.9 s", 59s + 900ms, "Updated 59 sec ago"},
        {"60 s", 60s, "Updated 1 min ago"},
        {"23 h 59 min", 23h + 59min, "Updated 23h ago"},
        {"24 h", 24h, "Updated 1 day ago"},
        {"48 h", 48h, "Updated 2 days ago"},
        {"host clock 5 min ahead", -5min, "Updated 0 sec ago"},
    };
    for (const Row &row : rows)
        EXPECT_EQ(profileUpdatedLabel(now - row.age, now).toStdString(), row.label) << row.name;
}

} // namespace
} // namespace bruneld
