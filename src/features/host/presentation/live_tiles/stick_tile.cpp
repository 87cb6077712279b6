/*
 * Draws an eight-way stick and turns taps and drags on its square into key logic triggers. Drag
 * positions go to the stick drive, which looks up and dispatches triggers through the two
 * callbacks it was given and reports what changed; the tile answers with its highlight, haptics
 * and a delayed release. Painting takes one snapshot of the look, which also tells whether a
 * repaint is due, and draws it through cached layers.
 */
#include "features/host/presentation/live_tiles/stick_tile.h"

#include "app/app_strings.h"
#include "features/common/painters/blurred_light.h"
#include "features/common/painters/control_knob_paint.h"
#include "features/common/painters/live_tile_paint.h"
#include "features/host/presentation/live_tiles/key_logic_dispatch.h"
#include "features/host/presentation/tiles/tile_icon.h"
#include "platform/phone/haptics.h"
#include "shared/gestures/key_logic_trigger_target.h"
#include "shared/payloads/key_logic_payload.h"
#include "state/app_state_scope.h"

#include <QPainter>

namespace bruneld {

namespace {

using namespace std::chrono_literals;

constexpr MaterialIcon stickTileDot{
    .codePoint = 0, .name = "circle", .ligature = "circle", .style = MaterialIconStyle::filled};

} // namespace

// Takes the trigger names as the drive reports them, so "upRight" gives "UP-RIGHT". A name that is
// not in the table gives "CENTER".
QString desktopStickTriggerLabel(std::string_view direction)
{
    static const std::pair<std::string_view, const char *> labels[] = {
        {"up", "UP"},     {"upRight", "UP-RIGHT"},   {"right", "RIGHT"}, {"downRight", "DOWN-RIGHT"},
        {"down", "DOWN"}, {"downLeft", "DOWN-LEFT"}, {"left", "LEFT"},   {"upLeft", "UP-LEFT"},
    };
    for (const auto &[name, label] : labels)
        if (name == direction)
            return QString::fromLatin1(label);
    return QStringLiteral("CENTER");
}

// The drive's callbacks read the inputs when they run, so inputs replaced during a hold apply from
// the next trigger on.
StickTile::StickTile(AppStateScope &scope, QWidget *parent)
    : KeyLogicTile(scope, parent, 50, 6000ms, 240ms)
    , m_drive(
          scope.timers(),
          [this](std::string_view trigger) { return keyLogicHasTriggerTarget(inputs().action.payload, trigger); },
          [this](std::string_view trigger) {
              // this-> is needed because the constructor's parameter hides the method of that
              // name, and the lambda does not capture the parameter.
              dispatchDesktopKeyLogicTrigger(this->scope(), inputs().action, trigger, profileId());
          })
{
    setObjectName(QStringLiteral("desktopStickPreview"));
}

StickTile::~StickTile() = default;

QString StickTile::caption() const
{
    // The caption needs 38 pixels beside the square's side: a height of 150 with a side of 120
    // leaves 30, so it is dropped.
    if (inputs().compact || height() - side() < 38)
        return {};
    return pickText(scope(), QStringLiteral("8-way directional stick"), QStringLiteral("8方向スティック"));
}

// A tap goes straight to dispatch and leaves the drive alone, so it shows the highlight and
// schedules its end itself.
void StickTile::click()
{
    if (Haptics *feedback = haptics())
        feedback->mediumImpact();
    activate(true);
    scheduleRelease(180ms);
    dispatchDesktopKeyLogicTrigger(scope(), inputs().action, "tap", profileId());
}

void StickTile::dragStart(QPointF position)
{
    updateStick(position);
}

void StickTile::dragUpdate(QPointF position)
{
    updateStick(position);
}

void StickTile::updateStick(QPointF position)
{
    const double d = side();
    const Json &payload = inputs().action.payload;
    activate(false);
    // The position counts from the square's corner and the drive wants it from the centre. With a
    // side of 100, a pointer at (80, 50) is passed as (30, 0), with 18 as the length argument.
    // Dead zone and repeat time are read from the payload at each move.
    const KeyLogicStickDrive::Change change =
        m_drive.move(position - QPointF(d / 2, d / 2), 0.18 * d, keyLogicStickDeadZone(payload),
                     std::chrono::milliseconds(keyLogicStickRepeatMs(payload)));
    switch (change) {
    case KeyLogicStickDrive::Change::none:
        break;
    case KeyLogicStickDrive::Change::released:
        scheduleRelease(180ms);
        break;
    case KeyLogicStickDrive::Change::shown:
        activate(true);
        break;
    // Differs from a direction merely shown by its haptic click, which marks a trigger that went
    // out.
    case KeyLogicStickDrive::Change::sent:
        activate(true);
        if (Haptics *feedback = haptics())
            feedback->selectionClick();
        break;
    }
    squareChanged();
}

void StickTile::dragEnd()
{
    // Reset before squareChanged, so the look compared there no longer has the held direction.
    m_drive.reset();
    scheduleRelease(180ms);
    squareChanged();
}

// The one place where the moving values are gathered, so the change test and the painting cannot
// disagree on what counts.
StickTile::Look StickTile::look() const
{
    return {.surface = {.accent = inputs().accent,
                        .ambientPhase = ambient(),
                        .interaction = interaction(),
                        .pulse = pulse(),
                        .deadZone = keyLogicStickDeadZone(inputs().action.payload),
                        .activeDirection = m_drive.activeTrigger()},
            .knob = m_drive.knobOffset()};
}

bool StickTile::squareLookChanged()
{
    const Look now = look();
    if (now == m_paintedLook)
        return false;
    // Remembered at once, so asking again without a change gives false. paintSquare stores the
    // look too, as a paint may come for other reasons.
    m_paintedLook = now;
    return true;
}

void StickTile::paintSquare(QPainter &painter, const QRectF &square)
{
    const Look now = look();
    m_paintedLook = now;
    // Compactness and the icon generation are not part of Look but alter the picture, so they are
    // added here.
    const SquareKey key{.look = now, .square = square, .compact = inputs().compact, .icon = iconGeneration()};
    // A pad that moves from frame to frame is drawn in its layers; one that stays is kept whole.
    // The glows reach past the square: the pictures are the whole widget, which clips them anyway.
    m_picture.draw(painter, QRectF(rect()), key, [&](QPainter &picture) { drawSquare(picture, square, now); });
}

// Paints three layers from back to front. The base and the knob are cached; the motion between
// them is painted each time. While just the ambient phase runs, both cached pictures are reused. A
// new value read by a cached layer must go into its key.
void StickTile::drawSquare(QPainter &painter, const QRectF &square, const Look &now)
{
    const KeyLogicLightsKey base{.accent = now.surface.accent,
                                 .interaction = now.surface.interaction,
                                 .pulse = now.surface.pulse,
                                 .square = square,
                                 .deadZone = now.surface.deadZone};
    m_basePicture.draw(painter, QRectF(rect()), base,
                       [&](QPainter &picture) { paintStickSurfaceBase(picture, square, now.surface); });
    paintStickSurfaceMotion(painter, square, now.surface);
    // The knob's key includes the base's, since its glow and size follow the same accent,
    // interaction, pulse and square.
    const KnobKey knob{.lights = base,
                       .direction = now.surface.activeDirection,
                       .knob = now.knob,
                       .compact = inputs().compact,
                       .icon = iconGeneration()};
    m_knobPicture.draw(painter, QRectF(rect()), knob, [&](QPainter &picture) { drawKnob(picture, square, now); });
}

void StickTile::drawKnob(QPainter &painter, const QRectF &square, const Look &now)
{
    const double d = square.width();
    const double e = now.surface.interaction;
    const double s = now.surface.pulse;
    const QColor accent = inputs().accent;
    const bool compact = inputs().compact;

    if (now.surface.activeDirection)
        paintTilePill(painter, square.topRight() + QPointF(-6, 6),
                      desktopStickTriggerLabel(*now.surface.activeDirection), accent,
                      {.fontSize = compact ? 8.0 : 9.0});

    const QPointF c = square.center();
    if (TileIcon *tileIcon = icon()) {
        const double size = d * (compact ? 0.28 : 0.36);
        painter.save();
        // Opacity goes from 0.72 at rest to 0.86 at an interaction of 1.
        painter.setOpacity(0.14 * e + 0.72);
        tileIcon->paint(painter, QRectF(c.x() - size / 2, c.y() - size / 2, size, size), Qt::white);
        painter.restore();
    }

    const double k = 0.24 * d;
    const QPointF knob = c + now.knob;
    // The glow is painted before the knob so that it lies beneath it. With a square of 100, k is
    // 24 and the first size is 20.6 at rest, 24.6 at an interaction of 1; the second grows from 9
    // to 26 when interaction and pulse are both 1.
    paintBlurredDisc(painter, knob, 1.55 * k / 2 + 4 * e + 2, (20 * e + 18 + 14 * s) / 2,
                     withAlpha(accent, 0.22 * e + 0.18 + 0.14 * s));
    paintControlKnob(painter, knob, k,
                     {.accent = accent,
                      .scale = 1 + 0.04 * e + 0.03 * s,
                      .shine = ControlKnobLook::Shine{},
                      .flatAlpha = 0,
                      .rimAlpha = 0.16 * e + 0.22,
                      .rimWidth = 1,
                      .icon = stickTileDot,
                      .iconFraction = 0.28,
                      .iconColour = withAlpha(Qt::white, 0.8)});
}

} // namespace bruneld
