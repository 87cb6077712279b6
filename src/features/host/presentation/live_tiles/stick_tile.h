#pragma once

// The live tile of a key-logic stick: a knob pushed with the mouse into one of eight directions,
// which sends that direction at once and again every "repeatMs" while held; "tap" on a click.

#include "app/cached_painting.h"
#include "features/common/painters/stick_surface_painter.h"
#include "features/host/presentation/live_tiles/key_logic_tile.h"
#include "shared/gestures/key_logic_stick_drive.h"

namespace bruneld {

// "UP", "UP-RIGHT", ... "UP-LEFT"; "CENTER" for anything else.
QString desktopStickTriggerLabel(std::string_view direction);

class StickTile final : public KeyLogicTile
{
    Q_OBJECT

public:
    StickTile(AppStateScope &scope, QWidget *parent);
    ~StickTile() override;

    LiveTileKind kind() const override { return LiveTileKind::stick; }

protected:
    void click() override;
    void dragStart(QPointF position) override;
    void dragUpdate(QPointF position) override;
    void dragEnd() override;
    void paintSquare(QPainter &painter, const QRectF &square) override;
    bool squareLookChanged() override;
    bool keepsLit() const override { return m_drive.activeTrigger().has_value(); }

private:
    // The tests' reach into what no owner of it calls.
    friend struct StickTileParts;

    QString caption() const override;

    QPointF knobOffset() const { return m_drive.knobOffset(); }
    std::optional<std::string_view> activeTrigger() const { return m_drive.activeTrigger(); }
    bool isRepeating() const { return m_drive.repeating(); }

    struct Look
    {
        StickSurfaceLook surface;
        QPointF knob;
        bool operator==(const Look &) const = default;
    };
    // Everything the square shows: an idle or unchanged pad is one blit.
    struct SquareKey
    {
        Look look;
        QRectF square;
        bool compact = false;
        int icon = 0;
        bool operator==(const SquareKey &) const = default;
    };

    // While the lights drift, the pad's base below them and the knob above them stay.
    struct KnobKey
    {
        KeyLogicLightsKey lights;
        std::optional<std::string_view> direction;
        QPointF knob;
        bool compact = false;
        int icon = 0;
        bool operator==(const KnobKey &) const = default;
    };

    Look look() const;
    void drawSquare(QPainter &painter, const QRectF &square, const Look &now);
    void drawKnob(QPainter &painter, const QRectF &square, const Look &now);
    void updateStick(QPointF position);

    KeyLogicStickDrive m_drive;
    Look m_paintedLook;
    SettledPainting<SquareKey> m_picture;
    CachedPainting<KeyLogicLightsKey> m_basePicture;
    CachedPainting<KnobKey> m_knobPicture;
};

} // namespace bruneld
