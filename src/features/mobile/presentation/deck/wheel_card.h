#pragma once

// The phone's key-logic wheel: a finger turned about the tile's centre sends one "clockwise" or
// "counterClockwise" step for every threshold of degrees turned; a tap sends "tap". Each sent
// step gives a selection click and a pulse of light.

#include "features/mobile/presentation/deck/deck_tile_view.h"
#include "features/mobile/presentation/deck/gesture_tile.h"
#include "shared/key_logic_wheel_drive.h"
#include "shared/wheel_surface_painter.h"

namespace bruneld {

class KeyLogicWheelCard final : public DeckTileView
{
    Q_OBJECT

public:
    KeyLogicWheelCard(const DeckTileContext &context, QWidget *parent = nullptr);
    ~KeyLogicWheelCard() override;

    void setPreview(const ActionButtonPreview &preview) override;
    const ActionButtonPreview &preview() const { return m_preview; }

    double rotation() const { return m_drive.rotation(); }
    double accumulatedDegrees() const { return m_drive.accumulatedDegrees(); }
    bool isDragging() const { return m_drive.dragging(); }
    const GestureTileLights &lights() const { return m_lights; }
    // The dial's square within the tile.
    QRectF dialRect() const;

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
    WheelSurfaceLook look() const;
    void lightsMoved();
    void tap();
    void panStart(QPointF point);
    void panUpdate(QPointF point);
    void panEnd();
    void sendTrigger(std::string_view trigger);
    double angleOf(QPointF point) const;

    const DeckTileContext &m_context;
    ActionButtonPreview m_preview;
    bool m_hasPreview = false;
    QColor m_accent;
    KeyLogicWheelDrive m_drive;
    GestureTileLights m_lights;
    TapOrPan m_pointer;
    WheelSurfaceLook m_paintedLook;
};

} // namespace bruneld
