/*
 * Builds the payload form's controls from single JSON keys and supplies the messages shown beside
 * them. Each method appends an element that starts with the text from `shown` and sends edits to
 * `write` under its key. Number and web address fields also carry a check, which only returns a
 * message for the typed text and never writes. Callbacks hold copies of what they need, so they do
 * not depend on the builder staying alive.
 */
#include "features/host/presentation/action_editor/payload_fields/payload_field_builder.h"

#include "domain/json_values.h"
#include "domain/web_address.h"
#include "features/host/presentation/action_editor/action_reference/action_reference_selector.h"
#include "shared/runtime/qt_text.h"

namespace bruneld {

// The key "value" gives "payload_value".
QString payloadControlName(std::string_view key)
{
    return QStringLiteral("payload_") + toQString(key);
}

std::vector<InspectorDropdownItem> profileItems(const std::vector<Profile> &profiles)
{
    // The empty id comes first, so a payload without a profile selects this item, and picking it
    // hands back an empty value.
    std::vector<InspectorDropdownItem> items{{QString(), QStringLiteral("Select a profile")}};
    for (const Profile &profile : profiles)
        items.push_back({toQString(profile.id), toQString(profile.name)});
    return items;
}

QString PayloadFieldBuilder::shown(std::string_view key, std::string_view absent) const
{
    // Untrimmed, so the control shows stored spaces as they are. `absent` is display text only:
    // nothing is written until the user edits.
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

void PayloadFieldBuilder::webAddress(const QString &caption, std::string key)
{
    text(caption, std::move(key), "https://");
    // `text` has just appended its element, so back() is that field; nothing may be appended
    // between the two lines.
    elements.back().check = webAddressProblem;
}

void PayloadFieldBuilder::multiline(const QString &caption, std::string key)
{
    elements.push_back(InspectorElement::multilineField(
        caption, shown(key), [write = write, key](const QString &typed) { write(key, Json(typed.toStdString()), {}); },
        controlName(key)));
}

QString integerFieldProblem(const QString &typed, std::int64_t fallback, std::optional<IntegerBounds> bounds,
                            std::optional<IntegerBounds> usable)
{
    // The tests run from what cannot be stored as typed to what is stored but cannot run. With
    // fallback 50 and bounds 0 to 100, "" reports 50 and "150" reports 100. The messages state
    // what gets stored, so they must stay in step with editorInteger.
    const std::optional<std::int64_t> parsed = parseEditorInteger(typed.toStdString());
    if (!parsed)
        return typed.trimmed().isEmpty()
                   ? QStringLiteral("Empty: %1 is stored.").arg(fallback)
                   : QStringLiteral("Not a whole number this field can hold: %1 is stored.").arg(fallback);
    if (bounds && *parsed < bounds->min)
        return QStringLiteral("The least is %1: %1 is stored.").arg(bounds->min);
    if (bounds && *parsed > bounds->max)
        return QStringLiteral("The most is %1: %1 is stored.").arg(bounds->max);
    // Reached only by a number within the bounds, which is stored as typed. With bounds 0 to 100
    // and usable 1 to 10, "20" gets this message and "5" gets none.
    if (usable && (*parsed < usable->min || *parsed > usable->max))
        return QStringLiteral("Only %1 to %2 can run: a press fails until it is changed.")
            .arg(usable->min)
            .arg(usable->max);
    return {};
}

QString webAddressProblem(const QString &typed)
{
    // Spaces around the address are ignored for the check. An empty result means there is no
    // problem to show.
    const std::string problem = webAddressProblemText(typed.trimmed().toStdString());
    return QString::fromStdString(problem);
}

void PayloadFieldBuilder::integer(const QString &caption, std::string key, std::int64_t fallback,
                                  std::optional<IntegerBounds> bounds, std::optional<IntegerBounds> usable)
{
    InspectorElement element = InspectorElement::field(
        caption, shown(key, std::to_string(fallback)),
        [write = write, key, fallback, bounds](const QString &typed) {
            write(key, Json(editorInteger(typed.toStdString(), fallback, bounds)), {});
        },
        controlName(key));
    // Takes the same fallback and bounds as the write callback above, so message and stored number
    // agree. `usable` goes to the check alone: it warns but does not change what is stored.
    element.check = [fallback, bounds, usable](const QString &typed) {
        return integerFieldProblem(typed, fallback, bounds, usable);
    };
    elements.push_back(std::move(element));
}

void PayloadFieldBuilder::choice(const QString &caption, std::string key, const QString &selected,
                                 std::vector<InspectorDropdownItem> items)
{
    elements.push_back(InspectorElement::dropdown(
        caption, selected, std::move(items),
        [write = write, key](const std::optional<QString> &picked) {
            // No pick leaves the key untouched, whereas an item with an empty value is written
            // with removal turned off.
            if (picked)
                write(key, Json(picked->toStdString()), {.removeWhenEmpty = false});
        },
        controlName(key)));
}

void PayloadFieldBuilder::reference(const QString &caption, std::string key, const QString &noneText,
                                    const std::vector<ActionReferenceCandidate> &candidates)
{
    // Uses the default options, unlike `choice`, so the none item's empty id removes the key.
    auto onChanged = [write = write, key](const QString &id) { write(key, Json(id.toStdString()), {}); };
    const QString value = shown(key);
    // The first callback creates a bare selector and the second fills it with the real inputs. The
    // cast in the second holds only because the first makes exactly that widget type; change both
    // together.
    InspectorElement element = InspectorElement::custom(
        QStringLiteral("reference:") + caption,
        [caption, noneText] { return new ActionReferenceSelector(caption, QString(), {}, {}, noneText); },
        [caption, value, candidates, onChanged, noneText](QWidget *widget) {
            static_cast<ActionReferenceSelector *>(widget)->setInputs(caption, value, candidates, onChanged, noneText);
        },
        controlName(key));
    // A custom element is not given its value on creation as the other kinds are, so it is set
    // here.
    element.value = value;
    elements.push_back(std::move(element));
}

void PayloadFieldBuilder::profileTarget(const QString &caption, const std::vector<Profile> &profiles)
{
    // With no profiles a dropdown would offer only the empty item, so a plain text field lets the
    // id be typed. Both forms write the same key, "value".
    if (profiles.empty()) {
        text(QStringLiteral("Target Profile ID"), "value");
        return;
    }
    elements.push_back(InspectorElement::dropdown(
        caption, shown("value"), profileItems(profiles),
        [write = write](const std::optional<QString> &picked) {
            // "Select a profile" carries the empty value and removes the key.
            if (picked)
                write("value", Json(picked->toStdString()), {});
        },
        controlName("value")));
}

} // namespace bruneld
