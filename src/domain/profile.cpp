/*
 * Converts a profile to and from JSON and makes changed copies of it. toJson and fromJson use the
 * same keys and leave each action to ActionDefinition. Reading requires an id and fills other
 * missing fields with defaults, while copyWith replaces just the fields its argument sets.
 */
#include "domain/profile.h"

#include "domain/json_values.h"
#include "domain/strict_json.h"

#include <utility>

namespace bruneld {

namespace {

constexpr std::string_view profileRecord = "Profile";

} // namespace

Json Profile::toJson() const
{
    Json json = Json::object();
    json["id"] = id;
    json["name"] = name;
    json["isPrimary"] = isPrimary;
    json["gridRows"] = gridRows;
    json["gridColumns"] = gridColumns;
    json["currentPageNumber"] = currentPageNumber;
    // A blank target means none; a real one is written as the user typed it.
    if (!trimmed(targetProcessName).empty())
        json["targetProcessName"] = targetProcessName;
    // Left out when blank, the title comes back from fromJson as "", so a title of spaces alone
    // does not survive a round trip.
    if (!trimmed(targetWindowTitle).empty())
        json["targetWindowTitle"] = targetWindowTitle;
    json["focusBeforeAction"] = focusBeforeAction;
    json["updatedAt"] = toEpochMs(updatedAt);
    // The position in this list is the slot, so the order must be kept. On a 3 by 5 grid index 16
    // is page 1, row 0, column 1: 1 × 15 + 0 × 5 + 1.
    Json list = Json::array();
    for (const ActionDefinition &action : actions)
        list.push_back(action.toJson());
    json["actions"] = std::move(list);
    return json;
}

Profile Profile::fromJson(const Json &map, TimePoint now)
{
    using namespace strict;
    Profile profile;
    profile.id = requiredString(map, profileRecord, "id");
    profile.name = stringOr(map, profileRecord, "name", "");
    profile.isPrimary = boolOr(map, profileRecord, "isPrimary", false);
    // The fallbacks 3 and 5 repeat the field initializers in Profile; change them together, or a
    // profile read without these keys will differ from a newly made one.
    profile.gridRows = integerOr(map, profileRecord, "gridRows", 3);
    profile.gridColumns = integerOr(map, profileRecord, "gridColumns", 5);
    profile.currentPageNumber = integerOr(map, profileRecord, "currentPageNumber", 0);
    profile.targetProcessName = stringOr(map, profileRecord, "targetProcessName", "");
    profile.targetWindowTitle = stringOr(map, profileRecord, "targetWindowTitle", "");
    profile.focusBeforeAction = boolOr(map, profileRecord, "focusBeforeAction", true);
    profile.updatedAt = timeOr(map, profileRecord, "updatedAt", now);
    if (const Json *list = optionalArray(map, profileRecord, "actions")) {
        profile.actions.reserve(list->size());
        for (const Json &element : *list) {
            // A bad element fails the whole profile. Skipping it would move each later action one
            // slot forward.
            if (!element.is_object())
                fail(profileRecord, "actions", "an array of objects");
            profile.actions.push_back(ActionDefinition::fromJson(element));
        }
    }
    return profile;
}

Profile Profile::copyWith(ProfileChanges changes) const
{
    // Each test asks whether the optional is set, not what it holds, so false, 0 and "" count as
    // new values. The changes arrive by value, which lets the strings and the action list be moved
    // out of them.
    Profile copy = *this;
    if (changes.name)
        copy.name = std::move(*changes.name);
    if (changes.actions)
        copy.actions = std::move(*changes.actions);
    if (changes.isPrimary)
        copy.isPrimary = *changes.isPrimary;
    if (changes.gridRows)
        copy.gridRows = *changes.gridRows;
    if (changes.gridColumns)
        copy.gridColumns = *changes.gridColumns;
    if (changes.currentPageNumber)
        copy.currentPageNumber = *changes.currentPageNumber;
    if (changes.targetProcessName)
        copy.targetProcessName = std::move(*changes.targetProcessName);
    if (changes.targetWindowTitle)
        copy.targetWindowTitle = std::move(*changes.targetWindowTitle);
    if (changes.focusBeforeAction)
        copy.focusBeforeAction = *changes.focusBeforeAction;
    // The time is not stamped here: a caller that changes something and wants a new time must pass
    // it.
    if (changes.updatedAt)
        copy.updatedAt = *changes.updatedAt;
    return copy;
}

} // namespace bruneld
