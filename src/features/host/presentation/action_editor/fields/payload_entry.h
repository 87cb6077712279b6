#pragma once

// The one rule by which the inspector's payload editors write a payload key, and the editor's
// reading of a typed whole number.

#include "domain/action_definition.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bruneld {

struct PayloadEntryOptions
{
    std::vector<std::string> removeKeys{};
    // An empty (trimmed) text removes the key; false stores the empty text.
    bool removeWhenEmpty = true;
};

// A copy of the action with `key` written: a text value is stored trimmed (removed when empty,
// per the options), no value removes the key, any other value is stored unchanged. The keys in
// `removeKeys` go first.
ActionDefinition updatePayloadEntry(const ActionDefinition &action, std::string_view key, std::optional<Json> value,
                                    PayloadEntryOptions options = {});

// A typed whole number: white space around it, an optional sign, then decimal digits or "0x" and
// hexadecimal digits. Nothing for anything else or beyond the int64 range.
std::optional<std::int64_t> parseEditorInteger(std::string_view text);

struct IntegerBounds
{
    std::int64_t min;
    std::int64_t max;
};

// parseEditorInteger, else the field's default; then bounded when the field has bounds.
std::int64_t editorInteger(std::string_view text, std::int64_t fallback,
                           std::optional<IntegerBounds> bounds = std::nullopt);

} // namespace bruneld
