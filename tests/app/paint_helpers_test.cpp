/*
 * Checks two drawing helpers at the edges of their input: an opacity that is out of range or not
 * finite, and a font size of zero.
 */
#include "app/paint_helpers.h"

#include "app/app_theme.h"

#include <gtest/gtest.h>

#include <limits>

namespace bruneld {
namespace {

TEST(PaintHelpersTest, WithAlphaHoldsTheOpacityToTheVisibleRangeAndKeepsTheColour)
{
    struct Row
    {
        const char *name;
        double opacity;
        int alpha;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // 0.5 of 255 is 127.5, which rounds to 128. Plus infinity gives 0 like NaN, unlike 1.7, which
    // is held to full.
    const Row rows[] = {
        {"half", 0.5, 128},      {"none", 0, 0},           {"full", 1, 255},     {"above one", 1.7, 255},
        {"below zero", -0.3, 0}, {"not a number", nan, 0}, {"infinite", inf, 0}, {"minus infinite", -inf, 0},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // The colour's own alpha of 0x40 is replaced, not multiplied: opacity 1 gives 255.
        const QColor color = withAlpha(QColor::fromRgba(0x4000A7A0), row.opacity);
        EXPECT_EQ(color.alpha(), row.alpha);
        // rgb() reports alpha as opaque, so this compares the colour channels alone.
        EXPECT_EQ(color.rgb(), QColor(0x00A7A0).rgb());
    }
}

TEST(PaintHelpersTest, PixelFontIsTheThemeFamilyAtThatSizeAndWeight)
{
    const QFont font = pixelFont(13, QFont::Black);
    EXPECT_EQ(font.family(), AppTheme::fontFamily);
    EXPECT_EQ(font.pixelSize(), 13);
    EXPECT_EQ(font.weight(), QFont::Black);
    EXPECT_EQ(font.letterSpacing(), 0);
    // A size worked out from a tiny tile never asks Qt for an empty font.
    EXPECT_EQ(pixelFont(0, QFont::Bold).pixelSize(), 1);
}

} // namespace
} // namespace bruneld
