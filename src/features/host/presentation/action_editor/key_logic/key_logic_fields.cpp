/*
 * Turns the payload of a keyLogic action into the list of rows its inspector shows. keyLogicFields
 * reads the control surface once, and a short-lived Builder appends the rows in display order,
 * with the route table of that surface supplying the selectors. The rows' callbacks run long after
 * the Builder is gone, so they hold copies of what they need. Most edits write one payload key
 * through context.write, while a new surface goes through context.rewrite because it changes the
 * action as a whole.
 */
#include "features/host/presentation/action_editor/key_logic/key_logic_fields.h"

#include "app/app_strings.h"

#include "domain/json_values.h"
#include "features/host/presentation/action_editor/action_reference/action_reference_selector.h"
#include "features/host/presentation/action_editor/fields/inspector_switch_row.h"
#include "features/host/presentation/action_editor/key_logic/key_logic_preset_block.h"
#include "features/host/presentation/action_editor/payload_fields/payload_field_builder.h"
#include "features/host/view_models/key_logic_surface.h"
#include "shared/payloads/key_logic_payload.h"
#include "shared/runtime/qt_text.h"

namespace bruneld {

namespace {

// Any surface other than the three tested here gets the button text, so the note is never empty.
QString description(std::string_view surface)
{
    if (surface == "wheel")
        return QStringLiteral("Turn this into a rotary touchscreen control. Clockwise and counter-clockwise can each "
                              "trigger another action.");
    if (surface == "stick3d")
        return QStringLiteral("Turn this into a draggable 3D stick. Each direction can route to a separate action, "
                              "and diagonals fall back to nearby directions if empty.");
    if (surface == "trackpad")
        return QStringLiteral("Turn this into a multi-touch trackpad surface. Standard trackpad gestures can run "
                              "direct host actions or be routed to another action.");
    return QStringLiteral("Use this as a routing button. Tap runs the linked action directly, while the normal button "
                          "gestures can still target other actions from the layout editor.");
}

// Falls back to "0" when roundToInteger gives no value.
QString rounded(double value)
{
    return QString::number(roundToInteger(value).value_or(0));
}

// Fixed notation with two digits, so 0.3 is shown as "0.30" and never in exponent form.
QString twoDecimals(double value)
{
    return QString::number(value, 'f', 2);
}

// Collects the rows in call order. It refers to the caller's context and payload without copying
// them, so it must not outlive the call that made it, and no callback may capture the Builder
// itself.
struct Builder
{
    const KeyLogicFieldContext &context;
    const Json &payload;
    std::vector<InspectorElement> elements{};

    // The chosen id under `key` (trimmed; the none item removes the key).
    void selector(const char *label, const char *key, const char *noneItem)
    {
        const QString caption = QString::fromUtf8(label);
        const QString none = QString::fromUtf8(noneItem);
        // A missing or unreadable id becomes an empty string. The id is read untrimmed here.
        const QString value = toQString(readText(payload, key, Trim::no).value_or(std::string()));
        // The key is copied into a string owned by the callback. The options stay at their
        // defaults here, unlike the number and switch rows, which pass removeWhenEmpty as false to
        // keep their key.
        auto onChanged = [write = context.write, key = std::string(key)](const QString &id) {
            write(key, Json(id.toStdString()), {});
        };
        // The trackpad's "Tap Click" edits the same key as "Tap Action"; its own name tells them apart.
        QString name = payloadControlName(key);
        if (std::string_view(key) == "tapActionId" && caption != QStringLiteral("Tap Action"))
            name += QStringLiteral("_tapClick");
        // The first callback makes the selector with empty inputs and the second fills in the
        // current ones. The static_cast in the second is valid only for a widget made by the
        // first, so the two must change together.
        InspectorElement element = InspectorElement::custom(
            QStringLiteral("reference:") + caption,
            [caption, none] { return new ActionReferenceSelector(caption, QString(), {}, {}, none); },
            [caption, value, candidates = context.linkable, onChanged, none](QWidget *widget) {
                static_cast<ActionReferenceSelector *>(widget)->setInputs(caption, value, candidates, onChanged, none);
            },
            name);
        element.value = value;
        elements.push_back(std::move(element));
    }

    // The typed text as a real, else the field's default; stored as it is, never clamped.
    void real(const QString &caption, std::string key, double fallback, QString shown)
    {
        // The shown text comes from the caller and is not used as the fallback, so what the field
        // displays and what unreadable input stores are two separate values.
        elements.push_back(InspectorElement::field(
            caption, std::move(shown),
            [write = context.write, key, fallback](const QString &typed) {
                // For the step threshold, typing 25.5 stores 25.5, while text that
                // parseDecimalNumber cannot read stores the fallback, 18. A dead zone typed as 5
                // is stored as 5, although the caption names a smaller range.
                const double value = parseDecimalNumber(typed.toStdString()).value_or(fallback);
                write(key, Json(value), {.removeWhenEmpty = false});
            },
            payloadControlName(key)));
    }

    void integer(const QString &caption, std::string key, std::int64_t fallback, QString shown)
    {
        elements.push_back(InspectorElement::field(
            caption, std::move(shown),
            [write = context.write, key, fallback](const QString &typed) {
                // As in real(), but editorInteger applies the fallback and the payload receives an
                // integer.
                write(key, Json(editorInteger(typed.toStdString(), fallback)), {.removeWhenEmpty = false});
            },
            payloadControlName(key)));
    }

    void presets(std::string_view surface)
    {
        std::vector<KeyLogicPreset> offered = keyLogicPresetsFor(surface, context.language);
        // Returning here leaves out the whole block, so no heading or dividers appear without
        // chips.
        if (!context.choosePreset || offered.empty())
            return;
        const QString heading =
            AppStrings(context.language).t(QStringLiteral("Quick Setup"), QStringLiteral("クイック設定"));
        // The surface is part of the first string, giving "presets:wheel" and "presets:trackpad"
        // different names. The preset list is moved into the callback and must not be read after
        // this call.
        elements.push_back(InspectorElement::custom(
            QStringLiteral("presets:") + toQString(surface), [] { return new KeyLogicPresetBlock; },
            [offered = std::move(offered), choose = context.choosePreset, heading](QWidget *widget) {
                static_cast<KeyLogicPresetBlock *>(widget)->setInputs(offered, choose, heading);
            },
            QStringLiteral("keyLogicPresets")));
    }

    void tapToClick()
    {
        // Read once while the rows are built; the callback below shows this value, not a later one
        // from the payload.
        const bool on = keyLogicTrackpadTapToClick(payload);
        elements.push_back(InspectorElement::custom(
            QStringLiteral("switch:tapToClick"),
            [] {
                return new InspectorSwitchRow(QStringLiteral("Tap to Click"),
                                              QStringLiteral("A normal tap runs the click action when enabled."));
            },
            [on, write = context.write](QWidget *widget) {
                // Switching off writes an explicit false. With removeWhenEmpty off, the key stays
                // in the payload, so "off" remains distinct from "never set".
                static_cast<InspectorSwitchRow *>(widget)->setInputs(
                    on, [write](bool wanted) { write("tapToClick", Json(wanted), {.removeWhenEmpty = false}); });
            },
            payloadControlName("tapToClick")));
    }
};

} // namespace

// The tables are static and hold string literals, so the returned reference and its pointers stay
// valid for the rest of the program. The button surface and unknown names get the empty table.
const std::vector<KeyLogicRoute> &keyLogicRoutes(std::string_view surface)
{
    static const std::vector<KeyLogicRoute> none;
    static const std::vector<KeyLogicRoute> wheel{
        {"Clockwise Action", "clockwiseActionId", "Run when rotated clockwise"},
        {"Counter-Clockwise Action", "counterClockwiseActionId", "Run when rotated counter-clockwise"},
    };
    // Clockwise from Up, which is also the order of the selectors.
    static const std::vector<KeyLogicRoute> stick{
        {"Up", "upActionId", "Move up"},          {"Up Right", "upRightActionId", "Move up-right"},
        {"Right", "rightActionId", "Move right"}, {"Down Right", "downRightActionId", "Move down-right"},
        {"Down", "downActionId", "Move down"},    {"Down Left", "downLeftActionId", "Move down-left"},
        {"Left", "leftActionId", "Move left"},    {"Up Left", "upLeftActionId", "Move up-left"},
    };
    // Swipe labels name the finger movement while the keys name the destination, so "Three-Finger
    // Swipe Left" belongs to desktopRightActionId. The crossed pairs are intended; matching left
    // with left would swap the two actions.
    static const std::vector<KeyLogicRoute> trackpad{
        {"Tap Click", "tapActionId", "Run on tap click"},
        {"Two-Finger Tap", "secondaryClickActionId", "Run on two-finger tap"},
        {"Two-Finger Double Tap", "smartZoomActionId", "Run Smart Zoom"},
        {"Two-Finger Scroll Up", "scrollUpActionId", "Run when scrolled up"},
        {"Two-Finger Scroll Down", "scrollDownActionId", "Run when scrolled down"},
        {"Page Back", "backActionId", "Run on two-finger swipe right"},
        {"Page Forward", "forwardActionId", "Run on two-finger swipe left"},
        {"Notification Center", "notificationCenterActionId", "Run on two-finger swipe from right edge"},
        {"Pinch In", "pinchInActionId", "Run on pinch to zoom out"},
        {"Pinch Out", "pinchOutActionId", "Run on pinch to zoom in"},
        {"Force Press", "forcePressActionId", "Run on pressure press or long press"},
        {"Three-Finger Tap", "threeFingerTapActionId", "Run lookup / data detector"},
        {"Three-Finger Swipe Left", "desktopRightActionId", "Move to the next desktop"},
        {"Three-Finger Swipe Right", "desktopLeftActionId", "Move to the previous desktop"},
        {"Rotate Clockwise", "rotateClockwiseActionId", "Run on two-finger rotate clockwise"},
        {"Rotate Counter-Clockwise", "rotateCounterClockwiseActionId", "Run on two-finger rotate counter-clockwise"},
        {"Four-Finger Pinch Out", "showDesktopActionId", "Show desktop"},
        {"Four-Finger Pinch In", "launchpadActionId", "Open Launchpad / Start"},
        {"Four-Finger Up", "missionControlActionId", "Run Mission Control / Task View"},
        {"Four-Finger Down", "appExposeActionId", "Show the current app windows"},
        {"Four-Finger Swipe Left", "fullScreenRightActionId", "Move to the next full-screen app or desktop"},
        {"Four-Finger Swipe Right", "fullScreenLeftActionId", "Move to the previous full-screen app or desktop"},
        {"App Switch", "appSwitchActionId", "Optional app switch route"},
    };
    if (surface == "wheel")
        return wheel;
    if (surface == "stick3d")
        return stick;
    if (surface == "trackpad")
        return trackpad;
    return none;
}

// Builds the rows for the surface stored in the payload. The action is only read; changes leave
// through the context's callbacks when a control is used.
std::vector<InspectorElement> keyLogicFields(const KeyLogicFieldContext &context, const ActionDefinition &action)
{
    const Json &payload = action.payload;
    const std::string surface = keyLogicControlSurface(payload);
    Builder b{context, payload};
    b.elements.push_back(InspectorElement::note(description(surface), QStringLiteral("keyLogicDescription")));
    std::vector<InspectorDropdownItem> surfaces{{QStringLiteral("button"), QStringLiteral("Button")},
                                                {QStringLiteral("wheel"), QStringLiteral("Wheel")},
                                                {QStringLiteral("stick3d"), QStringLiteral("3D Stick")},
                                                {QStringLiteral("trackpad"), QStringLiteral("Trackpad")}};
    // The first string of each item is the value passed to updateSurface, and it must match the
    // names compared in keyLogicRoutes, description and the branches below.
    b.elements.push_back(InspectorElement::dropdown(
        QStringLiteral("Control Surface"), toQString(surface), std::move(surfaces),
        [rewrite = context.rewrite](const std::optional<QString> &picked) {
            // No choice, an empty choice or a context without rewrite leaves the action alone.
            if (!picked || picked->isEmpty() || !rewrite)
                return;
            const std::string chosen = picked->toStdString();
            // The change is applied to the action handed in at that moment, not to the one these
            // rows were built from, so edits made in between are kept. The chosen name is captured
            // by value because the function may run later.
            rewrite([chosen](const ActionDefinition &edited) { return updateSurface(edited, chosen); });
        },
        payloadControlName("controlSurface")));
    // Present on every surface. On the trackpad, "Tap Click" from the route table is a second row
    // for the same key, so both edit one action.
    b.selector("Tap Action", "tapActionId", "Run on tap");
    b.presets(surface);
    if (surface == "trackpad")
        b.tapToClick();
    // A button has no routes, so the loop adds nothing and the tap selector above is its only one.
    for (const KeyLogicRoute &route : keyLogicRoutes(surface))
        b.selector(route.label, route.key, route.noneItem);
    // The numbers passed below are what unreadable input stores; the last argument is what the
    // field shows, taken from the payload readers. The ranges in the captions are text only and
    // are not enforced here.
    if (surface == "wheel") {
        // The field shows a whole number, but a typed 17.5 is stored as 17.5.
        b.real(QStringLiteral("Step Threshold (Degrees)"), "stepThreshold", 18,
               rounded(keyLogicWheelStepThreshold(payload)));
    } else if (surface == "stick3d") {
        b.real(QStringLiteral("Dead Zone (0.08 - 0.60)"), "deadZone", 0.26,
               twoDecimals(keyLogicStickDeadZone(payload)));
        // Goes through integer(), so this key is written as a whole number of milliseconds, unlike
        // the other tuning values.
        b.integer(QStringLiteral("Repeat Interval (ms)"), "repeatMs", 160,
                  QString::number(keyLogicStickRepeatMs(payload)));
    } else if (surface == "trackpad") {
        b.real(QStringLiteral("Click Pressure (0.25 - 0.95)"), "clickPressure", 0.66,
               twoDecimals(keyLogicTrackpadClickPressure(payload)));
        b.real(QStringLiteral("Gesture Threshold (px)"), "gestureThreshold", 34,
               rounded(keyLogicTrackpadGestureThreshold(payload)));
    }
    // A member of a local object is not moved automatically on return, so without std::move the
    // whole list would be copied.
    return std::move(b.elements);
}

} // namespace bruneld
