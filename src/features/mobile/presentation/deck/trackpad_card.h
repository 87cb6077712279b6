#pragma once

// The phone's trackpad tile: every touch on its surface goes to its own gesture recogniser,
// whose commands it carries out: pointer motion, scrolling and the dragged button go to the
// host as trackpadEvent bodies; named gestures run the tile's action with a trigger or, for a
// plain trackpad, go to the host as gesture events; notable commands show a short status word.
// Fingers are touch points; a plain mouse is pointer 0.

#include "app/cached_painting.h"
#include "features/common/animation/tile_animation.h"
#include "features/mobile/presentation/deck/deck_tile_view.h"
#include "features/mobile/view_models/tile_face_layout.h"
#include "shared/gestures/magic_trackpad_state_machine.h"

#include <QColor>
#include <QTouchEvent>

#include <memory>
#include <set>

namespace bruneld {

class TimerHandle;

class KeyLogicTrackpadCard final : public DeckTileView
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds statusHold{820};

    KeyLogicTrackpadCard(const DeckTileContext &context, QWidget *parent = nullptr);
    ~KeyLogicTrackpadCard() override;

    void setPreview(const ActionButtonPreview &preview) override;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // The tests' reach into what no owner of it calls.
    friend struct KeyLogicTrackpadCardParts;

    // Where the icon, the label and the status go inside the frame now.
    TileFace face() const;

    const ActionButtonPreview &preview() const { return m_preview; }
    // The word the tile shows: the last command's for a moment, else whether it is live.
    QString status() const;
    double pulse() const;

    const MagicTrackpadStateMachine &recogniser() const { return *m_trackpad; }
    // How often the kept picture was made, for tests.
    int pictureRenders() const { return m_picture.renders(); }

    static constexpr std::chrono::milliseconds secondaryClickDelay{300};

    using Time = MagicTrackpadStateMachine::Time;

    std::unique_ptr<MagicTrackpadStateMachine> createTrackpadStateMachine() const;
    void handleTouch(QTouchEvent *event);
    void handleTrackpadCommands(const MagicTrackpadCommands &commands);
    void sendHostEvent(const Json &body, const std::optional<std::string> &label);
    void sendTrigger(const std::string &trigger, const QString &label);
    void handleTwoFingerTap(const std::optional<std::string> &label);
    void cancelPendingSecondaryClick();
    void setStatus(const QString &text);
    // Lets go of what the host holds for this tile (a pressed button, a running scroll) and
    // forgets the fingers: the tile goes, hides, loses its input, or its recogniser changes.
    void releaseHeld();
    void paintSurface(QPainter &painter, const QRectF &rect, double pulse) const;
    void paintTile(QPainter &painter, double pulse) const;

    const DeckTileContext &m_context;
    ActionButtonPreview m_preview;
    bool m_hasPreview = false;
    QColor m_accent;
    std::unique_ptr<MagicTrackpadStateMachine> m_trackpad;
    QSizeF m_surfaceSize{0, 0};
    QString m_status; // empty: idle
    bool m_connected = false;
    std::unique_ptr<TimerHandle> m_statusResetTimer;
    std::unique_ptr<TimerHandle> m_pendingSecondaryClickTimer;
    TileAnimation m_pulse;
    // Everything the tile shows; the size is the picture's own.
    struct PictureKey
    {
        QRgb accent = 0;
        double pulse = 0;
        std::string label;
        QString status;
        bool disabled = false;
        bool operator==(const PictureKey &) const = default;
    };
    CachedPainting<PictureKey> m_picture;
    std::set<int> m_touchPointers;
    bool m_mouseDown = false;
    Time m_lastEventTime{0};
    // What the host was sent and not yet released, so a release goes out exactly for those.
    bool m_hostButtonDown = false;
    bool m_hostScrolling = false;
};

} // namespace bruneld
