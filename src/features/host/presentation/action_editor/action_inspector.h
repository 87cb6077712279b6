#pragma once

#include "domain/action_definition.h"
#include "domain/profile.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QLabel;

namespace bruneld {

class AppStateScope;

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

private:
    AppStateScope &m_scope;
    Inputs m_inputs;
    QLabel *m_summary = nullptr;
};

} // namespace bruneld
