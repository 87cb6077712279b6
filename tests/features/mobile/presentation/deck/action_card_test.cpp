// The phone's action tile on a real session: what each gesture sends to the host, the haptics it
// plays, and what it draws.

#include "features/mobile/presentation/deck/action_card_parts.h"
#include "features/mobile/presentation/deck/controller_deck_parts.h"
#include "features/mobile/presentation/deck/deck_fixture.h"

#include <QBuffer>
#include <QProcess>

namespace bruneld::test {
namespace {

using Lines = std::vector<std::string>;

using ActionCardTest = DeckTest;

// Covers the plain tap: without a double-tap link there is nothing to wait for, so the release
// itself plays the haptics and sends the request. A disabled tile and a phone without a vibrator
// then go through the same gesture.
TEST_F(ActionCardTest, TapWithoutADoubleTapLinkSendsAsTheFingerLiftsWithPatternThenMediumImpact)
{
    ActionDefinition disabled = keyAction("act-off", "f2");
    disabled.isEnabled = false;
    useDeck({keyAction("act-key", "f1"), disabled});
    connectAndShow();
    ActionCard *tile = card("act-key");
    ASSERT_TRUE(tile);

    // The phone's clock stands still throughout: nothing here may wait on a timer.
    QTest::mousePress(tile, Qt::LeftButton, {}, tile->rect().center(), 5);
    EXPECT_TRUE(ActionCardParts::isPressed(*tile));
    // The press changes only the look. Haptics wait for the release, because until then the
    // gesture may still become a long press or a drag.
    EXPECT_TRUE(haptics.calls.empty());
    QTest::mouseRelease(tile, Qt::LeftButton, {}, tile->rect().center(), 40);
    // Still inside the release's own turn of the loop: the request has gone out.
    EXPECT_FALSE(ActionCardParts::isPressed(*tile));
    EXPECT_EQ(haptics.calls, (Lines{"vibrate 15 255", "medium"}));
    ASSERT_TRUE(waitUntil([&] { return !keystrokes().empty(); }));
    // The wait above ends with the first keystroke. Reading again after things have settled would
    // show a second one sent by mistake.
    EXPECT_EQ(keystrokesAfterSettling(), (Lines{"sendKeystroke(f1)"}));

    // Disabled: the look and the pattern, no impact, nothing sent, from any gesture.
    haptics.calls.clear();
    ActionCard *off = card("act-off");
    ASSERT_TRUE(off);
    QTest::mousePress(off, Qt::LeftButton, {}, off->rect().center(), 500);
    EXPECT_TRUE(ActionCardParts::isPressed(*off));
    QTest::mouseRelease(off, Qt::LeftButton, {}, off->rect().center(), 40);
    EXPECT_EQ(haptics.calls, (Lines{"vibrate 15 255"}));
    QTest::mousePress(off, Qt::LeftButton, {}, off->rect().center(), 500);
    // One millisecond past the platform's press-and-hold interval on the phone's hand-driven clock
    // makes the long press fire while the button is still down.
    phoneTimers.advance(std::chrono::milliseconds(QGuiApplication::styleHints()->mousePressAndHoldInterval() + 1));
    QTest::mouseRelease(off, Qt::LeftButton, {}, off->rect().center(), 5);
    // Only the last call is compared, because the list still holds the short pattern from the tap
    // before.
    EXPECT_EQ(haptics.calls.back(), "vibrate 100 255") << "the long press still plays heavy";
    // The one keystroke is still that of the first tile, so neither the tap nor the long press on
    // the disabled tile reached the host.
    EXPECT_EQ(keystrokesAfterSettling(), (Lines{"sendKeystroke(f1)"}));

    // Without a vibrator every pattern is skipped; the impact still comes.
    haptics.vibrator = false;
    haptics.calls.clear();
    QTest::mousePress(tile, Qt::LeftButton, {}, tile->rect().center(), 500);
    QTest::mouseRelease(tile, Qt::LeftButton, {}, tile->rect().center(), 40);
    EXPECT_EQ(haptics.calls, (Lines{"medium"}));
}

// Guards against the second of two quick taps being swallowed as a double click when the tile has
// no use for one. Keystrokes prove it for key tiles, the host's list of executed labels for the
// timer and the scraping tile.
TEST_F(ActionCardTest, QuickTapsOnATileWithoutADoubleTapLinkAreAPressEach)
{
    ActionDefinition timer = deckAction("act-timer", "Tea", ActionKind::timer, Json{{"duration", 600}});
    ActionDefinition logic = deckAction("act-logic", "Logic", ActionKind::keyLogic, Json{{"tapActionId", "act-tap"}});
    ActionDefinition scraping = deckAction("act-scrape", "Scrape", ActionKind::scraping,
                                           Json{{"url", "http://127.0.0.1:9/"}, {"selector", "#v"}});
    useDeck({keyAction("act-key", "f1"), keyAction("act-tap", "f3"), logic, timer, scraping});
    connectAndShow();

    // Two taps 150 ms apart by the events' own times; Qt makes the second press a double click.
    const auto twoTaps = [](QWidget *tile) {
        const QPoint centre = tile->rect().center();
        QTest::mousePress(tile, Qt::LeftButton, {}, centre, 500);
        QTest::mouseRelease(tile, Qt::LeftButton, {}, centre, 40);
        QTest::mousePress(tile, Qt::LeftButton, {}, centre, 110);
        QTest::mouseRelease(tile, Qt::LeftButton, {}, centre, 40);
    };
    twoTaps(card("act-key"));
    // Pattern and impact come twice, so the second tap is a full press of its own and not a double
    // tap.
    EXPECT_EQ(haptics.calls, (Lines{"vibrate 15 255", "medium", "vibrate 15 255", "medium"}));
    ASSERT_TRUE(waitUntil([&] { return keystrokes().size() == 2; }));
    EXPECT_EQ(keystrokesAfterSettling(), (Lines{"sendKeystroke(f1)", "sendKeystroke(f1)"}));

    // The tiles that take their taps the same way: a key-logic button sends its tap link each
    // time, a timer its own action, a scraping tile fetches again on each.
    twoTaps(card("act-logic"));
    // Two keystrokes came from the key tile before, so four means that the key-logic tile sent its
    // link twice.
    ASSERT_TRUE(waitUntil([&] { return keystrokes().size() == 4; }));
    EXPECT_EQ(keystrokes().back(), "sendKeystroke(f3)");
    // The scraping tile's face fetches again as each tap lands. Each goes in once the last fetch
    // is back (one under way takes no second), still 150 ms apart by the events' times.
    ActionCard *scrape = card("act-scrape");
    ScrapingTileContent *scraped = scrapingFaceOf(scrape);
    ASSERT_TRUE(scraped);
    const QPoint middle = scrape->rect().center();
    // The face is already fetching when it appears. A tap during that fetch would start no other,
    // so the first tap waits for it to end; whether the fetch succeeds makes no difference here.
    ASSERT_TRUE(waitUntil([&] { return !scraped->isLoading(); }));
    QTest::mousePress(scrape, Qt::LeftButton, {}, middle, 500);
    QTest::mouseRelease(scrape, Qt::LeftButton, {}, middle, 40);
    // Checked straight after the release, without a turn of the event loop in between, so the tap
    // itself must have started the fetch.
    EXPECT_TRUE(scraped->isLoading()) << "the first tap";
    ASSERT_TRUE(waitUntil([&] { return !scraped->isLoading(); }));
    QTest::mousePress(scrape, Qt::LeftButton, {}, middle, 110);
    QTest::mouseRelease(scrape, Qt::LeftButton, {}, middle, 40);
    EXPECT_TRUE(scraped->isLoading()) << "the second tap";
    twoTaps(card("act-timer"));
    // Timer and scraping runs send no keystroke, so the count stays at the four from the key and
    // key-logic tiles.
    EXPECT_EQ(keystrokesAfterSettling().size(), 4u);
    const auto runs = [&](const std::string &label) {
        const Lines labels = executedLabels();
        return std::count(labels.begin(), labels.end(), label);
    };
    // Both labels must have run exactly twice. The wait ends as soon as that holds, and on a
    // timeout the message lists what did run.
    ASSERT_TRUE(waitUntil([&] { return runs("Tea") == 2 && runs("Scrape") == 2; }))
        << testing::PrintToString(executedLabels());
}

// Scale and decoration run side by side over 140 ms and 220 ms. The test moves the phone's clock
// by hand, so the progress values can be compared exactly and not just roughly.
TEST_F(ActionCardTest, PressedLookAnimatesOnThePhonesClock)
{
    useDeck({keyAction("act-key", "f1")});
    connectAndShow();
    ActionCard *tile = card("act-key");
    ASSERT_TRUE(tile);
    const QImage resting = tile->grab().toImage();

    QTest::mousePress(tile, Qt::LeftButton, {}, tile->rect().center(), 5);
    EXPECT_DOUBLE_EQ(ActionCardParts::pressScaleProgress(*tile), 0) << "nothing moves before the clock does";
    EXPECT_DOUBLE_EQ(ActionCardParts::pressDecorationProgress(*tile), 0);
    phoneTimers.advance(std::chrono::milliseconds(70));
    EXPECT_NEAR(ActionCardParts::pressScaleProgress(*tile), 0.5, 1e-9);
    // The same 70 ms are half of the scale's 140 but only about 0.32 of the decoration's 220.
    EXPECT_NEAR(ActionCardParts::pressDecorationProgress(*tile), 70.0 / 220, 1e-9);
    phoneTimers.advance(std::chrono::milliseconds(70));
    EXPECT_DOUBLE_EQ(ActionCardParts::pressScaleProgress(*tile), 1) << "the scale takes 140 ms";
    EXPECT_NEAR(ActionCardParts::pressDecorationProgress(*tile), 140.0 / 220, 1e-9)
        << "the decoration is still on its way";
    const QImage partway = tile->grab().toImage();
    // 70 + 70 + 80 = 220 ms, the full length of the decoration.
    phoneTimers.advance(std::chrono::milliseconds(80));
    EXPECT_DOUBLE_EQ(ActionCardParts::pressDecorationProgress(*tile), 1);
    const QImage pressed = tile->grab().toImage();
    EXPECT_NE(partway, resting);
    EXPECT_NE(partway, pressed) << "the border, glow and bar are drawn as far as the animation has got";

    // A drag that starts 110 ms into a new press lets go half-way: the look goes back over the
    // 110 ms it had covered.
    QTest::mouseRelease(tile, Qt::LeftButton, {}, tile->rect().center(), 40);
    // The release plays the look backwards. The full 220 ms bring it to zero, so the next press
    // starts from rest.
    phoneTimers.advance(std::chrono::milliseconds(220));
    ASSERT_DOUBLE_EQ(ActionCardParts::pressDecorationProgress(*tile), 0);
    const QPoint centre = tile->rect().center();
    QTest::mousePress(tile, Qt::LeftButton, {}, centre, 5);
    phoneTimers.advance(std::chrono::milliseconds(110));
    // Moving past the platform's drag distance, with 4 px to spare, ends the press while the
    // button is still down.
    QTest::mouseMove(tile, centre + QPoint(QGuiApplication::styleHints()->startDragDistance() + 4, 0), 10);
    EXPECT_FALSE(ActionCardParts::isPressed(*tile));
    // At 110 of 220 ms the decoration is half-way, and letting go must not make it jump. It runs
    // back at the same pace: 55 ms later it stands at 0.25, and after another 55 ms at 0.
    EXPECT_NEAR(ActionCardParts::pressDecorationProgress(*tile), 0.5, 1e-9);
    phoneTimers.advance(std::chrono::milliseconds(55));
    EXPECT_NEAR(ActionCardParts::pressDecorationProgress(*tile), 0.25, 1e-9);
    phoneTimers.advance(std::chrono::milliseconds(55));
    EXPECT_DOUBLE_EQ(ActionCardParts::pressDecorationProgress(*tile), 0);
    EXPECT_DOUBLE_EQ(ActionCardParts::pressScaleProgress(*tile), 0);
    QTest::mouseRelease(tile, Qt::LeftButton, {},
                        centre + QPoint(QGuiApplication::styleHints()->startDragDistance() + 4, 0), 10);
    // The whole picture must match the one taken before the first press, so no trace of border,
    // glow or scale is left.
    EXPECT_EQ(tile->grab().toImage(), resting);
}

// Follows the three gestures that compete on a tile with links. A tap has to wait out the
// double-tap time, a second tap in that time replaces it with the link, and a long press
// suppresses both.
TEST_F(ActionCardTest, DoubleTapAndLongPressTargets)
{
    ActionDefinition linked = keyAction("act-main", "f1");
    linked.onDoubleTapActionId = "act-double";
    // With no pattern of its own, the tile plays just the impact on a tap. That makes the patterns
    // belonging to the double tap and the long press easy to tell apart.
    linked.hapticPattern = HapticPattern::none;
    ActionDefinition logic =
        deckAction("act-logic", "Logic", ActionKind::keyLogic, Json{{"tapActionId", "  act-tap "}});
    ActionDefinition logicBare = deckAction("act-logic-bare", "Bare", ActionKind::keyLogic);
    useDeck({linked, keyAction("act-double", "f2"), keyAction("act-tap", "f3"), logic, logicBare});
    connectAndShow();

    // A single tap on a tile with a link waits for a second one, then sends the tap.
    ActionCard *main = card("act-main");
    tap(main);
    EXPECT_TRUE(keystrokesAfterSettling().empty()) << "a second tap may still come";
    EXPECT_TRUE(ActionCardParts::isPressed(*main)) << "pressed until the tap is confirmed";
    // Moves the phone's clock past the double-tap time, which confirms the waiting tap.
    advanceDoubleTap();
    EXPECT_FALSE(ActionCardParts::isPressed(*main));
    EXPECT_EQ(haptics.calls, (Lines{"medium"}));
    ASSERT_TRUE(waitUntil([&] { return !keystrokes().empty(); }));
    EXPECT_EQ(keystrokesAfterSettling(), (Lines{"sendKeystroke(f1)"}));

    // Two taps 150 ms apart: the link alone.
    haptics.calls.clear();
    const QPoint centre = main->rect().center();
    QTest::mousePress(main, Qt::LeftButton, {}, centre, 500);
    QTest::mouseRelease(main, Qt::LeftButton, {}, centre, 40);
    QTest::mousePress(main, Qt::LeftButton, {}, centre, 110);
    QTest::mouseRelease(main, Qt::LeftButton, {}, centre, 40);
    EXPECT_FALSE(ActionCardParts::isPressed(*main));
    // The double tap plays its own pattern even though the tile's is set to none, and no impact
    // follows as it would after a tap.
    EXPECT_EQ(haptics.calls, (Lines{"pattern 0,30,50,60,80 / 0,64,128,192,255"}));
    // If the first tap were still waiting, this would send it. The check below finds only one new
    // keystroke, the link's.
    advanceDoubleTap();
    ASSERT_TRUE(waitUntil([&] { return keystrokes().size() == 2; }));
    EXPECT_EQ(keystrokesAfterSettling(), (Lines{"sendKeystroke(f1)", "sendKeystroke(f2)"}))
        << "the link, never the tap as well";

    // A long press, on a tile with a double-tap link or without: its target once, and no tap.
    const auto longPress = [&](QWidget *tile) {
        QTest::mousePress(tile, Qt::LeftButton, {}, tile->rect().center(), 500);
        phoneTimers.advance(std::chrono::milliseconds(QGuiApplication::styleHints()->mousePressAndHoldInterval() + 1));
        QTest::mouseRelease(tile, Qt::LeftButton, {}, tile->rect().center(), 5);
        // Running out the double-tap time as well would bring to light a tap that the long press
        // had failed to cancel.
        advanceDoubleTap();
    };
    haptics.calls.clear();
    longPress(main);
    EXPECT_EQ(haptics.calls, (Lines{"vibrate 100 255"}));
    ASSERT_TRUE(waitUntil([&] { return keystrokes().size() == 3; }));
    // The tile has a double-tap link but no long-press link, so the long press falls back to the
    // tile's own action and not to the double-tap one.
    EXPECT_EQ(keystrokes().back(), "sendKeystroke(f1)") << "no long-press link: the tile itself";
    haptics.calls.clear();
    longPress(card("act-double"));
    EXPECT_EQ(haptics.calls, (Lines{"vibrate 100 255"})) << "no tap's pattern or impact";
    ASSERT_TRUE(waitUntil([&] { return keystrokes().size() == 4; }));
    EXPECT_EQ(keystrokesAfterSettling(),
              (Lines{"sendKeystroke(f1)", "sendKeystroke(f2)", "sendKeystroke(f1)", "sendKeystroke(f2)"}));

    longPress(card("act-logic"));
    // A key-logic tile does not fall back to its tapActionId on a long press, so the count stays
    // at four.
    EXPECT_EQ(keystrokesAfterSettling().size(), 4u) << "a key-logic tile without a link has no target";

    tap(card("act-logic"));
    ASSERT_TRUE(waitUntil([&] { return keystrokes().size() == 5; }));
    EXPECT_EQ(keystrokes().back(), "sendKeystroke(f3)") << "the trimmed tapActionId";
    tap(card("act-logic-bare"));
    // Without a tapActionId there is nothing to run on a tap either, and no request is sent.
    EXPECT_EQ(keystrokesAfterSettling().size(), 5u);
}

// The deck changes between two taps. The first tap was held back for a link that no longer exists
// when the second arrives, and neither of them may be lost or turned into a double tap.
TEST_F(ActionCardTest, ALinkRemovedWhileATapWaitsLetsBothTapsCount)
{
    ActionDefinition linked = keyAction("act-main", "f1");
    linked.onDoubleTapActionId = "act-double";
    useDeck({linked, keyAction("act-double", "f2")});
    connectAndShow();
    // The phone's clock is not advanced after this tap, so it stays pending while the new deck
    // arrives.
    tap(card("act-main"));
    linked.onDoubleTapActionId = std::nullopt;
    useDeck({linked, keyAction("act-double", "f2")});
    // The card is looked up again on each try and its preview is read, so the test goes on only
    // when the tile itself knows the link is gone.
    ASSERT_TRUE(waitUntil([&] {
        settle();
        return !ActionCardParts::preview(*card("act-main")).onDoubleTapActionId;
    }));
    // The update alone does not release the pending tap.
    EXPECT_TRUE(keystrokes().empty());
    ActionCard *tile = card("act-main");
    QTest::mousePress(tile, Qt::LeftButton, {}, tile->rect().center(), 50);
    QTest::mouseRelease(tile, Qt::LeftButton, {}, tile->rect().center(), 40);
    // One more tap makes two keystrokes: the one held back and its own.
    ASSERT_TRUE(waitUntil([&] { return keystrokes().size() == 2; }));
    EXPECT_EQ(keystrokesAfterSettling(), (Lines{"sendKeystroke(f1)", "sendKeystroke(f1)"})) << "no double tap";
}

TEST_F(ActionCardTest, NextPageTileAsksTheHostAndKeepsThePhonesPage)
{
    // Three actions on a 1 x 1 grid make three pages, so there is a next page to go to. Otherwise
    // the page staying at 0 would prove nothing.
    useDeck({deckAction("act-next", "Next", ActionKind::nextPage), keyAction("a", "f1"), keyAction("b", "f2")}, 1, 1);
    connectAndShow();
    ASSERT_EQ(ControllerDeckParts::pageCount(deck()), 3);
    tap(card("act-next"));
    settle();
    EXPECT_EQ(activeProfile().currentPageNumber, 0);
    EXPECT_EQ(ControllerDeckParts::currentPage(deck()), 0);
    // The host did run the action, so the unchanged page numbers are not down to a lost request.
    ASSERT_TRUE(waitUntil([&] { return !executedLabels().empty(); }));
    EXPECT_EQ(executedLabels(), (Lines{"Next"}));
}

// Speed decides for links, length for the profile switch. Without links, only a long upward drag
// with the setting turned on has an effect; with links, a short fast swipe runs the link for its
// direction.
TEST_F(ActionCardTest, SwipeRulesWithAndWithoutLinks)
{
    ActionDefinition plain = keyAction("act-plain", "f1");
    ActionDefinition linked = keyAction("act-linked", "f2");
    linked.onSwipeUpActionId = "act-up";
    linked.onSwipeLeftActionId = "act-left";
    useDeck({plain, linked, keyAction("act-up", "f3"), keyAction("act-left", "f4")});
    connectAndShow();
    // The profile's id is kept to tell a switch from no switch, and to find the way back later.
    const std::string first = activeProfile().id;
    ActionCard *tile = card("act-plain");
    const QPoint centre = tile->rect().center();

    // Slow and short: nothing.
    drag(tile, centre, {0, -40}, 8, 40);
    settle();
    EXPECT_EQ(activeProfile().id, first);
    // Slow and long upward, profile swipes off: nothing.
    settings.setMobileSwipeProfileSwitchEnabled(false);
    drag(tile, centre, {0, -100}, 10, 60);
    settle();
    EXPECT_EQ(activeProfile().id, first);
    // On: the next profile, with the message bar.
    settings.setMobileSwipeProfileSwitchEnabled(true);
    haptics.calls.clear();
    drag(tile, centre, {0, -100}, 10, 60);
    settleSwitch();
    EXPECT_EQ(activeProfile().id, phone->profiles().at(1)->id);
    EXPECT_EQ(haptics.calls, (Lines{"selection"}));
    // Fatal, because the next lines read the first entry. Exactly one message also shows that the
    // drags before this one announced nothing.
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_EQ(toasts[0].text, phone->profiles().at(1)->name);
    EXPECT_EQ(toasts[0].width, 260);
    EXPECT_EQ(toasts[0].duration, std::chrono::milliseconds(1200));
    // None of the three drags so far has sent the tile's own key, so a drag never ends as a tap
    // here.
    EXPECT_TRUE(keystrokesAfterSettling().empty());
    phone->switchProfile(first);
    settleSwitch();

    // A fast swipe up on a linked tile sends the link and stays on the profile.
    ActionCard *withLinks = card("act-linked");
    ASSERT_TRUE(withLinks);
    haptics.calls.clear();
    // At 30 px this is shorter than the slow 40 px drag that did nothing at the start, so it
    // counts because it is fast.
    drag(withLinks, withLinks->rect().center(), {0, -30}, 3, 10);
    ASSERT_TRUE(waitUntil([&] { return !keystrokes().empty(); }));
    EXPECT_EQ(keystrokes(), (Lines{"sendKeystroke(f3)"}));
    EXPECT_EQ(activeProfile().id, first);
    EXPECT_EQ(haptics.calls, (Lines{"pattern 0,30,50,60,80 / 0,64,128,192,255"}));

    // Horizontal: a slow drag of any length does nothing; a fast one runs only its link.
    drag(withLinks, withLinks->rect().center(), {-60, 0}, 10, 80);
    // The same fast movement that runs a link further down finds none on this tile. The total
    // stays at the single keystroke of the swipe up.
    drag(card("act-plain"), centre, {-40, 0}, 3, 10);
    EXPECT_EQ(keystrokesAfterSettling().size(), 1u);
    drag(withLinks, withLinks->rect().center(), {-40, 0}, 3, 10);
    ASSERT_TRUE(waitUntil([&] { return keystrokes().size() == 2; }));
    EXPECT_EQ(keystrokes().back(), "sendKeystroke(f4)");
    EXPECT_EQ(ControllerDeckParts::currentPage(deck()), 0) << "a swipe on a tile never turns the page";
}

QByteArray pngBytes(QSize size, QColor color)
{
    // Builds the picture in memory. The buffer must be open for writing before save, and the
    // format has to be named because there is no file name to take it from.
    QImage image(size, QImage::Format_ARGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

std::string dataUri(const QByteArray &png)
{
    return "data:image/png;base64," + png.toBase64().toStdString();
}

TEST_F(ActionCardTest, SyncedImagesFitTintAndFallBack)
{
    // A picture twice as wide as high makes cropping and fitting easy to tell apart on tiles that
    // have other proportions.
    const std::string wide = dataUri(pngBytes({200, 100}, Qt::red));
    ActionDefinition large = keyAction("act-large", "f1");
    large.imagePath = wide;
    large.payload["rowSpan"] = 4;
    large.payload["columnSpan"] = 4;
    ActionDefinition tall = keyAction("act-tall", "f2");
    tall.imagePath = wide;
    tall.payload["rowSpan"] = 4;
    // One column short of 4 x 4 is enough to put this tile under the rule for smaller ones,
    // although it is four rows high.
    tall.payload["columnSpan"] = 3;
    tall.payload["imageTintMode"] = "accent";
    tall.accentValue = 0xFF1456D9;
    ActionDefinition broken = keyAction("act-broken", "f3");
    // Two ways to fail: here the part after the comma is not valid base64, and in the next action
    // there is no comma at all. Both must end in the fallback icon.
    broken.imagePath = "data:image/png;base64,@@not*base64";
    ActionDefinition noComma = keyAction("act-nocomma", "f4");
    noComma.imagePath = "data:image/png;base64";
    useDeck({large, tall, broken, noComma}, 8, 8);
    connectAndShow({844, 844});

    ActionCard *cover = card("act-large");
    ActionCard *margins = card("act-tall");
    ASSERT_TRUE(cover && margins);
    // Pictures are decoded in the background, so both images are empty at first and have to be
    // waited for.
    ASSERT_TRUE(waitUntil([&] {
        return !ActionCardParts::drawnImage(*cover).isNull() && !ActionCardParts::drawnImage(*margins).isNull();
    }));
    // A tile of 4 x 4 cells or more: the 2:1 picture covers the whole tile, cropped.
    const QSizeF coverSize = ActionCardParts::drawnImage(*cover).deviceIndependentSize();
    EXPECT_NEAR(coverSize.width(), cover->width(), 1.0) << "cropped to fill";
    EXPECT_NEAR(coverSize.height(), cover->height(), 1.0);
    // A point close to the corner: pure red there rules out both a tint and an empty margin.
    EXPECT_EQ(ActionCardParts::drawnImage(*cover).pixelColor(2, 2), QColor(Qt::red)) << "not tinted";

    // A smaller one: the whole picture inside 6 px margins.
    const QImage &tinted = ActionCardParts::drawnImage(*margins);
    const QSizeF marginsSize = tinted.deviceIndependentSize();
    // 6 px on either side make 12 in total. The 2:1 picture is then half as high as it is wide,
    // which leaves clear space above and below.
    EXPECT_NEAR(marginsSize.width(), margins->width() - 12, 1.0);
    EXPECT_NEAR(marginsSize.width() / marginsSize.height(), 2.0, 0.05) << "contain keeps the aspect";
    EXPECT_LT(marginsSize.height(), margins->height() - 30);
    const QColor shade = tinted.pixelColor(tinted.width() / 2, tinted.height() / 2);
    // The source is pure red with no blue, and the accent has far more blue (0xD9) than red
    // (0x14). More blue than red therefore means the accent has replaced the picture's colour.
    EXPECT_GT(shade.blue(), shade.red()) << "source-in in the blue accent";

    // Two decodes run at once, so the two failures may land in either order.
    ASSERT_TRUE(waitUntil([&] { return ActionCardParts::showsFallbackIcon(*card("act-broken")); }));
    EXPECT_TRUE(waitUntil([&] { return ActionCardParts::showsFallbackIcon(*card("act-nocomma")); }));
    EXPECT_FALSE(ActionCardParts::showsFallbackIcon(*cover));
}

TEST_F(ActionCardTest, LocalImagesAreReadOnlyWhenRegularAndSmall)
{
    QTemporaryDir folder;
    const QString small = folder.filePath(QStringLiteral("small.png"));
    {
        // The block closes the file at its end, so the bytes are on disk before the loader reads
        // them.
        QFile file(small);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(pngBytes({10, 10}, Qt::green));
    }
    const QString huge = folder.filePath(QStringLiteral("huge.png"));
    {
        QFile file(huge);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // One byte over the limit, so the limit itself is what gets tested. Resizing sets the
        // length without writing that much data.
        ASSERT_TRUE(file.resize(SyncedImageLoader::maxLocalFileBytes + 1));
    }
    const QString fifo = folder.filePath(QStringLiteral("pipe.png"));
    // The pipe is made with the mkfifo command, and a result other than 0 stops the test. Opening
    // a pipe to read normally waits for a writer, and none ever comes here.
    ASSERT_EQ(QProcess::execute(QStringLiteral("mkfifo"), {fifo}), 0);

    EXPECT_TRUE(SyncedImageLoader::readLocalFile(small));
    EXPECT_FALSE(SyncedImageLoader::readLocalFile(huge)) << "above 8 MiB";
    EXPECT_FALSE(SyncedImageLoader::readLocalFile(fifo)) << "a FIFO would block the reader";
    EXPECT_FALSE(SyncedImageLoader::readLocalFile(folder.path())) << "a folder";
    EXPECT_FALSE(SyncedImageLoader::readLocalFile(QStringLiteral("/dev/zero"))) << "a device never ends";
    EXPECT_FALSE(SyncedImageLoader::readLocalFile(folder.filePath(QStringLiteral("missing.png"))));

    SyncedImageLoader loader;
    int done = 0;
    QObject receiver;
    const SyncedImageKey good{small.toStdString(), {20, 20}, ImageFit::cover};
    const SyncedImageKey pipe{fifo.toStdString(), {20, 20}, ImageFit::cover};
    loader.request(good, &receiver, [&] { ++done; });
    loader.request(pipe, &receiver, [&] { ++done; });
    // The same key is asked for a second time, possibly while the first request is still running.
    // Each request must get its own callback, and the failing one too, which is why three are
    // expected.
    loader.request(good, &receiver, [&] { ++done; });
    ASSERT_TRUE(waitUntil([&] { return done == 3; }));
    EXPECT_FALSE(loader.cached(good)->failed);
    // The 10 x 10 picture is scaled up to the size in the key, so the cache holds the finished
    // image and not the file's own.
    EXPECT_EQ(loader.cached(good)->image.size(), QSize(20, 20));
    // A failure is kept in the cache like a result, so it can be told apart from a picture that is
    // still loading.
    EXPECT_TRUE(loader.cached(pipe)->failed);
}

TEST_F(ActionCardTest, FinishedTimerTurnsRedAndAsksForTheResetTap)
{
    ActionDefinition timer =
        deckAction("act-timer", "Tea", ActionKind::timer, Json{{"duration", 2}, {"resetMode", "tap"}});
    useDeck({timer});
    connectAndShow();
    ActionCard *tile = card("act-timer");
    ASSERT_TRUE(tile);
    EXPECT_FALSE(isFinishedTimer(ActionCardParts::preview(*tile)));
    tap(tile);
    // The phone must know of the running timer before the host's clock moves. Advancing it earlier
    // could come before the timer had started.
    ASSERT_TRUE(waitUntil([&] { return !timerRuntimes(*phone).empty(); }));
    // Three seconds on the host's clock take the two-second timer past its end. The phone learns
    // of it over the connection, hence the wait that follows.
    hostTimers.advance(std::chrono::seconds(3));
    ASSERT_TRUE(waitUntil([&] {
        settle();
        return isFinishedTimer(ActionCardParts::preview(*card("act-timer")));
    }));
    // Fetched again, because the updates during the wait may have replaced the tile.
    tile = card("act-timer");
    EXPECT_EQ(timerStatusText(AppStrings(AppLanguage::english), ActionCardParts::preview(*tile).payload),
              "Tap to reset");
    const QImage face = tile->grab().toImage();
    // The grabbed picture is measured in device pixels, so the 10 px from the top are scaled by
    // the pixel ratio. The width is in device pixels already.
    const QColor middle = face.pixelColor(face.width() / 2, 10 * face.devicePixelRatio());
    EXPECT_GT(middle.red(), middle.blue()) << "the finished tile is dark red";
}

} // namespace
} // namespace bruneld::test
