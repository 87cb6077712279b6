/*
 * Checks how an action record is read from JSON, written back and copied with changes. Json::parse
 * gives a value, fromJson turns it into a record or throws RecordError, and toJson writes the
 * record with its keys in a fixed order. The tests share no state: each builds its own records,
 * and the one helper lists an object's keys so that their order can be compared. The last test
 * covers the names of the enums.
 */
#include "domain/action_definition.h"
#include "domain/record_error.h"

#include <gtest/gtest.h>

#include <vector>

namespace bruneld {
namespace {

// Collects the keys in the order in which the object yields them, so comparing the result checks
// order as well as presence. This relies on a Json type that keeps insertion order; a sorting one
// would put accentValue first.
std::vector<std::string> keysOf(const Json &object)
{
    std::vector<std::string> keys;
    for (const auto &item : object.items())
        keys.push_back(item.key());
    return keys;
}

// Only id and kind are given, as these are the two members without a default: StrictReadFailures
// below expects a throw when either is missing.
TEST(ActionDefinition, MinimalJsonTakesDefaultsAndWritesAllKeysInOrder)
{
    const auto action = ActionDefinition::fromJson(Json::parse(R"({"id":"a","kind":"text"})"));
    EXPECT_EQ(action.id, "a");
    EXPECT_EQ(action.kind, ActionKind::text);
    EXPECT_EQ(action.label, "");
    EXPECT_EQ(action.subtitle, "");
    EXPECT_EQ(action.iconCodePoint, 0);
    // 0xFF1456D9 is above 2147483647, so the field needs a type wider than a signed 32-bit integer
    // to hold it as a positive number.
    EXPECT_EQ(action.accentValue, 0xFF1456D9);
    EXPECT_TRUE(action.isEnabled);
    EXPECT_EQ(action.payload, Json::object());
    EXPECT_EQ(action.onDoubleTapActionId, std::nullopt);
    EXPECT_EQ(action.onSwipeRightActionId, std::nullopt);
    EXPECT_EQ(action.imagePath, std::nullopt);
    EXPECT_EQ(action.rivePath, std::nullopt);
    EXPECT_EQ(action.hapticPattern, HapticPattern::press);

    const Json json = action.toJson();
    // Vector equality goes by position, so a moved, missing or extra key fails. A new member of
    // the record must be added here at the place where toJson writes it.
    const std::vector<std::string> expectedKeys = {"id",
                                                   "label",
                                                   "subtitle",
                                                   "kind",
                                                   "iconCodePoint",
                                                   "accentValue",
                                                   "isEnabled",
                                                   "payload",
                                                   "onDoubleTapActionId",
                                                   "onLongPressActionId",
                                                   "onSwipeUpActionId",
                                                   "onSwipeDownActionId",
                                                   "onSwipeLeftActionId",
                                                   "onSwipeRightActionId",
                                                   "imagePath",
                                                   "rivePath",
                                                   "hapticPattern"};
    EXPECT_EQ(keysOf(json), expectedKeys);
    // Unset optionals are written as null rather than left out. On a const Json, operator[] needs
    // the key to be present, which the comparison above expects.
    for (const char *key : {"onDoubleTapActionId", "onLongPressActionId", "onSwipeUpActionId", "onSwipeDownActionId",
                            "onSwipeLeftActionId", "onSwipeRightActionId", "imagePath", "rivePath"})
        EXPECT_TRUE(json[key].is_null()) << key;
    EXPECT_EQ(json["kind"], "text");
    EXPECT_EQ(json["hapticPattern"], "press");
    // Written through a signed 32-bit integer, the same bits would come out as -15444263.
    EXPECT_EQ(json["accentValue"], 4279523033); // 0xFF1456D9
}

// Each member of the source is set to something other than its default. A member that fromJson or
// toJson forgot would come back as the default and break the equality.
TEST(ActionDefinition, RoundTripKeepsEveryField)
{
    const Json source = Json::parse(R"({
        "id":"act-1","label":"Copy","subtitle":"ctrl+c","kind":"keystroke","iconCodePoint":57344,
        "accentValue":4294901760,"isEnabled":false,"payload":{"keys":"ctrl+c","n":[1,2.5]},
        "onDoubleTapActionId":"d","onLongPressActionId":"l","onSwipeUpActionId":"u",
        "onSwipeDownActionId":"w","onSwipeLeftActionId":"e","onSwipeRightActionId":"r",
        "imagePath":"C:\\img.png","rivePath":"anim.riv","hapticPattern":"heavy"})");
    const auto action = ActionDefinition::fromJson(source);
    EXPECT_EQ(action.toJson(), source);
    // Compares records where the line above compares JSON, so the record's own equality is
    // exercised too.
    EXPECT_EQ(ActionDefinition::fromJson(action.toJson()), action);
}

// The rows are all valid JSON, so the throw comes from fromJson and not from the parser. Apart
// from the last two, whose root is no object, each row has one fault in an otherwise readable
// record.
TEST(ActionDefinition, StrictReadFailures)
{
    // The JSON type decides, not the value: 3.0 is refused as a code point because the parser
    // stores it as a real, though it has no fraction. 18446744073709551615 is 2^64 - 1, beyond a
    // signed 64-bit integer, and must be refused rather than wrapped.
    const char *rows[] = {
        R"({"id":"a"})", // kind missing
        R"({"id":"a","kind":null})",
        R"({"id":"a","kind":"Text"})", // names are case-sensitive
        R"({"id":"a","kind":5})",
        R"({"kind":"text"})", // id missing
        R"({"id":null,"kind":"text"})",
        R"({"id":7,"kind":"text"})",
        R"({"id":"a","kind":"text","label":1})",
        R"({"id":"a","kind":"text","subtitle":false})",
        R"({"id":"a","kind":"text","iconCodePoint":1.5})",
        R"({"id":"a","kind":"text","iconCodePoint":3.0})",
        R"({"id":"a","kind":"text","iconCodePoint":"1"})",
        R"({"id":"a","kind":"text","accentValue":18446744073709551615})",
        R"({"id":"a","kind":"text","isEnabled":"true"})",
        R"({"id":"a","kind":"text","payload":[]})",
        R"({"id":"a","kind":"text","payload":"x"})",
        R"({"id":"a","kind":"text","onLongPressActionId":3})",
        R"({"id":"a","kind":"text","imagePath":{}})",
        R"({"id":"a","kind":"text","rivePath":true})",
        R"({"id":"a","kind":"text","hapticPattern":"buzz"})",
        R"({"id":"a","kind":"text","hapticPattern":1})",
        R"([])",
        R"("text")",
    };
    for (const char *row : rows)
        EXPECT_THROW(ActionDefinition::fromJson(Json::parse(row)), RecordError) << row;
}

// Null counts as absent for members that have a default. That does not extend to id and kind,
// whose nulls are refused above.
TEST(ActionDefinition, NullsTakeDefaultsAndUnknownKeysAreIgnored)
{
    const auto action = ActionDefinition::fromJson(Json::parse(R"({
        "id":"a","kind":"media","label":null,"iconCodePoint":null,"accentValue":null,"isEnabled":null,
        "payload":null,"imagePath":null,"hapticPattern":null,"extra":{"x":1}})"));
    EXPECT_EQ(action.label, "");
    EXPECT_EQ(action.accentValue, ActionDefinition::defaultAccent);
    EXPECT_TRUE(action.isEnabled);
    EXPECT_EQ(action.payload, Json::object());
    EXPECT_EQ(action.hapticPattern, HapticPattern::press);
    // An unknown key is not carried along, so reading a record and writing it again drops what the
    // key held.
    EXPECT_FALSE(action.toJson().contains("extra"));
}

// A change can leave a member alone, replace it or clear it. Optional members need all three,
// which is why clearing has a marker of its own, cleared<std::string>.
TEST(ActionDefinition, CopyWithKeepsClearsAndReplaces)
{
    const ActionDefinition action{.id = "a",
                                  .label = "Old",
                                  .kind = ActionKind::text,
                                  .isEnabled = false,
                                  .onSwipeUpActionId = "up",
                                  .imagePath = "img.png",
                                  .rivePath = "a.riv"};

    EXPECT_EQ(action.copyWith({}), action);
    EXPECT_EQ(action.copyWith({.imagePath = cleared<std::string>}).imagePath, std::nullopt);
    // Here nullopt means "not given", so the path stays "img.png". It cannot also mean "clear", or
    // leaving a member out would erase it.
    EXPECT_EQ(action.copyWith({.imagePath = std::nullopt}).imagePath, "img.png");
    EXPECT_EQ(action.copyWith({.imagePath = "new.png"}).imagePath, "new.png");
    EXPECT_EQ(action.copyWith({.label = std::nullopt}).label, "Old");
    // An empty string is a given value and replaces "Old"; only nullopt keeps it.
    EXPECT_EQ(action.copyWith({.label = ""}).label, "");

    // Designated initializers must follow declaration order, so the change type declares
    // hapticPattern before onSwipeUpActionId, although toJson writes them the other way round.
    const auto changed = action.copyWith({.kind = ActionKind::shell,
                                          .payload = Json{{"command", "ls"}},
                                          .hapticPattern = HapticPattern::none,
                                          .onSwipeUpActionId = cleared<std::string>});
    EXPECT_EQ(changed.id, "a");
    // The source sets this to false while the default is true, so a copy rebuilt from defaults
    // would be noticed.
    EXPECT_FALSE(changed.isEnabled);
    EXPECT_EQ(changed.kind, ActionKind::shell);
    EXPECT_EQ(changed.payload, (Json{{"command", "ls"}}));
    EXPECT_EQ(changed.hapticPattern, HapticPattern::none);
    EXPECT_EQ(changed.onSwipeUpActionId, std::nullopt);
    EXPECT_EQ(changed.rivePath, "a.riv");
}

TEST(ActionKind, NamesAndLogForm)
{
    // Pins the size of the name table, so adding or removing a kind means changing this number as
    // well.
    EXPECT_EQ(EnumTraits<ActionKind>::names.size(), 29u);
    EXPECT_EQ(name(ActionKind::keyLogic), "keyLogic");
    EXPECT_EQ(name(ActionKind::volumeKnob), "volumeKnob");
    EXPECT_EQ(parseEnum<ActionKind>("pageIndicator"), ActionKind::pageIndicator);
    // The log form puts the type name and a dot before the value's name. JSON holds the bare name,
    // such as "keystroke" in the round trip above.
    EXPECT_EQ(logForm(ActionKind::keystroke), "ActionKind.keystroke");
    EXPECT_EQ(logForm(HapticPattern::pinch), "HapticPattern.pinch");
}

} // namespace
} // namespace bruneld
