// Pictures of the seed decks on the phone's Controller tab for review, in both languages, under
// build/screenshots/; each is checked for what it must show (labels in real glyphs, the pager
// text, the span badge, the timer face), never pixel by pixel.

#include "features/mobile/presentation/deck/action_card.h"
#include "features/mobile/presentation/deck/controller_deck_parts.h"
#include "features/mobile/presentation/deck/deck_panel.h"
#include "features/mobile/presentation/deck/deck_shot_stage.h"
#include "features/mobile/presentation/deck/lcd_ticker_card.h"
#include "features/mobile/presentation/deck/lcd_ticker_card_parts.h"
#include "features/mobile/presentation/deck/page_pager_row.h"
#include "features/mobile/presentation/deck/span_badge.h"
#include "features/mobile/presentation/tiles/scraping_tile_content.h"
#include "features/mobile/presentation/tiles/scraping_tile_content_parts.h"
#include "features/mobile/presentation/tiles/ticker_marquee.h"
#include "features/mobile/view_models/action_card_model.h"
#include "state/seeds/seed_workspace.h"

#include "features/mobile/presentation/deck/action_card_parts.h"
#include "features/mobile/presentation/tiles/lcd_ticker_parts.h"
#include "support/glyph_check.h"
#include "support/local_http_server.h"

#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

namespace bruneld::test {
namespace {

struct Shot
{
    const char *profileId;
    QSize size;
    AppLanguage language;
};

// The seed deck with a timer, a 2 x 2 tile and enough keys for a second page.
Profile decorated(Profile profile)
{
    ActionDefinition timer;
    timer.id = "act-shot-timer";
    timer.label = "Timer";
    timer.kind = ActionKind::timer;
    timer.iconCodePoint = 0xf44a;
    timer.accentValue = 0xFF0E6D6B;
    timer.payload = Json{{"duration", 300}};
    ActionDefinition wide = profile.actions.front();
    wide.id = "act-shot-wide";
    wide.label = "Wide";
    wide.payload["columnSpan"] = 2;
    wide.payload["rowSpan"] = 2;
    profile.actions.insert(profile.actions.begin() + 1, wide);
    profile.actions.insert(profile.actions.begin() + 3, timer);
    for (int i = 0; i < 4; ++i) {
        ActionDefinition extra = profile.actions.back();
        extra.id = "act-shot-extra-" + std::to_string(i);
        profile.actions.push_back(extra);
    }
    return profile;
}

class ControllerScreenshots : public ::testing::TestWithParam<Shot>
{
protected:
    ControllerScreenshots()
    {
        std::vector<Profile> profiles = seedProfiles(stage.timers.now());
        // The seed's scraping tiles read a page of this machine instead of a web site.
        pages.route("/weather", {.body = "<html><body><span id='wob_tm'>18</span></body></html>"});
        for (Profile &profile : profiles) {
            for (ActionDefinition &action : profile.actions)
                if (action.kind == ActionKind::scraping)
                    action.payload["url"] = pages.url(QStringLiteral("/weather")).toStdString();
            if (profile.id == GetParam().profileId)
                profile = decorated(profile);
        }
        const auto active = std::find_if(profiles.begin(), profiles.end(),
                                         [](const Profile &p) { return p.id == GetParam().profileId; });
        stage.start(*active, profiles);
    }

    LocalHttpServer pages;
    DeckShotStage stage{GetParam().language};
};

TEST_P(ControllerScreenshots, SeedDeck)
{
    const Shot shot = GetParam();
    const bool japanese = shot.language == AppLanguage::japanese;
    ControllerDeck &deck = stage.show(shot.size);
    QWidget *window = stage.window.get();
    MobileState *mobile = stage.mobile.get();
    // Content tiles on the page have their text before the picture is taken.
    ScrapingTileContent *weather = nullptr;
    if (auto *tile = qobject_cast<ActionCard *>(ControllerDeckParts::tileFor(deck, "act-adv-005")))
        weather = scrapingFaceOf(tile);
    if (weather) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return !weather->isLoading(); }, 5000));
    }
    stage.settle();

    EXPECT_TRUE(stage.save(QStringLiteral("phone_deck_%1_%2x%3_%4.png")
                               .arg(QString::fromLatin1(shot.profileId))
                               .arg(shot.size.width())
                               .arg(shot.size.height())
                               .arg(japanese ? QStringLiteral("ja") : QStringLiteral("en"))));

    // Every tile of the page with its label in real glyphs, inside the window.
    int labelled = 0;
    for (const ActionDefinition &action : mobile->activeProfile()->actions) {
        auto *tile = qobject_cast<ActionCard *>(ControllerDeckParts::tileFor(deck, action.id));
        if (!tile)
            continue;
        ++labelled;
        EXPECT_TRUE(
            QRect(QPoint(0, 0), shot.size).contains(tile->geometry().translated(deck.mapTo(window, QPoint(0, 0)))))
            << action.id;
        expectRealGlyphs(QString::fromStdString(action.label), ActionCardParts::labelFont());
        // The label's rectangle stays in the tile's box and, on an icon tile, off its icon.
        const ActionCardFace face = ActionCardParts::face(*tile);
        const QRectF box(QPointF(0, 0), QSizeF(tile->size()) - QSizeF(6, 6));
        if (face.labelLines > 0) {
            EXPECT_TRUE(box.contains(face.label)) << action.id;
            if (actionCardContent(ActionCardParts::preview(*tile)) == ActionCardContent::icon) {
                EXPECT_FALSE(face.label.intersects(face.icon)) << action.id;
            }
        }
        EXPECT_TRUE(box.contains(face.icon)) << action.id;
    }
    EXPECT_GE(labelled, 8);

    auto *label = deck.findChild<QWidget *>(QStringLiteral("mobile-deck-pager"))
                      ->findChild<QLabel *>(QStringLiteral("mobile-deck-page-label"));
    ASSERT_TRUE(label);
    EXPECT_TRUE(deck.findChild<QWidget *>(QStringLiteral("mobile-deck-pager"))->isVisible());
    EXPECT_EQ(label->text(), japanese ? QStringLiteral("ページ 1 / 2") : QStringLiteral("Page 1 / 2"));
    expectRealGlyphs(*label);

    SpanBadge *badge = spanBadgeOn(ControllerDeckParts::tileFor(deck, "act-shot-wide"));
    ASSERT_TRUE(badge);
    EXPECT_TRUE(badge->isVisible());
    EXPECT_EQ(badge->text(), QStringLiteral("2×2"));

    if (std::string_view(shot.profileId) == "prof-006") {
        auto *ticker = qobject_cast<LcdTickerCard *>(ControllerDeckParts::tileFor(deck, "act-adv-002c"));
        ASSERT_TRUE(ticker);
        EXPECT_TRUE(ticker->isVisible());
        EXPECT_TRUE(marqueeOf(ticker).isVisible()) << "a screen too small for its text";
        EXPECT_EQ(LcdTickerCardParts::shownText(*ticker), QStringLiteral("QUILLET   NEXT STOP: CREATIVE CONTROL"));
        expectRealGlyphs(LcdTickerCardParts::shownText(*ticker), marqueeOf(ticker).font());
        // The scrolling text is drawn: pixels of the accent in the black screen.
        const QImage screen = marqueeOf(ticker).grab().toImage();
        int lit = 0;
        for (int y = 0; y < screen.height(); ++y)
            for (int x = 0; x < screen.width(); ++x)
                if (screen.pixelColor(x, y).lightness() > 60)
                    ++lit;
        EXPECT_GT(lit, 30);

        ASSERT_TRUE(weather);
        EXPECT_EQ(ScrapingTileContentParts::value(*weather), QStringLiteral("18"));
        const QString status = ScrapingTileContentParts::statusText(*weather);
        EXPECT_EQ(status, japanese ? QStringLiteral("タップで更新") : QStringLiteral("Tap to refresh"));
        expectRealGlyphs(status, ScrapingTileContentParts::statusFont());
    }

    auto *timer = qobject_cast<ActionCard *>(ControllerDeckParts::tileFor(deck, "act-shot-timer"));
    ASSERT_TRUE(timer);
    EXPECT_EQ(timerFaceTime(ActionCardParts::preview(*timer).payload), QStringLiteral("5:00"));
    const QString status = timerStatusText(AppStrings(shot.language), ActionCardParts::preview(*timer).payload);
    EXPECT_EQ(status, japanese ? QStringLiteral("待機中") : QStringLiteral("Ready"));
    expectRealGlyphs(status, ActionCardParts::labelFont());
    // The time is drawn: white pixels in the face's middle.
    const QImage face = timer->grab().toImage();
    int white = 0;
    for (int y = face.height() / 4; y < face.height() / 2; ++y)
        for (int x = face.width() / 4; x < face.width() * 3 / 4; ++x)
            if (face.pixelColor(x, y).lightness() > 230)
                ++white;
    EXPECT_GT(white, 20);
}

INSTANTIATE_TEST_SUITE_P(
    SeedDecks, ControllerScreenshots,
    ::testing::Values(
        Shot{"prof-004", {390, 844}, AppLanguage::english}, Shot{"prof-004", {844, 390}, AppLanguage::english},
        Shot{"prof-004", {844, 390}, AppLanguage::japanese}, Shot{"prof-004", {320, 568}, AppLanguage::english},
        Shot{"prof-004", {320, 568}, AppLanguage::japanese}, Shot{"prof-006", {390, 844}, AppLanguage::english},
        Shot{"prof-004", {390, 844}, AppLanguage::japanese}, Shot{"prof-006", {844, 390}, AppLanguage::english},
        Shot{"prof-006", {844, 390}, AppLanguage::japanese}, Shot{"prof-006", {320, 568}, AppLanguage::english},
        Shot{"prof-006", {320, 568}, AppLanguage::japanese}),
    [](const ::testing::TestParamInfo<Shot> &row) {
        return std::string(row.param.profileId).substr(5) + "_" + std::to_string(row.param.size.width()) + "x"
               + std::to_string(row.param.size.height()) + "_"
               + (row.param.language == AppLanguage::japanese ? "japanese" : "english");
    });

} // namespace
} // namespace bruneld::test
