/*
 * Pins the window sizes at which the host frame and its pairing tab change layout, and the factor
 * that shrinks the QR card. The pairing checks run in two steps, since the tab layout supplies the
 * margin from which the body width is worked out, and the body layout then takes both.
 */
#include "features/host/view_models/host_frame_layout.h"

#include <gtest/gtest.h>

namespace bruneld {
namespace {

// Either dimension alone can make the frame compact or hide the icons. Icons still show at exactly
// 760 x 620, and one pixel less in width or height, 759 or 619, hides them.
TEST(HostFrameLayoutTest, WindowSizes)
{
    struct Row
    {
        int width, height;
        HostFrameLayout expected;
    };
    const std::vector<Row> rows{
        {1000, 800, {.compact = false, .margin = 18, .gap = 16, .showsIcons = true}},
        {979, 800, {.compact = true, .margin = 12, .gap = 12, .showsIcons = true}},
        {1000, 759, {.compact = true, .margin = 12, .gap = 12, .showsIcons = true}},
        {759, 800, {.compact = true, .margin = 12, .gap = 12, .showsIcons = false}},
        {1000, 619, {.compact = true, .margin = 12, .gap = 12, .showsIcons = false}},
        {760, 620, {.compact = true, .margin = 12, .gap = 12, .showsIcons = true}},
    };
    for (const Row &row : rows) {
        // Names the window size in the failure message, since the rows have no name.
        SCOPED_TRACE(std::to_string(row.width) + "x" + std::to_string(row.height));
        EXPECT_EQ(hostFrameLayout(row.width, row.height), row.expected);
    }
}

TEST(HostFrameLayoutTest, PairingContentSizes)
{
    struct Row
    {
        int width, height;
        PairingTabLayout tab;
        // Here instructions means they are visible in either place, beside the card or under it.
        bool sideBySide, instructions;
    };
    const std::vector<Row> rows{
        {1000, 700, {.compact = false, .wide = true, .margin = 24, .showsHeader = true}, true, true},
        {900, 600, {.compact = false, .wide = false, .margin = 24, .showsHeader = true}, false, false},
        {800, 600, {.compact = true, .wide = false, .margin = 16, .showsHeader = false}, false, false},
        {1000, 500, {.compact = true, .wide = false, .margin = 16, .showsHeader = false}, false, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(std::to_string(row.width) + "x" + std::to_string(row.height));
        const PairingTabLayout tab = pairingTabLayout(row.width, row.height);
        EXPECT_EQ(tab, row.tab);
        // The margin is taken off both sides: 1000 - 2 * 24 leaves 952 for the body.
        const PairingBodyLayout body = pairingBodyLayout(tab, row.width - 2 * tab.margin);
        EXPECT_EQ(body.sideBySide, row.sideBySide);
        EXPECT_EQ(body.sideBySide || body.showsInstructions, row.instructions);
    }
    // Wide, but the body narrower than 760: instructions go under the card.
    const PairingBodyLayout narrow = pairingBodyLayout(pairingTabLayout(960, 600), 759);
    // A wide tab is not enough for two columns; the body width passed in is judged as well.
    EXPECT_FALSE(narrow.sideBySide);
    EXPECT_TRUE(narrow.showsInstructions);
}

// The smaller of the two ratios wins, capped at 1: 152 / 304 and 165 / 330 both give 0.5. A
// negative width gives 0 and not a negative scale.
TEST(HostFrameLayoutTest, QrCardScalesDownToFitNeverUp)
{
    EXPECT_DOUBLE_EQ(qrCardScale(1000, 1000, 304, 330), 1.0);
    EXPECT_DOUBLE_EQ(qrCardScale(152, 1000, 304, 330), 0.5);
    EXPECT_DOUBLE_EQ(qrCardScale(1000, 165, 304, 330), 0.5);
    EXPECT_DOUBLE_EQ(qrCardScale(-5, 100, 304, 330), 0.0);
}

} // namespace
} // namespace bruneld
