#pragma once

// The live tile of a key-logic wheel: a dial turned with the mouse that sends a "clockwise" or
// "counterClockwise" step for each whole threshold turned, and "tap" on a click.

#include "app/cached_painting.h"
#include "features/common/painters/wheel_surface_painter.h"
#include "features/host/presentation/live_tiles/key_logic_tile.h"
#include "shared/gestures/key_logic_wheel_drive.h"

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

    QString pillText() const;

protected:
    void click() override;
    void dragStart(QPointF position) override;
    void dragUpdate(QPointF position) override;
    void dragEnd() override;
    void paintSquare(QPainter &painter, const QRectF &square) override;
    bool squareLookChanged() override;

private:
    // The tests' reach into what no owner of it calls.
    friend struct WheelTileParts;

    double rotation() const { return m_drive.rotation(); }
    double accumulatedDegrees() const { return m_drive.accumulatedDegrees(); }

    // Everything the square shows: an idle or unchanged dial is one blit.
    struct SquareKey
    {
        WheelSurfaceLook look;
        QRectF square;
        QString pill;
        bool compact = false;
        int icon = 0;
        bool operator==(const SquareKey &) const = default;
    };
    // While the dial turns and the lights drift, the glow below it and the knob above it stay.
    struct KnobKey
    {
        KeyLogicLightsKey lights;
        QString pill;
        bool compact = false;
        int icon = 0;
        bool operator==(const KnobKey &) const = default;
    };

    WheelSurfaceLook look() const;
    void drawSquare(QPainter &painter, const QRectF &square, const WheelSurfaceLook &now);
    void drawKnob(QPainter &painter, const QRectF &square, const WheelSurfaceLook &now);
    void sendTrigger(std::string_view trigger);

    KeyLogicWheelDrive m_drive;
    WheelSurfaceLook m_paintedLook;
    SettledPainting<SquareKey> m_picture;
    CachedPainting<KeyLogicLightsKey> m_glowPicture;
    CachedPainting<KnobKey> m_knobPicture;
};

} // namespace bruneld
