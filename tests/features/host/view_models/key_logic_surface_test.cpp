/*
 * Checks what happens to the payload of a key logic action when its control surface is switched.
 * Each row starts from a payload, names the new surface and gives the expected JSON as text. The
 * comparison covers the order of the keys as well as their values, and a second check makes sure
 * nothing outside the payload moved.
 */
#include "features/host/view_models/key_logic_surface.h"

#include <gtest/gtest.h>

namespace bruneld {
namespace {

// The id, label and kind are the same for each row, so only the payload varies.
ActionDefinition keyLogic(Json payload)
{
    return ActionDefinition{.id = "k", .label = "Knob", .kind = ActionKind::keyLogic, .payload = std::move(payload)};
}

// Every key a surface owns, so each switch shows what it removes.
Json everySurfaceKey()
{
    // The values differ from the defaults, such as stepThreshold 30 against 18 and tapToClick
    // false against true, so a default written over a stored value would show. The keys
    // tapActionId, useCase and label stay on each of the four surfaces.
    return Json{{"controlSurface", "wheel"},
                {"tapActionId", "t"},
                {"clockwiseActionId", "c"},
                {"counterClockwiseActionId", "cc"},
                {"stepThreshold", 30},
                {"upActionId", "u"},
                {"upLeftActionId", "ul"},
                {"deadZone", 0.4},
                {"repeatMs", 90},
                {"scrollUpActionId", "s"},
                {"fullScreenRightActionId", "f"},
                {"tapToClick", false},
                {"clickPressure", 0.5},
                {"gestureThreshold", 50},
                {"useCase", "volume"},
                {"label", "other"}};
}

// Keys already present keep their place and new ones go to the end, so the expected text lists
// rowSpan and columnSpan last when they are added. The three larger surfaces raise each span to at
// least 2: a rowSpan of 3 stays and the missing columnSpan becomes 2. The button neither adds a
// span nor lowers one, so 2 x 3 remains after leaving the trackpad. The use case magicTrackpad
// leaves with the trackpad, while volume and zoom are kept.
TEST(UpdateSurface, RemovesOtherSurfacesKeysAndPutsDefaultsOnlyWhereAbsent)
{
    const struct
    {
        const char *name;
        Json payload;
        const char *surface;
        // Raw strings save escaping the quotes; adjacent pieces join into one, so no separator may
        // be lost at a break. Numbers count in their written form: a stored 40.0 stays "40.0",
        // while the default step is "18". Spans are normalised to whole numbers, so the text "4"
        // becomes 4 and 2.6 becomes 3.
        const char *expected;
    } rows[] = {
        {"all keys to button", everySurfaceKey(), "button",
         R"({"controlSurface":"button","tapActionId":"t","useCase":"volume","label":"other"})"},
        {"all keys to wheel", everySurfaceKey(), "wheel",
         R"({"controlSurface":"wheel","tapActionId":"t","clockwiseActionId":"c","counterClockwiseActionId":"cc",)"
         R"("stepThreshold":30,"useCase":"volume","label":"other","rowSpan":2,"columnSpan":2})"},
        {"all keys to stick", everySurfaceKey(), "stick3d",
         R"({"controlSurface":"stick3d","tapActionId":"t","upActionId":"u","upLeftActionId":"ul","deadZone":0.4,)"
         R"("repeatMs":90,"useCase":"volume","label":"other","rowSpan":2,"columnSpan":2})"},
        {"all keys to trackpad", everySurfaceKey(), "trackpad",
         R"({"controlSurface":"trackpad","tapActionId":"t","scrollUpActionId":"s","fullScreenRightActionId":"f",)"
         R"("tapToClick":false,"clickPressure":0.5,"gestureThreshold":50,"useCase":"volume","label":"other",)"
         R"("rowSpan":2,"columnSpan":2})"},
        {"empty to wheel", Json::object(), "wheel",
         R"({"controlSurface":"wheel","stepThreshold":18,"rowSpan":2,"columnSpan":2})"},
        {"empty to stick", Json::object(), "stick3d",
         R"({"controlSurface":"stick3d","deadZone":0.26,"repeatMs":160,"rowSpan":2,"columnSpan":2})"},
        {"empty to trackpad", Json::object(), "trackpad",
         R"({"controlSurface":"trackpad","tapToClick":true,"clickPressure":0.66,"gestureThreshold":34,)"
         R"("useCase":"magicTrackpad","rowSpan":2,"columnSpan":2})"},
        {"empty to button", Json::object(), "button", R"({"controlSurface":"button"})"},
        {"wheel with volume to stick",
         {{"controlSurface", "wheel"},
          {"clockwiseActionId", "c"},
          {"stepThreshold", 12.0},
          {"useCase", "volume"},
          {"tapActionId", "t"}},
         "stick3d",
         R"({"controlSurface":"stick3d","useCase":"volume","tapActionId":"t","deadZone":0.26,"repeatMs":160,)"
         R"("rowSpan":2,"columnSpan":2})"},
        {"magic trackpad to button keeps the span",
         {{"controlSurface", "trackpad"},
          {"useCase", "magicTrackpad"},
          {"tapToClick", true},
          {"clickPressure", 0.66},
          {"gestureThreshold", 34.0},
          {"backActionId", "b"},
          {"rowSpan", 2},
          {"columnSpan", 3}},
         "button",
         R"({"controlSurface":"button","rowSpan":2,"columnSpan":3})"},
        {"a use case that is no text stays", {{"useCase", 7}}, "button", R"({"useCase":7,"controlSurface":"button"})"},
        {"zoom survives the trackpad",
         {{"controlSurface", "wheel"}, {"useCase", "zoom"}},
         "trackpad",
         R"({"controlSurface":"trackpad","useCase":"zoom","tapToClick":true,"clickPressure":0.66,)"
         R"("gestureThreshold":34,"rowSpan":2,"columnSpan":2})"},
        {"3x1 to wheel",
         {{"rowSpan", 3}},
         "wheel",
         R"({"rowSpan":3,"controlSurface":"wheel","stepThreshold":18,"columnSpan":2})"},
        {"text span read by the span rule",
         {{"rowSpan", "4"}, {"columnSpan", 2.6}},
         "stick3d",
         R"({"rowSpan":4,"columnSpan":3,"controlSurface":"stick3d","deadZone":0.26,"repeatMs":160})"},
        {"same surface again keeps values and raises the span",
         {{"controlSurface", "wheel"}, {"stepThreshold", 40.0}},
         "wheel",
         R"({"controlSurface":"wheel","stepThreshold":40.0,"rowSpan":2,"columnSpan":2})"},
    };
    for (const auto &row : rows) {
        // Kept apart from the result so the loop can compare the action before and after the
        // switch.
        const ActionDefinition before = keyLogic(row.payload);
        const ActionDefinition after = updateSurface(before, row.surface);
        EXPECT_EQ(after.payload.dump(), row.expected) << row.name;
        // Putting the old payload back must give the old action again; a change to the id, label,
        // kind or another compared field would break the equality.
        EXPECT_EQ(after.copyWith({.payload = before.payload}), before) << row.name << ": only the payload changes";
    }
}

} // namespace
} // namespace bruneld
