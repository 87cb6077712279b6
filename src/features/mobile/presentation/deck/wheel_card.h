#pragma once

// The phone's key-logic wheel: a finger turned about the tile's centre sends one "clockwise" or
// "counterClockwise" step for every threshold of degrees turned; a tap sends "tap". Each sent
// step gives a selection click and a pulse of light.

#include "app/cached_painting.h"
#include "features/common/painters/wheel_surface_painter.h"
#include "features/mobile/presentation/deck/gesture_tile.h"
#include "shared/gestures/key_logic_wheel_drive.h"

namespace bruneld {

class KeyLogicWheelCard final : public LitGestureCard
{
    Q_OBJECT

public:
    KeyLogicWheelCard(const DeckTileContext &context, QWidget *parent = nullptr);
    ~KeyLogicWheelCard() override;

    double rotation() const { return m_drive.rotation(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void tapped() override;
    void panStarted(QPointF point) override;
    void panMoved(QPointF point) override;
    void panEnded() override;
    bool holdsGesture() const override { return m_drive.dragging(); }
    void lightsMoved() override;

private:
    // The tests' reach into what no owner of it calls.
    friend struct KeyLogicWheelCardParts;

    // Where the dial and the label go in this tile now.
    TileFace face() const;

    double accumulatedDegrees() const { return m_drive.accumulatedDegrees(); }
    bool isDragging() const { return m_drive.dragging(); }
    // How often the kept picture was made, for tests.
    int pictureRenders() const { return m_picture.renders(); }

    WheelSurfaceLook look() const;
    void paintTile(QPainter &painter, const WheelSurfaceLook &now) const;
    void sendTrigger(std::string_view trigger);
    double angleOf(QPointF point) const;

    KeyLogicWheelDrive m_drive;
    WheelSurfaceLook m_paintedLook;
    // Everything the tile shows; the size is the picture's own.
    struct PictureKey
    {
        WheelSurfaceLook look;
        std::string label;
        bool disabled = false;
        bool operator==(const PictureKey &) const = default;
    };
    CachedPainting<PictureKey> m_picture;
};

} // namespace bruneld
