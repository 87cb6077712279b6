#pragma once

// What the wheel and the stick tile share: the square they draw in and size from the space
// they get, the label under it, the three lights (ambient loop, interaction, pulse), the
// delayed release, and the pointer inside the square (click or drag; a hold that loses the
// pointer ends as a cancel). Outside the square the pointer goes on to the owning tile.

#include "features/common/animation/tile_animation.h"
#include "features/host/presentation/live_tiles/live_tile_content.h"

#include <QColor>
#include <QPointer>
#include <QRectF>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace bruneld {

class Haptics;
class PointerHoldWatch;
class TileIcon;
class TimerHandle;

// The square's side for the space given: reserve 34 when compact, else the tile's own; clamped
// to 60..98 (compact) or 76..132, so it may be larger than a very small space.
double keyLogicTileSide(double maxWidth, double maxHeight, bool compact, double regularReserve);

// What the lights under a stick's pad or a wheel's dial follow: while they drift, that layer is
// one kept picture.
struct KeyLogicLightsKey
{
    QColor accent;
    double interaction = 0;
    double pulse = 0;
    QRectF square;
    double deadZone = 0; // the stick's
    bool operator==(const KeyLogicLightsKey &) const = default;
};

class KeyLogicTile : public LiveTileContent
{
    Q_OBJECT

public:
    void setInputs(const LiveTileInputs &inputs) override;
    bool takesPointerAt(QPointF position) const override;

    // The D x D square within the widget.
    QRectF squareRect() const;
    double side() const;
    // The lights as they are now: a (ambient), e (eased interaction), s (pulse).
    double ambient() const { return m_ambient.value(); }
    double interaction() const;
    double pulse() const;

protected:
    // The line under the label (the stick's caption); none by default.
    virtual QString caption() const { return {}; }

    KeyLogicTile(AppStateScope &scope, QWidget *parent, double regularReserve, std::chrono::milliseconds ambientCycle,
                 std::chrono::milliseconds interactionBack);
    ~KeyLogicTile() override;

    // Pointer positions are within the square.
    virtual void click() = 0;
    virtual void dragStart(QPointF position) = 0;
    virtual void dragUpdate(QPointF position) = 0;
    virtual void dragEnd() = 0; // also for a cancel
    virtual void paintSquare(QPainter &painter, const QRectF &square) = 0;
    // Whether the lights or the drawing changed since the last paint: repaints only then.
    virtual bool squareLookChanged() = 0;

    const LiveTileInputs &inputs() const { return m_inputs; }
    std::optional<std::string> profileId() const;
    AppStateScope &scope() const { return m_scope; }
    Haptics *haptics() const;
    TileIcon *icon() const { return m_icon.get(); }
    // Counts the icon's changes (another icon, a picture loaded, an animation's frame), for
    // the square's cached picture.
    int iconGeneration() const { return m_iconGeneration; }

    // Interaction forward, ambient looping; a pulse from 0 when asked.
    void activate(bool pulse);
    void restartPulse();
    void scheduleRelease(std::chrono::milliseconds delay);
    // Whether a drag is under way (for the release: it waits for the drag to end).
    virtual bool keepsLit() const { return m_dragging; }
    void squareChanged();

    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    // The tests' reach into what no owner of it calls.
    friend struct KeyLogicTileParts;

    bool isHolding() const { return m_dragging; }

    // A move beyond this from the press is a drag rather than a click.
    static constexpr double dragSlop = 2;

    void endHold(bool cancelled);
    void release();
    void pauseLights(bool paused);

    AppStateScope &m_scope;
    LiveTileInputs m_inputs;
    std::shared_ptr<TileIcon> m_icon;
    QMetaObject::Connection m_iconRepaint;
    int m_iconGeneration = 0;
    double m_regularReserve;
    std::chrono::milliseconds m_ambientCycle;
    std::chrono::milliseconds m_interactionBack;
    TileAnimation m_ambient;
    TileAnimation m_interaction;
    TileAnimation m_pulse;
    std::unique_ptr<TimerHandle> m_releaseTimer;

    bool m_pressed = false;
    bool m_dragging = false;
    QPointF m_pressPosition;
    QPointer<PointerHoldWatch> m_hold;
};

} // namespace bruneld
