/*
 * Checks how applying a preset turns one profile into another: new actions go at the end of the
 * list, and the payload of the chosen key-logic action is rewritten to point at their ids. Most
 * tests build a small profile, pass it through the apply function with a fixed time and a counting
 * id source, and compare the result as text or as whole values. The last test takes the confirmed
 * path, which looks the profile up by id and checks the slot again before applying. Expected ids
 * depend on the order in which a preset asks for them.
 */
#include "features/host/presentation/action_editor/key_logic/key_logic_presets.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

namespace bruneld {
namespace {

// Far from the 5 ms stamp that deck() sets, so an updated time can't be mistaken for the old one.
const TimePoint later = fromEpochMs(1'800'000'000'000);

// Ids "n1", "n2", ... in the order the preset asks for them.
struct Ids
{
    // Counts across calls, so tests pass the object through std::ref. A copy would keep its own
    // count, and a second application in the same test would start at "n1" again and repeat ids.
    int next = 0;
    std::string operator()() { return "n" + std::to_string(++next); }
};

// Slot 0 holds a plain shortcut, slot 1 the key-logic action under test, and disabled placeholders
// follow from slot 2. The default of one placeholder gives three actions; the 3 by 5 grid has room
// for fifteen.
Profile deck(Json keyLogicPayload, int placeholders = 1)
{
    Profile profile{.id = "p", .name = "Deck", .gridRows = 3, .gridColumns = 5, .updatedAt = fromEpochMs(5)};
    profile.actions.push_back(ActionDefinition{.id = "ks", .label = "Copy", .payload = Json{{"value", "ctrl+c"}}});
    profile.actions.push_back(ActionDefinition{
        .id = "k", .label = "Knob", .kind = ActionKind::keyLogic, .payload = std::move(keyLogicPayload)});
    for (int i = 0; i < placeholders; ++i)
        profile.actions.push_back(ActionDefinition{
            .id = "empty-slot-" + std::to_string(2 + i), .kind = ActionKind::toggle, .isEnabled = false});
    return profile;
}

// What a preset action holds beyond the defaults every preset action shares.
std::string line(const ActionDefinition &action)
{
    // Comparing the dumped text makes key order and number form count as well as the values: 18
    // and 18.0 are equal as numbers but differ here.
    return Json{{"id", action.id},
                {"kind", std::string(name(action.kind))},
                {"label", action.label},
                {"subtitle", action.subtitle},
                {"icon", action.iconCodePoint},
                {"accent", action.accentValue},
                {"payload", action.payload}}
        .dump();
}

// Runs each preset in the table once against its own starting payload. The rows also fix what
// happens to keys already there: arrows keeps tapActionId but drops the two diagonal links, and
// magicTrackpad drops its tap, back and app switch links.
TEST(KeyLogicPresets, EveryPresetAppendsItsActionsAndLinksThem)
{
    const struct
    {
        const char *preset;
        // Keys given here keep their position when a preset overwrites them. In the zoom row
        // stepThreshold goes from 18 to 12.0 and stays ahead of the new links, while in the volume
        // row it is new and lands after them.
        Json before;
        // Listed in the order the ids are handed out, which is also the order in the action list.
        // Empty for a preset that only changes settings.
        std::vector<std::string> appended;
        // The full text of the key-logic payload afterwards, so a leftover or missing key fails
        // the row just as a wrong value does.
        const char *payload;
    } rows[] = {
        {"volume",
         {{"controlSurface", "wheel"}},
         {R"({"id":"n1","kind":"volume","label":"音量+","subtitle":"ボリュームを上げる","icon":59077,"accent":4280391411,"payload":{"value":"up","repeat":1}})",
          R"({"id":"n2","kind":"volume","label":"音量−","subtitle":"ボリュームを下げる","icon":59074,"accent":4280391411,"payload":{"value":"down","repeat":1}})"},
         R"({"controlSurface":"wheel","clockwiseActionId":"n1","counterClockwiseActionId":"n2","stepThreshold":18.0,"useCase":"volume"})"},
        {"zoom",
         {{"controlSurface", "wheel"}, {"stepThreshold", 18}},
         {R"({"id":"n1","kind":"keystroke","label":"拡大","subtitle":"Ctrl + =","icon":59133,"accent":4283215696,"payload":{"value":"ctrl+="}})",
          R"({"id":"n2","kind":"keystroke","label":"縮小","subtitle":"Ctrl + -","icon":59134,"accent":4283215696,"payload":{"value":"ctrl+-"}})"},
         R"({"controlSurface":"wheel","stepThreshold":12.0,"clockwiseActionId":"n1","counterClockwiseActionId":"n2","useCase":"zoom"})"},
        {"brushSize",
         Json::object(),
         {R"({"id":"n1","kind":"keystroke","label":"ブラシ拡大","subtitle":"] キー","icon":57619,"accent":4294930499,"payload":{"value":"]"}})",
          R"({"id":"n2","kind":"keystroke","label":"ブラシ縮小","subtitle":"[ キー","icon":57619,"accent":4294930499,"payload":{"value":"["}})"},
         R"({"clockwiseActionId":"n1","counterClockwiseActionId":"n2","stepThreshold":10.0,"useCase":"brushSize"})"},
        {"scroll",
         Json::object(),
         {R"({"id":"n1","kind":"keystroke","label":"スクロール↓","subtitle":"↓ キー","icon":57495,"accent":4288423856,"payload":{"value":"down"}})",
          R"({"id":"n2","kind":"keystroke","label":"スクロール↑","subtitle":"↑ キー","icon":57504,"accent":4288423856,"payload":{"value":"up"}})"},
         R"({"clockwiseActionId":"n1","counterClockwiseActionId":"n2","stepThreshold":20.0,"useCase":"scroll"})"},
        {"layerRotation",
         Json::object(),
         {R"({"id":"n1","kind":"keystroke","label":"レイヤー右回転","subtitle":"アプリ依存","icon":58688,"accent":4294940672,"payload":{"value":""}})",
          R"({"id":"n2","kind":"keystroke","label":"レイヤー左回転","subtitle":"アプリ依存","icon":58687,"accent":4294940672,"payload":{"value":""}})"},
         R"({"clockwiseActionId":"n1","counterClockwiseActionId":"n2","stepThreshold":15.0,"useCase":"layerRotation"})"},
        {"arrows",
         {{"controlSurface", "stick3d"}, {"tapActionId", "t"}, {"upRightActionId", "x"}, {"upLeftActionId", "y"}},
         {R"({"id":"n1","kind":"keystroke","label":"上","subtitle":"↑","icon":58198,"accent":4284513675,"payload":{"value":"up"}})",
          R"({"id":"n2","kind":"keystroke","label":"下","subtitle":"↓","icon":58195,"accent":4284513675,"payload":{"value":"down"}})",
          R"({"id":"n3","kind":"keystroke","label":"左","subtitle":"←","icon":58196,"accent":4284513675,"payload":{"value":"left"}})",
          R"({"id":"n4","kind":"keystroke","label":"右","subtitle":"→","icon":58197,"accent":4284513675,"payload":{"value":"right"}})"},
         R"({"controlSurface":"stick3d","tapActionId":"t","upActionId":"n1","downActionId":"n2","leftActionId":"n3","rightActionId":"n4","deadZone":0.28,"repeatMs":80,"useCase":"arrows"})"},
        {"wasd",
         {{"controlSurface", "stick3d"}},
         {R"({"id":"n1","kind":"keystroke","label":"W","subtitle":"W キー","icon":57504,"accent":4278228616,"payload":{"value":"w"}})",
          R"({"id":"n2","kind":"keystroke","label":"S","subtitle":"S キー","icon":57495,"accent":4278228616,"payload":{"value":"s"}})",
          R"({"id":"n3","kind":"keystroke","label":"A","subtitle":"A キー","icon":57490,"accent":4278228616,"payload":{"value":"a"}})",
          R"({"id":"n4","kind":"keystroke","label":"D","subtitle":"D キー","icon":57499,"accent":4278228616,"payload":{"value":"d"}})"},
         R"({"controlSurface":"stick3d","upActionId":"n1","downActionId":"n2","leftActionId":"n3","rightActionId":"n4","deadZone":0.28,"repeatMs":80,"useCase":"wasd"})"},
        {"mousePointer",
         {{"controlSurface", "stick3d"}, {"deadZone", 0.26}},
         {R"({"id":"n1","kind":"mouse","label":"クリック","subtitle":"左クリック","icon":62547,"accent":4278238420,"payload":{"operation":"leftClick","amount":1}})",
          R"({"id":"n2","kind":"mouse","label":"マウス↑","subtitle":"カーソル上移動","icon":58198,"accent":4278238420,"payload":{"operation":"moveUp","amount":24}})",
          R"({"id":"n3","kind":"mouse","label":"マウス↗","subtitle":"カーソル右上移動","icon":61315,"accent":4278238420,"payload":{"operation":"moveUpRight","amount":24}})",
          R"({"id":"n4","kind":"mouse","label":"マウス→","subtitle":"カーソル右移動","icon":58197,"accent":4278238420,"payload":{"operation":"moveRight","amount":24}})",
          R"({"id":"n5","kind":"mouse","label":"マウス↘","subtitle":"カーソル右下移動","icon":61315,"accent":4278238420,"payload":{"operation":"moveDownRight","amount":24}})",
          R"({"id":"n6","kind":"mouse","label":"マウス↓","subtitle":"カーソル下移動","icon":58195,"accent":4278238420,"payload":{"operation":"moveDown","amount":24}})",
          R"({"id":"n7","kind":"mouse","label":"マウス↙","subtitle":"カーソル左下移動","icon":61315,"accent":4278238420,"payload":{"operation":"moveDownLeft","amount":24}})",
          R"({"id":"n8","kind":"mouse","label":"マウス←","subtitle":"カーソル左移動","icon":58196,"accent":4278238420,"payload":{"operation":"moveLeft","amount":24}})",
          R"({"id":"n9","kind":"mouse","label":"マウス↖","subtitle":"カーソル左上移動","icon":61315,"accent":4278238420,"payload":{"operation":"moveUpLeft","amount":24}})"},
         R"({"controlSurface":"stick3d","deadZone":0.2,"tapActionId":"n1","upActionId":"n2","upRightActionId":"n3","rightActionId":"n4","downRightActionId":"n5","downActionId":"n6","downLeftActionId":"n7","leftActionId":"n8","upLeftActionId":"n9","repeatMs":45,"useCase":"mousePointer"})"},
        {"magicTrackpad",
         {{"controlSurface", "trackpad"},
          {"tapActionId", "t"},
          {"backActionId", "b"},
          {"appSwitchActionId", "s"},
          {"gestureThreshold", 34},
          {"columnSpan", 3},
          {"label", "kept"}},
         {},
         R"({"controlSurface":"trackpad","gestureThreshold":34.0,"columnSpan":3,"label":"kept","tapToClick":true,"clickPressure":0.66,"rowSpan":2,"useCase":"magicTrackpad"})"},
    };
    for (const auto &row : rows) {
        const Profile before = deck(row.before);
        // A new counter for each row, so every row's expected ids can start at "n1".
        Ids ids;
        const Profile after = applyKeyLogicPreset(1, row.preset, before, later, std::ref(ids));
        // Stops the test here on a mismatch, because the loop below indexes past the old end of
        // the list.
        ASSERT_EQ(after.actions.size(), before.actions.size() + row.appended.size()) << row.preset;
        // The earlier entries, the trailing placeholder included, keep their places.
        EXPECT_EQ(after.actions[0], before.actions[0]) << row.preset;
        // The placeholder isn't filled in: with three actions before, the first new one lands at
        // index 3, not in the free slot 2.
        EXPECT_EQ(after.actions[2], before.actions[2]) << row.preset;
        for (std::size_t i = 0; i < row.appended.size(); ++i) {
            const ActionDefinition &made = after.actions[before.actions.size() + i];
            EXPECT_EQ(line(made), row.appended[i]) << row.preset << " #" << i;
            // Copies over only the fields that line() has already compared and leaves the rest at
            // their defaults. Equality then shows that the made action sets nothing outside that
            // text, and a field added to the type later is covered too.
            const ActionDefinition bare{.id = made.id,
                                        .label = made.label,
                                        .subtitle = made.subtitle,
                                        .kind = made.kind,
                                        .iconCodePoint = made.iconCodePoint,
                                        .accentValue = made.accentValue,
                                        .payload = made.payload};
            EXPECT_EQ(made, bare) << row.preset << " #" << i << ": enabled, press, no links, image or Rive";
        }
        const ActionDefinition &linked = after.actions[1];
        EXPECT_EQ(linked.payload.dump(), row.payload) << row.preset;
        // With the old payload put back the action must equal its former self, so the preset may
        // touch nothing but the payload: id, label and kind stay.
        EXPECT_EQ(linked.copyWith({.payload = before.actions[1].payload}), before.actions[1]) << row.preset;
        EXPECT_EQ(after.updatedAt, later);
        // The same idea for the whole profile: undoing the action list and the time stamp must
        // give back the input, grid size and name included.
        EXPECT_EQ(after.copyWith({.actions = before.actions, .updatedAt = before.updatedAt}), before);
    }
}

// A second application doesn't reuse or remove the actions of the first. They stay at indexes 3
// and 4 with nothing in the payload linking to them.
TEST(KeyLogicPresets, ApplyingAgainAppendsAnotherSetAndLinksTheNewOne)
{
    Ids ids;
    const Profile once = applyKeyLogicPreset(1, "volume", deck({{"controlSurface", "wheel"}}), later, std::ref(ids));
    const Profile twice = applyKeyLogicPreset(1, "volume", once, later, std::ref(ids));
    // Three from deck() plus two volume actions from each application.
    ASSERT_EQ(twice.actions.size(), 7u);
    for (std::size_t i = 3; i < 7; ++i)
        EXPECT_EQ(twice.actions[i].kind, ActionKind::volume);
    // The counter is shared by both calls, so the second pair is n3 and n4, and the links must
    // have moved on from n1 and n2.
    EXPECT_EQ(twice.actions[1].payload["clockwiseActionId"], "n3");
    EXPECT_EQ(twice.actions[1].payload["counterClockwiseActionId"], "n4");
}

// Switching presets on a stick clears the directions the new preset doesn't fill, since a diagonal
// left behind would still move the mouse. The tap is not a direction and stays on the left click.
TEST(KeyLogicPresets, ArrowsAfterMousePointerKeepTheTapAndDropTheDiagonals)
{
    Ids ids;
    const Profile pointer =
        applyKeyLogicPreset(1, "mousePointer", deck({{"controlSurface", "stick3d"}}), later, std::ref(ids));
    const Profile arrows = applyKeyLogicPreset(1, "arrows", pointer, later, std::ref(ids));
    // The pointer preset used n1 to n9, so up, down, left and right become n10 to n13 in that
    // order. The text still shows the pointer's key order, with right ahead of down, because
    // overwritten links keep their place.
    EXPECT_EQ(arrows.actions[1].payload.dump(),
              R"({"controlSurface":"stick3d","tapActionId":"n1","upActionId":"n10","rightActionId":"n13",)"
              R"("downActionId":"n11","leftActionId":"n12","deadZone":0.28,"repeatMs":80,"useCase":"arrows"})");
}

TEST(KeyLogicPresets, FifteenSlotsGetTheMouseActionsOnPageTwo)
{
    // Two fixed actions and thirteen placeholders fill the 3 by 5 grid exactly, so anything
    // appended falls beyond the first page.
    Profile full = deck({{"controlSurface", "stick3d"}}, 13);
    ASSERT_EQ(full.actions.size(), 15u);
    Ids ids;
    const Profile after = applyKeyLogicPreset(1, "mousePointer", full, later, std::ref(ids));
    ASSERT_EQ(after.actions.size(), 24u);
    // Slot 15 must hold n1 and slot 23 n9: the nine actions follow on without a gap and in the
    // order they were made.
    for (int slot = 15; slot < 24; ++slot)
        EXPECT_EQ(after.actions[std::size_t(slot)].id, "n" + std::to_string(slot - 14));
}

// The two kinds of bad input differ. An unknown preset name still stamps the new time, while a
// slot outside the list returns the profile as it was, time included.
TEST(KeyLogicPresets, UnknownPresetOrSlotChangesAlmostNothing)
{
    const Profile before = deck({{"controlSurface", "wheel"}});
    const Profile unknown = applyKeyLogicPreset(1, "turbo", before, later);
    EXPECT_EQ(unknown, before.copyWith({.updatedAt = later}));
    // The deck has slots 0 to 2, so 3 is the first one past the end.
    EXPECT_EQ(applyKeyLogicPreset(3, "volume", before, later), before);
    EXPECT_EQ(applyKeyLogicPreset(-1, "volume", before, later), before);
}

// Passes no id source, so the ids come from the function's default one.
TEST(KeyLogicPresets, IdsAreBareVersionFourUuids)
{
    // Anchored at both ends, so the braces that QUuid puts around its text by default would fail.
    // The 4 fixes the version digit, and the class [89ab] the variant.
    const QRegularExpression uuid4(
        QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
    const Profile after = applyKeyLogicPreset(1, "zoom", deck(Json::object()), later);
    ASSERT_EQ(after.actions.size(), 5u);
    EXPECT_NE(after.actions[3].id, after.actions[4].id);
    for (std::size_t i = 3; i < 5; ++i)
        EXPECT_TRUE(uuid4.match(QString::fromStdString(after.actions[i].id)).hasMatch()) << after.actions[i].id;
}

// Compares whole lists, so a preset offered on the wrong surface or in a different order fails. A
// surface with no presets gives an empty list.
TEST(KeyLogicPresets, OfferedPerSurfaceInTableOrder)
{
    const auto ids = [](std::string_view surface) {
        std::vector<std::string> list;
        for (const KeyLogicPreset &preset : keyLogicPresetsFor(surface))
            list.emplace_back(preset.id);
        return list;
    };
    EXPECT_EQ(ids("wheel"), (std::vector<std::string>{"volume", "zoom", "brushSize", "scroll", "layerRotation"}));
    EXPECT_EQ(ids("stick3d"), (std::vector<std::string>{"arrows", "wasd", "mousePointer"}));
    EXPECT_EQ(ids("trackpad"), (std::vector<std::string>{"magicTrackpad"}));
    EXPECT_TRUE(ids("button").empty());
}

// Time can pass between choosing a preset and confirming it, so the profile, slot, action id and
// kind are all looked at again against the current profiles.
TEST(KeyLogicPresets, ConfirmedPresetAppliesOnlyWhileTheSlotHoldsTheSameKeyLogicAction)
{
    const Profile current = deck({{"controlSurface", "wheel"}});
    const Profile other{.id = "q", .name = "Other"};
    Ids ids;
    // The wanted profile comes second in the list, so taking the first one instead of matching the
    // id "p" would fail.
    const KeyLogicPresetOutcome applied =
        applyConfirmedKeyLogicPreset({other, current}, "p", 1, "k", "zoom", later, std::ref(ids));
    ASSERT_TRUE(applied.profile);
    EXPECT_EQ(applied.profile->actions[1].payload["useCase"], "zoom");

    // The action keeps its id "k" and its slot, so only the check on the kind can turn it down.
    const Profile replaced =
        current.copyWith({.actions = std::vector<ActionDefinition>{
                              current.actions[0], current.actions[1].copyWith({.kind = ActionKind::keystroke})}});
    // Each row breaks a single condition: no profile "p", slot 5 in a list of three, slot 0
    // holding "ks" instead of "k", and a changed kind.
    const struct
    {
        const char *name;
        std::vector<Profile> profiles;
        int slot;
        const char *actionId;
    } refused[] = {
        {"profile gone", {other}, 1, "k"},
        {"slot gone", {current}, 5, "k"},
        {"another action", {current}, 0, "k"},
        {"no longer key logic", {replaced}, 1, "k"},
    };
    for (const auto &row : refused) {
        const KeyLogicPresetOutcome outcome =
            applyConfirmedKeyLogicPreset(row.profiles, "p", row.slot, row.actionId, "zoom", later);
        EXPECT_FALSE(outcome.profile) << row.name;
        // A refusal has to carry a reason along with the missing profile, so that a caller can
        // tell why nothing was applied.
        EXPECT_FALSE(outcome.reason.empty()) << row.name;
    }
}

} // namespace
} // namespace bruneld
