/*
 * Checks the column and row spans that an action keeps in its payload. clampSpan turns a loosely
 * typed value into a count of at least 1, columnSpan and rowSpan read their key with the same
 * leniency, and copyWithSpan writes both spans into a copy.
 */
#include "domain/action_definition.h"
#include "domain/spanned_grid.h"

#include <gtest/gtest.h>

#include <limits>

namespace bruneld {
namespace {

TEST(ActionSpan, ClampSpan)
{
    // Reals round half away from zero before the floor of 1 applies: 2.5 gives 3, while 0.4 rounds
    // to 0 and ends as 1. Text must be a whole number, so "2.5" in quotes gives 1.
    const struct
    {
        const char *json;
        int expected;
    } rows[] = {
        {"3", 3},
        {"0", 1},
        {"-2", 1},
        {"2.5", 3},
        {"0.4", 1},
        {"0.6", 1},
        {"-3.5", 1},
        {R"("4")", 4},
        {R"(" 2 ")", 2},
        {R"("0")", 1},
        {R"("2.5")", 1},
        {R"("x")", 1},
        {"true", 1},
        {"null", 1},
        {"[2]", 1},
        {"1000", 1000},
        {"1e300", std::numeric_limits<int>::max()},
    };
    for (const auto &row : rows)
        EXPECT_EQ(clampSpan(Json::parse(row.json)), row.expected) << row.json;
    EXPECT_EQ(clampSpan(nullptr), 1);
    // Infinity counts as unreadable and gives 1, unlike the finite 1e300, which is capped at the
    // largest int.
    EXPECT_EQ(clampSpan(Json(std::numeric_limits<double>::infinity())), 1);
}

TEST(ActionSpan, SpansReadFromPayload)
{
    const ActionDefinition plain{.id = "a"};
    EXPECT_EQ(plain.columnSpan(), 1);
    EXPECT_EQ(plain.rowSpan(), 1);

    const ActionDefinition spanned{.id = "a", .payload = {{"columnSpan", "3"}, {"rowSpan", 2.5}}};
    EXPECT_EQ(spanned.columnSpan(), 3);
    EXPECT_EQ(spanned.rowSpan(), 3);
}

TEST(ActionSpan, CopyWithSpan)
{
    const struct
    {
        const char *name;
        const char *payload;
        int columnSpan;
        int rowSpan;
        const char *expected;
    } rows[] = {
        {"1x1 removes both", R"({"k":1,"columnSpan":2,"rowSpan":3})", 1, 1, R"({"k":1})"},
        {"2x1 keeps only columnSpan", R"({"columnSpan":4,"rowSpan":3})", 2, 1, R"({"columnSpan":2})"},
        {"new keys: rowSpan first", R"({"k":1})", 2, 3, R"({"k":1,"rowSpan":3,"columnSpan":2})"},
        {"existing keys keep their place", R"({"columnSpan":1,"k":1,"rowSpan":1})", 3, 2,
         R"({"columnSpan":3,"k":1,"rowSpan":2})"},
        {"spans below 1 remove", R"({"columnSpan":2})", 0, -1, R"({})"},
    };
    for (const auto &row : rows) {
        const ActionDefinition action{.id = "a", .label = "L", .payload = Json::parse(row.payload)};
        const auto copy = action.copyWithSpan(row.columnSpan, row.rowSpan);
        // Comparing the dumped text makes key order count, which equal spans alone would not show.
        EXPECT_EQ(copy.payload.dump(), row.expected) << row.name;
        EXPECT_EQ(copy.label, "L") << row.name;
        // The source action must keep its payload, as the change belongs to the copy alone.
        EXPECT_EQ(action.payload, Json::parse(row.payload)) << row.name;
    }
}

} // namespace
} // namespace bruneld
