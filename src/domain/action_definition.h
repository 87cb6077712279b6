#pragma once

#include "domain/action_kind.h"
#include "domain/haptic_pattern.h"
#include "domain/json.h"
#include "domain/nullable.h"

#include <cstdint>
#include <optional>
#include <string>

namespace bruneld {

struct ActionDefinition;

// Arguments of ActionDefinition::copyWith: an empty field keeps the old value. The gesture
// links, imagePath and rivePath are Nullable: `cleared<std::string>` clears them.
struct ActionChanges
{
    std::optional<std::string> label{};
    std::optional<std::string> subtitle{};
    std::optional<ActionKind> kind{};
    std::optional<std::int64_t> iconCodePoint{};
    std::optional<std::int64_t> accentValue{};
    std::optional<Json> payload{};
    std::optional<HapticPattern> hapticPattern{};
    Nullable<std::string> onDoubleTapActionId{};
    Nullable<std::string> onLongPressActionId{};
    Nullable<std::string> onSwipeUpActionId{};
    Nullable<std::string> onSwipeDownActionId{};
    Nullable<std::string> onSwipeLeftActionId{};
    Nullable<std::string> onSwipeRightActionId{};
    Nullable<std::string> imagePath{};
    Nullable<std::string> rivePath{};
};

// One deck action: what a tile shows and what pressing or gesturing it does. An immutable
// value; change it through copyWith. The payload is always a JSON object of kind-specific
// options (and the tile's "columnSpan"/"rowSpan").
struct ActionDefinition
{
    static constexpr std::int64_t defaultAccent = 0xFF1456D9;

    std::string id{};
    std::string label{};
    std::string subtitle{};
    ActionKind kind = ActionKind::keystroke;
    std::int64_t iconCodePoint = 0;
    std::int64_t accentValue = defaultAccent; // 32-bit ARGB
    bool isEnabled = true;
    Json payload = Json::object();
    std::optional<std::string> onDoubleTapActionId{};
    std::optional<std::string> onLongPressActionId{};
    std::optional<std::string> onSwipeUpActionId{};
    std::optional<std::string> onSwipeDownActionId{};
    std::optional<std::string> onSwipeLeftActionId{};
    std::optional<std::string> onSwipeRightActionId{};
    std::optional<std::string> imagePath{};
    std::optional<std::string> rivePath{};
    HapticPattern hapticPattern = HapticPattern::press;

    // The 17-key JSON form of the normalised action; absent optional strings are null.
    Json toJson() const;
    // Reads the JSON form strictly (throws RecordError) and returns the normalised action.
    static ActionDefinition fromJson(const Json &map);

    // id and isEnabled never change here; a caller that toggles an action builds a new one.
    ActionDefinition copyWith(ActionChanges changes) const;

    // Span extension (action_span.cpp): the tile's grid span kept in its payload, at least 1.
    int columnSpan() const;
    int rowSpan() const;
    // Drops a span key that is 1 or less; a newly added key lands at the end of the payload.
    ActionDefinition copyWithSpan(int columnSpan, int rowSpan) const;

    bool operator==(const ActionDefinition &) const = default;
};

} // namespace bruneld
