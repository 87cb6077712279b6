/*
 * Converts actions to and from JSON and makes changed copies of them. Both JSON directions pass
 * through normalizeLegacyActionDefinition: toJson before it writes its first key, fromJson after
 * it has filled its last field. copyWith does not normalise, so a kind set there stays as given
 * until the copy is written out. Every strict read passes actionRecord along with the key it asks
 * for.
 */
#include "domain/action_definition.h"

#include "domain/legacy_action_normalization.h"
#include "domain/strict_json.h"

#include <utility>

namespace bruneld {

namespace {

constexpr std::string_view actionRecord = "ActionDefinition";

Json optionalText(const std::optional<std::string> &text)
{
    // An empty string is written as "" and so stays distinct from an absent one, which is written
    // as null.
    return text ? Json(*text) : Json(nullptr);
}

} // namespace

Json ActionDefinition::toJson() const
{
    // Normalising yields a separate value and leaves this object as it was, so every field below
    // must be read from `action`; reading a member directly would write the un-normalised form.
    const ActionDefinition action = normalizeLegacyActionDefinition(*this);
    Json json = Json::object();
    // Json keeps insertion order, so the order of these assignments is the key order of the
    // output; moving a line changes the written form.
    json["id"] = action.id;
    json["label"] = action.label;
    json["subtitle"] = action.subtitle;
    json["kind"] = std::string(name(action.kind));
    json["iconCodePoint"] = action.iconCodePoint;
    json["accentValue"] = action.accentValue;
    json["isEnabled"] = action.isEnabled;
    // payload is a public member and could hold an array or null; the written form is an object
    // even then, so such a value comes out as {}.
    json["payload"] = action.payload.is_object() ? action.payload : Json::object();
    json["onDoubleTapActionId"] = optionalText(action.onDoubleTapActionId);
    json["onLongPressActionId"] = optionalText(action.onLongPressActionId);
    json["onSwipeUpActionId"] = optionalText(action.onSwipeUpActionId);
    json["onSwipeDownActionId"] = optionalText(action.onSwipeDownActionId);
    json["onSwipeLeftActionId"] = optionalText(action.onSwipeLeftActionId);
    json["onSwipeRightActionId"] = optionalText(action.onSwipeRightActionId);
    json["imagePath"] = optionalText(action.imagePath);
    json["rivePath"] = optionalText(action.rivePath);
    json["hapticPattern"] = std::string(name(action.hapticPattern));
    return json;
}

ActionDefinition ActionDefinition::fromJson(const Json &map)
{
    using namespace strict;
    ActionDefinition action;
    // kind and id are the two required fields; the others are read with a fallback or as optional.
    action.kind = requiredEnum<ActionKind>(map, actionRecord, "kind");
    action.id = requiredString(map, actionRecord, "id");
    action.label = stringOr(map, actionRecord, "label", "");
    action.subtitle = stringOr(map, actionRecord, "subtitle", "");
    action.iconCodePoint = integerOr(map, actionRecord, "iconCodePoint", 0);
    action.accentValue = integerOr(map, actionRecord, "accentValue", defaultAccent);
    action.isEnabled = boolOr(map, actionRecord, "isEnabled", true);
    // Without a payload object here, the action keeps the empty object from its member
    // initialiser.
    if (const Json *payload = optionalObject(map, actionRecord, "payload"))
        action.payload = *payload;
    action.onDoubleTapActionId = optionalString(map, actionRecord, "onDoubleTapActionId");
    action.onLongPressActionId = optionalString(map, actionRecord, "onLongPressActionId");
    action.onSwipeUpActionId = optionalString(map, actionRecord, "onSwipeUpActionId");
    action.onSwipeDownActionId = optionalString(map, actionRecord, "onSwipeDownActionId");
    action.onSwipeLeftActionId = optionalString(map, actionRecord, "onSwipeLeftActionId");
    action.onSwipeRightActionId = optionalString(map, actionRecord, "onSwipeRightActionId");
    action.imagePath = optionalString(map, actionRecord, "imagePath");
    action.rivePath = optionalString(map, actionRecord, "rivePath");
    action.hapticPattern = enumOr(map, actionRecord, "hapticPattern", HapticPattern::press);
    // Comes last because the normalisation takes the whole action, not single fields.
    return normalizeLegacyActionDefinition(action);
}

ActionDefinition ActionDefinition::copyWith(ActionChanges changes) const
{
    // Starting from a full copy is what carries id and isEnabled over, since ActionChanges has no
    // field for them.
    ActionDefinition copy = *this;
    if (changes.label)
        copy.label = std::move(*changes.label);
    if (changes.subtitle)
        copy.subtitle = std::move(*changes.subtitle);
    if (changes.kind)
        copy.kind = *changes.kind;
    if (changes.iconCodePoint)
        copy.iconCodePoint = *changes.iconCodePoint;
    if (changes.accentValue)
        copy.accentValue = *changes.accentValue;
    // A given payload replaces the old one whole, without merging keys. One that is not an object
    // still counts as a change and leaves {}.
    if (changes.payload)
        copy.payload = changes.payload->is_object() ? std::move(*changes.payload) : Json::object();
    if (changes.hapticPattern)
        copy.hapticPattern = *changes.hapticPattern;
    // A plain optional could not tell "keep" from "clear", so these eight fields go through
    // applied, which gets the old value as its second argument.
    copy.onDoubleTapActionId = applied(changes.onDoubleTapActionId, onDoubleTapActionId);
    copy.onLongPressActionId = applied(changes.onLongPressActionId, onLongPressActionId);
    copy.onSwipeUpActionId = applied(changes.onSwipeUpActionId, onSwipeUpActionId);
    copy.onSwipeDownActionId = applied(changes.onSwipeDownActionId, onSwipeDownActionId);
    copy.onSwipeLeftActionId = applied(changes.onSwipeLeftActionId, onSwipeLeftActionId);
    copy.onSwipeRightActionId = applied(changes.onSwipeRightActionId, onSwipeRightActionId);
    copy.imagePath = applied(changes.imagePath, imagePath);
    copy.rivePath = applied(changes.rivePath, rivePath);
    return copy;
}

} // namespace bruneld
