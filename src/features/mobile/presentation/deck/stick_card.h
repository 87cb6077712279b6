#pragma once

// The phone's key-logic stick: a knob dragged into one of eight directions, which runs the
// tile's action with that direction at once and again every "repeatMs" while held; a tap
// sends "tap". Fixed haptics: a medium impact per tap, a selection click per new direction.

#include "app/cached_painting.h"
#include "features/common/painters/stick_surface_painter.h"
#include "features/mobile/presentation/deck/gesture_tile.h"
#include "features/mobile/view_models/tile_face_layout.h"
#include "shared/gestures/key_logic_stick_drive.h"

namespace bruneld {

// "UP", "UP-RIGHT", ... "UP-LEFT"; "CENTER" for anything else.
QString phoneStickTriggerLabel(std::string_view trigger);

class KeyLogicStickCard final : public LitGestureCard
{
    Q_OBJECT

public:
    KeyLogicStickCard(const DeckTileContext &context, QWidget *parent = nullptr);
    ~KeyLogicStickCard() override;

    QPointF knobOffset() const { return m_drive.knobOffset(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void tapped() override;
    void panStarted(QPointF point) override { updateStick(point); }
    void panMoved(QPointF point) override { updateStick(point); }
    void panEnded() override;
    bool holdsGesture() const override { return m_drive.activeTrigger().has_value(); }
    void lightsMoved() override;

private:
    // The tests' reach into what no owner of it calls.
    friend struct KeyLogicStickCardParts;

    // The line under the label: the held direction, empty at rest.
    QString caption() const;
    // Where the pad, the label and the caption go in this tile now.
    TileFace face() const;

    std::optional<std::string_view> activeTrigger() const { return m_drive.activeTrigger(); }
    bool isRepeating() const { return m_drive.repeating(); }
    // How often the kept picture was made, for tests.
    int pictureRenders() const { return m_picture.renders(); }

    struct Look
    {
        StickSurfaceLook surface;
        QPointF knob;
        bool operator==(const Look &) const = default;
    };
    Look look() const;
    void paintTile(QPainter &painter, const Look &now) const;
    void updateStick(QPointF point);

    KeyLogicStickDrive m_drive;
    Look m_paintedLook;
    // Everything the tile shows (the caption follows the direction); the size is the picture's own.
    struct PictureKey
    {
        Look look;
        std::string label;
        bool disabled = false;
        bool operator==(const PictureKey &) const = default;
    };
    CachedPainting<PictureKey> m_picture;
};

} // namespace bruneld
