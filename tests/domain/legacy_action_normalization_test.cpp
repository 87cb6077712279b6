/*
 * Checks how older forms of an action become the current one: a volumeKnob turns into a volume
 * action, and the value of a timer or periodic action moves to another key.
 * normalizeLegacyActionDefinition does this on a record, and the tests expect the same outcome
 * when records pass through fromJson and toJson. Normalizing twice must equal normalizing once, so
 * the results are fed back in.
 */
#include "domain/legacy_action_normalization.h"

#include <gtest/gtest.h>

namespace bruneld {
namespace {

TEST(LegacyActionNormalization, VolumeKnobBecomesVolume)
{
    // The payload is rebuilt rather than edited, so "other" disappears. The value is the first
    // usable one of tapValue and value, trimmed, or else "mute". For up and down, stepSize is
    // rounded, capped at 20 and kept as repeat if above 1: 3.6 gives 4, 37 gives 20, and "1"
    // leaves no repeat. The icon follows the value; "5" and "Up" share the one for "up".
    const struct
    {
        const char *name;
        const char *payload;
        const char *expectedPayload;
        std::int64_t expectedIcon;
    } rows[] = {
        {"tapValue blank, value up, real step", R"({"tapValue":" ","value":"up","stepSize":3.6,"other":1})",
         R"({"value":"up","repeat":4})", 0xF4A8},
        {"down with text step 1", R"({"tapValue":"down","stepSize":"1"})", R"({"value":"down"})", 0xF4A5},
        {"empty payload", R"({})", R"({"value":"mute"})", 0xF4A7},
        {"step capped at 20", R"({"value":"down","stepSize":37})", R"({"value":"down","repeat":20})", 0xF4A5},
        {"text step", R"({"value":" up ","stepSize":" 5 "})", R"({"value":"up","repeat":5})", 0xF4A8},
        {"step on mute dropped", R"({"value":"mute","stepSize":4})", R"({"value":"mute"})", 0xF4A7},
        {"tapValue wins", R"({"tapValue":"down","value":"up"})", R"({"value":"down"})", 0xF4A5},
        {"numeric value", R"({"value":5})", R"({"value":"5"})", 0xF4A8},
        {"null tapValue skipped", R"({"tapValue":null,"value":"up","stepSize":2})", R"({"value":"up","repeat":2})",
         0xF4A8},
        {"unreadable step", R"({"value":"up","stepSize":"fast"})", R"({"value":"up"})", 0xF4A8},
        {"non-finite step", R"({"value":"up","stepSize":"1e400"})", R"({"value":"up"})", 0xF4A8},
        {"other value", R"({"value":"Up"})", R"({"value":"Up"})", 0xF4A8},
    };
    for (const auto &row : rows) {
        // The icon starts as 1, which no row expects, so a match shows that it was replaced.
        const ActionDefinition knob{.id = "k",
                                    .label = "Knob",
                                    .kind = ActionKind::volumeKnob,
                                    .iconCodePoint = 1,
                                    .payload = Json::parse(row.payload)};
        const auto action = normalizeLegacyActionDefinition(knob);
        EXPECT_EQ(action.kind, ActionKind::volume) << row.name;
        // Parsing and dumping the expected text evens out its spacing, while the order of the keys
        // still counts.
        EXPECT_EQ(action.payload.dump(), Json::parse(row.expectedPayload).dump()) << row.name;
        EXPECT_EQ(action.iconCodePoint, row.expectedIcon) << row.name;
        EXPECT_EQ(action.label, "Knob") << row.name;
        // The result has the kind volume, which a second pass must leave as it is.
        EXPECT_EQ(normalizeLegacyActionDefinition(action), action) << row.name;
    }
}

TEST(LegacyActionNormalization, KnobLabelAndSubtitleAreRenamed)
{
    // No call to the normalizer appears here: fromJson alone must give the normalized action.
    const auto action = ActionDefinition::fromJson(Json::parse(R"({
        "id":"k","kind":"volumeKnob","label":"  VOLUME KNOB ","subtitle":"ドラッグで音量調整",
        "payload":{"tapValue":" ","value":"up","stepSize":3.6,"other":1}})"));
    EXPECT_EQ(action.kind, ActionKind::volume);
    EXPECT_EQ(action.label, "Volume Control");
    EXPECT_EQ(action.subtitle, "システム音量");
    EXPECT_EQ(action.payload.dump(), R"({"value":"up","repeat":4})");
    EXPECT_EQ(action.iconCodePoint, 0xF4A8);

    // Case and outer spaces are ignored only when looking for the old label. One that does not
    // match keeps its own spaces, as " Big knob " does, and a double space inside prevents a
    // match.
    const struct
    {
        const char *label;
        const char *subtitle;
        const char *expectedLabel;
        const char *expectedSubtitle;
    } rows[] = {
        {" Volume knob", " ドラッグで音量調整 ", "Volume Control", "システム音量"},
        {"volume  knob", "drag", "volume  knob", "drag"},
        {" Big knob ", "", " Big knob ", ""},
    };
    for (const auto &row : rows) {
        const auto renamed = normalizeLegacyActionDefinition(
            {.id = "k", .label = row.label, .subtitle = row.subtitle, .kind = ActionKind::volumeKnob});
        EXPECT_EQ(renamed.label, row.expectedLabel) << row.label;
        EXPECT_EQ(renamed.subtitle, row.expectedSubtitle) << row.label;
    }
}

TEST(LegacyActionNormalization, OtherKindsAreUnchanged)
{
    // The label and stepSize look like those of an old knob, but the kind decides, so nothing here
    // may change.
    const ActionDefinition volume{.id = "v",
                                  .label = "volume knob",
                                  .kind = ActionKind::volume,
                                  .iconCodePoint = 7,
                                  .payload = {{"value", "up"}, {"stepSize", 9}}};
    EXPECT_EQ(normalizeLegacyActionDefinition(volume), volume);
    // Writing and reading normalize as well, so the round trip must also leave a current volume
    // action alone.
    EXPECT_EQ(ActionDefinition::fromJson(volume.toJson()), volume);
}

TEST(LegacyActionNormalization, AnEarlierTimersOrRepeatingTasksValueMovesToTheKeyThatRunsIt)
{
    // The value keeps its JSON type when it moves: the text "5" stays text and 15 stays a number.
    // A duration that is already there wins, and value then stays beside it. A null value is not
    // moved.
    const struct
    {
        const char *name;
        ActionKind kind;
        Json payload;
        Json normalized;
    } rows[] = {
        {"timer value", ActionKind::timer, {{"value", "5"}, {"label", "Tea"}}, {{"label", "Tea"}, {"duration", "5"}}},
        {"timer with a duration keeps it",
         ActionKind::timer,
         {{"value", "5"}, {"duration", 9}},
         {{"value", "5"}, {"duration", 9}}},
        {"periodic value", ActionKind::periodic, {{"value", 15}}, {{"interval", 15}}},
        {"periodic null value", ActionKind::periodic, {{"value", nullptr}}, {{"value", nullptr}}},
        {"other kinds keep value", ActionKind::profileSwitch, {{"value", "p2"}}, {{"value", "p2"}}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const ActionDefinition action{.id = "a", .kind = row.kind, .payload = row.payload};
        const ActionDefinition normalized = normalizeLegacyActionDefinition(action);
        EXPECT_EQ(normalized.payload, row.normalized);
        // After the first pass the new key is present or there was nothing to move, so the second
        // finds no work.
        EXPECT_EQ(normalizeLegacyActionDefinition(normalized), normalized) << "once";
        EXPECT_EQ(ActionDefinition::fromJson(action.toJson()).payload, row.normalized);
    }
}

TEST(LegacyActionNormalization, WritingAKnobWritesAVolumeAction)
{
    // No icon is set, so the one written below must be derived from the value "down".
    const ActionDefinition knob{.id = "k", .kind = ActionKind::volumeKnob, .payload = {{"value", "down"}}};
    const Json json = knob.toJson();
    EXPECT_EQ(json["kind"], "volume");
    EXPECT_EQ(json["iconCodePoint"], 0xF4A5);
    EXPECT_EQ(json["payload"].dump(), R"({"value":"down"})");
}

} // namespace
} // namespace bruneld
