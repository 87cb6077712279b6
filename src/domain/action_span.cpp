/*
 * Reads and writes the tile spans kept in an action's payload. Reading goes through clampSpan,
 * which yields at least 1 for whatever value it finds, and copyWithSpan stores just the spans
 * above 1, so a missing key and a span of 1 mean the same.
 */
#include "domain/spanned_grid.h"

#include "domain/action_definition.h"
#include "domain/json_values.h"

#include <algorithm>
#include <limits>

namespace bruneld {

int clampSpan(const Json *value)
{
    // Any real below 1 rounds to at most 1, so the lenient integer reading covers every rule.
    const std::optional<std::int64_t> span = readLenientInteger(value);
    if (!span || *span < 1)
        return 1;
    // The cut is made in 64 bits before narrowing: 3000000000 gives 2147483647.
    return int(std::min<std::int64_t>(*span, std::numeric_limits<int>::max()));
}

int clampSpan(const Json &value)
{
    return clampSpan(&value);
}

int clampSpanToGrid(const Json *value)
{
    return std::min(clampSpan(value), maxSpannedGridSide);
}

int ActionDefinition::columnSpan() const
{
    return clampSpan(findKey(payload, "columnSpan"));
}

int ActionDefinition::rowSpan() const
{
    return clampSpan(findKey(payload, "rowSpan"));
}

ActionDefinition ActionDefinition::copyWithSpan(int newColumnSpan, int newRowSpan) const
{
    Json spanned = payload.is_object() ? payload : Json::object();
    // rowSpan goes first, so when both keys are new it precedes columnSpan.
    if (newRowSpan > 1)
        spanned["rowSpan"] = newRowSpan;
    else
        spanned.erase("rowSpan");
    if (newColumnSpan > 1)
        spanned["columnSpan"] = newColumnSpan;
    else
        spanned.erase("columnSpan");
    return copyWith({.payload = std::move(spanned)});
}

} // namespace bruneld
