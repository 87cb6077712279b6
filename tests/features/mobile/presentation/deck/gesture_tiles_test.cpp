// The phone's stick, wheel and volume knob tiles on a real session, each 200 x 200 on its own:
// a manual clock drives repeats and fades, and the host's recorded input shows what arrived.

#include "features/mobile/presentation/deck/deck_fixture.h"
#include "features/mobile/presentation/deck/gesture_tile_parts.h"
#include "features/mobile/presentation/deck/stick_card_parts.h"
#include "features/mobile/presentation/deck/trackpad_card_parts.h"
#include "features/mobile/presentation/deck/volume_knob_card_parts.h"
#include "features/mobile/presentation/deck/wheel_card_parts.h"

#include "features/mobile/presentation/deck/stick_card.h"
#include "features/mobile/presentation/deck/trackpad_card.h"
#include "features/mobile/presentation/deck/volume_knob_card.h"
#include "features/mobile/presentation/deck/wheel_card.h"
#include "features/mobile/presentation/tiles/synced_image_loader.h"

#include "support/image_difference.h"

#include <QMouseEvent>

#include <cmath>
#include <functional>
#include <numbers>

namespace bruneld::test {
namespace {

using namespace std::chrono_literals;

constexpr double pi = std::numbers::pi;

class GestureTileTest : public DeckTest
{
protected:
    GestureTileTest()
        : context{.scope = scope,
                  .images = images,
                  .hooks = {},
                  .tapAction = nullptr,
                  .snapshot = [this]() -> const MobileDashboardSnapshot & { return snapshot; }}
    {
    }

    ~GestureTileTest() override { tile.reset(); }

    // The host's deck holds the tile's action and the keys its triggers name.
    void startSession(ActionDefinition action)
    {
        useDeck({std::move(action), keyAction("act-up", "up"), keyAction("act-upright", "pageup"),
                 keyAction("act-cw", "right"), keyAction("act-ccw", "left"), keyAction("act-tap", "enter")},
                2, 3);
        connectAndShow({390, 600});
        automation.clear();
    }

    ActionButtonPreview previewOf(const std::string &id) const
    {
        for (const ActionButtonPreview &preview : phone->toSnapshot().actions)
            if (preview.id == id)
                return preview;
        ADD_FAILURE() << "no preview " << id;
        return {};
    }

    template <typename Tile>
    Tile *place(const ActionButtonPreview &preview)
    {
        auto *made = new Tile(context);
        tile.reset(made);
        made->resize(200, 200);
        made->setPreview(preview);
        made->show();
        return made;
    }

    void mouse(QEvent::Type type, QPointF at)
    {
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, at, tile->mapToGlobal(at), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(tile.get(), &event);
    }
    void press(QPointF at) { mouse(QEvent::MouseButtonPress, at); }
    void moveTo(QPointF at) { mouse(QEvent::MouseMove, at); }
    void release(QPointF at) { mouse(QEvent::MouseButtonRelease, at); }

    static QPointF centre() { return {100, 100}; }
    // A point at that angle about the centre (degrees, clockwise on the screen).
    static QPointF onCircle(double degrees, double radius = 80)
    {
        return centre() + QPointF(std::cos(degrees * pi / 180), std::sin(degrees * pi / 180)) * radius;
    }

    std::vector<std::string> hostInput()
    {
        roundTrip();
        std::vector<std::string> lines = automation.lines();
        automation.clear();
        return lines;
    }

    SyncedImageLoader images;
    MobileDashboardSnapshot snapshot;
    DeckTileContext context;
    std::unique_ptr<QWidget> tile;
};

ActionDefinition stickAction(Json extra = Json::object())
{
    Json payload{{"controlSurface", "stick3d"}, {"upActionId", "act-up"}, {"upRightActionId", "act-upright"}};
    payload.update(extra);
    return deckAction("act-stick", "Stick", ActionKind::keyLogic, payload);
}

TEST_F(GestureTileTest, StickDirectionsFollowTheDeadZoneAndTheRim)
{
    startSession(stickAction());
    auto *stick = place<KeyLogicStickCard>(previewOf("act-stick"));
    // r = 0.22 x 200 = 44; the dead zone 0.26 x 44 = 11.44.
    press(centre());
    moveTo(centre() + QPointF(0, -11));
    EXPECT_EQ(KeyLogicStickCardParts::activeTrigger(*stick), std::nullopt);
    EXPECT_EQ(stick->knobOffset(), QPointF(0, -11));
    EXPECT_TRUE(KeyLogicStickCardParts::caption(*stick).isEmpty());
    moveTo(centre() + QPointF(0, -12));
    EXPECT_EQ(KeyLogicStickCardParts::activeTrigger(*stick), "up");
    EXPECT_EQ(KeyLogicStickCardParts::caption(*stick), "UP");
    moveTo(centre() + QPointF(0, -300));
    EXPECT_EQ(stick->knobOffset(), QPointF(0, -44)) << "held on the rim";
    EXPECT_EQ(KeyLogicStickCardParts::activeTrigger(*stick), "up");
    moveTo(centre() + QPointF(-300, 0));
    EXPECT_EQ(KeyLogicStickCardParts::activeTrigger(*stick), "left");
    EXPECT_EQ(KeyLogicStickCardParts::caption(*stick), "LEFT") << "shown without a target";
    EXPECT_FALSE(KeyLogicStickCardParts::isRepeating(*stick));
    release(centre() + QPointF(-300, 0));
    EXPECT_EQ(stick->knobOffset(), QPointF(0, 0));
    EXPECT_TRUE(KeyLogicStickCardParts::caption(*stick).isEmpty());
    EXPECT_EQ(hostInput(), std::vector<std::string>{"sendKeystroke(up)"});
    EXPECT_EQ(haptics.calls, std::vector<std::string>{"selection"}) << "none for the direction without a target";
}

TEST_F(GestureTileTest, AHeldStickDirectionRepeatsUntilItChangesOrLifts)
{
    startSession(stickAction());
    auto *stick = place<KeyLogicStickCard>(previewOf("act-stick"));
    press(centre());
    moveTo(centre() + QPointF(0, -30));
    EXPECT_EQ(hostInput(), std::vector<std::string>{"sendKeystroke(up)"});
    for (int tick = 1; tick <= 3; ++tick) {
        phoneTimers.advance(159ms);
        EXPECT_TRUE(hostInput().empty());
        phoneTimers.advance(1ms);
        EXPECT_EQ(hostInput(), std::vector<std::string>{"sendKeystroke(up)"}) << "at " << 160 * tick << " ms";
    }

    // On to up-right: sent at once with one more click, and repeated in its place.
    moveTo(centre() + QPointF(25, -25));
    EXPECT_EQ(hostInput(), std::vector<std::string>{"sendKeystroke(pageup)"});
    EXPECT_EQ(haptics.calls, (std::vector<std::string>{"selection", "selection"}));
    phoneTimers.advance(160ms);
    EXPECT_EQ(hostInput(), std::vector<std::string>{"sendKeystroke(pageup)"});

    release(centre() + QPointF(25, -25));
    EXPECT_FALSE(KeyLogicStickCardParts::isRepeating(*stick));
    EXPECT_EQ(stick->knobOffset(), QPointF(0, 0));
    // The light fades 180 ms after the release.
    phoneTimers.advance(179ms);
    EXPECT_TRUE(GestureTileLightsParts::releasePending(stick->lights()));
    phoneTimers.advance(1ms);
    EXPECT_FALSE(GestureTileLightsParts::releasePending(stick->lights()));
    phoneTimers.advance(240ms);
    EXPECT_EQ(stick->lights().interaction(), 0);
    phoneTimers.advance(1s);
    EXPECT_TRUE(hostInput().empty());
}

// The knob at full travel and the caption under the label stay inside the cell, portrait and
// landscape; a roomy cell keeps the full sizes.
TEST(StickCardLayoutTest, PadKnobAndCaptionFitTheCell)
{
    const double label = QFontMetricsF(gestureLabelFont()).height();
    const double caption = QFontMetricsF(gestureCaptionFont()).height();
    for (const QSizeF size : {QSizeF(107, 112), QSizeF(180, 96), QSizeF(120, 80), QSizeF(260, 260)}) {
        const TileFace face = tileFaceLayout(size, stickFaceParts(size, 1, label, caption));
        const double travel = keyLogicPhoneStickRadius(size) * face.scale * 1.5;
        const std::string name = std::to_string(int(size.width())) + "x" + std::to_string(int(size.height()));
        EXPECT_GE(face.control.center().y() - travel, 4) << name << ": the knob leaves the top";
        const double bottom = std::max(face.label.bottom(), face.caption.bottom());
        EXPECT_LE(bottom, size.height() - 4) << name << ": the caption is cut";
        EXPECT_GT(face.control.height(), 0) << name;
    }
    EXPECT_EQ(tileFaceLayout({260, 260}, stickFaceParts({260, 260}, 1, label, caption)).scale, 1);
}

TEST_F(GestureTileTest, StickRepeatPeriodIsClampedAndHidingEndsTheHold)
{
    startSession(stickAction());
    const ActionButtonPreview preview = previewOf("act-stick");
    for (const auto &[repeatMs, period] : {std::pair{Json("5"), 40ms}, std::pair{Json(5000), 1000ms}}) {
        SCOPED_TRACE(repeatMs.dump());
        ActionButtonPreview changed = preview;
        changed.payload["repeatMs"] = repeatMs;
        auto *stick = place<KeyLogicStickCard>(changed);
        press(centre());
        moveTo(centre() + QPointF(0, -30));
        EXPECT_EQ(hostInput().size(), 1u);
        phoneTimers.advance(period - 1ms);
        EXPECT_TRUE(hostInput().empty());
        phoneTimers.advance(1ms);
        EXPECT_EQ(hostInput().size(), 1u);
        // Nothing repeats on unseen.
        stick->hide();
        EXPECT_FALSE(KeyLogicStickCardParts::isRepeating(*stick));
        EXPECT_EQ(stick->knobOffset(), QPointF(0, 0));
        phoneTimers.advance(5s);
        EXPECT_TRUE(hostInput().empty());
    }
}

TEST_F(GestureTileTest, AStickHeldWhileItsWindowGoesInactiveStops)
{
    startSession(stickAction());
    auto *stick = place<KeyLogicStickCard>(previewOf("act-stick"));
    stick->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(stick));
    press(centre());
    moveTo(centre() + QPointF(0, -30));
    ASSERT_TRUE(KeyLogicStickCardParts::isRepeating(*stick));

    // The release goes to the other window: this one never hears of it.
    QWidget other;
    other.resize(100, 100);
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    EXPECT_FALSE(KeyLogicStickCardParts::isRepeating(*stick));
    EXPECT_EQ(KeyLogicStickCardParts::activeTrigger(*stick), std::nullopt);
    hostInput();
    phoneTimers.advance(1s);
    EXPECT_TRUE(hostInput().empty());
}

TEST_F(GestureTileTest, StickTapAlwaysBumpsAndSendsOnlyWithATargetWhileEnabled)
{
    startSession(stickAction({{"tapActionId", "act-tap"}}));
    ActionButtonPreview preview = previewOf("act-stick");
    auto *stick = place<KeyLogicStickCard>(preview);
    press(centre());
    release(centre());
    EXPECT_EQ(hostInput(), std::vector<std::string>{"sendKeystroke(enter)"});

    preview.disabled = true;
    stick->setPreview(preview);
    press(centre());
    release(centre());
    press(centre());
    moveTo(centre() + QPointF(0, -30));
    phoneTimers.advance(500ms);
    release(centre() + QPointF(0, -30));
    EXPECT_TRUE(hostInput().empty()) << "a disabled tile sends nothing";

    preview = previewOf("act-stick");
    preview.payload.erase("tapActionId");
    stick->setPreview(preview);
    press(centre());
    release(centre());
    EXPECT_TRUE(hostInput().empty());
    EXPECT_EQ(haptics.calls, (std::vector<std::string>{"medium", "medium", "selection", "medium"}));
}

ActionDefinition wheelAction(Json extra = Json::object())
{
    Json payload{{"controlSurface", "wheel"}, {"clockwiseActionId", "act-cw"}, {"counterClockwiseActionId", "act-ccw"}};
    payload.update(extra);
    return deckAction("act-wheel", "Wheel", ActionKind::keyLogic, payload);
}

TEST_F(GestureTileTest, WheelStepsSpendTheTurnInThresholds)
{
    startSession(wheelAction());
    auto *wheel = place<KeyLogicWheelCard>(previewOf("act-wheel"));
    press(onCircle(0));
    moveTo(onCircle(40));
    EXPECT_EQ(hostInput(), (std::vector<std::string>{"sendKeystroke(right)", "sendKeystroke(right)"}));
    EXPECT_NEAR(KeyLogicWheelCardParts::accumulatedDegrees(*wheel), 4, 1e-6);
    moveTo(onCircle(30));
    EXPECT_TRUE(hostInput().empty());
    EXPECT_NEAR(KeyLogicWheelCardParts::accumulatedDegrees(*wheel), -6, 1e-6);
    moveTo(onCircle(17.9));
    EXPECT_EQ(hostInput(), std::vector<std::string>{"sendKeystroke(left)"});
    EXPECT_EQ(haptics.calls.size(), 3u);

    release(onCircle(17.9));
    EXPECT_EQ(KeyLogicWheelCardParts::accumulatedDegrees(*wheel), 0);

    // Across the left of the centre: a small turn, not nearly a whole one. Lifting then loses
    // the 11 degrees, so two more turns of 15 send nothing.
    press(onCircle(170));
    moveTo(onCircle(179));
    const double before = wheel->rotation();
    moveTo(onCircle(-179));
    EXPECT_NEAR(wheel->rotation() - before, 2 * pi / 180, 1e-6);
    EXPECT_NEAR(KeyLogicWheelCardParts::accumulatedDegrees(*wheel), 11, 1e-6);
    release(onCircle(-179));
    for (int drag = 0; drag < 2; ++drag) {
        press(onCircle(0));
        moveTo(onCircle(15));
        release(onCircle(15));
    }
    EXPECT_TRUE(hostInput().empty());

    // Hidden mid-turn: the drag ends there, as a lift would.
    press(onCircle(0));
    moveTo(onCircle(15));
    wheel->hide();
    EXPECT_FALSE(KeyLogicWheelCardParts::isDragging(*wheel));
    EXPECT_EQ(KeyLogicWheelCardParts::accumulatedDegrees(*wheel), 0);
}

// A half turn as a mouse makes it, on whole pixels from the press to the opposite side, is ten
// steps of 18 degrees: counted from the press, with nothing lost to rounding at the end.
TEST_F(GestureTileTest, AHalfTurnFromThePressIsTenSteps)
{
    startSession(wheelAction());
    place<KeyLogicWheelCard>(previewOf("act-wheel"));
    for (const double sign : {1.0, -1.0}) {
        const auto pixel = [](QPointF point) { return QPointF(std::round(point.x()), std::round(point.y())); };
        press(pixel(onCircle(0)));
        for (int degrees = 3; degrees <= 180; degrees += 3)
            moveTo(pixel(onCircle(sign * degrees)));
        release(pixel(onCircle(sign * 180)));
        const std::vector<std::string> sent = hostInput();
        EXPECT_EQ(sent, std::vector<std::string>(10, sign > 0 ? "sendKeystroke(right)" : "sendKeystroke(left)"));
    }
}

TEST_F(GestureTileTest, WheelThresholdClampsAndUntargetedSteps)
{
    startSession(wheelAction({{"stepThreshold", 3}, {"counterClockwiseActionId", ""}}));
    auto *wheel = place<KeyLogicWheelCard>(previewOf("act-wheel"));
    press(onCircle(0));
    moveTo(onCircle(13));
    EXPECT_EQ(hostInput().size(), 2u) << "3 acts as 6";
    moveTo(onCircle(-11));
    EXPECT_TRUE(hostInput().empty()) << "steps without a target are spent silently";
    EXPECT_NEAR(KeyLogicWheelCardParts::accumulatedDegrees(*wheel), -5, 1e-6);
    EXPECT_EQ(haptics.calls.size(), 2u);
    release(onCircle(-11));

    ActionButtonPreview preview = previewOf("act-wheel");
    preview.payload["stepThreshold"] = 200;
    wheel->setPreview(preview);
    press(onCircle(0));
    moveTo(onCircle(95));
    EXPECT_TRUE(hostInput().empty());
    moveTo(onCircle(97));
    EXPECT_EQ(hostInput().size(), 1u) << "200 acts as 96";
    release(onCircle(97));

    preview.disabled = true;
    wheel->setPreview(preview);
    press(onCircle(0));
    moveTo(onCircle(100));
    release(onCircle(100));
    EXPECT_TRUE(hostInput().empty());
    EXPECT_EQ(haptics.calls.size(), 4u) << "a disabled wheel still clicks for targeted steps";
}

TEST_F(GestureTileTest, WheelTapSendsWithATargetAndFadesAfter260Ms)
{
    startSession(wheelAction({{"tapActionId", "act-tap"}}));
    auto *wheel = place<KeyLogicWheelCard>(previewOf("act-wheel"));
    press(centre());
    release(centre());
    EXPECT_EQ(hostInput(), std::vector<std::string>{"sendKeystroke(enter)"});
    EXPECT_EQ(haptics.calls, std::vector<std::string>{"selection"});
    phoneTimers.advance(259ms);
    EXPECT_EQ(wheel->lights().interaction(), 1);
    EXPECT_TRUE(GestureTileLightsParts::releasePending(wheel->lights()));
    phoneTimers.advance(1ms);
    EXPECT_FALSE(GestureTileLightsParts::releasePending(wheel->lights()));
    phoneTimers.advance(260ms);
    EXPECT_EQ(wheel->lights().interaction(), 0);

    ActionButtonPreview preview = previewOf("act-wheel");
    preview.payload["tapActionId"] = "  ";
    wheel->setPreview(preview);
    press(centre());
    release(centre());
    EXPECT_TRUE(hostInput().empty());
    EXPECT_TRUE(GestureTileLightsParts::releasePending(wheel->lights())) << "lit all the same";
}

// The knob's kind never survives JSON: its preview is made here, for a host volume action.
ActionButtonPreview knobPreview(Json payload, bool disabled = false)
{
    return {.id = "act-knob",
            .label = "Knob",
            .color = 0xFF4CAF50,
            .kind = "volumeKnob",
            .disabled = disabled,
            .payload = std::move(payload)};
}

TEST_F(GestureTileTest, VolumeKnobStepsEvery14PixelsAndTapsItsValue)
{
    startSession(deckAction("act-knob", "Knob", ActionKind::volume));
    auto *knob = place<VolumeKnobCard>(knobPreview(Json::object()));

    struct Row
    {
        const char *name;
        std::vector<QPointF> drags; // each a drag of its own from the centre
        std::vector<std::string> sent;
    };
    const Row rows[] = {
        {"10 right, 5 up: one step, nothing left", {{10, -5}}, {"sendVolumeAction(up, 2)"}},
        {"40 right: one step", {{40, 0}}, {"sendVolumeAction(up, 2)"}},
        {"exactly 14 left", {{-14, 0}}, {"sendVolumeAction(down, 2)"}},
        {"20 right, 20 down: no turn", {{20, 20}}, {}},
        {"10, then 4 more in a second drag", {{10, 0}, {-6, -10}}, {"sendVolumeAction(up, 2)"}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        knob->setPreview(knobPreview(Json{{"row", row.name}}));
        const double startRotation = knob->rotation();
        for (QPointF by : row.drags) {
            press(centre());
            moveTo(centre() + by);
            release(centre() + by);
        }
        EXPECT_EQ(hostInput(), row.sent);
        EXPECT_EQ(VolumeKnobCardParts::dragAccumulator(*knob), 0);
        if (row.sent.empty()) {
            EXPECT_EQ(knob->rotation(), startRotation);
        }
    }

    for (const auto &[stepSize, repeat] :
         {std::pair{Json("0"), 1}, std::pair{Json("25"), 10}, std::pair{Json("abc"), 2}}) {
        knob->setPreview(knobPreview(Json{{"stepSize", stepSize}}));
        press(centre());
        moveTo(centre() + QPointF(20, 0));
        release(centre() + QPointF(20, 0));
        EXPECT_EQ(hostInput(), std::vector<std::string>{"sendVolumeAction(up, " + std::to_string(repeat) + ")"});
    }

    knob->setPreview(knobPreview(Json::object()));
    EXPECT_EQ(VolumeKnobCardParts::caption(*knob), "Tap: MUTE");
    press(centre());
    release(centre());
    EXPECT_EQ(hostInput(), std::vector<std::string>{"sendVolumeAction(mute, 2)"});
    knob->setPreview(knobPreview(Json{{"tapValue", "up"}}));
    EXPECT_EQ(VolumeKnobCardParts::caption(*knob), "Tap: UP");
    press(centre());
    release(centre());
    EXPECT_EQ(hostInput(), std::vector<std::string>{"sendVolumeAction(up, 2)"});

    const std::size_t clicks = haptics.calls.size();
    knob->setPreview(knobPreview(Json::object(), true));
    const double rotation = knob->rotation();
    press(centre());
    moveTo(centre() + QPointF(30, 0));
    release(centre() + QPointF(30, 0));
    press(centre());
    release(centre());
    EXPECT_NE(knob->rotation(), rotation) << "a disabled knob still turns";
    EXPECT_TRUE(hostInput().empty());
    EXPECT_EQ(haptics.calls.size(), clicks);
}

// The wheel, stick and trackpad tiles keep their drawing as a picture while their look stays.
// A tile painted before each change (accent, label, size, disabled, held) shows what a new
// tile with the same inputs shows on its first paint; an unchanged repaint is one blit.
template <typename Tile>
void expectFreshPictures(const DeckTileContext &context, ActionButtonPreview preview,
                         const std::function<void(Tile &)> &hold, const std::function<int(const Tile &)> &renders)
{
    // Translucent layers composed in a transparent picture round slightly differently from the
    // same layers composed in place; a stale picture differs by far more.
    constexpr int tolerance = 4;
    const auto shown = [](QWidget &widget) { return widget.grab().toImage(); };
    const auto make = [&](const ActionButtonPreview &inputs, QSize size) {
        auto made = std::make_unique<Tile>(context);
        made->resize(size);
        made->setPreview(inputs);
        made->show();
        return made;
    };
    std::unique_ptr<Tile> reused = make(preview, {200, 200});
    shown(*reused);
    const int before = renders(*reused);
    reused->repaint();
    shown(*reused);
    EXPECT_EQ(renders(*reused), before) << "an unchanged tile is drawn from its picture";

    const auto compare = [&](const char *change, QSize size, bool held) {
        reused->setPreview(preview);
        reused->resize(size);
        if (held)
            hold(*reused);
        shown(*reused);
        const QImage kept = shown(*reused);
        std::unique_ptr<Tile> fresh = make(preview, size);
        if (held)
            hold(*fresh);
        EXPECT_LE(test::largestDifference(kept, shown(*fresh)), tolerance) << change;
    };
    preview.color = 0xFFE1A13C;
    compare("accent", {200, 200}, false);
    preview.label = "Another label, long enough for two lines";
    compare("label", {200, 200}, false);
    compare("size", {170, 230}, false);
    preview.disabled = true;
    compare("disabled", {170, 230}, false);
    preview.disabled = false;
    compare("held", {200, 200}, true);
}

TEST_F(GestureTileTest, KeptPicturesMatchAFreshDrawingAfterEachChange)
{
    useDeck({wheelAction(), stickAction(),
             deckAction("act-pad", "Pad", ActionKind::keyLogic, Json{{"controlSurface", "trackpad"}}),
             keyAction("act-cw", "right"), keyAction("act-up", "up")},
            2, 3);
    connectAndShow({390, 600});
    const auto pressAndMove = [](QWidget &target, QPointF from, QPointF to) {
        for (const auto &[type, at] : {std::pair{QEvent::MouseButtonPress, from}, std::pair{QEvent::MouseMove, to}}) {
            QMouseEvent event(type, at, target.mapToGlobal(at),
                              type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, Qt::LeftButton,
                              Qt::NoModifier);
            QApplication::sendEvent(&target, &event);
        }
    };
    {
        SCOPED_TRACE("wheel");
        expectFreshPictures<KeyLogicWheelCard>(
            context, previewOf("act-wheel"),
            [&](KeyLogicWheelCard &wheel) {
                pressAndMove(wheel, onCircle(0), onCircle(60));
                phoneTimers.advance(1s); // the lights settle while it is held
            },
            [](const KeyLogicWheelCard &wheel) { return KeyLogicWheelCardParts::pictureRenders(wheel); });
    }
    {
        SCOPED_TRACE("stick");
        expectFreshPictures<KeyLogicStickCard>(
            context, previewOf("act-stick"),
            [&](KeyLogicStickCard &stick) {
                pressAndMove(stick, centre(), centre() + QPointF(0, -60));
                phoneTimers.advance(1s);
            },
            [](const KeyLogicStickCard &stick) { return KeyLogicStickCardParts::pictureRenders(stick); });
    }
    {
        SCOPED_TRACE("trackpad");
        expectFreshPictures<KeyLogicTrackpadCard>(
            context, previewOf("act-pad"),
            [&](KeyLogicTrackpadCard &pad) {
                pressAndMove(pad, centre(), centre() + QPointF(30, 20));
                phoneTimers.advance(1s);
            },
            [](const KeyLogicTrackpadCard &pad) { return KeyLogicTrackpadCardParts::pictureRenders(pad); });
    }
    automation.clear();
}

} // namespace
} // namespace bruneld::test
