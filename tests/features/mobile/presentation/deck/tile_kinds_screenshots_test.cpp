// Pictures of a 4 x 4 phone deck with one tile of every kind (key, timer, scraped value, LCD
// ticker spanning two columns, stick, wheel, trackpad, volume knob) for review, at 844 x 390
// (four rows, and six of ~30 px), 390 x 844 and 320 x 568, in both languages, under build/screenshots/. Each
// tile's face is checked where it is drawn: no text over its control and none out of its cell.

#include "features/mobile/presentation/deck/action_card.h"
#include "features/mobile/presentation/deck/controller_deck_parts.h"
#include "features/mobile/presentation/deck/deck_shot_stage.h"
#include "features/mobile/presentation/deck/gesture_tile_parts.h"
#include "features/mobile/presentation/deck/lcd_ticker_card.h"
#include "features/mobile/presentation/deck/lcd_ticker_card_parts.h"
#include "features/mobile/presentation/deck/span_badge.h"
#include "features/mobile/presentation/deck/stick_card.h"
#include "features/mobile/presentation/deck/stick_card_parts.h"
#include "features/mobile/presentation/deck/trackpad_card.h"
#include "features/mobile/presentation/deck/trackpad_card_parts.h"
#include "features/mobile/presentation/deck/volume_knob_card.h"
#include "features/mobile/presentation/deck/volume_knob_card_parts.h"
#include "features/mobile/presentation/deck/wheel_card.h"
#include "features/mobile/presentation/deck/wheel_card_parts.h"
#include "features/mobile/presentation/tiles/scraping_tile_content.h"
#include "features/mobile/presentation/tiles/scraping_tile_content_parts.h"
#include "features/mobile/presentation/tiles/ticker_marquee.h"

#include "features/mobile/presentation/deck/action_card_parts.h"
#include "features/mobile/presentation/tiles/lcd_ticker_parts.h"
#include "support/glyph_check.h"
#include "support/local_http_server.h"

#include <QTest>

#include <gtest/gtest.h>

namespace bruneld::test {
namespace {

// Draws one deck per parameter row and checks the layout of its tiles as well as saving a picture.
// The fixture builds a profile from the row's language and row count and starts the stage with it;
// the test then shows the deck at the row's size, waits for the scraped value, and saves the
// picture. After that it reads each tile's face rectangles through the parts structs and compares
// them with the cell and the control. Geometry alone can't show that text was painted, so labels
// also go through a glyph check and the ticker's pixels are counted.
struct KindsShot
{
    QSize size;
    AppLanguage language;
    // Rows of the suite that name no count get four; only those that pass 6 squeeze the tiles
    // further.
    int rows = 4;
};

void expectFaceApart(const QRectF &cell, const QRectF &control, const QRectF &text, const char *what)
{
    // A face with no room for a text leaves its rectangle empty, and that is a valid layout, so
    // nothing is checked.
    if (text.isEmpty())
        return;
    EXPECT_TRUE(cell.adjusted(-0.5, -0.5, 0.5, 0.5).contains(text)) << what << " leaves its cell";
    EXPECT_FALSE(text.intersects(control)) << what << " lies over the control";
}

class TileKindsScreenshots : public ::testing::TestWithParam<KindsShot>
{
protected:
    TileKindsScreenshots()
    {
        // Routed before the stage starts, so the page is there whenever the weather tile first
        // asks for it.
        pages.route("/weather", {.body = "<html><body><span id='wob_tm'>18</span></body></html>"});
        const bool japanese = GetParam().language == AppLanguage::japanese;
        Profile profile;
        profile.id = "prof-kinds";
        profile.name = "Kinds";
        profile.gridRows = GetParam().rows;
        profile.gridColumns = 4;
        // Eight tiles take nine cells, as the ticker spans two columns; that fits both the 16
        // cells of four rows and the 24 of six. The stick and the wheel point at act-key, so their
        // targets exist in the same profile.
        profile.actions = {
            deckShotAction("act-key", japanese ? "コピー" : "Copy", ActionKind::keystroke, 0xFF1456D9, Json::object()),
            deckShotAction("act-timer", japanese ? "タイマー 90 秒" : "Timer 90 s", ActionKind::timer, 0xFF0E6D6B,
                           Json{{"duration", 90}}),
            deckShotAction("act-weather", japanese ? "天気予報" : "Weather", ActionKind::scraping, 0xFF7C3AED,
                           Json{{"url", pages.url(QStringLiteral("/weather")).toStdString()},
                                {"selector", "#wob_tm"},
                                {"refreshSeconds", 60}}),
            deckShotAction("act-stick", japanese ? "カメラ" : "Camera stick", ActionKind::keyLogic, 0xFF42A5F5,
                           Json{{"controlSurface", "stick3d"}, {"upActionId", "act-key"}}),
            deckShotAction(
                "act-ticker", japanese ? "ニュース" : "News", ActionKind::lcdTicker, 0xFFBC7A08,
                Json{{"source", "custom"}, {"text", "QUILLET   NEXT STOP: CREATIVE CONTROL"}, {"columnSpan", 2}}),
            deckShotAction("act-wheel", japanese ? "タイムライン" : "Timeline wheel", ActionKind::keyLogic, 0xFFAB47BC,
                           Json{{"controlSurface", "wheel"}, {"clockwiseActionId", "act-key"}}),
            deckShotAction("act-pad", japanese ? "トラックパッド" : "Trackpad", ActionKind::keyLogic, 0xFF26A69A,
                           Json{{"controlSurface", "trackpad"}, {"useCase", "magicTrackpad"}}),
            deckShotAction("act-knob", japanese ? "音量" : "Volume", ActionKind::volumeKnob, 0xFFFFA726,
                           Json{{"stepSize", 2}}),
        };
        stage.start(profile, {profile});
    }

    // Declared before the stage, so it is destroyed after it: the deck never outlives the server
    // its weather tile reads from.
    LocalHttpServer pages;
    DeckShotStage stage{GetParam().language};
};

TEST_P(TileKindsScreenshots, EveryKindStaysLegibleInItsCell)
{
    const KindsShot shot = GetParam();
    const bool japanese = shot.language == AppLanguage::japanese;
    ControllerDeck &deck = stage.show(shot.size);

    // A cast gives null when the tile is missing or is of another class. The assertion after the
    // casts stops the test before a null is used.
    auto *key = qobject_cast<ActionCard *>(ControllerDeckParts::tileFor(deck, "act-key"));
    auto *timer = qobject_cast<ActionCard *>(ControllerDeckParts::tileFor(deck, "act-timer"));
    auto *weather = qobject_cast<ActionCard *>(ControllerDeckParts::tileFor(deck, "act-weather"));
    auto *ticker = qobject_cast<LcdTickerCard *>(ControllerDeckParts::tileFor(deck, "act-ticker"));
    auto *stick = qobject_cast<KeyLogicStickCard *>(ControllerDeckParts::tileFor(deck, "act-stick"));
    auto *wheel = qobject_cast<KeyLogicWheelCard *>(ControllerDeckParts::tileFor(deck, "act-wheel"));
    auto *pad = qobject_cast<KeyLogicTrackpadCard *>(ControllerDeckParts::tileFor(deck, "act-pad"));
    auto *knob = qobject_cast<VolumeKnobCard *>(ControllerDeckParts::tileFor(deck, "act-knob"));
    ASSERT_TRUE(key && timer && weather && ticker && stick && wheel && pad && knob);
    ASSERT_TRUE(scrapingFaceOf(weather));
    // The page comes over real HTTP, so this waits in real time, for at most 5 s. A timeout fails
    // the test but doesn't end it, and the picture is still saved.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !scrapingFaceOf(weather)->isLoading(); }, 5000));
    stage.settle();

    // Saved ahead of the face checks, so a failing layout still leaves its picture. The row count
    // keeps the two 844 x 390 decks apart, as in phone_tile_kinds_844x390_6rows_ja.png.
    EXPECT_TRUE(stage.save(QStringLiteral("phone_tile_kinds_%1x%2_%3rows_%4.png")
                               .arg(shot.size.width())
                               .arg(shot.size.height())
                               .arg(shot.rows)
                               .arg(japanese ? QStringLiteral("ja") : QStringLiteral("en"))));

    // The action tiles: label off the icon, the time and the value.
    for (ActionCard *card : {key, timer, weather}) {
        SCOPED_TRACE(ActionCardParts::preview(*card).id);
        const ActionCardFace face = ActionCardParts::face(*card);
        // The face is held to a box 6 px narrower and lower than the widget: a card of 90 x 80
        // gives 84 x 74.
        const QRectF box(QPointF(0, 0), QSizeF(card->size()) - QSizeF(6, 6));
        EXPECT_TRUE(box.adjusted(-0.5, -0.5, 0.5, 0.5).contains(face.icon));
        // Zero lines means the card left its label out, so there is neither a place nor a glyph to
        // check.
        if (face.labelLines > 0) {
            // A scraping card's label has to clear the whole room kept for the value; the others
            // only have to clear the icon.
            expectFaceApart(box, ActionCardParts::preview(*card).kind == "scraping" ? face.room : face.icon, face.label,
                            "label");
            expectRealGlyphs(QString::fromStdString(ActionCardParts::preview(*card).label),
                             ActionCardParts::labelFont());
        }
    }
    // The scraped value keeps a line of its own above the label.
    ScrapingTileContent &content = *scrapingFaceOf(weather);
    // 18 is the text of the served span, so this shows that the selector found it and the saved
    // picture holds a loaded value.
    EXPECT_EQ(ScrapingTileContentParts::value(content), QStringLiteral("18"));
    const ScrapingFaceLayout scraping = ScrapingTileContentParts::faceLayout(content);
    EXPECT_GE(scraping.content.height(), kScrapingMinimumContent);
    expectFaceApart(QRectF(content.rect()), scraping.content, scraping.pill, "refresh pill");
    expectFaceApart(QRectF(content.rect()), scraping.content, scraping.status, "status line");

    // The gesture tiles: label and caption off the pad, dial, icon and knob.
    const auto checkGesture = [](QWidget *tile, const TileFace &face, QSizeF cell, const char *kind) {
        SCOPED_TRACE(kind);
        EXPECT_TRUE(QRectF(QPointF(0, 0), cell).adjusted(-0.5, -0.5, 0.5, 0.5).contains(face.control));
        // Without a least width, a control squeezed to a sliver would pass both the cell check and
        // the overlap checks.
        EXPECT_GT(face.control.width(), 8);
        expectFaceApart(QRectF(QPointF(0, 0), cell), face.control, face.label, "label");
        expectFaceApart(QRectF(QPointF(0, 0), cell), face.control, face.caption, "caption");
        EXPECT_TRUE(tile->isVisible());
    };
    checkGesture(stick, KeyLogicStickCardParts::face(*stick), QSizeF(stick->size()), "stick");
    checkGesture(wheel, KeyLogicWheelCardParts::face(*wheel), QSizeF(wheel->size()), "wheel");
    checkGesture(knob, VolumeKnobCardParts::face(*knob), QSizeF(knob->size()), "knob");
    checkGesture(pad, KeyLogicTrackpadCardParts::face(*pad), QSizeF(pad->size()), "trackpad");
    for (const QString &label : {QString::fromStdString(GestureCardParts::preview(*stick).label),
                                 QString::fromStdString(GestureCardParts::preview(*wheel).label)})
        expectRealGlyphs(label, gestureLabelFont());

    // The ticker's text scrolls in real glyphs, clear of the span badge and of its label.
    const TickerFaceLayout face = LcdTickerCardParts::faceLayout(*ticker);
    SpanBadge *badge = spanBadgeOn(ticker);
    ASSERT_TRUE(badge);
    // Brings the badge from the coordinates of the ticker's parent into the tile's own, where
    // face.text is measured. With the tile at (200, 10), a badge at (210, 14) becomes (10, 4).
    const QRectF badgeInTile = QRectF(badge->geometry()).translated(-QPointF(ticker->pos()));
    EXPECT_FALSE(face.text.intersects(badgeInTile));
    expectFaceApart(QRectF(ticker->rect()), face.screen, face.label, "ticker label");
    EXPECT_TRUE(marqueeOf(ticker).isVisible());
    expectRealGlyphs(LcdTickerCardParts::shownText(*ticker), marqueeOf(ticker).font());
    const QImage screen = marqueeOf(ticker).grab().toImage();
    // Counts pixels with a lightness above 60 of 255. More than 30 of them show that the marquee
    // painted something, which a correct but blank face would not.
    int lit = 0;
    for (int y = 0; y < screen.height(); ++y)
        for (int x = 0; x < screen.width(); ++x)
            if (screen.pixelColor(x, y).lightness() > 60)
                ++lit;
    EXPECT_GT(lit, 30);
}

// The generated names must be unique, and each size and language at 844 x 390 appears twice, so
// the row count is part of the name: 844x390_6rows_english beside 844x390_4rows_english.
INSTANTIATE_TEST_SUITE_P(
    Sizes, TileKindsScreenshots,
    ::testing::Values(KindsShot{{844, 390}, AppLanguage::english, 6}, KindsShot{{844, 390}, AppLanguage::japanese, 6},
                      KindsShot{{844, 390}, AppLanguage::english}, KindsShot{{844, 390}, AppLanguage::japanese},
                      KindsShot{{390, 844}, AppLanguage::english}, KindsShot{{390, 844}, AppLanguage::japanese},
                      KindsShot{{320, 568}, AppLanguage::english}, KindsShot{{320, 568}, AppLanguage::japanese}),
    [](const ::testing::TestParamInfo<KindsShot> &row) {
        return std::to_string(row.param.size.width()) + "x" + std::to_string(row.param.size.height()) + "_"
               + std::to_string(row.param.rows) + "rows_"
               + (row.param.language == AppLanguage::japanese ? "japanese" : "english");
    });

} // namespace
} // namespace bruneld::test
