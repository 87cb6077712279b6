/*
 * Checks which payloads count as having a target for a named trigger by running a table of JSON
 * texts through keyLogicHasTriggerTarget. A blank or null action id counts as no target, and a
 * diagonal trigger needs an id for just one of its two directions. The trackpad rows need no
 * action id at all.
 */
#include "shared/gestures/key_logic_trigger_target.h"

#include <gtest/gtest.h>

namespace bruneld {
namespace {

TEST(KeyLogicTriggerTarget, TargetsByPayload)
{
    const struct
    {
        const char *payload;
        const char *trigger;
        bool target;
    } rows[] = {
        {R"({"tapActionId":"act-1"})", "tap", true},
        {R"({"tapActionId":"   "})", "tap", false},
        {R"({"tapActionId":null})", "tap", false},
        {R"({})", "tap", false},
        {R"({"upActionId":"act-up"})", "upRight", true},
        {R"({"rightActionId":"act-r"})", "upRight", true},
        {R"({"upActionId":"act-up"})", "downLeft", false},
        {R"({"clockwiseActionId":"act-cw"})", "counterClockwise", false},
        {R"({"useCase":"magicTrackpad","controlSurface":"trackpad"})", "pinchIn", true},
        {R"({"useCase":"magicTrackpad","controlSurface":" trackpad "})", "tap", true},
        {R"({"useCase":"magicTrackpad","controlSurface":"wheel"})", "clockwise", false},
        {R"({"useCase":"magicTrackpad ","controlSurface":"trackpad"})", "tap", false},
        {R"({"useCase":"mediaTrackpad","controlSurface":"trackpad"})", "tap", false},
        {R"("not an object")", "tap", false},
    };
    for (const auto &row : rows) {
        // The controlSurface row with spaces around trackpad still matches, while a trailing space
        // after magicTrackpad in useCase does not.
        const Json payload = Json::parse(row.payload);
        EXPECT_EQ(keyLogicHasTriggerTarget(payload, row.trigger), row.target) << row.payload << " " << row.trigger;
    }
}

} // namespace
} // namespace bruneld
