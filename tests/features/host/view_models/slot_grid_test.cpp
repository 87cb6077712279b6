/*
 * Checks the free functions that lay out a profile's tiles on a paged grid kept as one flat slot
 * list, where the index is page * rows * columns + row * columns + column. A tile is stored at its
 * top-left slot; the other cells it covers hold placeholders or, at times, a hidden tile. The
 * early tests build a profile with profileWith, apply one edit and compare the list as text
 * through describe, which also checks placeholder ids. The last test chains random edits and
 * checks the rules that must hold after each of them.
 */
#include "features/host/view_models/slot_grid.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace bruneld {
namespace {

// Profiles are built with the earlier time and edits are handed the later one. An updatedAt equal
// to now therefore proves the edit stamped the profile, and a whole-profile match proves that a
// call without effect did not.
const TimePoint earlier = fromEpochMs(1'600'000'000'000);
const TimePoint now = fromEpochMs(1'700'000'000'000);

ActionDefinition tile(const std::string &id, int columnSpan = 1, int rowSpan = 1)
{
    // The id doubles as the label because a blank label would make the slot count as empty. The
    // span order here is columns, then rows, the reverse of rectSlots and applyActionSpanResize.
    return ActionDefinition{.id = id, .label = id}.copyWithSpan(columnSpan, rowSpan);
}

// A profile whose list has `length` slots (at least up to the last tile), tiles at given slots.
Profile profileWith(int rows, int columns, std::vector<std::pair<int, ActionDefinition>> tiles, int length = 0)
{
    std::vector<ActionDefinition> slots;
    // The list grows just far enough to hold the last tile, so it may end in the middle of a page:
    // a lone tile at slot 15 gives 16 slots, not 30. Several tests rely on such short lists.
    for (const auto &[slot, action] : tiles)
        length = std::max(length, slot + 1);
    for (int i = 0; i < length; ++i)
        slots.push_back(buildEmptyActionSlot(i));
    // Tiles go in after the placeholders, so each unused slot already carries its own index. If
    // two entries name the same slot, the later one wins.
    for (auto &[slot, action] : tiles)
        slots[std::size_t(slot)] = action;
    return Profile{
        .id = "p", .name = "P", .actions = slots, .gridRows = rows, .gridColumns = columns, .updatedAt = earlier};
}

// The slot list as ids, "." for a placeholder; checks every placeholder's id on the way.
std::string describe(const std::vector<ActionDefinition> &slots)
{
    std::string text;
    for (std::size_t i = 0; i < slots.size(); ++i) {
        if (!text.empty())
            text += ' ';
        if (isEmptyActionSlot(slots[i])) {
            // A non-fatal check, so the text is still completed after a mismatch. Callers that
            // drop the returned text use describe for this check alone: a placeholder that moved
            // without being renumbered fails here.
            EXPECT_EQ(slots[i], buildEmptyActionSlot(int(i))) << "slot " << i;
            text += '.';
        } else {
            text += slots[i].id;
        }
    }
    return text;
}

TEST(SlotGrid, EmptySlotRuleAndPlaceholder)
{
    EXPECT_TRUE(isEmptyActionSlot(nullptr));
    // Whitespace alone counts as no label, while a real label with spaces around it, as in the
    // last case of this group, keeps the slot occupied.
    EXPECT_TRUE(isEmptyActionSlot(ActionDefinition{.id = "a", .label = "  \t"}));
    EXPECT_TRUE(isEmptyActionSlot(ActionDefinition{.id = "a", .label = "A", .isEnabled = false}));
    EXPECT_FALSE(isEmptyActionSlot(ActionDefinition{.id = "a", .label = " A "}));

    const ActionDefinition placeholder = buildEmptyActionSlot(7);
    EXPECT_EQ(placeholder.id, "empty-slot-7");
    EXPECT_EQ(placeholder.kind, ActionKind::toggle);
    EXPECT_EQ(placeholder.iconCodePoint, 0xE047);
    EXPECT_EQ(placeholder.accentValue, 0xFF9E9E9E);
    // Being disabled is enough for a placeholder to pass the empty-slot rule, although its id and
    // other fields are filled in.
    EXPECT_FALSE(placeholder.isEnabled);
    EXPECT_EQ(placeholder.payload, Json::object());
    EXPECT_EQ(placeholder.hapticPattern, HapticPattern::press);
}

TEST(SlotGrid, PageCountAndResolvedPages)
{
    EXPECT_EQ(gridPageCount(nullptr), 1);
    const Profile empty = profileWith(3, 5, {});
    // An empty list still has one page, and resolving that page fills it up with placeholders to
    // rows * columns = 15 entries.
    EXPECT_EQ(gridPageCount(empty), 1);
    const auto page0 = buildResolvedPageActions(empty, 0);
    ASSERT_EQ(page0.size(), 15u);
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(page0[std::size_t(i)].id, "empty-slot-" + std::to_string(i));

    const Profile sixteen = profileWith(3, 5, {{15, tile("last")}});
    // 16 stored slots over pages of 15 round up to 2 pages. Page 1 starts at list index 15, so the
    // tile is its first entry and the remaining 14 are filled in.
    EXPECT_EQ(gridPageCount(sixteen), 2);
    const auto page1 = buildResolvedPageActions(sixteen, 1);
    ASSERT_EQ(page1.size(), 15u);
    EXPECT_EQ(page1[0].id, "last");
    // Placeholder ids on a resolved page use the index in the whole list, not on the page: entry 1
    // of page 1 is empty-slot-16.
    for (int i = 1; i < 15; ++i)
        EXPECT_EQ(page1[std::size_t(i)].id, "empty-slot-" + std::to_string(15 + i));

    // Sizes below 1 still make one page of one slot.
    const Profile broken = profileWith(0, -3, {{2, tile("a")}});
    // 0 x -3 is treated as 1 x 1, so the three stored slots become three pages and slot 2 is the
    // only cell of page 2.
    EXPECT_EQ(gridPageCount(broken), 3);
    EXPECT_EQ(buildResolvedPageActions(broken, 2).at(0).id, "a");
}

TEST(SlotGrid, RectSlotsRowsOuterColumnsInner)
{
    // The arguments are anchor, rows, columns and grid width. From anchor 6, the first row gives
    // 6, 7, 8 and the second adds the grid width of 5 to each.
    EXPECT_EQ(rectSlots(6, 2, 3, 5), (std::vector<int>{6, 7, 8, 11, 12, 13}));
    // Global rows: a tile on page 1 of a 3 x 5 grid.
    EXPECT_EQ(rectSlots(16, 2, 1, 5), (std::vector<int>{16, 21}));
}

TEST(SlotGrid, PlaceAction)
{
    // Each row places one action and gives the resulting list and the span stored with the placed
    // tile. The span is written columns first, so {1, 2} is one wide and two high. In the
    // hidden-tile row, the old 2x2 tile covers slots 0, 1, 5 and 6; once it is replaced, the tile
    // at 6 blocks column 1, and the 3x3 request becomes one wide and three high rather than three
    // wide and one high.
    const struct
    {
        const char *name;
        Profile profile;
        int slot;
        ActionDefinition action;
        std::string expected;
        FittedSpan span;
    } rows[] = {
        {"slot 20 of a 15-slot list pads to 30",
         profileWith(3, 5, {}, 15),
         20,
         tile("a"),
         ". . . . . . . . . . . . . . . . . . . . a . . . . . . . . .",
         {1, 1}},
        {"2x2 at the last column is 1 wide",
         profileWith(3, 5, {}),
         4,
         tile("a", 2, 2),
         ". . . . a . . . . . . . . . .",
         {1, 2}},
        {"2x2 at the last row is 1 high",
         profileWith(3, 5, {}),
         10,
         tile("a", 2, 2),
         ". . . . . . . . . . a . . . .",
         {2, 1}},
        {"a neighbour to the right narrows it",
         profileWith(3, 5, {{1, tile("b")}}),
         0,
         tile("a", 3, 2),
         "a b . . . . . . . . . . . . .",
         {1, 2}},
        {"a tile hidden under the old occupant counts",
         profileWith(3, 5, {{0, tile("old", 2, 2)}, {6, tile("hid")}}),
         0,
         tile("a", 3, 3),
         "a . . . . . hid . . . . . . . .",
         {1, 3}},
        {"a blank label leaves the placeholder",
         profileWith(3, 5, {{3, tile("b")}}),
         3,
         ActionDefinition{.id = "a", .label = "   "},
         ". . . . . . . . . . . . . . .",
         {1, 1}},
        {"a disabled action leaves the placeholder",
         profileWith(3, 5, {}),
         2,
         ActionDefinition{.id = "a", .label = "A", .isEnabled = false},
         ". . . . . . . . . . . . . . .",
         {1, 1}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const auto slots = actionsWithPlacedSlot(row.profile, row.slot, row.action);
        EXPECT_EQ(describe(slots), row.expected);
        // The lookup uses at(), so a list that was not padded far enough throws instead of being
        // read past its end. In the rows that leave a placeholder, the span read is the
        // placeholder's own 1 x 1.
        const ActionDefinition &placed = slots.at(std::size_t(row.slot));
        EXPECT_EQ((FittedSpan{placed.columnSpan(), placed.rowSpan()}), row.span);
    }
    const Profile profile = profileWith(3, 5, {{0, tile("a")}});
    // A negative slot gives back the stored list as it is. The profile holds a single slot here,
    // so the comparison also shows that no padding to a full page takes place.
    EXPECT_EQ(actionsWithPlacedSlot(profile, -1, tile("b")), profile.actions);
}

TEST(SlotGrid, MoveTile)
{
    // movedTo is where the tile ended up, which can differ from the slot asked for. In the
    // hidden-tile row, the 2x2 tile takes cells 0, 1, 3 and 4, the tile from slot 1 gets the next
    // free cell, 2, and the moved tile that asked for 2 lands on 5. In the 4-wide row, the tile
    // fills all three columns of its row, so its neighbour goes to slot 6, on a second page.
    const struct
    {
        const char *name;
        Profile profile;
        int from;
        int to;
        std::string expected;
        int movedTo;
    } rows[] = {
        {"0 to 1 slides the rest forward", profileWith(3, 5, {{0, tile("a")}, {1, tile("b")}, {2, tile("c")}}), 0, 1,
         ". a b c . . . . . . . . . . .", 1},
        {"a 2x2 tile to the last column goes where it fits",
         profileWith(3, 5, {{0, tile("big", 2, 2)}, {2, tile("b")}}), 0, 4, ". . b . . big . . . . . . . . .", 5},
        {"onto a full last page appends a page",
         profileWith(1, 2, {{0, tile("a")}, {1, tile("b")}, {2, tile("c")}, {3, tile("d")}}), 0, 3, ". b c a d .", 3},
        {"a stored 4-wide tile on 3 columns moves and keeps its span",
         profileWith(2, 3, {{0, tile("wide", 4, 1)}, {3, tile("b")}}), 0, 3, ". . . wide . . b . . . . .", 3},
        {"a hidden tile is placed at the next free cell",
         profileWith(2, 3, {{0, tile("big", 2, 2)}, {1, tile("hid")}, {5, tile("e")}}), 5, 2, "big . hid . . e", 5},
        {"a disabled action is dropped",
         profileWith(3, 5, {{0, tile("a")}, {1, ActionDefinition{.id = "off", .label = "Off", .isEnabled = false}}}), 0,
         2, ". . a . . . . . . . . . . . .", 2},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const MovedTile moved = reorderProfileActionsWithLayout(row.profile, row.from, row.to, now);
        EXPECT_EQ(describe(moved.profile.actions), row.expected);
        EXPECT_EQ(moved.index, row.movedTo);
        EXPECT_EQ(moved.profile.updatedAt, now);
    }
    const Profile wide = profileWith(2, 3, {{0, tile("wide", 4, 1)}});
    // The text form shows ids only, so the span needs its own check. A move lays the tile out
    // three wide but leaves the stored 4 alone, unlike a grid resize or a pack, which store the
    // cut span.
    EXPECT_EQ(reorderProfileActionsWithLayout(wide, 0, 3, now).profile.actions[3].columnSpan(), 4);

    const Profile profile = profileWith(3, 5, {{4, tile("a")}});
    const MovedTile same = reorderProfileActionsWithLayout(profile, 4, 4, now);
    EXPECT_EQ(same.index, 4);
    // Comparing whole profiles covers updatedAt too: a move onto the same slot must not stamp the
    // profile or pad its five stored slots to a page.
    EXPECT_EQ(same.profile, profile);
    const MovedTile fromEmpty = reorderProfileActionsWithLayout(profile, 7, 2, now);
    // With nothing to move, the index returned is the target that was asked for. Slot 7 is on the
    // page but past the five stored slots, and slot 40 is past the page as well.
    EXPECT_EQ(fromEmpty.index, 2);
    EXPECT_EQ(fromEmpty.profile, profile);
    EXPECT_EQ(reorderProfileActionsWithLayout(profile, 40, 2, now).profile, profile);
}

TEST(SlotGrid, ResizeGrid)
{
    std::vector<std::pair<int, ActionDefinition>> fullPage;
    for (int i = 0; i < 15; ++i)
        fullPage.push_back({i, tile("t" + std::to_string(i))});
    // Fifteen single tiles cannot keep row and column on a 2 x 2 grid, so they flow on in their
    // old order. They need four pages of 4, which leaves one placeholder at the end.
    const PlacedProfile shrunk = resizeProfileGrid(profileWith(3, 5, fullPage), 2, 2, now);
    EXPECT_EQ(shrunk.profile.gridRows, 2);
    EXPECT_EQ(shrunk.profile.gridColumns, 2);
    EXPECT_EQ(shrunk.profile.updatedAt, now);
    EXPECT_EQ(describe(shrunk.profile.actions), "t0 t1 t2 t3 t4 t5 t6 t7 t8 t9 t10 t11 t12 t13 t14 .");
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(shrunk.indexById.at("t" + std::to_string(i)), i);

    // Two pages of 2 x 2, the second one empty at the end: every tile keeps page, row and column.
    const Profile small = profileWith(2, 2, {{0, tile("a")}, {3, tile("b")}, {4, tile("c")}}, 12);
    const PlacedProfile grown = resizeProfileGrid(small, 4, 4, now);
    // Twelve slots are three pages of 4, and each becomes a page of 16, hence 48: a resize keeps
    // empty pages at the end. The fatal check guards the direct indexing below.
    ASSERT_EQ(grown.profile.actions.size(), 48u);
    // Slot 3 was row 1, column 1 and becomes 1 * 4 + 1 = 5. Slot 4 opened page 1 and becomes 16,
    // the first slot of the new page 1.
    EXPECT_EQ(grown.indexById, (std::map<std::string, int>{{"a", 0}, {"b", 5}, {"c", 16}}));
    EXPECT_EQ(grown.profile.actions[5].id, "b");
    EXPECT_EQ(grown.profile.actions[16].id, "c");

    // Spans are cut to the new grid and stored cut; a tile at the edge is pulled in.
    const PlacedProfile cut = resizeProfileGrid(profileWith(3, 5, {{4, tile("w", 3, 3)}}), 2, 2, now);
    // The 3x3 span is cut to 2x2, and on a 2 x 2 page such a tile fits only at the first cell.
    EXPECT_EQ(cut.indexById.at("w"), 0);
    EXPECT_EQ(cut.profile.actions[0].payload, (Json{{"rowSpan", 2}, {"columnSpan", 2}}));

    // Zero and negative sizes are floored at 1.
    const PlacedProfile floored = resizeProfileGrid(profileWith(1, 2, {{1, tile("a")}}), 0, -4, now);
    EXPECT_EQ(floored.profile.gridRows, 1);
    EXPECT_EQ(floored.profile.gridColumns, 1);
    EXPECT_EQ(describe(floored.profile.actions), "a");
}

TEST(SlotGrid, AutoPack)
{
    const PlacedProfile twoPages = compactProfileActions(profileWith(3, 5, {{0, tile("a")}, {20, tile("b")}}, 30), now);
    // Packing moves the tile from page 1 up to slot 1 and drops the page this leaves empty, so 30
    // slots become 15. A grid resize would have kept that page.
    EXPECT_EQ(describe(twoPages.profile.actions), "a b . . . . . . . . . . . . .");
    EXPECT_EQ(twoPages.indexById, (std::map<std::string, int>{{"a", 0}, {"b", 1}}));
    EXPECT_EQ(twoPages.profile.updatedAt, now);

    // The small tile after the 2 x 2 one fills the gap the 2 x 2 tile cannot.
    const PlacedProfile gap = compactProfileActions(
        profileWith(3, 3, {{0, tile("a")}, {1, tile("b")}, {3, tile("big", 2, 2)}, {8, tile("d")}}), now);
    // The 2x2 tile cannot start in column 2 of three, so it goes to slot 3 and covers 3, 4, 6 and
    // 7. The last tile then takes slot 2, although it comes later in the list.
    EXPECT_EQ(describe(gap.profile.actions), "a b d big . . . . .");

    // Spans above the grid are stored cut; nothing at all leaves one page.
    const PlacedProfile tall = compactProfileActions(profileWith(3, 3, {{4, tile("t", 1, 9)}}), now);
    // Only the row span appears in the payload: a span of 1 is left out rather than stored.
    EXPECT_EQ(tall.profile.actions[0].payload, (Json{{"rowSpan", 3}}));
    EXPECT_EQ(describe(compactProfileActions(profileWith(1, 2, {}, 8), now).profile.actions), ". .");
}

TEST(SlotGrid, SpanChangeOnAPageRenumbersByTheWholeList)
{
    // Slot 31 lies on page 2, which runs from 30 to 44, so it is entry 1 there. The test edits a
    // one-page copy and merges the result back into the whole list.
    const Profile profile = profileWith(3, 5, {{31, tile("t")}}, 45);
    const int page = 2;
    const auto pageProfile = [&](const Profile &whole) {
        return whole.copyWith({.actions = buildResolvedPageActions(whole, page)});
    };

    // The span arguments are rows, then columns: two high and three wide, at slot 1 of the page
    // rather than slot 31 of the list.
    const Profile widenedPage = applyActionSpanResize(pageProfile(profile), 1, 2, 3, now);
    EXPECT_EQ(widenedPage.actions[1].payload, (Json{{"rowSpan", 2}, {"columnSpan", 3}}));
    EXPECT_EQ(widenedPage.updatedAt, now);
    const Profile widened = mergePageActionsIntoProfile(profile, page, widenedPage.actions, now);
    EXPECT_EQ(widened.actions.size(), 45u);
    EXPECT_EQ(widened.actions[31].columnSpan(), 3);
    describe(widened.actions); // every placeholder numbered by its index in the whole list

    const Profile shrunkPage = applyActionSpanResize(pageProfile(widened), 1, 1, 1, now);
    const Profile shrunk = mergePageActionsIntoProfile(widened, page, shrunkPage.actions, now);
    // Equality with a freshly built tile shows that going back to 1 x 1 leaves no span entries
    // behind in the payload.
    EXPECT_EQ(shrunk.actions[31], tile("t"));
    describe(shrunk.actions);
}

TEST(SlotGrid, SpanChangeEdges)
{
    // "hid" sits under the 2 x 2 tile; neither shrinking nor growing the tile removes it.
    const Profile page = profileWith(3, 5, {{0, tile("big", 2, 2)}, {6, tile("hid")}}, 15);
    for (const auto &[rows, columns] : {std::pair{1, 1}, std::pair{3, 3}}) {
        const Profile changed = applyActionSpanResize(page, 0, rows, columns, now);
        EXPECT_EQ(changed.actions[6].id, "hid");
        describe(changed.actions);
    }
    // Growing stops at the hidden tile, which counts once its cover is ignored.
    EXPECT_EQ(applyActionSpanResize(page, 0, 3, 3, now).actions[0].columnSpan(), 1);

    // These three calls have no tile to change, so they must give back the same profile with its
    // old updatedAt.
    EXPECT_EQ(applyActionSpanResize(page, 3, 2, 2, now), page);  // empty slot
    EXPECT_EQ(applyActionSpanResize(page, 15, 2, 2, now), page); // beyond the page
    EXPECT_EQ(applyActionSpanResize(page, -1, 2, 2, now), page);

    // A stored span far beyond the grid shrinks without touching cells outside the page.
    const Profile huge = profileWith(3, 5, {{3, tile("h", 1000, 1000)}, {9, tile("n")}}, 15);
    const Profile cut = applyActionSpanResize(huge, 3, 1, 1, now);
    EXPECT_EQ(describe(cut.actions), ". . . h . . . . . n . . . . .");
}

TEST(SlotGrid, TemplateCopiesGetDistinctIncreasingIds)
{
    std::int64_t clock = 1'700'000'000'000'000;
    // The time source is a lambda that captures clock by reference, so the test can hold time
    // still or turn it back between two ids.
    TemplateActionIds ids([&clock] { return clock; });
    const ActionDefinition templ{.id = "tmpl-x",
                                 .label = "Copy",
                                 .kind = ActionKind::shell,
                                 .iconCodePoint = 0xE8B8,
                                 .isEnabled = false,
                                 .payload = {{"command", "ls"}, {"nested", {{"list", {1, 2}}}}},
                                 .imagePath = "pic.png",
                                 .hapticPattern = HapticPattern::heavy};
    const ActionDefinition first = cloneTemplateAction(templ, ids);
    const ActionDefinition second = cloneTemplateAction(templ, ids);
    EXPECT_EQ(first.id, "action-1700000000000000");
    // The clock has not moved, so the second id is the last one plus 1. After the clock is set
    // back, the same rule gives ...002; once it runs ahead of the last id, the clock's own value
    // is used again.
    EXPECT_EQ(second.id, "action-1700000000000001");
    clock -= 5'000; // a clock set back
    EXPECT_EQ(cloneTemplateAction(templ, ids).id, "action-1700000000000002");
    clock += 1'000'000;
    EXPECT_EQ(cloneTemplateAction(templ, ids).id, "action-1700000000995000");

    // The template is disabled but its copy is enabled. The full comparison below allows id and
    // isEnabled to differ and nothing else.
    EXPECT_TRUE(first.isEnabled);
    EXPECT_EQ(first.payload, templ.payload);
    ActionDefinition expected = templ;
    expected.id = first.id;
    expected.isEnabled = true;
    EXPECT_EQ(first, expected);

    const std::string a = TemplateActionIds::forRun().next();
    const std::string b = TemplateActionIds::forRun().next();
    // The first seven characters are the "action-" prefix; the rest is compared as a number. Ids
    // from two separate forRun calls must still increase.
    EXPECT_LT(std::stoll(a.substr(7)), std::stoll(b.substr(7)));
}

TEST(SlotGrid, PlacementTest)
{
    const ActionDefinition big = tile("big", 2, 2);
    const std::set<int> occupied{6};
    const struct
    {
        int slot;
        bool fits;
    } rows[] = {{0, false}, {1, false}, {2, true}, {3, true}, {4, false}, {10, false}, {15, true}, {-1, false}};
    for (const auto &row : rows)
        EXPECT_EQ(canPlaceActionAtSlot(big, row.slot, 5, occupied, 15, 3), row.fits) << row.slot;
    EXPECT_EQ(findNextPlacementIndex(big, 1, 5, occupied, 15, 3), 2);
    // Slot 9 is in the last column and 10 to 14 are the last row, so the search runs on to the
    // next page.
    EXPECT_EQ(findNextPlacementIndex(big, 9, 5, occupied, 15, 3), 15);
    // A span above the grid is searched cut to the grid, so the search ends.
    EXPECT_EQ(findNextPlacementIndex(tile("w", 9, 9), -4, 5, {}, 15, 3), 0);
}

// Random profiles through random edits; after each edit the invariants of the slot model hold.
TEST(SlotGrid, RandomEditSequencesKeepTheSlotModel)
{
    // The fixed seed makes a failing round repeat with the same standard library. Another library
    // may map the same raw numbers to other picks.
    std::mt19937 random(20261215);
    const auto pick = [&random](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    int nextId = 0;

    for (int round = 0; round < 200; ++round) {
        const int rows = pick(1, 4);
        const int columns = pick(1, 5);
        const int pageSize = rows * columns;
        const int length = pageSize * pick(1, 3);
        std::vector<std::pair<int, ActionDefinition>> tiles;
        for (int s = 0; s < length; ++s) {
            if (pick(0, 2) != 0)
                continue;
            // Spans above the grid included; the anchor is chosen so the cut rectangle fits.
            const int columnSpan = pick(1, columns + 2);
            const int rowSpan = pick(1, rows + 2);
            const int local = s % pageSize;
            // Only the edges of the page are checked, not other tiles, so a starting profile may
            // hold tiles hidden under larger ones. The edits must cope with those.
            if (local % columns + std::min(columnSpan, columns) > columns
                || local / columns + std::min(rowSpan, rows) > rows)
                continue;
            tiles.push_back({s, tile("a" + std::to_string(nextId++), columnSpan, rowSpan)});
        }
        Profile profile = profileWith(rows, columns, tiles, length);
        // A multiset, so a tile that an edit duplicates shows up as well as one it loses.
        std::multiset<std::string> expectedIds;
        for (const auto &[slot, action] : tiles)
            expectedIds.insert(action.id);

        for (int step = 0; step < 12; ++step) {
            const int gridRows = int(profile.gridRows);
            const int gridColumns = int(profile.gridColumns);
            const int size = int(profile.actions.size());
            // Set only for edits that lay out the whole list again. Placing a tile or changing a
            // span may leave older hidden tiles where they are, so overlaps are allowed after
            // those.
            bool packed = false;
            std::string what;
            switch (pick(0, 4)) {
            case 0: {
                // The slot may lie up to a page past the end of the list, which makes placing pad
                // it with new pages.
                const int slot = pick(0, size + gridRows * gridColumns);
                const ActionDefinition action = tile("a" + std::to_string(nextId++), pick(1, 6), pick(1, 6));
                what = "place at " + std::to_string(slot);
                if (slot < size && !isEmptyActionSlot(profile.actions[std::size_t(slot)]))
                    expectedIds.erase(expectedIds.find(profile.actions[std::size_t(slot)].id));
                expectedIds.insert(action.id);
                profile = profile.copyWith({.actions = actionsWithPlacedSlot(profile, slot, action)});
                break;
            }
            case 1: {
                const int from = pick(0, size - 1);
                const int to = pick(0, size + 3);
                what = "move " + std::to_string(from) + " to " + std::to_string(to);
                // A move onto the same slot or from an empty one changes nothing, so earlier
                // overlaps may remain and must not be reported.
                packed = from != to && !isEmptyActionSlot(profile.actions[std::size_t(from)]);
                profile = reorderProfileActionsWithLayout(profile, from, to, now).profile;
                break;
            }
            case 2: {
                const int newRows = pick(1, 4);
                const int newColumns = pick(1, 5);
                what = "resize to " + std::to_string(newRows) + "x" + std::to_string(newColumns);
                profile = resizeProfileGrid(profile, newRows, newColumns, now).profile;
                packed = true;
                break;
            }
            case 3:
                what = "pack";
                profile = compactProfileActions(profile, now).profile;
                packed = true;
                break;
            default: {
                const int page = pick(0, gridPageCount(profile) - 1);
                const int local = pick(0, gridRows * gridColumns - 1);
                what = "span of page " + std::to_string(page) + " slot " + std::to_string(local);
                const Profile pageProfile = profile.copyWith({.actions = buildResolvedPageActions(profile, page)});
                const Profile changed = applyActionSpanResize(pageProfile, local, pick(1, 6), pick(1, 6), now);
                profile = mergePageActionsIntoProfile(profile, page, changed.actions, now);
                break;
            }
            }
            // Set after the switch because the text is only known then; it stays in force for the
            // checks of this step.
            SCOPED_TRACE("round " + std::to_string(round) + ", step " + std::to_string(step) + ": " + what);

            // Read again after the edit, since a resize may just have changed the grid.
            const int r = int(profile.gridRows);
            const int c = int(profile.gridColumns);
            const int p = r * c;
            ASSERT_EQ(profile.actions.size() % std::size_t(p), 0u);
            std::multiset<std::string> ids;
            std::set<int> cells;
            for (const AnchoredAction &anchored : collectAnchoredActions(profile)) {
                ids.insert(anchored.action.id);
                const int local = anchored.index % p;
                // Stored spans may exceed the grid, so they are cut here as the layout does before
                // the page edges and cells are checked.
                const int rowSpan = std::min(anchored.action.rowSpan(), r);
                const int columnSpan = std::min(anchored.action.columnSpan(), c);
                EXPECT_LE(local / c + rowSpan, r) << anchored.action.id << " crosses its page";
                EXPECT_LE(local % c + columnSpan, c) << anchored.action.id << " crosses its page";
                for (int cell : rectSlots(anchored.index, rowSpan, columnSpan, c)) {
                    if (packed) {
                        EXPECT_TRUE(cells.insert(cell).second) << anchored.action.id << " overlaps at " << cell;
                    }
                }
            }
            describe(profile.actions);
            // No edit may lose, double or invent a tile, hidden ones included. The check is fatal
            // because later steps build on this list.
            ASSERT_EQ(ids, expectedIds);
        }
    }
}

} // namespace
} // namespace bruneld
