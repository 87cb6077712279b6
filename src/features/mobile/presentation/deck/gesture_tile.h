#pragma once

// What the phone's gesture tiles (stick, wheel, trackpad, volume knob) share: how a key-logic
// trigger is sent for the tile's own action, the tile's lights (ambient loop, backlight, pulse)
// with their delayed release, the cards' preview and tap-or-pan pointer, and the frame and label
// they are drawn in.

#include "app/paint_helpers.h"
#include "features/common/animation/tile_animation.h"
#include "features/mobile/presentation/deck/deck_tile_view.h"
#include "features/mobile/view_models/tile_face_layout.h"
#include "shared/payloads/dashboard_records.h"

#include <QColor>
#include <QFont>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

class QEvent;
class QHideEvent;
class QMouseEvent;
class QPainter;
class QShowEvent;

namespace bruneld {

class AppStateScope;
class Haptics;
class TimerHandle;

// Whether the trigger has anywhere to go: an action named for it in the payload (diagonals
// fall back to their sides), or any trigger of the plain trackpad use case.
bool hasKeyLogicTriggerTarget(const ActionButtonPreview &preview, std::string_view trigger);

// Runs the tile's own action with {"trigger": name}; nothing for a disabled action or a
// trigger without a target, and nothing without a peer session.
void dispatchKeyLogicTrigger(AppStateScope &scope, const ActionButtonPreview &preview, std::string_view trigger);

Haptics *phoneHaptics(AppStateScope &scope);

// The deck's accent for the tile's colour.
QColor gestureTileAccent(const ActionButtonPreview &preview);

// Ambient phase a (looping), backlight i (eased) and pulse p = sin(pi t), on the scope's clock.
class GestureTileLights
{
public:
    struct Timing
    {
        std::chrono::milliseconds ambientCycle;
        std::chrono::milliseconds interactionForward;
        std::chrono::milliseconds interactionBack;
        std::chrono::milliseconds pulse;
    };

    // onFrame runs whenever a light moved; keepsLit is asked when a release falls due.
    GestureTileLights(TimerSource &timers, Timing timing, std::function<void()> onFrame,
                      std::function<bool()> keepsLit);
    ~GestureTileLights();

    double ambient() const { return m_ambient.value(); }
    double interaction() const;
    double pulse() const;

    // Cancels a pending release, runs the backlight up and the ambient loop; a pulse from 0
    // when asked.
    void activate(bool pulse);
    void restartPulse();
    // After the delay, unless keepsLit: the backlight fades and the ambient motion stops.
    void scheduleRelease(std::chrono::milliseconds delay);
    // No frames while the tile is hidden.
    void setPaused(bool paused);

private:
    // The tests' reach into what no owner of it calls.
    friend struct GestureTileLightsParts;

    bool releasePending() const;

    void release();

    TimerSource &m_timers;
    Timing m_timing;
    std::function<bool()> m_keepsLit;
    TileAnimation m_ambient;
    TileAnimation m_interaction;
    TileAnimation m_pulse;
    std::unique_ptr<TimerHandle> m_releaseTimer;
};

// One pointer's tap or pan: a pan starts once the pointer has moved the platform's drag
// distance from where it went down; the pan's start is that first position.
class TapOrPan
{
public:
    void press(QPointF position);
    // True when this move starts the pan (the caller then starts at pressPosition()).
    bool move(QPointF position);
    // What the release ends: a tap when no pan started.
    enum class End { none, tap, pan };
    End release();
    // The pointer is gone without a release (hidden, lost grab): a pan under way ends.
    bool cancel();

    bool isDown() const { return m_down; }
    bool isPanning() const { return m_panning; }
    QPointF pressPosition() const { return m_pressPosition; }

private:
    bool m_down = false;
    bool m_panning = false;
    QPointF m_pressPosition;
};

// A gesture tile's preview and its one left-button pointer: a tap, or a pan that ends on
// release, on a lost grab or when the tile hides. The card says what each of them does.
class GestureCard : public DeckTileView
{
    Q_OBJECT

public:
    void setPreview(const ActionButtonPreview &preview) final;

protected:
    GestureCard(const DeckTileContext &context, QWidget *parent);

    virtual void tapped() {}
    // From where the pointer went down, before the first panMoved.
    virtual void panStarted(QPointF) {}
    virtual void panMoved(QPointF) {}
    virtual void panEnded() {}
    // A gesture still held without the pointer (a held direction, a turn); hiding ends it too.
    virtual bool holdsGesture() const { return false; }

    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool event(QEvent *event) override;
    void hideEvent(QHideEvent *event) override;

    const DeckTileContext &m_context;
    ActionButtonPreview m_preview;
    QColor m_accent;
    TapOrPan m_pointer;

private:
    // The tests' reach into what no owner of it calls.
    friend struct GestureCardParts;

    const ActionButtonPreview &preview() const { return m_preview; }

    bool m_hasPreview = false;
};

// A gesture card with lights: they keep lit while the gesture is held and pause while hidden,
// and the gesture also ends when the window loses focus.
class LitGestureCard : public GestureCard
{
    Q_OBJECT

public:
    const GestureTileLights &lights() const { return m_lights; }

protected:
    LitGestureCard(const DeckTileContext &context, QWidget *parent, GestureTileLights::Timing timing);

    // A light moved: repaint when it changes what is drawn.
    virtual void lightsMoved() = 0;

    void hideEvent(QHideEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

    GestureTileLights m_lights;
};

// The frame: a dark rounded rectangle (clipping what follows is the caller's), a border of
// the accent at borderOpacity, a shadow of the accent at shadowOpacity with that blur, and a
// soft highlight that brightens with the pulse.
struct GestureFrameLook
{
    QColor accent;
    double radius = 24;
    double borderOpacity = 0.3;
    double shadowOpacity = 0.13;
    double shadowBlur = 12;
    double pulse = 0;
};
void paintGestureTileFrame(QPainter &painter, const QRectF &rect, const GestureFrameLook &look);
// A control card's frame 1 px inside `cell`, then the painter saved and clipped to the rounded
// inside of the frame, which it returns: the caller restores the painter once it has drawn there.
QRectF paintClippedGestureTileFrame(QPainter &painter, const QRectF &cell, const GestureFrameLook &look);

// The stick's and wheel's label (heavy) and caption (small, dimmed) type.
QFont gestureLabelFont();
QFont gestureCaptionFont();

// The label in white and the caption dimmed where the face puts them: centred under the
// control, or from the left beside it.
struct GestureTexts
{
    QString label;
    QFont labelFont = gestureLabelFont();
    QString caption;
    QFont captionFont = gestureCaptionFont();
    double captionOpacity = 0.62;
};
GestureTexts gestureTexts(const QString &label, const QString &caption = QString());
void paintGestureTexts(QPainter &painter, const TileFace &face, const GestureTexts &texts);

} // namespace bruneld
