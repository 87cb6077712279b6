#pragma once

// The step list of a multi-step or random action: chips of the profile's other actions with a
// drop zone that appends them as linked steps, and one card per step with its kind, a delete
// button and the kind's fields. Every change hands the whole new list to the owner, which
// stores it and calls setInputs again; widgets are kept in place so typing survives.

#include "app/app_strings.h"
#include "domain/action_definition.h"
#include "domain/profile.h"
#include "features/host/presentation/action_editor/action_reference/action_reference_candidate.h"

#include <QWidget>

#include <functional>
#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace bruneld {

class ActionReferenceShortcutChip;
class DropHoverHighlight;
class FlowLayout;
class InspectorForm;
class InspectorSectionCard;
class InspectorSummaryChip;
class MacroDropZone;
class MaterialIconView;

class MacroEditor final : public QWidget
{
    Q_OBJECT

public:
    struct Inputs
    {
        AppStrings strings{AppLanguage::english};
        std::string actionId;
        // The payload's "tasks" as stored (anything but a list shows as no steps).
        Json tasks;
        std::vector<Profile> profiles;
        std::vector<ActionReferenceCandidate> candidates;
        std::function<void(Json tasks)> onTasksChanged;
    };

    explicit MacroEditor(QWidget *parent = nullptr);
    ~MacroEditor() override;

    void setInputs(Inputs inputs);

private:
    struct StepWidgets
    {
        InspectorSectionCard *card;
        QComboBox *kind;
        QToolButton *remove;
        InspectorForm *fields;
    };

    Json steps() const;
    void updateTasks(Json tasks);
    void appendActionReference(const ActionDefinition &action);
    void rebuildShortcuts();
    void rebuildSteps();
    StepWidgets makeStepCard();

    Inputs m_inputs;
    InspectorSectionCard *m_shortcuts;
    QWidget *m_chipBox;
    FlowLayout *m_chipLayout;
    std::vector<ActionReferenceShortcutChip *> m_chips;
    MacroDropZone *m_dropZone;
    InspectorSectionCard *m_sequence;
    InspectorSummaryChip *m_stepCount;
    QPushButton *m_addTask;
    QWidget *m_empty;
    QLabel *m_emptyText;
    QVBoxLayout *m_stepLayout;
    std::vector<StepWidgets> m_steps;
};

// Takes reference drags of enabled actions: green while one hovers, the change over 180 ms.
class MacroDropZone final : public QWidget
{
    Q_OBJECT

public:
    explicit MacroDropZone(QWidget *parent = nullptr);

    void setTexts(const QString &idle, const QString &hovering);
    void setOnDropped(std::function<void(const ActionDefinition &)> onDropped) { m_onDropped = std::move(onDropped); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void applyLook();

    DropHoverHighlight *m_highlight;
    MaterialIconView *m_icon;
    QLabel *m_text;
    QString m_idleText;
    QString m_hoverText;
    std::function<void(const ActionDefinition &)> m_onDropped;
};

} // namespace bruneld
