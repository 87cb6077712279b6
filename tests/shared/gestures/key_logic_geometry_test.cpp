/*
 * Checks the geometry that turns a stick offset into one of eight direction names, and the way
 * back from a name to an angle and an offset. Offsets are in screen coordinates, where y grows
 * downwards, while angles grow counter-clockwise, so up is a negative y and a positive angle. The
 * later tests feed computed offsets back into the stick lookup to show that both directions agree.
 */
#include "shared/gestures/key_logic_geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace bruneld {
namespace {

constexpr double pi = std::numbers::pi;

TEST(KeyLogicGeometry, StickSectors)
{
    // The dead zone is a share of the radius: 0.26 of 20 is 5.2, so 5.2 counts and 5 does not. An
    // offset of 20, -7 lies at about 19 degrees and is still right; 20, -9 lies at about 24 and is
    // upRight. The two rows with 0.001 stand on either side of the half turn and must both be
    // left. A radius that is zero, negative or not finite gives no direction.
    const struct
    {
        QPointF offset;
        double radius;
        double deadZone;
        std::optional<std::string_view> trigger;
    } rows[] = {
        {{10, -10}, 20, 0.26, "upRight"},
        {{2, 0}, 20, 0.26, std::nullopt},
        {{20, 0}, 20, 0.26, "right"},
        {{0, -20}, 20, 0.26, "up"},
        {{-20, 0}, 20, 0.26, "left"},
        {{0, 20}, 20, 0.26, "down"},
        {{-10, -10}, 20, 0.26, "upLeft"},
        {{-10, 10}, 20, 0.26, "downLeft"},
        {{10, 10}, 20, 0.26, "downRight"},
        {{20, -7}, 20, 0.26, "right"},
        {{20, -9}, 20, 0.26, "upRight"},
        {{20, 7}, 20, 0.26, "right"},
        {{20, 9}, 20, 0.26, "downRight"},
        {{-20, 0.001}, 20, 0.26, "left"},
        {{-20, -0.001}, 20, 0.26, "left"},
        {{60, 0}, 20, 0.26, "right"},
        {{5.2, 0}, 20, 0.26, "right"},
        {{5, 0}, 20, 0.26, std::nullopt},
        {{10, 0}, 0, 0.26, std::nullopt},
        {{10, 0}, -5, 0.26, std::nullopt},
        {{0, 0}, 20, 0, "right"},
        {{std::numeric_limits<double>::quiet_NaN(), 0}, 20, 0.26, std::nullopt},
        {{std::numeric_limits<double>::infinity(), 0}, 20, 0.26, std::nullopt},
        {{10, 0}, std::numeric_limits<double>::quiet_NaN(), 0.26, std::nullopt},
        {{10, 0}, std::numeric_limits<double>::infinity(), 0, std::nullopt},
    };
    for (const auto &row : rows)
        EXPECT_EQ(desktopKeyLogicStickTriggerForOffset(row.offset, row.radius, row.deadZone), row.trigger)
            << row.offset.x() << "," << row.offset.y() << " r=" << row.radius;
}

TEST(KeyLogicGeometry, BoundaryGoesCounterClockwise)
{
    // Sector boundaries lie at odd multiples of 22.5 degrees.
    const struct
    {
        // The value 1 is 22.5 degrees, between right and upRight, and goes to upRight. The value
        // -1, between downRight and right, goes to right.
        int eighthsOfPi;
        std::string_view trigger;
    } rows[] = {
        {1, "upRight"}, {3, "up"},         {5, "upLeft"}, {7, "left"},
        {-1, "right"},  {-3, "downRight"}, {-5, "down"},  {-7, "downLeft"},
    };
    for (const auto &row : rows) {
        const QPointF offset = desktopKeyLogicPolarOffset(20, row.eighthsOfPi * pi / 8);
        EXPECT_EQ(desktopKeyLogicStickTriggerForOffset(offset, 20, 0.26), row.trigger) << row.eighthsOfPi;
    }
}

TEST(KeyLogicGeometry, TriggerAnglesRoundTripThroughTheStick)
{
    // Each name must come back from the offset at its own angle.
    for (std::string_view trigger : {"right", "upRight", "up", "upLeft", "left", "downLeft", "down", "downRight"}) {
        const auto angle = desktopKeyLogicTriggerAngle(trigger);
        ASSERT_TRUE(angle) << trigger;
        EXPECT_EQ(desktopKeyLogicStickTriggerForOffset(desktopKeyLogicPolarOffset(30, *angle), 30, 0.26), trigger);
    }
    EXPECT_DOUBLE_EQ(*desktopKeyLogicTriggerAngle("downLeft"), -3 * pi / 4);
    // Other triggers have no angle, and the names are case-sensitive.
    EXPECT_EQ(desktopKeyLogicTriggerAngle("tap"), std::nullopt);
    EXPECT_EQ(desktopKeyLogicTriggerAngle("Up"), std::nullopt);
}

TEST(KeyLogicGeometry, PolarOffsetPointsUpAtHalfPi)
{
    const QPointF up = desktopKeyLogicPolarOffset(10, pi / 2);
    // The cosine of a rounded half pi is not exactly zero, hence the tolerance.
    EXPECT_NEAR(up.x(), 0, 1e-12);
    EXPECT_NEAR(up.y(), -10, 1e-12);
    const QPointF right = desktopKeyLogicPolarOffset(10, 0);
    EXPECT_DOUBLE_EQ(right.x(), 10);
    EXPECT_DOUBLE_EQ(right.y(), 0);
}

} // namespace
} // namespace bruneld
