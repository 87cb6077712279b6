#pragma once

#include "domain/action_definition.h"
#include "domain/profile.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace bruneld {

class AppStateScope;

// The side pane for no or an empty selection: how to place an action, and the action library.
// Inputs come at every refresh, so the library keeps its search text.
class ActionInspectPane : public QWidget
{
    Q_OBJECT

public:
    struct Inputs
    {
        std::vector<Profile> profiles;
        std::optional<int> selectedSlot;
        // Gets the template as the catalogue built it; the owner clones it into the slot.
        std::function<void(const ActionDefinition &templateAction)> onPlace;
    };

    explicit ActionInspectPane(AppStateScope &scope, QWidget *parent = nullptr);
    ~ActionInspectPane() override;

    void setInputs(Inputs inputs);
    const Inputs &inputs() const { return m_inputs; }

private:
    AppStateScope &m_scope;
    Inputs m_inputs;
};

} // namespace bruneld
