/*
 * Checks how a drag is judged as a swipe, first from velocity and distance alone, then through a
 * tracker that follows a drag from dragStart over its updates to dragEnd. The tracker also hears
 * of fingers on control surfaces, and one that is down at any time during the drag turns its
 * result into none. A single tracker serves all the drags, so each also shows that the one before
 * left nothing behind.
 */
#include "features/mobile/view_models/deck_swipe.h"
#include "features/mobile/view_models/deck_swipe_parts.h"

#include <gtest/gtest.h>

namespace bruneld {
namespace {

TEST(SwipeDirectionTest, FastOrLongSwipesCount)
{
    struct Row
    {
        const char *name;
        double velocity;
        double distance;
        SwipeDirection direction;
        SwipeDirection fast;
    };
    // Velocity is asked first: at 300 or more its sign decides, even against a longer way back.
    // Below that, a distance of more than 64 decides. fastSwipeDirection knows velocity alone and
    // needs more than 300, so the two part at exactly 300.
    const Row rows[] = {
        {"slow short", 100, 30, SwipeDirection::none, SwipeDirection::none},
        {"slow long up", -100, -80, SwipeDirection::negative, SwipeDirection::none},
        {"slow long down", 120, 80, SwipeDirection::positive, SwipeDirection::none},
        {"exactly 64 is not long", 0, 64, SwipeDirection::none, SwipeDirection::none},
        {"fast up, short", -900, -10, SwipeDirection::negative, SwipeDirection::negative},
        {"fast down against a long way up", 900, -200, SwipeDirection::positive, SwipeDirection::positive},
        {"exactly 300 counts as fast", 300, -10, SwipeDirection::positive, SwipeDirection::none},
    };
    for (const Row &row : rows) {
        EXPECT_EQ(swipeDirection(row.velocity, row.distance), row.direction) << row.name;
        EXPECT_EQ(fastSwipeDirection(row.velocity), row.fast) << row.name;
    }
}

TEST(DeckSwipeTrackerTest, ControlPointersRefuseTheSwipe)
{
    DeckSwipeTracker tracker;
    tracker.dragStart(DragAxis::vertical);
    tracker.dragUpdate(DragAxis::vertical, -50, true);
    tracker.dragUpdate(DragAxis::vertical, -30, true);
    // The updates add up to -80, which is past 64, so the swipe counts although it ends at
    // velocity 0.
    EXPECT_EQ(tracker.dragEnd(DragAxis::vertical, 0, true), SwipeDirection::negative);

    tracker.dragStart(DragAxis::horizontal);
    tracker.dragUpdate(DragAxis::horizontal, 100, false);
    EXPECT_DOUBLE_EQ(tracker.distance(DragAxis::horizontal), 0) << "axis switched off";
    EXPECT_EQ(tracker.dragEnd(DragAxis::horizontal, 900, false), SwipeDirection::none);

    // A finger rests on a control surface for the whole swipe.
    tracker.controlPointerDown(3);
    tracker.dragStart(DragAxis::horizontal);
    tracker.dragUpdate(DragAxis::horizontal, 200, true);
    EXPECT_TRUE(DeckSwipeTrackerParts::suppressed(tracker));
    // 200 px and a velocity of 900 would each be enough, so the resting finger alone explains the
    // refusal.
    EXPECT_EQ(tracker.dragEnd(DragAxis::horizontal, 900, true), SwipeDirection::none);
    // Without this the next drag would start with a finger already down and no longer test one
    // that arrives midway.
    tracker.controlPointerEnd(3);

    // A finger goes down on one during the swipe and lifts before its end.
    tracker.dragStart(DragAxis::horizontal);
    tracker.dragUpdate(DragAxis::horizontal, 40, true);
    tracker.controlPointerDown(4);
    tracker.controlPointerEnd(4);
    tracker.dragUpdate(DragAxis::horizontal, 40, true);
    // The block outlives the finger: pointer 4 has lifted, but the drag it touched stays refused
    // until dragEnd clears the mark.
    EXPECT_TRUE(DeckSwipeTrackerParts::blocked(tracker));
    EXPECT_EQ(tracker.dragEnd(DragAxis::horizontal, 900, true), SwipeDirection::none);
    EXPECT_FALSE(DeckSwipeTrackerParts::blocked(tracker)) << "the next swipe is free again";

    tracker.dragStart(DragAxis::horizontal);
    tracker.dragUpdate(DragAxis::horizontal, 80, true);
    EXPECT_EQ(tracker.dragEnd(DragAxis::horizontal, 0, true), SwipeDirection::positive);
}

} // namespace
} // namespace bruneld
