#pragma once

// The phone's key-logic stick: a knob dragged into one of eight directions, which runs the
// tile's action with that direction at once and again every "repeatMs" while held; a tap
// sends "tap". Fixed haptics: a medium impact per tap, a selection click per new direction.

#include "features/mobile/presentation/deck/deck_tile_view.h"
#include "features/mobile/presentation/deck/gesture_tile.h"
#include "shared/key_logic_stick_drive.h"
#include "shared/stick_surface_painter.h"

namespace bruneld {

// "UP", "UP-RIGHT", ... "UP-LEFT"; "CENTER" for anything else.
QString phoneStickTriggerLabel(std::string_view trigger);

class KeyLogicStickCard final : public DeckTileView
{
    Q_OBJECT

public:
    KeyLogicStickCard(const DeckTileContext &context, QWidget *parent = nullptr);
    ~KeyLogicStickCard() override;

    void setPreview(const ActionButtonPreview &preview) override;
    const ActionButtonPreview &preview() const { return m_preview; }

    QPointF knobOffset() const { return m_drive.knobOffset(); }
    std::optional<std::string_view> activeTrigger() const { return m_drive.activeTrigger(); }
    bool isRepeating() const { return m_drive.repeating(); }
    // The line under the label: the held direction, empty at rest.
    QString caption() const;
    const GestureTileLights &lights() const { return m_lights; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool event(QEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    struct Look
    {
        StickSurfaceLook surface;
        QPointF knob;
        bool operator==(const Look &) const = default;
    };
    Look look() const;
    void lightsMoved();
    void tap();
    void updateStick(QPointF point);
    void resetStick();

    const DeckTileContext &m_context;
    ActionButtonPreview m_preview;
    bool m_hasPreview = false;
    QColor m_accent;
    KeyLogicStickDrive m_drive;
    GestureTileLights m_lights;
    TapOrPan m_pointer;
    Look m_paintedLook;
};

} // namespace bruneld
