/*
 * Builds the form for one action and keeps what the user enters in m_values, which a save combines
 * with the original action in m_edited. open() creates the form, places it in a ModalCard and
 * translates the card's result for the caller. Typing reaches m_values through keepTypedText;
 * choosing a type goes through pickKind, which also relabels the payload field, renews its check
 * and rebuilds the type list. save() finishes the card only when saveActionDialog returns an
 * action, so a refused save leaves the form open.
 */
#include "features/host/presentation/action_editor/action_editor_dialog.h"

#include "app/app_theme.h"
#include "domain/profile_bounds.h"
#include "features/host/presentation/action_editor/fields/inspector_dropdown_field.h"
#include "features/host/presentation/action_editor/fields/inspector_field.h"
#include "features/host/presentation/window/modal_card.h"
#include "features/host/view_models/action_templates.h"
#include "shared/runtime/qt_text.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace bruneld {

namespace {

// This text is the dropdown item's value, and the type handler parses it back into a kind with
// parseEnum.
QString kindValue(ActionKind kind)
{
    return toQString(name(kind));
}

} // namespace

// textEdited fires for the user's edits only, not for text set by code, so the setInputs call
// cannot start this handler again. The store runs first, so the owner's copy is current before the
// field is updated. With the field as context object, the connection ends with it.
void keepTypedText(InspectorField *field, std::function<void(const QString &)> store)
{
    // Our own connection, not the field's callback: the field may be updated from here.
    QObject::connect(field->editor(), &QLineEdit::textEdited, field,
                     [field, store = std::move(store)](const QString &text) {
                         store(text);
                         field->setInputs(field->label(), text, {});
                     });
}

ModalCard *ActionEditorDialog::open(QWidget *anchor, std::optional<ActionDefinition> action,
                                    std::function<void(std::optional<ActionDefinition>)> done)
{
    auto *dialog = new ActionEditorDialog(std::move(action));
    ModalCard *card = ModalCard::open(anchor, dialog,
                                      {.dismissable = true,
                                       .maxWidth = maxWidth,
                                       .cornerRadius = 24,
                                       .objectName = QStringLiteral("actionEditorDialogCard")});
    // The constructor runs before the card exists, so the link back is set here. Cancel and save()
    // test it for null because of that gap.
    dialog->m_card = card;
    // A valid QVariant carries the saved action; an invalid one means the card closed without a
    // save. With the anchor as context object, the callback is dropped once the anchor is
    // destroyed.
    QObject::connect(card, &ModalCard::finished, anchor, [done = std::move(done)](const QVariant &result) {
        if (result.isValid())
            done(result.value<ActionDefinition>());
        else
            done(std::nullopt);
    });
    dialog->m_label->editor()->setFocus();
    return card;
}

ActionEditorDialog::ActionEditorDialog(std::optional<ActionDefinition> action) : m_edited(std::move(action))
{
    setObjectName(QStringLiteral("actionEditorDialog"));
    // The form works on copies, so m_edited keeps the original values for the save to merge with
    // and to compare the kind against. A new action starts as an appLaunch with that kind's icon
    // and empty texts.
    if (m_edited)
        m_values = {.label = m_edited->label,
                    .subtitle = m_edited->subtitle,
                    .kind = m_edited->kind,
                    .iconCodePoint = m_edited->iconCodePoint,
                    .payloadText = actionDialogPayloadText(*m_edited)};
    else
        m_values = {.kind = ActionKind::appLaunch, .iconCodePoint = actionKindIcon(ActionKind::appLaunch)};

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 20);
    layout->setSpacing(14);
    m_title = new QLabel(m_edited ? QStringLiteral("Edit action") : QStringLiteral("New action"), this);
    m_title->setObjectName(QStringLiteral("actionEditorTitle"));
    m_title->setFont(AppTheme::font(TextStyle::titleLarge));
    layout->addWidget(m_title);

    m_label = new InspectorField(QStringLiteral("Label"), QString::fromStdString(m_values.label), {}, this);
    m_label->setObjectName(QStringLiteral("actionEditorLabel"));
    keepTypedText(m_label, [this](const QString &text) { m_values.label = text.toStdString(); });
    m_subtitle = new InspectorField(QStringLiteral("Subtitle"), QString::fromStdString(m_values.subtitle), {}, this);
    m_subtitle->setObjectName(QStringLiteral("actionEditorSubtitle"));
    keepTypedText(m_subtitle, [this](const QString &text) { m_values.subtitle = text.toStdString(); });
    // The phone shows no more of either than this.
    for (InspectorField *shown : {m_label, m_subtitle})
        shown->editor()->setMaxLength(int(kMaxShownTextCharacters));
    m_type = new InspectorDropdownField(QStringLiteral("Type"), {}, {}, {}, this);
    m_type->setObjectName(QStringLiteral("actionEditorType"));
    // activated reports the user's choice only, so refilling the list in showKinds() does not come
    // back here. The item's data is parsed rather than its visible text, because "volumeKnob
    // (legacy)" is not a kind's name. A value that does not parse changes nothing.
    connect(m_type->comboBox(), &QComboBox::activated, this, [this](int index) {
        const QString value = m_type->comboBox()->itemData(index).toString();
        if (const auto kind = parseEnum<ActionKind>(value.toStdString()))
            pickKind(*kind);
    });
    m_payload = new InspectorField(toQString(actionDialogPayloadLabel(m_values.kind)),
                                   QString::fromStdString(m_values.payloadText), {}, this);
    m_payload->setObjectName(QStringLiteral("actionEditorPayload"));
    keepTypedText(m_payload, [this](const QString &text) { m_values.payloadText = text.toStdString(); });
    layout->addWidget(m_label);
    layout->addWidget(m_subtitle);
    layout->addWidget(m_type);
    layout->addWidget(m_payload);
    // The list depends on m_values.kind and m_offerVolumeKnob, so it is filled by the same method
    // that refreshes it after each pick.
    showKinds();

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("actionEditorCancel"));
    m_cancel->setAccessibleName(m_cancel->text());
    m_cancel->setProperty("outlined", true);
    m_save = new QPushButton(m_edited ? QStringLiteral("Save") : QStringLiteral("Add"), this);
    m_save->setObjectName(QStringLiteral("actionEditorSave"));
    m_save->setAccessibleName(m_save->text());
    m_save->setDefault(true);
    m_save->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; }")
                              .arg(QColor::fromRgba(AppColors::primary).name()));
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_save);
    layout->addLayout(buttons);
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        if (m_card)
            m_card->finish();
    });
    connect(m_save, &QPushButton::clicked, this, &ActionEditorDialog::save);
    // Return in the payload field takes the same path as the button, including the refusal of an
    // empty label or a bad payload text.
    connect(m_payload->editor(), &QLineEdit::returnPressed, this, &ActionEditorDialog::save);
    checkPayload();
}

void ActionEditorDialog::pickKind(ActionKind kind)
{
    m_values.kind = kind;
    // The icon follows the kind, so an icon brought in by the edited action is replaced as soon as
    // a type is picked.
    m_values.iconCodePoint = actionKindIcon(kind);
    // This goes one way: after any other kind has been picked, volumeKnob leaves the list for as
    // long as this dialog lives.
    if (kind != ActionKind::volumeKnob)
        m_offerVolumeKnob = false;
    // The typed text stays; only what it means changes.
    m_payload->setInputs(toQString(actionDialogPayloadLabel(kind)), QString::fromStdString(m_values.payloadText), {});
    checkPayload();
    showKinds();
}

// The check reads m_values.kind when it runs instead of capturing a kind, so it follows a change
// of type. "0" passes for a timer, but the same text is a problem once the kind is periodic.
void ActionEditorDialog::checkPayload()
{
    m_payload->setCheck([this](const QString &text) {
        return QString::fromStdString(actionDialogPayloadProblem(m_values.kind, text.toStdString()));
    });
}

void ActionEditorDialog::showKinds()
{
    std::vector<InspectorDropdownItem> items;
    // The current kind has to be among the items for the dropdown to show it, which is why it is
    // passed along: an old volumeKnob action still finds its own entry.
    for (const ActionKind kind : actionDialogKinds(m_values.kind, m_offerVolumeKnob))
        items.push_back({kindValue(kind),
                         kind == ActionKind::volumeKnob ? QStringLiteral("volumeKnob (legacy)") : kindValue(kind)});
    m_type->setInputs(QStringLiteral("Type"), kindValue(m_values.kind), std::move(items), {});
}

void ActionEditorDialog::save()
{
    // Nothing comes back for an empty label or a payload problem; returning here keeps the form
    // and its typed text.
    const auto saved = saveActionDialog(m_edited, m_values);
    if (!saved || !m_card)
        return;
    m_card->finish(QVariant::fromValue(*saved));
}

} // namespace bruneld
