/*
 * Checks how a tile's accent colour and icon are derived from an action. Accent tests feed packed
 * ARGB values to the blending and byte-reading functions; icon tests start from an action's paths
 * and payload. The tint rule and the icon look meet in the payload's tint mode: it decides whether
 * a picture is recoloured, and it also changes the look's key. The cases share no state, and the
 * longer ones walk a table whose row name labels a failure.
 */
#include "features/host/presentation/tiles/tile_look.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace bruneld {
namespace {

// Mix is the surface's share: black on white at 0.16 becomes a grey of lightness 0.16, which is
// then raised to 0.30. Greys come out slightly red in the expected values, as 0x5A, 0x3F, 0x3F
// shows (90 + 63 = 153, or 0.30 of 510). Alpha is blended too: 0.16 of 255 rounds to 41, or 0x29.
TEST(TileLook, HarmonizeAccent)
{
    const struct
    {
        const char *name;
        QRgb color;
        QRgb surface;
        double mix;
        QRgb expected; // checked against Python's colorsys
    } rows[] = {
        {"white stays white, then greyed to lightness 0.74", 0xFFFFFFFF, 0xFFFFFFFF, 0.16, 0xFFC9B1B1},
        {"black blends to 0.16 and is raised to 0.30", 0xFF000000, 0xFFFFFFFF, 0.16, 0xFF5A3F3F},
        {"transparent over opaque takes alpha 0.16", 0x00000000, 0xFFFFFFFF, 0.16, 0x295A3F3F},
        {"saturated red is toned down", 0xFFFF0000, 0xFFFFFFFF, 0.16, 0xFFEA2727},
        {"teal on the editor surface", 0xFF00A7A0, editorTileSurface, 0.16, 0xFF0E8B86},
        {"blue on the deck surface", 0xFF1456D9, deckTileSurface, 0.16, 0xFF1B48A2},
        {"finished-timer red at mix 0.08", 0xFFD75A44, editorTileSurface, 0.08, 0xFFB4503F},
        {"light wash at mix 0.86", 0xFF326DFF, 0xFFF8F2E8, 0.86, 0xFFADB3CD},
    };
    for (const auto &row : rows) {
        const QColor result = harmonizeAccent(QColor::fromRgba(row.color), QColor::fromRgba(row.surface), row.mix);
        const QColor expected = QColor::fromRgba(row.expected);
        // One step of difference per channel is accepted because the reference values come from
        // another implementation, whose rounding may differ.
        EXPECT_LE(std::abs(result.alpha() - expected.alpha()), 1) << row.name;
        EXPECT_LE(std::abs(result.red() - expected.red()), 1) << row.name;
        EXPECT_LE(std::abs(result.green() - expected.green()), 1) << row.name;
        EXPECT_LE(std::abs(result.blue() - expected.blue()), 1) << row.name;
    }
    // The defaults are a white surface and 0.16.
    EXPECT_EQ(harmonizeAccent(QColor(Qt::black)), harmonizeAccent(QColor(Qt::black), QColor(Qt::white), 0.16));
}

TEST(TileLook, AccentColorReadsArgbBytes)
{
    EXPECT_EQ(accentColor(0x80112233), QColor(0x11, 0x22, 0x33, 0x80));
    // The three-argument QColor is opaque, so this matches only if the top byte 0xFF is read as
    // alpha.
    EXPECT_EQ(accentColor(0xFF9E9E9E), QColor(0x9E, 0x9E, 0x9E));
}

// The mode is trimmed but compared with its case. "accent" tints a local picture and "original"
// stops the icon site's tint; an absent, misspelt or non-string mode leaves the choice to the
// address.
TEST(TileLook, TintRule)
{
    const std::string site = "https://icooon-mono.com/i/icon_11026/icon_110260_256.png";
    const struct
    {
        const char *name;
        std::optional<std::string> path;
        Json payload;
        bool tint;
    } rows[] = {
        {"icon site, mode absent", site, Json::object(), true},
        {"icon site, original", site, {{"imageTintMode", "original"}}, false},
        {"local PNG, accent", "/pics/a.png", {{"imageTintMode", "accent"}}, true},
        {"local PNG, spaced accent", "/pics/a.png", {{"imageTintMode", " accent "}}, true},
        {"local PNG, Accent is no mode", "/pics/a.png", {{"imageTintMode", "Accent"}}, false},
        {"local PNG, mode absent", "/pics/a.png", Json::object(), false},
        {"icon site, Accent falls to the site rule", site, {{"imageTintMode", "Accent"}}, true},
        {"boolean mode falls to the site rule", "/pics/a.png", {{"imageTintMode", true}}, false},
        {"no path", std::nullopt, Json::object(), false},
        {"other web site", "https://example.com/a.png", Json::object(), false},
    };
    for (const auto &row : rows)
        EXPECT_EQ(shouldTintActionImage(row.path, row.payload), row.tint) << row.name;
}

// Paths are trimmed before the choice, so a blank picture path lets Rive win, and two blank ones
// leave the icon.
TEST(TileLook, IconChoice)
{
    using Source = TileIconLook::Source;
    const struct
    {
        const char *name;
        std::optional<std::string> imagePath;
        std::optional<std::string> rivePath;
        Source source;
        const char *address;
        bool web;
    } rows[] = {
        {"picture over Rive", " /a.png ", "/a.riv", Source::picture, "/a.png", false},
        {"spaces count as absent", "   ", " /a.riv ", Source::rive, "/a.riv", false},
        {"neither: the icon", std::nullopt, "\t", Source::materialIcon, "", false},
        {"http", "http://127.0.0.1/a.png", std::nullopt, Source::picture, "http://127.0.0.1/a.png", true},
        {"https", "https://example.com/a.png", std::nullopt, Source::picture, "https://example.com/a.png", true},
        {"HTTP in capitals is a file", "HTTP://example.com/a.png", std::nullopt, Source::picture,
         "HTTP://example.com/a.png", false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const ActionDefinition action{
            .id = "a", .iconCodePoint = 0xE047, .imagePath = row.imagePath, .rivePath = row.rivePath};
        const TileIconLook look = TileIconLook::of(action);
        EXPECT_EQ(look.source, row.source);
        EXPECT_EQ(look.address.toStdString(), row.address);
        EXPECT_EQ(look.isWebAddress, row.web);
        // The code point is carried along even when a picture or Rive file is the source.
        EXPECT_EQ(look.codePoint, 0xE047u);
    }
    const ActionDefinition plain{.id = "a", .imagePath = "/a.png"};
    ActionDefinition tinted = plain;
    tinted.payload = {{"imageTintMode", "accent"}};
    // The key must change with whatever alters the drawn icon and stay the same for a new label.
    EXPECT_NE(TileIconLook::of(plain).key(), TileIconLook::of(tinted).key());
    EXPECT_EQ(TileIconLook::of(plain).key(), TileIconLook::of(plain.copyWith({.label = "other"})).key());
}

} // namespace
} // namespace bruneld
