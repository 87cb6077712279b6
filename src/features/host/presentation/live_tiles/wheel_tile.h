#pragma once

// The live tile of a key-logic wheel: a dial turned with the mouse that sends a "clockwise" or
// "counterClockwise" step for each whole threshold turned, and "tap" on a click.

#include "features/host/presentation/live_tiles/key_logic_tile.h"
#include "shared/key_logic_wheel_drive.h"
#include "shared/wheel_surface_painter.h"

namespace bruneld {

// "18 deg": the threshold rounded halves away from zero.
QString wheelThresholdPillText(double thresholdDegrees);

class WheelTile final : public KeyLogicTile
{
    Q_OBJECT

public:
    WheelTile(AppStateScope &scope, QWidget *parent);
    ~WheelTile() override;

    LiveTileKind kind() const override { return LiveTileKind::wheel; }

    double rotation() const { return m_drive.rotation(); }
    double accumulatedDegrees() const { return m_drive.accumulatedDegrees(); }
    QString pillText() const;

protected:
    void click() override;
    void dragStart(QPointF position) override;
    void dragUpdate(QPointF position) override;
    void dragEnd() override;
    void paintSquare(QPainter &painter, const QRectF &square) override;
    bool squareLookChanged() override;

private:
    WheelSurfaceLook look() const;
    void sendTrigger(std::string_view trigger);

    KeyLogicWheelDrive m_drive;
    WheelSurfaceLook m_paintedLook;
};

} // namespace bruneld
