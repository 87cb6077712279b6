/*
 * Turns single keys of a JSON payload into inspector controls, appended to `elements` in call
 * order. Each control starts with the text that `shown` reads and passes later edits to `write`
 * under the same key. The callbacks capture their own copies of `write` and the key, so they can
 * run after the adding method has returned.
 */
#include "features/host/presentation/action_editor/payload_field_builder.h"

#include "domain/json_values.h"

namespace bruneld {

QString PayloadFieldBuilder::shown(std::string_view key, std::string_view absent) const
{
    // The text is read untrimmed, so spaces the user stored stay visible. `absent` only fills in
    // when no text can be read.
    const std::string text = readText(payload, key, Trim::no).value_or(std::string(absent));
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

void PayloadFieldBuilder::note(const QString &text)
{
    elements.push_back(InspectorElement::note(text));
}

void PayloadFieldBuilder::text(const QString &caption, std::string key, std::string_view absent,
                               PayloadEntryOptions options)
{
    elements.push_back(InspectorElement::field(
        caption, shown(key, absent),
        [write = write, key, options](const QString &typed) { write(key, Json(typed.toStdString()), options); },
        controlName(key)));
}

void PayloadFieldBuilder::multiline(const QString &caption, std::string key)
{
    elements.push_back(InspectorElement::multilineField(
        caption, shown(key), [write = write, key](const QString &typed) { write(key, Json(typed.toStdString()), {}); },
        controlName(key)));
}

void PayloadFieldBuilder::integer(const QString &caption, std::string key, std::int64_t fallback,
                                  std::optional<IntegerBounds> bounds)
{
    elements.push_back(InspectorElement::field(
        caption, shown(key, std::to_string(fallback)),
        [write = write, key, fallback, bounds](const QString &typed) {
            // Stores a JSON number, not the typed text; unlike the text fields, the input first
            // goes through editorInteger with the fallback and bounds.
            write(key, Json(editorInteger(typed.toStdString(), fallback, bounds)), {});
        },
        controlName(key)));
}

void PayloadFieldBuilder::choice(const QString &caption, std::string key, const QString &selected,
                                 std::vector<InspectorDropdownItem> items)
{
    elements.push_back(InspectorElement::dropdown(
        caption, selected, std::move(items),
        [write = write, key](const std::optional<QString> &picked) {
            // Removal is turned off, so an item whose value is empty is still stored as a choice.
            if (picked)
                write(key, Json(picked->toStdString()), {.removeWhenEmpty = false});
        },
        controlName(key)));
}

} // namespace bruneld
