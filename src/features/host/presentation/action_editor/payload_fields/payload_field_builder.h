#pragma once

// The plain fields the editor's payload forms share: each shows one key of a JSON object and
// writes it through `write`, its control named by `controlName`.

#include "domain/action_definition.h"
#include "domain/profile.h"
#include "features/host/presentation/action_editor/action_reference/action_reference_candidate.h"
#include "features/host/presentation/action_editor/fields/inspector_form.h"
#include "features/host/presentation/action_editor/fields/payload_entry.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bruneld {

// What an integer field says about a typed text it does not store as typed, or one that a press
// cannot use; empty when it stores and uses it as it stands.
QString integerFieldProblem(const QString &typed, std::int64_t fallback, std::optional<IntegerBounds> bounds,
                            std::optional<IntegerBounds> usable);
// What a web address field says about an address that cannot be opened; empty for one that can.
QString webAddressProblem(const QString &typed);

// The object name of the control that writes `key`.
QString payloadControlName(std::string_view key);

// "Select a profile" (the empty value), then every profile by name with its id as value.
std::vector<InspectorDropdownItem> profileItems(const std::vector<Profile> &profiles);

struct PayloadFieldBuilder
{
    using Write = std::function<void(std::string key, std::optional<Json> value, PayloadEntryOptions options)>;

    // An action's payload or one step of it.
    const Json &payload;
    const Write &write;
    QString (*controlName)(std::string_view key);
    std::vector<InspectorElement> elements{};

    // The stored value in its text form, else what the control shows while the key is absent.
    QString shown(std::string_view key, std::string_view absent = {}) const;

    void note(const QString &text);
    void text(const QString &caption, std::string key, std::string_view absent = {}, PayloadEntryOptions options = {});
    void multiline(const QString &caption, std::string key);
    // A text field for a page to open ("https://" while absent) that says why an address cannot be.
    void webAddress(const QString &caption, std::string key);
    // `usable`: the values a press can run with, when fewer than the field stores.
    void integer(const QString &caption, std::string key, std::int64_t fallback,
                 std::optional<IntegerBounds> bounds = std::nullopt,
                 std::optional<IntegerBounds> usable = std::nullopt);
    // A pick stores the item's value as kept text; a pick of no item is ignored.
    void choice(const QString &caption, std::string key, const QString &selected,
                std::vector<InspectorDropdownItem> items);
    // The id of one of `candidates`; the none item removes the key.
    void reference(const QString &caption, std::string key, const QString &noneText,
                   const std::vector<ActionReferenceCandidate> &candidates);
    // A profile picked by name into "value"; a typed id when there are no profiles.
    void profileTarget(const QString &caption, const std::vector<Profile> &profiles);
};

} // namespace bruneld
