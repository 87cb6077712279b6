#pragma once

// The phone's volume knob: every 14 px of drag (right or up is louder) sends one volume step of
// the payload's step size; a tap sends the tap value ("mute" unless the payload names another).

#include "features/mobile/presentation/deck/deck_tile_view.h"
#include "features/mobile/presentation/deck/gesture_tile.h"
#include "shared/volume_knob_drive.h"

namespace bruneld {

class VolumeKnobCard final : public DeckTileView
{
    Q_OBJECT

public:
    VolumeKnobCard(const DeckTileContext &context, QWidget *parent = nullptr);
    ~VolumeKnobCard() override;

    void setPreview(const ActionButtonPreview &preview) override;
    const ActionButtonPreview &preview() const { return m_preview; }

    double rotation() const { return m_drive.rotation(); }
    double dragAccumulator() const { return m_drive.dragAccumulator(); }
    // "Tap: MUTE", in the language of the settings.
    QString caption() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool event(QEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void sendVolumeAction(const std::string &value);

    const DeckTileContext &m_context;
    ActionButtonPreview m_preview;
    bool m_hasPreview = false;
    QColor m_accent;
    VolumeKnobDrive m_drive;
    TapOrPan m_pointer;
    QPointF m_lastPosition;
};

} // namespace bruneld
