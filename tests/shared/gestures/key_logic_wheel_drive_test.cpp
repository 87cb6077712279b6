/*
 * Drives the wheel recogniser through whole drags and checks the steps each turn sends, the
 * part-turn left over and the total dial rotation. A drag runs from begin through turnTo calls to
 * end; the leftover belongs to one drag, while the rotation carries on across drags. Angles are
 * written in degrees and converted, because the wheel takes radians but reports its leftover in
 * degrees.
 */
#include "shared/gestures/key_logic_wheel_drive.h"

#include "shared/payloads/key_logic_payload.h"

#include <gtest/gtest.h>

#include <numbers>
#include <string>

namespace bruneld {
namespace {

constexpr double piRadians = std::numbers::pi;

double radians(double degrees)
{
    return degrees * piRadians / 180;
}

// No steps gives an empty text, so an expected "" means that the turn sent nothing.
std::string joined(const std::vector<std::string_view> &steps)
{
    std::string text;
    for (std::string_view step : steps)
        text += (text.empty() ? "" : ",") + std::string(step);
    return text;
}

TEST(KeyLogicWheelDrive, StepsAndRemainders)
{
    KeyLogicWheelDrive wheel;
    wheel.begin(radians(0));
    // 40 degrees hold two steps of 18 and leave 4. Going back to 30 then takes 10 from that 4,
    // giving -6, and 18 brings it to -18, which is one step the other way.
    EXPECT_EQ(joined(wheel.turnTo(radians(40), 18)), "clockwise,clockwise");
    EXPECT_NEAR(wheel.accumulatedDegrees(), 4, 1e-9);
    EXPECT_EQ(joined(wheel.turnTo(radians(30), 18)), "");
    EXPECT_NEAR(wheel.accumulatedDegrees(), -6, 1e-9);
    // Reaching the threshold exactly counts.
    EXPECT_EQ(joined(wheel.turnTo(radians(18), 18)), "counterClockwise");
    EXPECT_NEAR(wheel.accumulatedDegrees(), 0, 1e-9);
    EXPECT_NEAR(wheel.rotation(), radians(18), 1e-12);

    // Lifting loses the part-turn; the next drag starts from 0.
    EXPECT_EQ(joined(wheel.turnTo(radians(33), 18)), "");
    wheel.end();
    EXPECT_FALSE(wheel.dragging());
    EXPECT_EQ(wheel.accumulatedDegrees(), 0);
    wheel.begin(radians(100));
    EXPECT_EQ(joined(wheel.turnTo(radians(110), 18)), "");
    EXPECT_NEAR(wheel.accumulatedDegrees(), 10, 1e-9);
    // The dial keeps every turn.
    EXPECT_NEAR(wheel.rotation(), radians(43), 1e-12);
}

TEST(KeyLogicWheelDrive, CrossingTheLeftSideIsTheShortWay)
{
    KeyLogicWheelDrive wheel;
    wheel.begin(radians(179));
    // The raw difference is -358 degrees, which must be read as +2, or this small move would send
    // 19 steps backwards.
    EXPECT_EQ(joined(wheel.turnTo(radians(-179), 18)), "");
    EXPECT_NEAR(wheel.accumulatedDegrees(), 2, 1e-9);
    wheel.begin(radians(-179));
    wheel.end();
    wheel.begin(radians(-170));
    // The raw 340 degrees become -20: one step of 18 back, with -2 left.
    EXPECT_EQ(joined(wheel.turnTo(radians(170), 18)), "counterClockwise");
    EXPECT_NEAR(wheel.accumulatedDegrees(), -2, 1e-9);

    EXPECT_NEAR(normalizeAngleDelta(radians(358)), radians(-2), 1e-12);
    EXPECT_NEAR(normalizeAngleDelta(radians(-540)), radians(-180), 1e-12);
    // The second argument is the surface size, so the centre is (100,100): right of it is 0, and
    // angles grow downwards.
    EXPECT_NEAR(keyLogicWheelAngle({200, 100}, {200, 200}), 0, 1e-12);
    EXPECT_NEAR(keyLogicWheelAngle({100, 200}, {200, 200}), piRadians / 2, 1e-12); // below the centre: clockwise
}

TEST(KeyLogicWheelDrive, UpdateWithoutPanStartOnlyRecords)
{
    KeyLogicWheelDrive wheel;
    EXPECT_EQ(joined(wheel.turnTo(radians(90), 18)), "");
    EXPECT_EQ(wheel.rotation(), 0);
    // The earlier call left 90 as the starting angle, so this one turns by 40.
    EXPECT_EQ(joined(wheel.turnTo(radians(130), 18)), "clockwise,clockwise");
}

TEST(KeyLogicWheelDrive, ThresholdsFromThePayload)
{
    const struct
    {
        const char *payload;
        double degrees;
        const char *steps;
    } rows[] = {
        {R"({"stepThreshold":3})", 40, "clockwise,clockwise,clockwise,clockwise,clockwise,clockwise"},
        {R"({"stepThreshold":200})", 100, "clockwise"},
        {R"({})", 40, "clockwise,clockwise"},
        {R"({"stepThreshold":"24"})", 40, "clockwise"},
        {R"({"stepThreshold":"24"})", -50, "counterClockwise,counterClockwise"},
    };
    for (const auto &row : rows) {
        KeyLogicWheelDrive wheel;
        wheel.begin(0);
        // A threshold of 3 is raised: used as it stands, 40 degrees would send 13 steps, not six.
        // 200 is lowered, since 100 degrees still send one. A number given as text works too: 50
        // degrees hold two steps of 24.
        EXPECT_EQ(joined(wheel.turnTo(radians(row.degrees), keyLogicWheelStepThreshold(Json::parse(row.payload)))),
                  row.steps)
            << row.payload;
    }
    // A threshold that could never be used up sends nothing and still turns the dial.
    KeyLogicWheelDrive wheel;
    wheel.begin(0);
    EXPECT_TRUE(wheel.turnTo(radians(90), 0).empty());
    EXPECT_NEAR(wheel.rotation(), piRadians / 2, 1e-12);
}

} // namespace
} // namespace bruneld
