#pragma once

// The one rule by which the inspector's payload editors write a payload key, and the editor's
// reading of a typed whole number.
//
// What the fields store, each edit at once:
// - Title: the label as typed; a blank title keeps the last real label until a new one is typed.
// - One-line texts (Shell Command, paths, process names, ids): trimmed; emptied, the key is
//   removed (Separator keeps the empty text).
// - Multi-line texts (Text To Type, Scrolling Text, feed lists, a step's text): trimmed, line
//   breaks as "\n"; a paste or a drop takes only the text.
// - Whole numbers: parseEditorInteger; a text that is no number, or too large, stores the field's
//   default; Repeat Count (1-20) and the mouse amounts (1-500) their nearest bound; a red line
//   under the field says what is stored instead. Duration is stored as typed; outside
//   0-86400 s the line says so and a press fails.
// - URL: the text; one without a scheme or with nothing after it gets a red line, and a press
//   fails rather than open a guess.
// - Key combinations: the text; keys that cannot be sent get a red note and a press fails with
//   the reason. Recording gives modifiers first (ctrl, shift, alt, win), then the other keys in
//   press order; a key sequence is names joined by ",", a held key one entry.
// - Dropdowns the picked value, action references the picked action's id (none removes it),
//   gesture links a trimmed id (emptied: the link is cleared).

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
