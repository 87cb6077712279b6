/*
 * Feeds movements to a volume knob and checks which "up" and "down" steps come back, and checks
 * two settings read from JSON payloads. One knob object carries its unspent travel and its
 * rotation from call to call, so the order of the drags in a test matters. The payload test needs
 * no knob: both readers are plain functions run over the same table.
 */
#include "shared/gestures/volume_knob_drive.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace bruneld {
namespace {

TEST(VolumeKnobDrive, DragSteps)
{
    // Right and up count as positive, and screen y grows downwards: {10, -5} is 10 + 5 = 15, which
    // passes the 14 needed for a step.
    const struct
    {
        const char *name;
        std::vector<std::pair<double, double>> moves;
        const char *sent;
        double left;
    } rows[] = {
        {"10 right and 5 up is 15: one up, nothing left", {{10, -5}}, "up", 0},
        {"40 right in one update: a single up", {{40, 0}}, "up", 0},
        {"exactly 14 sends", {{14, 0}}, "up", 0},
        {"13.9 does not", {{13.9, 0}}, "", 13.9},
        {"down and left count negative", {{-7, 0}, {0, 7}}, "down", 0},
        {"right and down cancel out", {{20, 20}}, "", 0},
        {"the excess of a step is dropped", {{10, 0}, {10, 0}, {10, 0}}, "up", 10},
    };
    for (const auto &row : rows) {
        VolumeKnobDrive knob;
        std::string sent;
        // The steps are joined with commas, so a row that sent two steps would read "up,up" and
        // fail.
        for (const auto &[dx, dy] : row.moves) {
            if (auto step = knob.drag(dx, dy))
                sent += (sent.empty() ? "" : ",") + std::string(*step);
        }
        EXPECT_EQ(sent, row.sent) << row.name;
        EXPECT_NEAR(knob.dragAccumulator(), row.left, 1e-9) << row.name;
    }
}

TEST(VolumeKnobDrive, UnspentDragAndRotationCarryAcrossDrags)
{
    VolumeKnobDrive knob;
    EXPECT_EQ(knob.drag(10, 0), std::nullopt);
    // The finger lifts; nothing is reset.
    EXPECT_EQ(knob.drag(4, 0), "up");
    // Rotation follows all the travel, 10 + 4 = 14, although the step has emptied the accumulator
    // by now.
    EXPECT_NEAR(knob.rotation(), 0.0125 * 14, 1e-12);
    EXPECT_EQ(knob.drag(20, 20), std::nullopt);
    EXPECT_NEAR(knob.rotation(), 0.0125 * 14, 1e-12);
    // A NaN added to a running sum would stay there for good, so the rotation is read again
    // afterwards.
    EXPECT_EQ(knob.drag(std::numeric_limits<double>::quiet_NaN(), 0), std::nullopt);
    EXPECT_NEAR(knob.rotation(), 0.0125 * 14, 1e-12);
}

TEST(VolumeKnobDrive, StepSizeAndTapValue)
{
    // Step sizes are held to 1 to 10, so "25" gives 10 and -4 gives 1. Text that is no whole
    // number, such as "2.5", gives the default 2. Tap values keep their spaces.
    const struct
    {
        const char *payload;
        int stepSize;
        const char *tapValue;
    } rows[] = {
        {R"({})", 2, "mute"},
        {R"({"stepSize":"0"})", 1, "mute"},
        {R"({"stepSize":"25"})", 10, "mute"},
        {R"({"stepSize":"abc"})", 2, "mute"},
        {R"({"stepSize":5})", 5, "mute"},
        {R"({"stepSize":" 7 "})", 7, "mute"},
        {R"({"stepSize":"2.5"})", 2, "mute"},
        {R"({"stepSize":-4})", 1, "mute"},
        {R"({"stepSize":null})", 2, "mute"},
        {R"({"tapValue":"up"})", 2, "up"},
        {R"({"tapValue":" up "})", 2, " up "},
        {R"({"tapValue":null})", 2, "mute"},
        {R"({"tapValue":3})", 2, "3"},
    };
    for (const auto &row : rows) {
        const Json payload = Json::parse(row.payload);
        EXPECT_EQ(volumeKnobStepSize(payload), row.stepSize) << row.payload;
        EXPECT_EQ(volumeKnobTapValue(payload), row.tapValue) << row.payload;
    }
}

} // namespace
} // namespace bruneld
