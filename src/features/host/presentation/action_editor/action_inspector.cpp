/*
 * Shows the label and kind name of the action in the selected slot and takes no edits. Each
 * setInputs call replaces the stored inputs and works the text out afresh.
 */
#include "features/host/presentation/action_editor/action_inspector.h"

#include "domain/action_kind.h"

#include <QLabel>
#include <QVBoxLayout>

namespace bruneld {

ActionInspector::ActionInspector(AppStateScope &scope, QWidget *parent)
    : QWidget(parent)
    , m_scope(scope)
    , m_summary(new QLabel(this))
{
    auto *layout = new QVBoxLayout(this);
    m_summary->setWordWrap(true);
    layout->addWidget(m_summary);
    layout->addStretch();
}

ActionInspector::~ActionInspector() = default;

void ActionInspector::setInputs(Inputs inputs)
{
    // The move comes first because the pointer below refers into m_inputs; it stays local, as the
    // next call replaces that list.
    m_inputs = std::move(inputs);
    const ActionDefinition *action = nullptr;
    // A missing profile or selection, a negative index or one past the end leaves the pointer
    // null, which empties the text.
    if (m_inputs.profile && m_inputs.selectedSlotIndex && *m_inputs.selectedSlotIndex >= 0
        && *m_inputs.selectedSlotIndex < static_cast<int>(m_inputs.profile->actions.size()))
        action = &m_inputs.profile->actions[static_cast<std::size_t>(*m_inputs.selectedSlotIndex)];
    // Read only until the editing sections are in.
    m_summary->setText(action ? QString::fromStdString(action->label + " (" + std::string(name(action->kind)) + ")")
                              : QString());
}

} // namespace bruneld
