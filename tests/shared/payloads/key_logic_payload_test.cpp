/*
 * Checks the functions that read a key's settings from its JSON payload: the control surface, the
 * action for a trigger, thresholds, the repeat time and the tap-to-click flag. The tests are
 * mostly tables of payloads with the expected answer, and each payload stands alone. Two rules run
 * through them: a value that cannot be read gives the default, while a number out of range moves
 * to the nearest bound.
 */
#include "shared/payloads/key_logic_payload.h"

#include <gtest/gtest.h>

#include <limits>

namespace bruneld {
namespace {

TEST(KeyLogicPayload, ControlSurface)
{
    // Spaces around a name are trimmed, but its case must match: " wheel " is accepted and "Wheel"
    // falls back to button. A payload that is null instead of an object also gives button.
    const struct
    {
        const char *payload;
        const char *surface;
    } rows[] = {
        {R"({"controlSurface":" wheel "})", "wheel"},
        {R"({"controlSurface":"stick3d"})", "stick3d"},
        {R"({"controlSurface":"trackpad"})", "trackpad"},
        {R"({"controlSurface":"Wheel"})", "button"},
        {R"({"controlSurface":"joystick"})", "button"},
        {R"({"controlSurface":null})", "button"},
        {R"({"controlSurface":3})", "button"},
        {"{}", "button"},
        {"null", "button"},
    };
    for (const auto &row : rows)
        EXPECT_EQ(keyLogicControlSurface(Json::parse(row.payload)), row.surface) << row.payload;
}

TEST(KeyLogicPayload, ActionIdForTrigger)
{
    // A diagonal trigger tries its own id first, and upRight then tries up before right. Blank and
    // null ids count as absent, so "  " passes on to "u". The full-screen triggers fall back to
    // the desktop ids but not to the plain direction, and an unknown trigger such as jump gives an
    // empty id even when the payload has a matching key.
    const struct
    {
        const char *payload;
        const char *trigger;
        const char *id;
    } rows[] = {
        {R"({"tapActionId":42})", "tap", "42"},
        {R"({"tapActionId":" t1 "})", "tap", "t1"},
        {R"({"clockwiseActionId":"cw"})", "clockwise", "cw"},
        {R"({"rightActionId":" a7 "})", "upRight", "a7"},
        {R"({"upActionId":"u","rightActionId":"r"})", "upRight", "u"},
        {R"({"upRightActionId":"ur","upActionId":"u"})", "upRight", "ur"},
        {R"({"upRightActionId":"  ","upActionId":"u"})", "upRight", "u"},
        {R"({"upRightActionId":null,"upActionId":"u"})", "upRight", "u"},
        {R"({"downActionId":"d"})", "downRight", "d"},
        {R"({"leftActionId":"l"})", "downLeft", "l"},
        {R"({"leftActionId":"l"})", "upLeft", "l"},
        {R"({"upActionId":"u"})", "downLeft", ""},
        {R"({"desktopLeftActionId":"dl"})", "fullScreenLeft", "dl"},
        {R"({"fullScreenRightActionId":"fr","desktopRightActionId":"dr"})", "fullScreenRight", "fr"},
        {R"({"desktopRightActionId":"dr"})", "fullScreenRight", "dr"},
        {R"({"rightActionId":"r"})", "fullScreenRight", ""},
        {R"({"threeFingerTapActionId":"x"})", "threeFingerTap", "x"},
        {R"({"appExposeActionId":"x"})", "appExpose", "x"},
        {R"({"jumpActionId":"j"})", "jump", ""},
        {R"({"tapActionId":"t"})", "Tap", ""},
        {"{}", "tap", ""},
    };
    for (const auto &row : rows)
        EXPECT_EQ(keyLogicActionIdForTrigger(Json::parse(row.payload), row.trigger), row.id)
            << row.trigger << " " << row.payload;
}

TEST(KeyLogicPayload, RealOptionsAreClamped)
{
    using Reader = double (*)(const Json &);
    const struct
    {
        const char *name;
        Reader read;
        const char *key;
        // The default used when the value is missing or unreadable, then the bounds that a
        // readable number is held to.
        double fallback, low, high;
    } options[] = {
        {"gestureThreshold", keyLogicTrackpadGestureThreshold, "gestureThreshold", 34, 14, 96},
        {"clickPressure", keyLogicTrackpadClickPressure, "clickPressure", 0.66, 0.25, 0.95},
        {"deadZone", keyLogicStickDeadZone, "deadZone", 0.26, 0.08, 0.6},
        {"stepThreshold", keyLogicWheelStepThreshold, "stepThreshold", 18, 6, 96},
    };
    for (const auto &option : options) {
        // Builds a payload with this one option in it, so that each reader can be given any kind
        // of JSON value.
        const auto read = [&](Json value) { return option.read(Json{{option.key, std::move(value)}}); };
        // The midpoint lies within the bounds and has to come back unchanged: for deadZone, (0.08
        // + 0.6) / 2 = 0.34.
        const double inside = (option.low + option.high) / 2;
        EXPECT_DOUBLE_EQ(option.read(Json::object()), option.fallback) << option.name;
        EXPECT_DOUBLE_EQ(read(inside), inside) << option.name;
        // std::to_string writes six decimals, here "0.340000" for deadZone, which is enough for
        // these midpoints.
        EXPECT_DOUBLE_EQ(read(std::to_string(inside)), inside) << option.name;
        EXPECT_DOUBLE_EQ(read(option.low - 1), option.low) << option.name;
        EXPECT_DOUBLE_EQ(read(option.high * 10), option.high) << option.name;
        // A JSON integer is stored as another type than a real number, so it gets its own check.
        EXPECT_DOUBLE_EQ(read(std::int64_t(1000)), option.high) << option.name;
        // Infinity gives the default and not the upper bound. So does "1e400", which is too large
        // for a double.
        for (const Json &bad :
             {Json("abc"), Json(true), Json(nullptr), Json::array({1}), Json(std::numeric_limits<double>::infinity()),
              Json(std::numeric_limits<double>::quiet_NaN()), Json("1e400")})
            EXPECT_DOUBLE_EQ(read(bad), option.fallback) << option.name << " " << bad.dump();
    }
    EXPECT_DOUBLE_EQ(keyLogicTrackpadGestureThreshold(Json::parse(R"({"gestureThreshold":"120"})")), 96);
    EXPECT_DOUBLE_EQ(keyLogicTrackpadGestureThreshold(Json::parse(R"({"gestureThreshold":"abc"})")), 34);
    EXPECT_DOUBLE_EQ(keyLogicTrackpadGestureThreshold(Json::parse(R"({"gestureThreshold":10})")), 14);
    EXPECT_DOUBLE_EQ(keyLogicTrackpadClickPressure(Json::parse(R"({"clickPressure":" 0.5 "})")), 0.5);
}

TEST(KeyLogicPayload, RepeatMs)
{
    // Numbers are rounded and then held to 40 to 1000: 39.5 gives 40 and 250.4 gives 250. Text
    // must be a whole number, so "90.5" gives the default 160 although the number 250.4 is
    // accepted. 1e300 must end at 1000 even though it does not fit in an int.
    const struct
    {
        const char *payload;
        int ms;
    } rows[] = {
        {R"({"repeatMs":39.5})", 40},
        {R"({"repeatMs":"5000"})", 1000},
        {R"({"repeatMs":250})", 250},
        {R"({"repeatMs":250.4})", 250},
        {R"({"repeatMs":" 90 "})", 90},
        {R"({"repeatMs":"90.5"})", 160},
        {R"({"repeatMs":-3})", 40},
        {R"({"repeatMs":"abc"})", 160},
        {R"({"repeatMs":null})", 160},
        {R"({"repeatMs":1e300})", 1000},
        {"{}", 160},
    };
    for (const auto &row : rows)
        EXPECT_EQ(keyLogicStickRepeatMs(Json::parse(row.payload)), row.ms) << row.payload;
    // JSON text has no way to write infinity or NaN, so these payloads are built directly.
    EXPECT_EQ(keyLogicStickRepeatMs(Json{{"repeatMs", std::numeric_limits<double>::infinity()}}), 160);
    EXPECT_EQ(keyLogicStickRepeatMs(Json{{"repeatMs", std::numeric_limits<double>::quiet_NaN()}}), 160);
}

TEST(KeyLogicPayload, TapToClickIsOffOnlyForFalse)
{
    // The flag must be the boolean false to switch this off; the text "false" and the number 0
    // leave it on.
    const struct
    {
        const char *payload;
        bool on;
    } rows[] = {
        {R"({"tapToClick":false})", false}, {R"({"tapToClick":true})", true}, {R"({"tapToClick":"false"})", true},
        {R"({"tapToClick":0})", true},      {R"({"tapToClick":null})", true}, {"{}", true},
    };
    for (const auto &row : rows)
        EXPECT_EQ(keyLogicTrackpadTapToClick(Json::parse(row.payload)), row.on) << row.payload;
}

} // namespace
} // namespace bruneld
