// The gesture page a user builds (a 2 × 2 trackpad, a stick, a wheel, a knob and four arrow keys
// on a 3 × 5 deck) in the three window shapes a phone gives it: tall, landscape and a small phone.
// Each picture goes under build/screenshots/ and is checked for what makes the page usable: every
// control at least 44 px, no span badge over a tile's icon or label, arrow tiles that can be told
// apart, and, turned, tiles that share the deck's height rather than leave its lower part empty.

#include "features/mobile/presentation/deck/action_card.h"
#include "features/mobile/presentation/deck/action_card_parts.h"
#include "features/mobile/presentation/deck/controller_deck_parts.h"
#include "features/mobile/presentation/deck/deck_panel.h"
#include "features/mobile/presentation/deck/deck_shot_stage.h"
#include "features/mobile/presentation/deck/gesture_tile.h"
#include "features/mobile/presentation/deck/span_badge.h"
#include "features/mobile/presentation/deck/stick_card.h"
#include "features/mobile/presentation/deck/stick_card_parts.h"
#include "features/mobile/presentation/deck/trackpad_card.h"
#include "features/mobile/presentation/deck/trackpad_card_parts.h"
#include "features/mobile/presentation/deck/volume_knob_card.h"
#include "features/mobile/presentation/deck/volume_knob_card_parts.h"
#include "features/mobile/presentation/deck/wheel_card.h"
#include "features/mobile/presentation/deck/wheel_card_parts.h"
#include "features/mobile/view_models/tile_face_layout.h"

#include "support/language_param.h"

#include <gtest/gtest.h>

#include <set>

namespace bruneld::test {
namespace {

ActionDefinition arrowKey(std::string id, std::string label, const char *key, std::int64_t icon)
{
    ActionDefinition action =
        deckShotAction(std::move(id), std::move(label), ActionKind::keystroke, 0xFF78909C, Json{{"keys", key}});
    action.iconCodePoint = icon;
    return action;
}

Profile gesturePage()
{
    Profile profile;
    profile.id = "prof-gestures";
    profile.name = "Gestures";
    profile.gridRows = 6;
    profile.gridColumns = 4;
    ActionDefinition pad = deckShotAction("act-pad", "Pad", ActionKind::keyLogic, 0xFF26A69A,
                                          Json{{"controlSurface", "trackpad"}, {"rowSpan", 2}, {"columnSpan", 2}});
    std::vector<ActionDefinition> slots(24);
    for (std::size_t i = 0; i < slots.size(); ++i) {
        slots[i].id = "empty-slot-" + std::to_string(i);
        slots[i].isEnabled = false;
    }
    slots[0] = pad;
    slots[2] = deckShotAction("act-stick", "Stick", ActionKind::keyLogic, 0xFF42A5F5,
                              Json{{"controlSurface", "stick3d"}, {"upActionId", "act-up"}});
    slots[3] = deckShotAction("act-wheel", "Wheel", ActionKind::keyLogic, 0xFFAB47BC,
                              Json{{"controlSurface", "wheel"}, {"clockwiseActionId", "act-right"}});
    slots[6] = deckShotAction("act-knob", "Volume", ActionKind::volumeKnob, 0xFFFFA726, Json{{"stepSize", 2}});
    slots[9] = arrowKey("act-up", "Up", "up", 0xe0a0);
    slots[12] = arrowKey("act-left", "Left", "left", 0xe092);
    slots[13] = arrowKey("act-down", "Down", "down", 0xe097);
    slots[14] = arrowKey("act-right", "Right", "right", 0xe09b);
    profile.actions = slots;
    return profile;
}

// What a tile shows, in the deck's coordinates: its control (pad, dial, knob, icon) and texts.
struct ShownParts
{
    QRectF control;
    std::vector<QRectF> texts;
    int labelLines = 0;
    bool gesture = false;
};

ShownParts partsOf(DeckTileView *tile, const QWidget *deck)
{
    const QPointF at = tile->mapTo(deck, QPoint(0, 0));
    ShownParts parts;
    const auto fromFace = [&](const TileFace &face) {
        parts.control = face.control.translated(at);
        for (const QRectF &text : {face.label, face.caption})
            if (!text.isEmpty())
                parts.texts.push_back(text.translated(at));
        parts.labelLines = face.labelLines;
    };
    if (auto *stick = qobject_cast<KeyLogicStickCard *>(tile)) {
        fromFace(KeyLogicStickCardParts::face(*stick));
        parts.gesture = true;
    } else if (auto *wheel = qobject_cast<KeyLogicWheelCard *>(tile)) {
        fromFace(KeyLogicWheelCardParts::face(*wheel));
        parts.gesture = true;
    } else if (auto *knob = qobject_cast<VolumeKnobCard *>(tile)) {
        fromFace(VolumeKnobCardParts::face(*knob));
        parts.gesture = true;
    } else if (auto *pad = qobject_cast<KeyLogicTrackpadCard *>(tile)) {
        fromFace(KeyLogicTrackpadCardParts::face(*pad));
    } else if (auto *card = qobject_cast<ActionCard *>(tile)) {
        // The card's face is in its box, 3 px inside the tile.
        const ActionCardFace face = ActionCardParts::face(*card);
        parts.control = face.icon.translated(at + QPointF(3, 3));
        if (!face.label.isEmpty())
            parts.texts.push_back(face.label.translated(at + QPointF(3, 3)));
        parts.labelLines = face.labelLines;
    }
    return parts;
}

class LandscapeDeckScreenshots : public ::testing::TestWithParam<AppLanguage>
{
protected:
    LandscapeDeckScreenshots() { stage.start(gesturePage(), {gesturePage()}); }
    DeckShotStage stage{GetParam()};
};

TEST_P(LandscapeDeckScreenshots, GesturePageInEveryShape)
{
    const QString language = GetParam() == AppLanguage::japanese ? QStringLiteral("ja") : QStringLiteral("en");
    ControllerDeck *deck = &stage.show(QSize(390, 844));
    for (const QSize size : {QSize(390, 844), QSize(844, 390), QSize(320, 568)}) {
        SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
        stage.resize(size);
        stage.settle();
        EXPECT_TRUE(stage.save(
            QStringLiteral("phone_gesture_page_%1x%2_%3.png").arg(size.width()).arg(size.height()).arg(language)));

        std::vector<QRectF> badges;
        for (const SpanBadge *badge : deck->findChildren<SpanBadge *>())
            if (badge->isVisible())
                badges.push_back(QRectF(badge->mapTo(deck, QPoint(0, 0)), QSizeF(badge->size())));
        EXPECT_EQ(badges.size(), 1u) << "the pad's 2×2";

        QRectF tiles;
        std::set<QString> arrowFaces;
        for (const char *id :
             {"act-pad", "act-stick", "act-wheel", "act-knob", "act-up", "act-left", "act-down", "act-right"}) {
            SCOPED_TRACE(id);
            DeckTileView *tile = ControllerDeckParts::tileFor(*deck, id);
            ASSERT_TRUE(tile && tile->isVisible());
            tiles |= QRectF(tile->mapTo(deck, QPoint(0, 0)), QSizeF(tile->size()));
            // The whole tile is the touch target.
            EXPECT_GE(tile->width(), 44);
            EXPECT_GE(tile->height(), 44);
            const ShownParts parts = partsOf(tile, deck);
            ASSERT_FALSE(parts.control.isEmpty());
            if (parts.gesture) {
                EXPECT_GE(parts.control.width(), kMinimumGestureControl - 0.5);
                EXPECT_GE(parts.control.height(), kMinimumGestureControl - 0.5);
            }
            for (const QRectF &badge : badges) {
                EXPECT_FALSE(badge.intersects(parts.control)) << "badge over the control";
                for (const QRectF &text : parts.texts)
                    EXPECT_FALSE(badge.intersects(text)) << "badge over a text";
            }
            if (std::string(id).starts_with("act-") && tile->accessibleName().size() <= 5 && !parts.gesture
                && id != std::string("act-pad")) {
                // An arrow key: its label shows, or an icon large enough to tell it by.
                EXPECT_TRUE(parts.labelLines > 0 || parts.control.height() >= 24) << parts.control.height();
                arrowFaces.insert(tile->accessibleName());
            }
        }
        EXPECT_EQ(arrowFaces.size(), 4u);

        if (size.width() > size.height()) {
            // The page reaches two of the turned grid's four rows: those two take the height.
            const double room = ControllerDeckParts::panel(*deck)->height() - 2 * DeckPanel::innerMargin;
            EXPECT_GE(tiles.height(), 0.75 * room) << tiles.height() << " of " << room;
            // A single cell keeps the turned deck's shape instead of a strip.
            const QWidget *stick = ControllerDeckParts::tileFor(*deck, "act-stick");
            EXPECT_LE(stick->width(), 1.2 * stick->height()) << stick->width() << "x" << stick->height();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, LandscapeDeckScreenshots,
                         ::testing::Values(AppLanguage::english, AppLanguage::japanese), languageParamName);

} // namespace
} // namespace bruneld::test
