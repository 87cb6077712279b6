/*
 * Checks the colour maths that fits an accent colour to the surface behind it. One test compares
 * harmonizeAccent with fixed expected colours; the other passes its result on to readableOn and
 * measures the outcome with contrastRatio. Both run over their own table and share no state, so a
 * row can be added to either alone.
 */
#include "features/mobile/view_models/phone_accent.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace bruneld {
namespace {

TEST(PhoneAccentTest, BlendsTowardsTheSurfaceAndBoundsSaturationAndLightness)
{
    struct Row
    {
        const char *name;
        QRgb color;
        QRgb surface;
        QRgb expected;
    };
    // Expected values can be checked by hand: 0xFFB7C3CD has HSL lightness (205 + 183) / 2 / 255 =
    // 0.76. The grey row ends at the same lightness with red highest and green equal to blue,
    // which is hue 0.
    const Row rows[] = {
        {"blue", 0xFF1456D9, phone::defaultTileSurface, 0xFF1C49A3},
        {"finished-timer red", 0xFFD75A44, phone::defaultTileSurface, 0xFFA34E40},
        {"violet", 0xFF7C3AED, phone::defaultTileSurface, 0xFF6538B4},
        {"white: lightness capped at 0.76", 0xFFFFFFFF, phone::defaultTileSurface, 0xFFB7C3CD},
        {"black: lightness raised to 0.30", 0xFF000000, phone::defaultTileSurface, 0xFF3F4E5A},
        {"pure grey counts as hue 0", 0xFFFFFFFF, 0xFF000000, 0xFFCDB7B7},
    };
    for (const Row &row : rows) {
        const QColor result = phone::harmonizeAccent(QColor::fromRgba(row.color), QColor::fromRgba(row.surface));
        const QColor expected = QColor::fromRgba(row.expected);
        // One unit per channel is left for rounding to 8 bits.
        EXPECT_LE(std::abs(result.red() - expected.red()), 1) << row.name << " " << result.name().toStdString();
        EXPECT_LE(std::abs(result.green() - expected.green()), 1) << row.name << " " << result.name().toStdString();
        EXPECT_LE(std::abs(result.blue() - expected.blue()), 1) << row.name << " " << result.name().toStdString();
        EXPECT_EQ(result.alpha(), 255) << row.name;
    }
}

TEST(PhoneAccentTest, TickerTextIsLiftedToAReadableContrastOnItsGlass)
{
    struct Row
    {
        const char *name;
        QRgb accent;
    };
    const Row rows[] = {{"dark blue", 0xFF0D47A1}, {"navy", 0xFF000080},  {"deep purple", 0xFF311B92},
                        {"black", 0xFF000000},     {"amber", 0xFFFFC107}, {"white", 0xFFFFFFFF}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const QColor accent = phone::harmonizeAccent(QColor::fromRgba(row.accent), Qt::black);
        const QColor shown = phone::readableOn(accent, Qt::black);
        // A minimum alone would also accept plain white, whose ratio is 21, so the branch below
        // adds an upper limit for lifted colours.
        EXPECT_GE(phone::contrastRatio(shown, Qt::black), 4.5);
        // Already readable: left as it is; else only as much lighter as it needs.
        if (phone::contrastRatio(accent, Qt::black) >= 4.5)
            EXPECT_EQ(shown, accent);
        else
            EXPECT_LT(phone::contrastRatio(shown, Qt::black), 4.7);
    }
    // (1.0 + 0.05) / (0.0 + 0.05) = 21 pins the formula that the checks above rely on.
    EXPECT_NEAR(phone::contrastRatio(Qt::white, Qt::black), 21.0, 0.01);
}

} // namespace
} // namespace bruneld
