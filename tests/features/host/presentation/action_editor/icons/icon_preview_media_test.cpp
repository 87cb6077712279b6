/*
 * Checks the rules behind the icon preview without any widget: the badge that names the media, the
 * entries of the media menu with their file extensions, and the action that results from a choice
 * or from the tint switch. An action may hold an image path, a Rive path, both or neither, and a
 * blank path counts as none. The functions that change something return a new action, so the tests
 * compare it with the one they started from.
 */
#include "features/host/presentation/action_editor/icons/icon_preview_media.h"

#include "features/host/presentation/tiles/tile_look.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace bruneld {
namespace {

// The payload has one entry from the start, so a test can see that writing the tint mode leaves
// other entries in place.
ActionDefinition withMedia(std::optional<std::string> image, std::optional<std::string> rive)
{
    return ActionDefinition{.id = "act-1",
                            .label = "Pad",
                            .payload = Json{{"value", "ctrl+c"}},
                            .imagePath = std::move(image),
                            .rivePath = std::move(rive)};
}

TEST(IconPreviewMedia, Badge)
{
    // The GIF test looks at the end of the trimmed path and ignores case: " /pics/Spin.GIF " is a
    // GIF, while "a.gif?x=1" ends in its query and counts as a picture. A Rive path that is not
    // blank decides before the image is looked at.
    const struct
    {
        const char *name;
        std::optional<std::string> image;
        std::optional<std::string> rive;
        std::optional<QString> badge;
    } rows[] = {
        {"nothing", std::nullopt, std::nullopt, std::nullopt},
        {"blank paths count as none", "  ", " ", std::nullopt},
        {"picture", "/pics/pad.png", std::nullopt, QStringLiteral("IMG")},
        {"web picture", "https://icooon-mono.com/i/pad.png", std::nullopt, QStringLiteral("IMG")},
        {"gif in capitals, padded", " /pics/Spin.GIF ", std::nullopt, QStringLiteral("GIF")},
        {"gif with a query is a picture", "https://example.org/a.gif?x=1", std::nullopt, QStringLiteral("IMG")},
        {"rive", std::nullopt, "/anim/pad.riv", QStringLiteral("Rive")},
        {"rive wins over a picture", "/pics/spin.gif", "/anim/pad.riv", QStringLiteral("Rive")},
        {"blank rive beside a picture", "/pics/pad.png", "  ", QStringLiteral("IMG")},
    };
    for (const auto &row : rows)
        EXPECT_EQ(iconPreviewBadge(withMedia(row.image, row.rive)), row.badge) << row.name;
}

TEST(IconPreviewMedia, MenuOffersRemoveOnlyWithMedia)
{
    using E = MediaSourceEntry;
    const std::vector<E> withoutRemove{E::image, E::gif, E::rive};
    const std::vector<E> withRemove{E::image, E::gif, E::rive, E::clear};
    EXPECT_EQ(mediaSourceMenuEntries(withMedia(std::nullopt, std::nullopt)), withoutRemove);
    // A path of spaces is no media, so there is nothing to remove.
    EXPECT_EQ(mediaSourceMenuEntries(withMedia(" ", std::nullopt)), withoutRemove);
    EXPECT_EQ(mediaSourceMenuEntries(withMedia("/a.png", std::nullopt)), withRemove);
    EXPECT_EQ(mediaSourceMenuEntries(withMedia(std::nullopt, "/a.riv")), withRemove);

    EXPECT_EQ(mediaSourceFileExtensions(E::image),
              (QStringList{QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("webp"),
                           QStringLiteral("bmp"), QStringLiteral("ico"), QStringLiteral("svg")}));
    EXPECT_EQ(mediaSourceFileExtensions(E::gif), QStringList{QStringLiteral("gif")});
    EXPECT_EQ(mediaSourceFileExtensions(E::rive), QStringList{QStringLiteral("riv")});
    // Removing opens no file, so it has no extensions to offer.
    EXPECT_TRUE(mediaSourceFileExtensions(E::clear).isEmpty());
}

TEST(IconPreviewMedia, ChoicesSetAndClearThePaths)
{
    using E = MediaSourceEntry;
    // Both paths are set, so each row shows that the path not chosen is cleared rather than left
    // over.
    const ActionDefinition both = withMedia("/old.png", "/old.riv");
    const struct
    {
        const char *name;
        E entry;
        std::optional<std::string> image;
        std::optional<std::string> rive;
    } rows[] = {
        {"image file drops the rive", E::image, "/new.png", std::nullopt},
        {"gif file drops the rive", E::gif, "/new.gif", std::nullopt},
        {"rive file drops the image", E::rive, std::nullopt, "/new.riv"},
        {"remove drops both", E::clear, std::nullopt, std::nullopt},
    };
    // Matched to the rows by index, so the two lists must keep the same order and length. The last
    // path goes with the remove entry, which must not store it.
    const QString paths[] = {QStringLiteral("/new.png"), QStringLiteral("/new.gif"), QStringLiteral("/new.riv"),
                             QStringLiteral("/ignored")};
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const ActionDefinition changed = actionWithMediaSource(both, rows[i].entry, paths[i]);
        EXPECT_EQ(changed.imagePath, rows[i].image) << rows[i].name;
        EXPECT_EQ(changed.rivePath, rows[i].rive) << rows[i].name;
        // Nothing else moves.
        EXPECT_EQ(changed.copyWith({.imagePath = both.imagePath, .rivePath = both.rivePath}), both) << rows[i].name;
    }

    // A searched icon replaces the picture only: the Rive file stays.
    const ActionDefinition searched = actionWithSearchedImage(both, QStringLiteral("https://icooon-mono.com/i/a.png"));
    EXPECT_EQ(searched.imagePath, "https://icooon-mono.com/i/a.png");
    // Unlike a picked image file, a searched icon leaves the Rive path alone, so the Rive file
    // goes on deciding the badge.
    EXPECT_EQ(searched.rivePath, "/old.riv");
}

TEST(IconPreviewMedia, TintSwitchWritesTheMode)
{
    const ActionDefinition action = withMedia("https://example.org/a.png", std::nullopt);
    const ActionDefinition on = actionWithImageTint(action, true);
    // Comparing the dumped text also fixes the order of the keys: the new entry goes behind
    // "value", although it would sort before it.
    EXPECT_EQ(on.payload.dump(), R"({"value":"ctrl+c","imageTintMode":"accent"})");
    const ActionDefinition off = actionWithImageTint(on, false);
    // Switching off writes "original" instead of removing the key. Without the key the picture's
    // host would decide again.
    EXPECT_EQ(off.payload.dump(), R"({"value":"ctrl+c","imageTintMode":"original"})");
    EXPECT_EQ(action.payload.dump(), R"({"value":"ctrl+c"})"); // the original is untouched
    EXPECT_EQ(off.imagePath, action.imagePath);

    // What the switch shows follows the tiles' tint rule.
    const auto tinted = [](const ActionDefinition &a) { return shouldTintActionImage(a.imagePath, a.payload); };
    EXPECT_FALSE(tinted(action)); // a picture of another host starts untinted
    EXPECT_TRUE(tinted(on));
    // The payload says nothing about tinting here, yet a picture from this host is tinted. That is
    // why the off state has to be written out, as the last check shows.
    const ActionDefinition site = withMedia("https://icooon-mono.com/i/a.png", std::nullopt);
    EXPECT_TRUE(tinted(site));
    EXPECT_FALSE(tinted(actionWithImageTint(site, false)));
}

} // namespace
} // namespace bruneld
