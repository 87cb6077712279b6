#pragma once

#include "domain/action_definition.h"
#include "domain/profile.h"
#include "features/host/presentation/action_editor/library/action_library_card.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QFrame;
class QLabel;

namespace bruneld {

class ActionLibrary;
class AppStateScope;
class InspectHintChip;
class RiveAccentBadge;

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
    // Where a card dragged out of the library goes (the window's drag controller).
    void setOnDragStart(ActionLibraryCard::DragStart onDragStart);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void updateTexts();
    void updateLayoutMode();

    AppStateScope &m_scope;
    Inputs m_inputs;
    bool m_compact = false;
    QLabel *m_title = nullptr;
    QLabel *m_message = nullptr;
    QWidget *m_hintRow = nullptr;
    std::vector<InspectHintChip *> m_hints;
    QWidget *m_badgeBox = nullptr;
    RiveAccentBadge *m_badge = nullptr;
    QWidget *m_headerTexts = nullptr;
    ActionLibrary *m_library = nullptr;
};

} // namespace bruneld
