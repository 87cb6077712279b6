#pragma once

// The phone's volume knob: every 14 px of drag (right or up is louder) sends one volume step of
// the payload's step size; a tap sends the tap value ("mute" unless the payload names another).

#include "features/mobile/presentation/deck/gesture_tile.h"
#include "shared/gestures/volume_knob_drive.h"

namespace bruneld {

class VolumeKnobCard final : public GestureCard
{
    Q_OBJECT

public:
    VolumeKnobCard(const DeckTileContext &context, QWidget *parent = nullptr);
    ~VolumeKnobCard() override;

    double rotation() const { return m_drive.rotation(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void tapped() override;
    void panStarted(QPointF point) override { m_lastPosition = point; }
    void panMoved(QPointF point) override;

private:
    // The tests' reach into what no owner of it calls.
    friend struct VolumeKnobCardParts;

    // "Tap: MUTE", in the language of the settings.
    QString caption() const;
    // Where the knob, the label and the caption go in this tile now.
    TileFace face() const;

    double dragAccumulator() const { return m_drive.dragAccumulator(); }

    void sendVolumeAction(const std::string &value);

    VolumeKnobDrive m_drive;
    QPointF m_lastPosition;
};

} // namespace bruneld
