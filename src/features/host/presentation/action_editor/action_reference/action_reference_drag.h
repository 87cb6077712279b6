#pragma once

// The drag that carries one existing action to a reference target (a reference selector, the
// step editor's drop zone): its own mime type, so the library's and the grid's drags never land
// here. Every target uses one acceptance rule and one hover highlight.

#include "domain/action_definition.h"

#include <QObject>

#include <functional>
#include <optional>

class QMimeData;
class QVariantAnimation;

namespace bruneld {

inline constexpr char actionReferenceMimeType[] = "application/x-bruneld-action-reference";

// The action's compact JSON under the reference type.
QMimeData *actionReferenceMimeData(const ActionDefinition &action);

// The dragged action when the data is a reference drag that can be read.
std::optional<ActionDefinition> actionReferenceOf(const QMimeData *data);

// The dragged action when a target takes it: only an enabled one.
std::optional<ActionDefinition> acceptedActionReference(const QMimeData *data);

// The hover look of a drop target going from 0 (idle) to 1 (an accepted drag over it) over
// 180 ms; `repaint` runs at each step.
class DropHoverHighlight final : public QObject
{
    Q_OBJECT

public:
    static constexpr int durationMs = 180;

    DropHoverHighlight(QWidget *target, std::function<void()> repaint);

    void setHovered(bool hovered);
    bool isHovered() const { return m_hovered; }
    double level() const { return m_level; }

private:
    QWidget *m_target;
    std::function<void()> m_repaint;
    QVariantAnimation *m_animation;
    bool m_hovered = false;
    double m_level = 0;
};

} // namespace bruneld
