#pragma once

// A simple action editor over the host window: label, subtitle, kind and one payload value. It
// returns the saved action and stores nothing itself. English only.

#include "domain/action_definition.h"
#include "features/host/presentation/action_editor/action_editor_dialog_save.h"

#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;

namespace bruneld {

class InspectorDropdownField;
class InspectorField;
class ModalCard;

class ActionEditorDialog final : public QWidget
{
    Q_OBJECT

public:
    static constexpr int maxWidth = 440;

    // Opens over `anchor`'s window. `done` runs once, with the saved action or nothing for
    // Cancel, Escape or a press outside, and only while `anchor` still exists.
    static ModalCard *open(QWidget *anchor, std::optional<ActionDefinition> action,
                           std::function<void(std::optional<ActionDefinition>)> done);

private:
    explicit ActionEditorDialog(std::optional<ActionDefinition> action);
    void pickKind(ActionKind kind);
    void showKinds();
    void checkPayload();
    void save();

    std::optional<ActionDefinition> m_edited;
    ActionDialogValues m_values;
    bool m_offerVolumeKnob = true;
    ModalCard *m_card = nullptr;
    QLabel *m_title;
    InspectorField *m_label;
    InspectorField *m_subtitle;
    InspectorDropdownField *m_type;
    InspectorField *m_payload;
    QPushButton *m_cancel;
    QPushButton *m_save;
};

// Keeps the user's text in the field once it loses the focus and hands each change to `store`.
void keepTypedText(InspectorField *field, std::function<void(const QString &)> store);

} // namespace bruneld
