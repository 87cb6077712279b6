/*
 * Turns what is typed in the inspector into stored values: one function writes a payload key into
 * a copy of an action, the others read whole numbers from text. The action passed in is never
 * changed. The number functions report nothing about bad input beyond an empty result or the
 * fallback.
 */
#include "features/host/presentation/action_editor/fields/payload_entry.h"

#include "domain/json_values.h"

#include <algorithm>
#include <charconv>

namespace bruneld {

ActionDefinition updatePayloadEntry(const ActionDefinition &action, std::string_view key, std::optional<Json> value,
                                    PayloadEntryOptions options)
{
    // A payload that is not an object is replaced by an empty one, since keys can be written only
    // to an object.
    Json payload = action.payload.is_object() ? action.payload : Json::object();
    // Done before the write, so a key that is also listed here still ends up with its new value.
    for (const std::string &removed : options.removeKeys)
        payload.erase(removed);
    const std::string name(key);
    if (value && value->is_string()) {
        std::string text = trimmed(value->get_ref<const std::string &>());
        if (text.empty() && options.removeWhenEmpty)
            payload.erase(name);
        else
            payload[name] = std::move(text);
    } else if (!value || value->is_null()) {
        payload.erase(name);
    } else {
        payload[name] = std::move(*value);
    }
    return action.copyWith({.payload = std::move(payload)});
}

std::optional<std::int64_t> parseEditorInteger(std::string_view text)
{
    constexpr std::string_view space = " \t\n\r\f\v";
    const auto first = text.find_first_not_of(space);
    if (first == std::string_view::npos)
        return std::nullopt;
    text = text.substr(first, text.find_last_not_of(space) - first + 1);
    bool negative = false;
    if (text.front() == '+' || text.front() == '-') {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    int base = 10;
    // A bare "0x" is too short for this branch and fails below as decimal, because reading stops
    // at the x. "-0x10" gives -16.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    // from_chars would take a second sign; only digits may follow.
    if (text.empty() || text.front() == '+' || text.front() == '-')
        return std::nullopt;
    std::uint64_t magnitude = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude, base);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    constexpr std::uint64_t maxPositive = std::uint64_t(INT64_MAX);
    if (negative) {
        if (magnitude > maxPositive + 1)
            return std::nullopt;
        // INT64_MIN is returned by name because its magnitude, one more than INT64_MAX, does not
        // fit in an int64 to be negated.
        return magnitude == maxPositive + 1 ? INT64_MIN : -std::int64_t(magnitude);
    }
    if (magnitude > maxPositive)
        return std::nullopt;
    return std::int64_t(magnitude);
}

std::int64_t editorInteger(std::string_view text, std::int64_t fallback, std::optional<IntegerBounds> bounds)
{
    const std::int64_t value = parseEditorInteger(text).value_or(fallback);
    // The fallback is bounded too. With bounds 1 to 20, "50" gives 20, and "abc" with fallback 0
    // gives 1.
    return bounds ? std::clamp(value, bounds->min, bounds->max) : value;
}

} // namespace bruneld
