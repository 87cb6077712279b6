/*
 * Checks the functions that turn one action button preview into what its card does and shows: tap
 * and long-press targets, timer face, image placement, icon size, and the split of a cell between
 * icon and label. A preview carries a kind and a JSON payload of loose settings, and most results
 * depend on both together. The functions are called directly with no widget, and the boxes they
 * return are measured from the tile's own top left corner.
 */
#include "features/mobile/view_models/action_card_model.h"

#include <gtest/gtest.h>

namespace bruneld {
namespace {

// Each tile gets the id act-1, so an expected target of act-1 means the tile itself, and act-9 or
// act-long means another action it points to.
ActionButtonPreview preview(std::string kind, Json payload = Json::object())
{
    return ActionButtonPreview{.id = "act-1", .label = "One", .kind = std::move(kind), .payload = std::move(payload)};
}

TEST(ActionCardModelTest, PrimaryAndLongPressTargets)
{
    struct Row
    {
        const char *kind;
        Json payload;
        PrimaryAction::Kind primary;
        // Compared for send rows only; the other rows are judged by their kind alone.
        const char *primaryId;
        const char *longPress;
    };
    // A keyLogic tile does not stand for itself: it sends the tapActionId of its payload, trimmed,
    // so "  act-9 " gives act-9, and a missing or blank id leaves nothing to send. An empty
    // longPress means there is no target. A pageIndicator ignores the tap but is still its own
    // long-press target.
    const Row rows[] = {
        {"keystroke", Json::object(), PrimaryAction::Kind::tapCallback, "act-1", "act-1"},
        {"nextPage", Json::object(), PrimaryAction::Kind::send, "act-1", "act-1"},
        {"profileSwitch", Json::object(), PrimaryAction::Kind::send, "act-1", "act-1"},
        {"pageIndicator", Json::object(), PrimaryAction::Kind::nothing, "", "act-1"},
        {"keyLogic", Json{{"tapActionId", "  act-9 "}}, PrimaryAction::Kind::send, "act-9", ""},
        {"keyLogic", Json::object(), PrimaryAction::Kind::nothing, "", ""},
        {"keyLogic", Json{{"tapActionId", "   "}}, PrimaryAction::Kind::nothing, "", ""},
    };
    for (const Row &row : rows) {
        const ActionButtonPreview tile = preview(row.kind, row.payload);
        const PrimaryAction primary = primaryActionFor(tile);
        EXPECT_EQ(primary.kind, row.primary) << row.kind << row.payload.dump();
        if (primary.kind == PrimaryAction::Kind::send) {
            EXPECT_EQ(primary.actionId, row.primaryId) << row.kind;
        }
        EXPECT_EQ(longPressTarget(tile), row.longPress) << row.kind << row.payload.dump();
    }
    // A long-press id set on the preview gives even a keyLogic tile a target, where the rows above
    // have none.
    ActionButtonPreview linked = preview("keyLogic");
    linked.onLongPressActionId = "act-long";
    EXPECT_EQ(longPressTarget(linked), "act-long");
}

TEST(ActionCardModelTest, TimerFaceSizesAndStatus)
{
    // Either side can hold the face down: 71 wide or 57 high gives compact although the other side
    // is 100. 72 x 58 is already small, and 91 wide stays small at height 100, while 92 x 84 is
    // regular.
    EXPECT_EQ(timerFaceSize({71, 100}), TimerFaceSize::compact);
    EXPECT_EQ(timerFaceSize({100, 57}), TimerFaceSize::compact);
    EXPECT_EQ(timerFaceSize({72, 58}), TimerFaceSize::small);
    EXPECT_EQ(timerFaceSize({91, 100}), TimerFaceSize::small);
    EXPECT_EQ(timerFaceSize({92, 84}), TimerFaceSize::regular);

    const AppStrings english(AppLanguage::english);
    const AppStrings japanese(AppLanguage::japanese);
    // Both flags are set, and waiting for the tap outranks being finished; without the second flag
    // the text is "Finished".
    const Json waiting{{"runtimeIsFinished", true}, {"runtimeAwaitingTapReset", true}};
    EXPECT_EQ(timerStatusText(english, waiting), "Tap to reset");
    EXPECT_EQ(timerStatusText(japanese, waiting), "タップで戻す");
    EXPECT_EQ(timerStatusText(english, Json{{"runtimeIsFinished", true}}), "Finished");
    EXPECT_EQ(timerStatusText(english, Json{{"runtimeIsRunning", true}}), "Counting down");
    EXPECT_EQ(timerStatusText(japanese, Json::object()), "待機中");
    // With no remaining time the face shows the whole duration, 125 = 2 * 60 + 5. A
    // runtimeRemainingSeconds value takes its place, and 9 is written without minutes or a leading
    // zero.
    EXPECT_EQ(timerFaceTime(Json{{"duration", 125}}), "2:05");
    EXPECT_EQ(timerFaceTime(Json{{"duration", 125}, {"runtimeRemainingSeconds", 9}}), "9");

    ActionButtonPreview finished = preview("timer", waiting);
    // This colour has far more blue (D9) than red (14), so the finished timer's accent has to
    // override it. The same payload on a keystroke gives the blue back, as the flags count for
    // timers only.
    finished.color = 0xFF1456D9;
    EXPECT_TRUE(isFinishedTimer(finished));
    EXPECT_GT(actionCardAccent(finished).red(), actionCardAccent(finished).blue()) << "the red accent";
    finished.kind = "keystroke";
    EXPECT_LT(actionCardAccent(finished).red(), actionCardAccent(finished).blue());
}

TEST(ActionCardModelTest, ImageFitTintAndContent)
{
    const QSizeF tile(200, 200);
    ActionButtonPreview large = preview("keystroke", Json{{"rowSpan", 4}, {"columnSpan", 4}});
    ActionButtonPreview tall = preview("keystroke", Json{{"rowSpan", 4}, {"columnSpan", 3}});
    const SyncedImageLayout cover = syncedImageLayout(large, "data:image/png;base64,AA", tile);
    EXPECT_EQ(cover.fit, ImageFit::cover);
    EXPECT_EQ(cover.box, QRectF(0, 0, 200, 200));
    const SyncedImageLayout margins = syncedImageLayout(tall, "data:image/png;base64,AA", tile);
    EXPECT_EQ(margins.fit, ImageFit::contain);
    // 6 px stay free at the left, top and right and 24 at the bottom, which leaves 188 x 170 of
    // the 200 x 200 tile. The 100 x 100 tile below keeps 22 at the bottom instead.
    EXPECT_EQ(margins.box, QRectF(6, 6, 188, 200 - 6 - 24));
    EXPECT_EQ(syncedImageLayout(tall, "http://x/a.png", {100, 100}).box, QRectF(6, 6, 88, 100 - 6 - 22));
    EXPECT_EQ(syncedImageLayout(tall, "/home/a.png", tile).fit, ImageFit::cover) << "a local file";

    // With no mode set, this address alone is enough for a tint. A mode in the payload can switch
    // it off, and it is trimmed before it is compared, as " original " shows.
    EXPECT_TRUE(shouldTintActionImage("https://icooon-mono.com/i/1.png", Json::object()));
    EXPECT_FALSE(shouldTintActionImage("https://icooon-mono.com/i/1.png", Json{{"imageTintMode", " original "}}));
    EXPECT_TRUE(shouldTintActionImage("data:image/png;base64,AA", Json{{"imageTintMode", "accent"}}));
    EXPECT_FALSE(shouldTintActionImage("data:image/png;base64,AA", Json{{"imageTintMode", "other"}}));

    // One preview is changed step by step to show what wins: an animation over an image, a timer
    // over both while their paths are still set, and the icon once neither is left.
    ActionButtonPreview withImage = preview("keystroke");
    withImage.imagePath = "data:image/png;base64,AA";
    EXPECT_EQ(actionCardContent(withImage), ActionCardContent::image);
    withImage.rivePath = "a.riv";
    EXPECT_EQ(actionCardContent(withImage), ActionCardContent::animation);
    withImage.kind = "timer";
    EXPECT_EQ(actionCardContent(withImage), ActionCardContent::timer);
    // An empty path counts as no image, just like a path that is not set.
    withImage.imagePath = std::string();
    withImage.rivePath.reset();
    withImage.kind = "appLaunch";
    EXPECT_EQ(actionCardContent(withImage), ActionCardContent::icon);

    // 0.72 of 100 is 72. For the next box 0.72 of 60 is 43.2, which is raised to 48, and the 400 x
    // 400 box would pass 136 and is cut to it.
    EXPECT_EQ(actionCardIconBox({100, 124}).width(), 72) << "0.72 of the room";
    EXPECT_EQ(actionCardIconBox({60, 90}).width(), 48) << "never below 48 where that fits";
    EXPECT_EQ(actionCardIconBox({400, 400}).width(), 136) << "never above 136";
    const QRectF small = actionCardIconBox({54, 54}); // a 60-px portrait cell
    // The limit of 48 gives way when the height is short: the icon gets 30 of the 54 px and 24
    // stay free below it. (54 - 30) / 2 = 12 centres it across the width.
    EXPECT_EQ(small, QRectF(12, 0, 30, 30)) << "a small cell's icon fits the room above the label";
    EXPECT_EQ(actionCardIconBox({40, 124}).width(), 40) << "and the tile's width";
    EXPECT_EQ(actionCardIconBox({30, 20}).width(), 0) << "no room, no icon";
}

TEST(ActionCardModel, TheLabelNeverLiesOverTheIconNorLeavesTheCell)
{
    // Boxes of the cells the deck gives a 1 x 1 tile: a 4 x 4 deck at 844 x 390 (rows of ~30 px),
    // 390 x 844, 320 x 568, and larger ones.
    const QSizeF boxes[] = {{24, 24}, {180, 30}, {60, 40}, {54, 70}, {70, 100}, {100, 124}, {200, 200}};
    for (const QSizeF &box : boxes) {
        for (int wanted = 0; wanted <= 2; ++wanted) {
            const ActionCardFace face = actionCardFace(box, wanted, 13);
            // The same checks run for 7 boxes with 3 line counts each, so a failure needs the box
            // and the count to be traced.
            SCOPED_TRACE(std::to_string(box.width()) + "x" + std::to_string(box.height()) + ", lines "
                         + std::to_string(wanted));
            // The wanted count is an upper limit: fewer lines may come back, down to none.
            EXPECT_LE(face.labelLines, wanted);
            EXPECT_TRUE(QRectF(QPointF(0, 0), box).contains(face.icon));
            // A label is kept only where the icon beside it still reaches kMinimumFaceIcon.
            // Without a label the icon may be smaller, so that check belongs in here and not
            // outside.
            if (face.labelLines > 0) {
                EXPECT_TRUE(QRectF(QPointF(0, 0), box).contains(face.label));
                EXPECT_FALSE(face.label.intersects(face.icon));
                EXPECT_GE(face.icon.width(), kMinimumFaceIcon);
            }
        }
    }
    // A roomy cell keeps both lines; a landscape row keeps one, then the icon shrinks.
    EXPECT_EQ(actionCardFace({100, 124}, 2, 13).labelLines, 2);
    // At the same width of 180, a height of 40 keeps one of the two lines asked for and 24 keeps
    // none, while the icon is still drawn.
    EXPECT_EQ(actionCardFace({180, 40}, 2, 13).labelLines, 1);
    EXPECT_EQ(actionCardFace({180, 24}, 2, 13).labelLines, 0);
    EXPECT_GT(actionCardFace({180, 24}, 2, 13).icon.width(), 0);
}

} // namespace
} // namespace bruneld
