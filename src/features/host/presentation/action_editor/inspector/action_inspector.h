#pragma once

#include "domain/action_definition.h"
#include "domain/profile.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QPushButton;
class QScrollArea;

namespace bruneld {

class AccentPresetRow;
class AppIconExtractor;
class ActionInspectorHeader;
class AppStateScope;
class DragAutoScroll;
class HostFileDialogs;
class IconPreviewSection;
class InspectorForm;
struct InspectorElement;
class InspectorSectionCard;

// The side pane that edits the action in the selected slot. It keeps no data: every edit goes
// out through a callback and the owner calls setInputs again with the stored result, at every
// refresh, so the widget (and the field being typed in) stays.
class ActionInspector : public QWidget
{
    Q_OBJECT

public:
    struct Inputs
    {
        std::optional<Profile> profile;
        std::vector<Profile> profiles;
        std::optional<int> selectedSlotIndex;
        std::function<void(int slot, ActionDefinition action)> onActionChanged;
        std::function<void(int slot)> onClearSlot;
        // Empty when no profile is shown.
        std::function<void(Profile profile)> onProfileChanged;
    };

    explicit ActionInspector(AppStateScope &scope, QWidget *parent = nullptr);
    ~ActionInspector() override;

    void setInputs(Inputs inputs);
    const Inputs &inputs() const { return m_inputs; }

    // The system's file dialogs unless the owner gives others (tests script them).
    void setFileDialogs(HostFileDialogs &fileDialogs);
    // Where "Extract App Icon" looks and writes: the system's unless the owner gives another.
    void setAppIconExtractor(AppIconExtractor &extractor);

private:
    // The slot's action when it is there and enabled.
    std::optional<ActionDefinition> editedAction() const;
    void rebuild();
    // Every edit ends here. Builds on the action handed out last, so two edits in one turn of
    // the event loop both survive until the owner's next setInputs.
    void applyUpdatedAction(ActionDefinition action);
    const ActionDefinition &current() const { return *m_current; }

    // The Behavior section's per-kind fields.
    std::vector<InspectorElement> buildKindFields(const ActionDefinition &action);
    std::vector<InspectorElement> buildGestureFields(const ActionDefinition &action);
    void extractAppIcon();

    AppStateScope &m_scope;
    HostFileDialogs *m_fileDialogs;
    AppIconExtractor *m_appIcons;
    Inputs m_inputs;
    std::optional<ActionDefinition> m_shown;   // as of the last setInputs
    std::optional<ActionDefinition> m_current; // the last handed out since then

    ActionInspectorHeader *m_header;
    QScrollArea *m_scroll;
    DragAutoScroll *m_dragScroll = nullptr;
    QLabel *m_placeholderText;
    QWidget *m_editBody;
    InspectorSectionCard *m_appearance;
    IconPreviewSection *m_iconPreview;
    InspectorForm *m_titleForm;
    AccentPresetRow *m_accentRow;
    InspectorSectionCard *m_behavior;
    InspectorForm *m_kindForm;
    InspectorSectionCard *m_feedback;
    InspectorForm *m_feedbackForm;
    InspectorSectionCard *m_gestures;
    InspectorForm *m_gestureForm;
    QLabel *m_dangerTitle;
    QLabel *m_dangerText;
    QPushButton *m_clearSlot;
};

} // namespace bruneld
