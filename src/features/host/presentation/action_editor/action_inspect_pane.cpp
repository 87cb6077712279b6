/*
 * Shows a fixed hint to select a slot and holds the inputs its owner last gave. The hint's text is
 * picked once, in the constructor, and setInputs only stores, so later inputs change nothing on
 * screen.
 */
#include "features/host/presentation/action_editor/action_inspect_pane.h"

#include "app/app_strings.h"

#include <QLabel>
#include <QVBoxLayout>

namespace bruneld {

ActionInspectPane::ActionInspectPane(AppStateScope &scope, QWidget *parent) : QWidget(parent), m_scope(scope)
{
    // A plain hint until the action library is in.
    auto *layout = new QVBoxLayout(this);
    auto *hint = new QLabel(this);
    hint->setWordWrap(true);
    hint->setText(
        pickText(m_scope, QStringLiteral("Select a slot to edit it."), QStringLiteral("スロットを選んで編集します。")));
    layout->addWidget(hint);
    layout->addStretch();
}

ActionInspectPane::~ActionInspectPane() = default;

void ActionInspectPane::setInputs(Inputs inputs)
{
    m_inputs = std::move(inputs);
}

} // namespace bruneld
