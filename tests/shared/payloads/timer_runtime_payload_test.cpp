/*
 * Checks the functions behind a timer key: building its lookup key, reading durations and flags
 * from JSON, merging the running state into the stored payload, and formatting the time shown.
 * Durations are kept between 0 and 86400 seconds, one day. Stored settings and running state share
 * one flat object, where the names of the running state's times and flags begin with "runtime".
 * The merge lays the second over the first and returns a new object.
 */
#include "shared/payloads/timer_runtime_payload.h"

#include <gtest/gtest.h>

#include <limits>

namespace bruneld {
namespace {

TEST(TimerRuntimePayload, ProfileActionKeyAndResetMode)
{
    EXPECT_EQ(timerProfileActionKey("p1", "a2"), "p1::a2");
    // Empty ids are accepted and still leave the separator.
    EXPECT_EQ(timerProfileActionKey("", ""), "::");
    const struct
    {
        const char *payload;
        const char *mode;
    } rows[] = {
        {R"({"resetMode":"tap"})", "tap"},   {R"({"resetMode":" tap "})", "tap"}, {R"({"resetMode":"Tap"})", "auto"},
        {R"({"resetMode":"auto"})", "auto"}, {R"({"resetMode":1})", "auto"},      {"{}", "auto"},
    };
    for (const auto &row : rows)
        EXPECT_EQ(timerResetMode(Json::parse(row.payload)), row.mode) << row.payload;
}

TEST(TimerRuntimePayload, ParseDurationSeconds)
{
    // Numbers are rounded, 90.5 to 91, and text must be a whole number. "1:30" is not read as a
    // time, so the fallback is used, and the fallback is held to the same range: -4 gives 0 and
    // 90000 gives 86400.
    const struct
    {
        const char *value;
        std::int64_t fallback;
        int seconds;
    } rows[] = {
        {R"("90")", 60, 90},   {"90.6", 60, 91},      {"90.5", 60, 91},      {"-5", 60, 0},
        {"100000", 60, 86400}, {R"("1:30")", 60, 60}, {R"("1:30")", -4, 0},  {R"("1:30")", 90000, 86400},
        {"null", 45, 45},      {"true", 45, 45},      {R"(" 12 ")", 60, 12}, {R"("12.5")", 60, 60},
        {"1e300", 60, 86400},  {"-1e300", 60, 0},     {"0", 60, 0},
    };
    for (const auto &row : rows) {
        // Held in a local because the parser takes a pointer; a null pointer stands for a missing
        // value, as tested below.
        const Json value = Json::parse(row.value);
        EXPECT_EQ(parseTimerDurationSeconds(&value, row.fallback), row.seconds) << row.value;
    }
    EXPECT_EQ(parseTimerDurationSeconds(nullptr), 60);
    // Infinity gives the fallback, unlike 1e300, which is finite and is cut to 86400.
    const Json infinite = std::numeric_limits<double>::infinity();
    EXPECT_EQ(parseTimerDurationSeconds(&infinite, 30), 30);
    const Json notANumber = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(parseTimerDurationSeconds(&notANumber, 30), 30);
}

TEST(TimerRuntimePayload, DurationAndRemainingSeconds)
{
    // A missing remaining time falls back to the duration, here 30. One that is present but null
    // falls back to the caller's value instead, so the first row gives 60.
    const struct
    {
        const char *payload;
        std::int64_t fallback;
        int duration;
        int remaining;
    } rows[] = {
        {R"({"runtimeRemainingSeconds":null,"duration":30})", 60, 30, 60},
        {R"({"duration":30})", 60, 30, 30},
        {R"({"runtimeRemainingSeconds":12,"duration":30})", 60, 30, 12},
        {R"({"runtimeRemainingSeconds":"7","duration":"x"})", 20, 20, 7},
        {"{}", 60, 60, 60},
    };
    for (const auto &row : rows) {
        const Json payload = Json::parse(row.payload);
        EXPECT_EQ(timerDurationSeconds(payload, row.fallback), row.duration) << row.payload;
        EXPECT_EQ(timerRemainingSeconds(payload, row.fallback), row.remaining) << row.payload;
    }
    EXPECT_EQ(timerDurationSeconds(Json::object()), 60);
}

TEST(TimerRuntimePayload, FlagsAreTrueOnlyForBooleanTrue)
{
    const Json on = Json::parse(R"({"runtimeIsRunning":true,"runtimeIsFinished":true,"runtimeAwaitingTapReset":true})");
    EXPECT_TRUE(timerIsRunningPayload(on));
    EXPECT_TRUE(timerIsFinishedPayload(on));
    EXPECT_TRUE(timerAwaitsTapResetPayload(on));
    // The text "true" and the number 1 do not count as set, and neither does a missing flag.
    for (const char *text :
         {R"({"runtimeIsRunning":"true","runtimeIsFinished":1,"runtimeAwaitingTapReset":false})", "{}"}) {
        const Json off = Json::parse(text);
        EXPECT_FALSE(timerIsRunningPayload(off)) << text;
        EXPECT_FALSE(timerIsFinishedPayload(off)) << text;
        EXPECT_FALSE(timerAwaitsTapResetPayload(off)) << text;
    }
}

TEST(TimerRuntimePayload, MergeLeavesPayloadUntouched)
{
    const Json payload = Json::parse(R"({"duration":30,"runtimeRemainingSeconds":30,"resetMode":"tap"})");
    const Json runtime = Json::parse(R"({"runtimeRemainingSeconds":12,"runtimeIsRunning":true})");
    const Json merged = mergeTimerRuntimePayload(payload, &runtime);
    // The dump also fixes the order of the keys: an overwritten key keeps its place, and a new one
    // goes to the end.
    EXPECT_EQ(merged.dump(),
              R"({"duration":30,"runtimeRemainingSeconds":12,"resetMode":"tap","runtimeIsRunning":true})");
    EXPECT_EQ(payload.dump(), R"({"duration":30,"runtimeRemainingSeconds":30,"resetMode":"tap"})");
    EXPECT_EQ(mergeTimerRuntimePayload(payload, nullptr), payload);
    const Json empty = Json::object();
    EXPECT_EQ(mergeTimerRuntimePayload(payload, &empty), payload);
    // Runtime state that is not an object is ignored, just like a null pointer or an empty object.
    const Json notAMap = Json::array({1});
    EXPECT_EQ(mergeTimerRuntimePayload(payload, &notAMap), payload);
}

TEST(TimerRuntimePayload, FormatDisplay)
{
    // Hours and minutes appear only when needed, and the parts after the first have two digits:
    // 3909 is 3600 + 5 * 60 + 9, so 1:05:09, while 309 is 5:09. Negative times show 0. The
    // smallest 64-bit value is included because it has no positive counterpart, so negating it
    // would overflow.
    const struct
    {
        std::int64_t seconds;
        const char *text;
    } rows[] = {
        {3600, "1:00:00"},
        {3909, "1:05:09"},
        {60, "1:00"},
        {309, "5:09"},
        {3599, "59:59"},
        {59, "59"},
        {9, "9"},
        {0, "0"},
        {-3, "0"},
        {86400, "24:00:00"},
        {std::numeric_limits<std::int64_t>::min(), "0"},
    };
    for (const auto &row : rows)
        EXPECT_EQ(formatTimerDisplay(row.seconds), row.text) << row.seconds;
}

} // namespace
} // namespace bruneld
