// A picture of the phone deck with its four gesture tiles (stick, wheel, trackpad, volume knob)
// for review, in both languages, under build/screenshots/; checked for the tiles it must show
// and their labels in real glyphs, never pixel by pixel.

#include "features/mobile/presentation/deck/controller_deck_parts.h"
#include "features/mobile/presentation/deck/deck_shot_stage.h"
#include "features/mobile/presentation/deck/gesture_tile.h"
#include "features/mobile/presentation/deck/stick_card.h"
#include "features/mobile/presentation/deck/stick_card_parts.h"
#include "features/mobile/presentation/deck/trackpad_card.h"
#include "features/mobile/presentation/deck/trackpad_card_parts.h"
#include "features/mobile/presentation/deck/volume_knob_card.h"
#include "features/mobile/presentation/deck/volume_knob_card_parts.h"
#include "features/mobile/presentation/deck/wheel_card.h"

#include "support/glyph_check.h"

#include <QTest>

#include <gtest/gtest.h>

namespace bruneld::test {
namespace {

class GestureScreenshots : public ::testing::TestWithParam<AppLanguage>
{
protected:
    GestureScreenshots()
    {
        Profile profile;
        profile.id = "prof-gestures";
        profile.name = "Gestures";
        profile.gridRows = 2;
        profile.gridColumns = 2;
        // Held as values, never through JSON, so the knob keeps its legacy kind.
        profile.actions = {
            deckShotAction("act-stick", "Camera stick", ActionKind::keyLogic, 0xFF42A5F5,
                           Json{{"controlSurface", "stick3d"}, {"upActionId", "act-x"}}),
            deckShotAction("act-wheel", "Timeline wheel", ActionKind::keyLogic, 0xFFAB47BC,
                           Json{{"controlSurface", "wheel"}, {"clockwiseActionId", "act-x"}}),
            deckShotAction("act-pad", "Trackpad", ActionKind::keyLogic, 0xFF26A69A,
                           Json{{"controlSurface", "trackpad"}, {"useCase", "magicTrackpad"}}),
            deckShotAction("act-knob", "Volume", ActionKind::volumeKnob, 0xFFFFA726, Json{{"stepSize", 2}}),
        };
        stage.start(profile, {profile});
    }

    DeckShotStage stage{GetParam()};
};

TEST_P(GestureScreenshots, GestureDeck)
{
    const bool japanese = GetParam() == AppLanguage::japanese;
    const QSize size(390, 844);
    ControllerDeck &deck = stage.show(size);
    QWidget *window = stage.window.get();

    auto *stick = qobject_cast<KeyLogicStickCard *>(ControllerDeckParts::tileFor(deck, "act-stick"));
    auto *wheel = qobject_cast<KeyLogicWheelCard *>(ControllerDeckParts::tileFor(deck, "act-wheel"));
    auto *pad = qobject_cast<KeyLogicTrackpadCard *>(ControllerDeckParts::tileFor(deck, "act-pad"));
    auto *knob = qobject_cast<VolumeKnobCard *>(ControllerDeckParts::tileFor(deck, "act-knob"));
    ASSERT_TRUE(stick && wheel && pad && knob);
    EXPECT_EQ(KeyLogicTrackpadCardParts::status(*pad), japanese ? QStringLiteral("準備完了") : QStringLiteral("READY"));
    EXPECT_EQ(VolumeKnobCardParts::caption(*knob),
              japanese ? QStringLiteral("タップ: ") + "MUTE" : QStringLiteral("Tap: MUTE"));
    for (QWidget *tile : std::initializer_list<QWidget *>{stick, wheel, pad, knob}) {
        EXPECT_TRUE(tile->isVisible());
        EXPECT_TRUE(QRect(QPoint(0, 0), size).contains(tile->geometry().translated(deck.mapTo(window, QPoint()))));
    }
    for (const char *label : {"Camera stick", "Timeline wheel", "Trackpad", "Volume"})
        expectRealGlyphs(QString::fromLatin1(label), pixelFont(13, QFont::Black));
    expectRealGlyphs(VolumeKnobCardParts::caption(*knob), pixelFont(10, QFont::Medium));

    // The stick pushed up shows its direction.
    const QPoint centre = stick->rect().center();
    QTest::mousePress(stick, Qt::LeftButton, {}, centre, 5);
    QTest::mouseMove(stick, centre + QPoint(0, -60), 10);
    EXPECT_EQ(KeyLogicStickCardParts::caption(*stick), "UP");

    EXPECT_TRUE(stage.save(QStringLiteral("phone_gesture_tiles_390x844_%1.png")
                               .arg(japanese ? QStringLiteral("ja") : QStringLiteral("en"))));
    QTest::mouseRelease(stick, Qt::LeftButton, {}, centre + QPoint(0, -60), 1);

    // Landscape: short cells, the stick's pad and caption scaled to them.
    stage.resize(size.transposed());
    stage.settle();
    stick = qobject_cast<KeyLogicStickCard *>(ControllerDeckParts::tileFor(deck, "act-stick"));
    ASSERT_TRUE(stick);
    const QPoint middle = stick->rect().center();
    QTest::mousePress(stick, Qt::LeftButton, {}, middle, 5);
    QTest::mouseMove(stick, middle + QPoint(0, -60), 10);
    EXPECT_EQ(KeyLogicStickCardParts::caption(*stick), "UP");
    EXPECT_TRUE(stage.save(QStringLiteral("phone_gesture_tiles_844x390_%1.png")
                               .arg(japanese ? QStringLiteral("ja") : QStringLiteral("en"))));
    QTest::mouseRelease(stick, Qt::LeftButton, {}, middle + QPoint(0, -60), 1);
}

INSTANTIATE_TEST_SUITE_P(Languages, GestureScreenshots, ::testing::Values(AppLanguage::english, AppLanguage::japanese),
                         [](const ::testing::TestParamInfo<AppLanguage> &row) {
                             return row.param == AppLanguage::japanese ? std::string("japanese")
                                                                       : std::string("english");
                         });

} // namespace
} // namespace bruneld::test
