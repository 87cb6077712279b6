#pragma once

// A chip that makes an existing action draggable onto reference targets: tinted with the
// action's accent, its tile icon and label, a grab cursor. A double click hands the action to
// the owner; a drag carries the action as reference data while the chip stays faded.

#include "domain/action_definition.h"

#include <QPixmap>
#include <QWidget>

#include <functional>

class QLabel;
class QMimeData;

namespace bruneld {

class TileIconView;

class ActionReferenceShortcutChip final : public QWidget
{
    Q_OBJECT

public:
    // Runs the drag and returns when it ends; takes the data. The default is QDrag::exec.
    using StartDrag = std::function<void(QWidget *source, QMimeData *data, const QPixmap &image, QPoint hotSpot)>;

    ActionReferenceShortcutChip(const ActionDefinition &action,
                                std::function<void(const ActionDefinition &)> onDoubleTap, QWidget *parent = nullptr);

    void setInputs(const ActionDefinition &action, std::function<void(const ActionDefinition &)> onDoubleTap);
    void setStartDrag(StartDrag startDrag) { m_startDrag = std::move(startDrag); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    // The tests' reach into what no owner of it calls.
    friend struct ActionReferenceShortcutChipParts;

    const ActionDefinition &action() const { return m_action; }
    bool isDragging() const { return m_dragging; }

    static StartDrag defaultStartDrag();
    void applyLook();
    void startDrag(QPoint grab);
    void setDragging(bool dragging);

    ActionDefinition m_action;
    std::function<void(const ActionDefinition &)> m_onDoubleTap;
    StartDrag m_startDrag;
    TileIconView *m_icon;
    QLabel *m_label;
    QPoint m_pressPoint;
    bool m_pressed = false;
    bool m_dragging = false;
};

} // namespace bruneld
