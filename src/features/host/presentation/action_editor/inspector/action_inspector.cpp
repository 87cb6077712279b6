/*
 * Edits the action in the selected slot and hands each edit to the owner as a complete new action.
 * The section widgets are made once; setInputs() stores the owner's data and rebuild() refills
 * them, giving the forms lists of elements with callbacks. A callback changes one thing in a copy
 * of m_current, and applyUpdatedAction() keeps that copy before passing it on, so edits made
 * before the next setInputs() add up. Dialogs and the icon lookup end later, so their results are
 * applied to the action as it is then.
 */
#include "features/host/presentation/action_editor/inspector/action_inspector.h"

#include "app/app_strings.h"
#include "app/app_theme.h"
#include "app/layout_tab_order.h"
#include "app/wheel_guard.h"
#include "domain/json_values.h"
#include "domain/profile_bounds.h"
#include "features/host/presentation/action_editor/action_reference/action_reference_drag.h"
#include "features/host/presentation/action_editor/fields/accent_preset_row.h"
#include "features/host/presentation/action_editor/fields/inspector_field.h"
#include "features/host/presentation/action_editor/fields/inspector_form.h"
#include "features/host/presentation/action_editor/fields/inspector_path_field.h"
#include "features/host/presentation/action_editor/fields/inspector_section_card.h"
#include "features/host/presentation/action_editor/icons/icon_preview_section.h"
#include "features/host/presentation/action_editor/inspector/action_inspector_header.h"
#include "features/host/presentation/action_editor/inspector/action_inspector_texts.h"
#include "features/host/presentation/action_editor/inspector/drag_auto_scroll.h"
#include "features/host/presentation/action_editor/inspector/kind_payload_fields.h"
#include "features/host/presentation/action_editor/key_capture/key_capture_dialog.h"
#include "features/host/presentation/action_editor/key_capture/sequential_key_capture_dialog.h"
#include "features/host/presentation/action_editor/key_logic/key_logic_fields.h"
#include "features/host/presentation/action_editor/key_logic/key_logic_preset_dialog.h"
#include "features/host/presentation/tiles/material_icon_view.h"
#include "features/host/presentation/tiles/tile_look.h"
#include "features/host/presentation/window/host_file_dialogs.h"
#include "features/host/presentation/window/section_header.h"
#include "platform/host/app_icon_extractor.h"
#include "shared/runtime/log.h"
#include "shared/runtime/timer_source.h"
#include "state/app_state_scope.h"
#include "state/state_views.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <qcoro/qcorotask.h>

namespace bruneld {

namespace {

constexpr QRgb dangerRed = 0xFFD75A44;

// A string view need not end in a zero byte, so the length is passed along with the pointer.
QString fromView(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// Ties one gesture's captions to two member pointers: link reads the linked action's id from an
// ActionDefinition, and change names the member of ActionChanges that writes it. The compiler
// cannot tell whether both belong to the same gesture, so a new row must pair them with care.
struct GestureField
{
    const char *english;
    const char *japanese;
    const char *objectName;
    std::optional<std::string> ActionDefinition::*link;
    Nullable<std::string> ActionChanges::*change;
};

// buildGestureFields() makes one field per row in this order, so a new gesture needs only a row
// here.
const GestureField gestureFields[] = {
    {"On Double Tap", "ダブルタップ時", "gestureDoubleTap", &ActionDefinition::onDoubleTapActionId,
     &ActionChanges::onDoubleTapActionId},
    {"On Long Press", "長押し時", "gestureLongPress", &ActionDefinition::onLongPressActionId,
     &ActionChanges::onLongPressActionId},
    {"On Swipe Up", "上スワイプ時", "gestureSwipeUp", &ActionDefinition::onSwipeUpActionId,
     &ActionChanges::onSwipeUpActionId},
    {"On Swipe Down", "下スワイプ時", "gestureSwipeDown", &ActionDefinition::onSwipeDownActionId,
     &ActionChanges::onSwipeDownActionId},
    {"On Swipe Left", "左スワイプ時", "gestureSwipeLeft", &ActionDefinition::onSwipeLeftActionId,
     &ActionChanges::onSwipeLeftActionId},
    {"On Swipe Right", "右スワイプ時", "gestureSwipeRight", &ActionDefinition::onSwipeRightActionId,
     &ActionChanges::onSwipeRightActionId},
};

} // namespace

// Makes the widgets that last as long as the inspector. Those created without a parent get one
// when their layout or the scroll area takes them over in the body. The file dialogs and the icon
// extractor start as the system's and can be replaced through the setters.
ActionInspector::ActionInspector(AppStateScope &scope, QWidget *parent)
    : QWidget(parent)
    , m_scope(scope)
    , m_fileDialogs(&HostFileDialogs::system())
    , m_appIcons(&AppIconExtractor::system())
    , m_header(new ActionInspectorHeader(this))
    , m_scroll(new QScrollArea(this))
    , m_placeholderText(new QLabel)
    , m_editBody(new QWidget)
    , m_appearance(new InspectorSectionCard("palette"))
    , m_iconPreview(new IconPreviewSection(scope, HostFileDialogs::system()))
    , m_titleForm(new InspectorForm)
    , m_accentRow(new AccentPresetRow)
    , m_behavior(new InspectorSectionCard("tune"))
    , m_kindForm(new InspectorForm)
    , m_feedback(new InspectorSectionCard("vibration"))
    , m_feedbackForm(new InspectorForm)
    , m_gestures(new InspectorSectionCard("gesture"))
    , m_gestureForm(new InspectorForm)
    , m_dangerTitle(new QLabel)
    , m_dangerText(new QLabel)
    , m_clearSlot(new QPushButton)
{
    setObjectName(QStringLiteral("actionInspector"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_header);
    auto *divider = new QFrame(this);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: #D6E0E8;"));
    layout->addWidget(divider);

    m_scroll->setObjectName(QStringLiteral("actionInspectorBody"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget;
    auto *contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(16, 16, 16, 24);
    contentLayout->setSpacing(0);
    m_placeholderText->setObjectName(QStringLiteral("inspectorPlaceholderText"));
    m_placeholderText->setAlignment(Qt::AlignCenter);
    m_placeholderText->setFont(AppTheme::font(TextStyle::bodyMedium));
    m_placeholderText->setWordWrap(true);
    m_placeholderText->setStyleSheet(QStringLiteral("color: #5C6773;"));
    // The stretch lets the placeholder fill the height and centre its text while the edit body is
    // hidden.
    contentLayout->addWidget(m_placeholderText, 1);
    contentLayout->addWidget(m_editBody);
    // The scroll area takes ownership of the content, whose layout must already be set by then for
    // Qt to show it.
    m_scroll->setWidget(content);
    layout->addWidget(m_scroll, 1);
    // The body scrolls under the wheel; a dropdown, spin box or slider changes only once pressed.
    guardWheel(this);
    // A chip carried towards a step's selector out of view scrolls the body near its edges.
    m_dragScroll = new DragAutoScroll(m_scroll, QString::fromLatin1(actionReferenceMimeType), scope);

    auto *body = new QVBoxLayout(m_editBody);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(12);
    m_appearance->setObjectName(QStringLiteral("inspectorAppearance"));
    m_appearance->contentLayout()->addWidget(m_iconPreview);
    m_appearance->contentLayout()->addWidget(m_titleForm);
    m_appearance->contentLayout()->addWidget(m_accentRow);
    m_behavior->setObjectName(QStringLiteral("inspectorBehavior"));
    m_behavior->contentLayout()->addWidget(m_kindForm);
    m_feedback->setObjectName(QStringLiteral("inspectorFeedback"));
    m_feedback->contentLayout()->addWidget(m_feedbackForm);
    m_gestures->setObjectName(QStringLiteral("inspectorGestures"));
    m_gestures->contentLayout()->addWidget(m_gestureForm);
    // The casts give the braced list one element type; without them the loop could not deduce it
    // if the cards' type ever differed.
    for (QWidget *card : {static_cast<QWidget *>(m_appearance), static_cast<QWidget *>(m_behavior),
                          static_cast<QWidget *>(m_feedback), static_cast<QWidget *>(m_gestures)})
        body->addWidget(card);

    auto *danger = new QFrame;
    danger->setObjectName(QStringLiteral("inspectorDangerZone"));
    // The id selector limits the tint and border to this frame. A rule without it would cascade to
    // the labels and the button inside.
    danger->setStyleSheet(QStringLiteral("#inspectorDangerZone { background: rgba(215, 90, 68, 18);"
                                         " border: 1px solid rgba(215, 90, 68, 77); border-radius: 18px; }"));
    auto *dangerLayout = new QVBoxLayout(danger);
    dangerLayout->setContentsMargins(16, 14, 16, 16);
    dangerLayout->setSpacing(8);
    QFont headingFont = AppTheme::font(TextStyle::titleMedium);
    headingFont.setBold(true);
    m_dangerTitle->setFont(headingFont);
    m_dangerTitle->setStyleSheet(QStringLiteral("color: #D75A44; background: transparent; border: none;"));
    m_dangerText->setFont(AppTheme::font(TextStyle::bodyMedium));
    m_dangerText->setWordWrap(true);
    m_dangerText->setStyleSheet(QStringLiteral("color: #5C6773; background: transparent; border: none;"));
    m_clearSlot->setObjectName(QStringLiteral("clearSlotButton"));
    m_clearSlot->setIcon(namedIcon("delete", QColor::fromRgba(dangerRed)));
    m_clearSlot->setStyleSheet(QStringLiteral("QPushButton { color: #D75A44; background: transparent;"
                                              " border: 1px solid #D75A44; border-radius: 16px; padding: 8px 16px; }"));
    dangerLayout->addWidget(m_dangerTitle);
    dangerLayout->addWidget(m_dangerText);
    dangerLayout->addWidget(m_clearSlot, 0, Qt::AlignLeft);
    body->addWidget(danger);
    body->addStretch(1);

    // The slot is read at the click, so the one connection made here follows later selections.
    connect(m_clearSlot, &QPushButton::clicked, this, [this] {
        if (m_inputs.selectedSlotIndex && m_inputs.onClearSlot)
            m_inputs.onClearSlot(*m_inputs.selectedSlotIndex);
    });
    // There are no inputs yet, so this first pass shows the placeholder.
    rebuild();
}

ActionInspector::~ActionInspector() = default;

// Keeps a pointer without owning it, so the dialogs must outlive the inspector. Path fields
// receive the dialogs when they are created; one that already exists is not told of the change
// here.
void ActionInspector::setFileDialogs(HostFileDialogs &fileDialogs)
{
    m_fileDialogs = &fileDialogs;
    m_iconPreview->setFileDialogs(fileDialogs);
}

// Also kept without ownership. The pointer is read when a lookup starts, so a replacement takes
// effect with the next one.
void ActionInspector::setAppIconExtractor(AppIconExtractor &extractor)
{
    m_appIcons = &extractor;
}

// Replaces the inputs as a whole: a callback left empty here is no longer called, even by widgets
// made earlier, because they reach it through m_inputs.
void ActionInspector::setInputs(Inputs inputs)
{
    m_inputs = std::move(inputs);
    rebuild();
}

// Copies out the action to edit, or gives nothing when there is no profile, no slot, or a slot out
// of range: with 5 actions, slots 0 to 4 pass and 5 does not. A disabled action counts as nothing
// to edit, so the placeholder shows for it too.
std::optional<ActionDefinition> ActionInspector::editedAction() const
{
    if (!m_inputs.profile || !m_inputs.selectedSlotIndex || *m_inputs.selectedSlotIndex < 0
        || *m_inputs.selectedSlotIndex >= static_cast<int>(m_inputs.profile->actions.size()))
        return std::nullopt;
    const ActionDefinition &action = m_inputs.profile->actions[static_cast<std::size_t>(*m_inputs.selectedSlotIndex)];
    if (!action.isEnabled)
        return std::nullopt;
    return action;
}

// Common path for edits that change a single action. Without a slot or a current action the edit
// is dropped.
void ActionInspector::applyUpdatedAction(ActionDefinition action)
{
    if (!m_inputs.selectedSlotIndex || !m_current)
        return;
    // Stored before the owner hears of it, because the owner may answer with setInputs() at once,
    // which sets m_current from the new profile; storing afterwards would overwrite that. It also
    // lets quick edits build on each other: a new title followed by a new accent sends the second
    // action with both.
    m_current = action;
    if (m_inputs.onActionChanged)
        m_inputs.onActionChanged(*m_inputs.selectedSlotIndex, std::move(action));
}

// Gathers what the fields of an action's kind need, mostly callbacks, and lets kindPayloadFields()
// choose the elements. The callbacks work on m_current when they run, not on the action passed
// here, which may be older by then. They hold copies of the captured values because the context
// itself ends with this call.
std::vector<InspectorElement> ActionInspector::buildKindFields(const ActionDefinition &action)
{
    KindFieldContext context{
        .strings = AppStrings::of(m_scope),
        .profiles = m_inputs.profiles,
        .linkable = linkableActions(m_inputs.profile, action),
        .write =
            [this](std::string key, std::optional<Json> value, PayloadEntryOptions options) {
                // The forms keep their elements while the placeholder shows, so a callback can
                // still run when there is no action to change.
                if (!m_current)
                    return;
                applyUpdatedAction(updatePayloadEntry(current(), key, std::move(value), std::move(options)));
            },
    };
    // Describes a path field in two steps: one lambda creates the widget with only its caption,
    // the other fills in path and callback. The cast in the second relies on the widget having
    // come from the first. A changed path goes through write as a JSON text under the given key.
    context.pathField = [this, write = context.write](QString caption, QString path, std::string key) {
        auto onChanged = [write, key](const QString &text) { write(key, Json(text.toStdString()), {}); };
        return InspectorElement::custom(
            QStringLiteral("path:") + caption,
            [this, caption] { return new InspectorPathField(*m_fileDialogs, caption, QString(), {}); },
            [caption, path, onChanged](QWidget *widget) {
                static_cast<InspectorPathField *>(widget)->setInputs(caption, path, onChanged);
            },
            payloadControlName(key));
    };
    // open() returns at once, so the result arrives through the accepted signal, and a cancelled
    // dialog leaves the action as it was. The result() read here is an optional of the capture
    // dialog rather than QDialog's number, and done runs only when it holds a value. With the
    // inspector as context, the handler goes when the inspector does.
    context.captureCombination = [this](QString initial, std::function<void(QString)> done) {
        auto *dialog = new KeyCaptureDialog(AppStrings::of(m_scope), initial, this);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        connect(dialog, &QDialog::accepted, this, [dialog, done = std::move(done)] {
            if (const auto result = dialog->result())
                done(*result);
        });
        dialog->open();
    };
    context.keyLogicFields = [this, write = context.write,
                              linkable = context.linkable](const ActionDefinition &edited) {
        KeyLogicFieldContext keyLogic{
            .write = write,
            .rewrite =
                [this](std::function<ActionDefinition(const ActionDefinition &)> rewrite) {
                    // Takes a function rather than a finished action, so the change is worked out
                    // from the latest edits and does not undo them.
                    if (m_current)
                        applyUpdatedAction(rewrite(current()));
                },
            .linkable = linkable,
            .language = AppStrings::of(m_scope).language(),
        };
        // A preset comes back as a whole profile, so it is offered only when the owner accepts
        // one; otherwise choosePreset stays empty. The ids and the slot are captured as values
        // because the user may select something else before confirming.
        if (m_inputs.profile && m_inputs.onProfileChanged && m_inputs.selectedSlotIndex) {
            keyLogic.choosePreset = [this, profileId = m_inputs.profile->id, slot = *m_inputs.selectedSlotIndex,
                                     actionId = edited.id](const KeyLogicPreset &preset) {
                confirmKeyLogicPreset(
                    this, preset,
                    [this, profileId, slot, actionId, id = preset.id] {
                        // Computed from the profile as it is now, not as it was when the chip was pressed.
                        const HostReading *host = m_scope.hostReading();
                        // The host's profiles are preferred; the profile from the inputs is used
                        // only when there is no host to ask.
                        std::vector<Profile> profiles = host ? host->profiles() : std::vector<Profile>{};
                        if (!host && m_inputs.profile)
                            profiles.push_back(*m_inputs.profile);
                        KeyLogicPresetOutcome outcome = applyConfirmedKeyLogicPreset(
                            profiles, profileId, slot, actionId, id, m_scope.timers().now());
                        // A setInputs() during the confirmation may have taken the callback away.
                        // Turning that into an outcome without a profile sends it through the same
                        // log line and return as a preset that could not be applied.
                        if (outcome.profile && !m_inputs.onProfileChanged)
                            outcome = {.profile = std::nullopt, .reason = "the editor no longer takes a profile"};
                        if (!outcome.profile) {
                            logLine("Host", "Key logic preset " + std::string(id) + " not applied: " + outcome.reason);
                            return;
                        }
                        // Until the owner's next setInputs, further edits build on the linked tile,
                        // not on the one from before the preset.
                        const ActionDefinition linked = outcome.profile->actions[std::size_t(slot)];
                        // The linked tile was copied out above because this move leaves
                        // outcome.profile with unspecified contents.
                        m_inputs.onProfileChanged(std::move(*outcome.profile));
                        // The owner may have called setInputs() from within the callback and
                        // selected another tile. Comparing both id and slot keeps the linked tile
                        // from replacing that one.
                        if (m_current && m_current->id == linked.id && m_inputs.selectedSlotIndex == slot)
                            m_current = linked;
                    },
                    AppStrings::of(m_scope).language());
            };
        }
        return keyLogicFields(keyLogic, edited);
    };
    // Works like captureCombination, with the dialog that records a sequence: nothing is delivered
    // unless it is accepted with a result.
    context.captureSequence = [this](QString initial, std::function<void(QString)> done) {
        auto *dialog = new SequentialKeyCaptureDialog(AppStrings::of(m_scope), initial, this);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        connect(dialog, &QDialog::accepted, this, [dialog, done = std::move(done)] {
            if (const auto result = dialog->result())
                done(*result);
        });
        dialog->open();
    };
    context.extractAppIcon = [this] { extractAppIcon(); };
    return kindPayloadFields(context, action);
}

// Looks up the icon of the program at the payload's path and makes it the tile's picture. The
// lookup is asynchronous, so the profile, slot and action it started from are noted first and
// compared when it ends.
void ActionInspector::extractAppIcon()
{
    if (!m_current || !m_inputs.profile || !m_inputs.selectedSlotIndex)
        return;
    // A missing path becomes an empty string and ends the request here. The text is read
    // untrimmed, so it is looked up exactly as stored.
    const std::string path = readText(current().payload, "path", Trim::no).value_or(std::string());
    if (path.empty())
        return;
    // The lookup may end after the user moved on: the icon belongs to this action only.
    const std::string profileId = m_inputs.profile->id;
    const int slot = *m_inputs.selectedSlotIndex;
    const std::string actionId = current().id;
    // If the user starts this on slot 2 and then selects slot 3, the comparison 3 against 2 fails
    // and the picture is dropped. A lookup that yields no picture leaves the tile as it is.
    QCoro::connect(m_appIcons->extract(QString::fromStdString(path)), this,
                   [this, profileId, slot, actionId](const std::optional<QString> &png) {
                       if (!png || !m_current || !m_inputs.profile || m_inputs.profile->id != profileId
                           || m_inputs.selectedSlotIndex != slot || current().id != actionId)
                           return;
                       // Built from the current action, so a title typed while the lookup ran is
                       // kept.
                       applyUpdatedAction(current().copyWith({.imagePath = png->toStdString()}));
                   });
}

std::vector<InspectorElement> ActionInspector::buildGestureFields(const ActionDefinition &action)
{
    std::vector<InspectorElement> fields;
    for (const GestureField &gesture : gestureFields) {
        // For the first row this reads onDoubleTapActionId. A missing link is shown as an empty
        // field, the same form in which the user clears one.
        const std::optional<std::string> &link = action.*(gesture.link);
        fields.push_back(InspectorElement::field(
            pickText(m_scope, QString::fromUtf8(gesture.english), QString::fromUtf8(gesture.japanese)),
            link ? QString::fromStdString(*link) : QString(),
            [this, change = gesture.change](const QString &text) {
                // Stored trimmed; an emptied field clears the link explicitly.
                ActionChanges changes;
                // Only the member this row points at is set, so the other five links are not part
                // of the change.
                changes.*change = emptyToNull(text);
                applyUpdatedAction(current().copyWith(std::move(changes)));
            },
            QString::fromLatin1(gesture.objectName)));
    }
    return fields;
}

// Refills the widgets from the inputs. The action in the owner's profile replaces m_current, so an
// edit the owner did not take over into that profile is gone after this. Texts are set on each
// pass too, which is how a new language reaches them.
void ActionInspector::rebuild()
{
    const AppStrings s = AppStrings::of(m_scope);
    // Kept as a member because the header gets a pointer to it and the rest of this method reads
    // it by reference. An edit replaces m_current but not this copy, so that reference stays
    // unchanged through the pass.
    m_shown = editedAction();
    m_current = m_shown;
    m_header->setInputs(s, m_shown ? &*m_shown : nullptr, m_inputs.selectedSlotIndex);
    m_placeholderText->setVisible(!m_shown);
    m_editBody->setVisible(m_shown.has_value());
    if (!m_shown) {
        setTextIfChanged(m_placeholderText, s.t(QStringLiteral("Select a button to edit its settings."),
                                                QStringLiteral("設定を編集するボタンを選択してください。")));
        // The sections keep the last action's contents and callbacks and are merely hidden, which
        // is why the payload callbacks test m_current.
        return;
    }
    const ActionDefinition &action = *m_shown;
    const QColor accent = accentColor(action.accentValue);

    m_appearance->setAccent(accent);
    m_appearance->setTexts(s.t(QStringLiteral("Appearance"), QStringLiteral("見た目")),
                           s.t(QStringLiteral("Choose the icon, title, and accent shown on this button."),
                               QStringLiteral("このボタンに表示するアイコン、タイトル、アクセントを選びます。")));
    // The section returns a finished action instead of a single value, so it goes to
    // applyUpdatedAction() without a copyWith().
    m_iconPreview->setInputs(action, [this](ActionDefinition next) { applyUpdatedAction(std::move(next)); });
    std::vector<InspectorElement> title;
    title.push_back(InspectorElement::field(
        s.t(QStringLiteral("Title"), QStringLiteral("タイトル")), QString::fromStdString(action.label),
        [this](const QString &text) {
            // A blank label would make the slot count as empty while the user retypes it (and the
            // next placement would overwrite the action): keep the last real label until then.
            if (text.trimmed().isEmpty())
                return;
            // Only the blank test trims; the label is stored as typed, so " Jump " keeps both
            // spaces.
            applyUpdatedAction(current().copyWith({.label = text.toStdString()}));
        },
        QStringLiteral("inspectorTitle")));
    m_titleForm->setLanguage(s.language());
    m_titleForm->setElements(std::move(title));
    // Looked up after setElements(), since the form must have made the field before it can be
    // found by its object name.
    if (auto *field = m_titleForm->findChild<InspectorField *>(QStringLiteral("inspectorTitle"))) {
        // The phone shows no more of a label than this, on one line. (Set only once: Qt empties
        // the field's undo history whenever its bound is set.)
        if (field->editor()->maxLength() != int(kMaxShownTextCharacters))
            field->editor()->setMaxLength(int(kMaxShownTextCharacters));
    }
    // The accent is stored in 64 bits and the row takes an unsigned 32-bit colour, so only the low
    // 32 bits are passed: a stored -1 becomes 0xFFFFFFFF.
    m_accentRow->setInputs(s.t(QStringLiteral("Accent Color"), QStringLiteral("アクセントカラー")),
                           QRgb(std::uint32_t(action.accentValue & 0xFFFFFFFF)), [this](QRgb preset) {
                               // The colour is unsigned, so widening it keeps it positive:
                               // 0xFFD75A44 is stored as 4292303428 and not as a negative number.
                               applyUpdatedAction(current().copyWith({.accentValue = std::int64_t(preset)}));
                           });

    m_behavior->setAccent(accent);
    m_behavior->setTexts(s.t(QStringLiteral("Behavior"), QStringLiteral("動作")), kindSummary(s, action));
    m_kindForm->setLanguage(s.language());
    // The element list is made anew on each pass because both the fields and the actions they can
    // link to depend on the action and its profile.
    m_kindForm->setElements(buildKindFields(action));

    m_feedback->setAccent(accent);
    m_feedback->setTexts(s.t(QStringLiteral("Feedback"), QStringLiteral("フィードバック")),
                         s.t(QStringLiteral("Define the tactile response used when this button runs."),
                             QStringLiteral("このボタン実行時の触覚フィードバックを設定します。")));
    std::vector<InspectorDropdownItem> haptics;
    // The raw pattern name serves as both value and caption, so it reads the same in both
    // languages and parseEnum() can turn the pick back into a pattern.
    for (const std::string_view pattern : EnumTraits<HapticPattern>::names)
        haptics.push_back({fromView(pattern), fromView(pattern)});
    std::vector<InspectorElement> feedback;
    feedback.push_back(InspectorElement::dropdown(
        s.t(QStringLiteral("Haptic Pattern"), QStringLiteral("ハプティクス")), fromView(name(action.hapticPattern)),
        std::move(haptics),
        [this](const std::optional<QString> &picked) {
            // An empty pick changes nothing; the pattern has no unset state to store.
            if (!picked)
                return;
            // A name that matches no pattern is ignored rather than replaced by a default.
            if (const auto pattern = parseEnum<HapticPattern>(picked->toStdString()))
                applyUpdatedAction(current().copyWith({.hapticPattern = *pattern}));
        },
        QStringLiteral("inspectorHapticPattern")));
    m_feedbackForm->setLanguage(s.language());
    m_feedbackForm->setElements(std::move(feedback));

    m_gestures->setAccent(accent);
    m_gestures->setTexts(s.t(QStringLiteral("Gestures (Optional)"), QStringLiteral("ジェスチャー (任意)")),
                         s.t(QStringLiteral("Attach follow-up actions for double tap, long press, and swipes."),
                             QStringLiteral("ダブルタップ、長押し、各スワイプに続き動作を割り当てます。")));
    m_gestureForm->setLanguage(s.language());
    // Goes through the same form type as the title and feedback, so the six links follow the order
    // of the table above.
    m_gestureForm->setElements(buildGestureFields(action));

    setTextIfChanged(m_dangerTitle, s.t(QStringLiteral("Danger Zone"), QStringLiteral("危険な操作")));
    setTextIfChanged(m_dangerText,
                     s.t(QStringLiteral("Clear this slot if you want to remove the current button "
                                        "assignment."),
                         QStringLiteral("現在のボタン割り当てを削除したい場合は、このスロットをクリアします。")));
    m_clearSlot->setText(s.t(QStringLiteral("Clear Slot"), QStringLiteral("スロットをクリア")));
    // Taken from the button after its text is set, so screen readers hear the caption in the
    // current language.
    m_clearSlot->setAccessibleName(m_clearSlot->text());
    // Fields made for this kind come after the sections made before them; Tab follows the page.
    setTabOrderByLayout(m_editBody);
}

} // namespace bruneld
