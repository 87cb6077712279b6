// The Controller tab on a real session: pages and pager, deck swipes and their suppression by
// control-surface tiles, the page indicator, the span badge and the full-screen toggle.

#include "features/mobile/presentation/deck/controller_deck_parts.h"
#include "features/mobile/presentation/deck/deck_fixture.h"
#include "features/mobile/presentation/deck/page_indicator_card_parts.h"

#include "features/mobile/presentation/deck/page_indicator_card.h"
#include "features/mobile/presentation/deck/page_pager_row.h"
#include "features/mobile/presentation/deck/span_badge.h"

#include "features/mobile/presentation/deck/action_card_parts.h"
#include "support/build_speed.h"

#include <QCoreApplication>
#include <QLabel>
#include <QThreadPool>
#include <QToolButton>
#include <QWindow>

#include <cmath>
#include <numbers>

namespace bruneld::test {
namespace {

// Three traits go together here: an id starting with "empty-slot-", an empty second argument and a
// cleared isEnabled. Being disabled is not enough to lose the cell: act-dimmed in the first test
// is disabled too and still gets a tile.
ActionDefinition placeholder(int slot)
{
    ActionDefinition action = deckAction("empty-slot-" + std::to_string(slot), "");
    action.isEnabled = false;
    return action;
}

// Ids count from 0 and keys from 1, so keys(5) runs from act-0 on f1 to act-4 on f5. The order
// matters: on a grid of 1 x 2 page 0 holds act-0 and act-1, page 1 act-2 and act-3, page 2 act-4,
// and the tests name tiles by that.
std::vector<ActionDefinition> keys(int count)
{
    std::vector<ActionDefinition> actions;
    for (int i = 0; i < count; ++i)
        actions.push_back(keyAction("act-" + std::to_string(i), "f" + std::to_string(i + 1)));
    return actions;
}

// Adds pager lookups and gestures to the deck fixture. Widgets are searched by object name at each
// call instead of being kept, so a lookup made after a page turn or refresh gives what the deck
// holds then. The names must stay the same as those the deck sets.
class ControllerDeckTest : public DeckTest
{
protected:
    QWidget *pager() const { return deck().findChild<QWidget *>(QStringLiteral("mobile-deck-pager")); }
    QString pagerText() const { return pager()->findChild<QLabel *>(QStringLiteral("mobile-deck-page-label"))->text(); }
    QToolButton *pagerButton(const char *name) const
    {
        return pager()->findChild<QToolButton *>(QString::fromLatin1(name));
    }
    // A swipe on the panel's margin, where no tile is.
    void swipePanel(QPoint by, int steps, int stepMs)
    {
        // Starts 6 px from the left edge at half the panel's height. Tests that lay out their
        // tiles differently still rely on this point being free, since a press on a tile would be
        // a different gesture.
        drag(ControllerDeckParts::panel(deck()), QPoint(6, ControllerDeckParts::panel(deck())->height() / 2), by, steps,
             stepMs);
        settle();
    }
    // 60 px in 3 steps of 10 ms, about 2 px per ms. It passes as a swipe by its speed; the
    // distance is well below the 100 px that the slow swipe further down uses.
    void fastLeft() { swipePanel({-60, 0}, 3, 10); }
    void fastUp()
    {
        swipePanel({0, -60}, 3, 10);
        // A vertical swipe may switch the profile, which is waited for on top of the settle in
        // swipePanel.
        settleSwitch();
    }

    // Hands the event straight to the tile and returns once it is handled. As it does not pass
    // through the window, it can be mixed with a mouse drag running on the panel, which is how a
    // second finger is played.
    static void touch(QWidget *tile, QEvent::Type type, QEventPoint::State state)
    {
        // Made once and reused, so that the begin and the end of a touch come from the same
        // device.
        static QPointingDevice *device = QTest::createTouchDevice();
        const QPointF at = QPointF(tile->rect().center());
        // The point id 7 is the same for press and release, so both belong to one finger.
        QTouchEvent event(type, device, Qt::NoModifier, {QEventPoint(7, state, at, tile->mapToGlobal(at))});
        QApplication::sendEvent(tile, &event);
    }
};

// Covers a deck with nothing but placeholders first, then one that mixes a placeholder, a disabled
// key and an enabled one.
TEST_F(ControllerDeckTest, EmptySlotsTakeNoCellAndDisabledTilesAreDimmed)
{
    ActionDefinition dimmed = keyAction("act-dimmed", "f9");
    dimmed.isEnabled = false;
    useDeck({placeholder(0), placeholder(1), placeholder(2)});
    connectAndShow();
    // A deck without tiles still counts one page, and a single page needs no pager.
    EXPECT_EQ(ControllerDeckParts::pageCount(deck()), 1);
    EXPECT_FALSE(pager()->isVisible());
    EXPECT_TRUE(ControllerDeckParts::panel(deck())->findChildren<DeckTileView *>().empty());

    useDeck({placeholder(0), dimmed, keyAction("act-next", "f1")}, 1, 2);
    // The deck is replaced while the session is running, so the new tiles turn up some time later;
    // each try settles before looking.
    ASSERT_TRUE(waitUntil([&] {
        settle();
        return card("act-dimmed") != nullptr;
    }));
    ASSERT_TRUE(card("act-dimmed"));
    EXPECT_TRUE(ActionCardParts::preview(*card("act-dimmed")).disabled);
    // 12 is the gap between cells: the first tile starts one tile width and one gap left of its
    // neighbour.
    EXPECT_EQ(card("act-dimmed")->x(), card("act-next")->x() - card("act-next")->width() - 12)
        << "placed in the first cell, the placeholder left out";
    // Two tiles fill the 1 x 2 grid. Had the placeholder counted, three cells would have made two
    // pages.
    EXPECT_EQ(ControllerDeckParts::pageCount(deck()), 1);
}

TEST_F(ControllerDeckTest, PagerTurnsPagesAndClampsAStoredPageBeyondTheLast)
{
    useDeck(keys(5), 1, 2);
    Profile profile = host->profiles().front();
    // Page numbers count from 0. Five keys at two per page give pages 0 to 2, so 9 lies beyond the
    // last. It is written to the host before the phone connects, so the deck meets it on its first
    // showing.
    profile.currentPageNumber = 9;
    runTask(host->updateProfile(profile));
    connectAndShow();
    ASSERT_EQ(ControllerDeckParts::pageCount(deck()), 3);
    EXPECT_EQ(ControllerDeckParts::currentPage(deck()), 2) << "beyond the last shows the last";
    ASSERT_TRUE(pager()->isVisible());
    // The label counts from 1: page 2 of the deck reads as 3.
    EXPECT_EQ(pagerText(), "Page 3 / 3");
    EXPECT_FALSE(pagerButton("mobile-deck-next-page")->isEnabled());
    EXPECT_TRUE(card("act-4"));

    QTest::mouseClick(pagerButton("mobile-deck-previous-page"), Qt::LeftButton);
    settle();
    EXPECT_EQ(ControllerDeckParts::currentPage(deck()), 1);
    EXPECT_EQ(pagerText(), "Page 2 / 3");
    EXPECT_TRUE(card("act-2"));
    EXPECT_FALSE(card("act-4")) << "tiles of other pages are gone";
    // The label has to be rewritten by the language change itself, as no page is turned in
    // between.
    settings.setLanguage(AppLanguage::japanese);
    settle();
    EXPECT_EQ(pagerText(), "ページ 2 / 3");
    QTest::mouseClick(pagerButton("mobile-deck-previous-page"), Qt::LeftButton);
    settle();
    EXPECT_FALSE(pagerButton("mobile-deck-previous-page")->isEnabled());
    QTest::mouseClick(pagerButton("mobile-deck-next-page"), Qt::LeftButton);
    settle();
    // From page 1 back to 0 and on to 1 again: the turn is also stored in the profile, not just
    // shown.
    EXPECT_EQ(activeProfile().currentPageNumber, 1);
}

TEST_F(ControllerDeckTest, PanelSwipesTurnPagesAndSwitchProfilesWithTheirSettings)
{
    useDeck(keys(5), 1, 2);
    connectAndShow();
    // 40 px in 8 steps of 40 ms is about 0.13 px per ms, too little in both speed and distance, so
    // the page stays.
    swipePanel({-40, 0}, 8, 40); // slow and short
    EXPECT_EQ(ControllerDeckParts::currentPage(deck()), 0);
    fastLeft();
    EXPECT_EQ(ControllerDeckParts::currentPage(deck()), 1);
    // 100 px in 600 ms is no faster than about 0.17 px per ms, so here the distance alone turns
    // the page. Right goes back, left goes on.
    swipePanel({100, 0}, 10, 60); // slow and long to the right
    EXPECT_EQ(ControllerDeckParts::currentPage(deck()), 0);
    ActionCard *first = card("act-0");
    // Any setting that makes the deck refresh would do; comparing the pointers shows that the tile
    // was not made anew.
    settings.setMobileControllerIconHeightScale(1.2);
    settle();
    EXPECT_EQ(card("act-0"), first) << "the tile is kept across refreshes";
    settings.setMobileSwipePageSwitchEnabled(false);
    fastLeft();
    EXPECT_EQ(ControllerDeckParts::currentPage(deck()), 0);
    settings.setMobileSwipePageSwitchEnabled(true);

    // Up from the last profile wraps to the first, with the name in the message bar.
    const auto &profiles = phone->profiles();
    phone->switchProfile(profiles.back()->id);
    settleSwitch();
    // Leaves only the feedback of the swipe itself to be compared below.
    haptics.calls.clear();
    fastUp();
    EXPECT_EQ(activeProfile().id, profiles.front()->id);
    // The direct switchProfile call above adds no message, so the one found here comes from the
    // swipe.
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_EQ(toasts[0].text, profiles.front()->name);
    EXPECT_EQ(toasts[0].duration, std::chrono::milliseconds(1200));
    EXPECT_EQ(haptics.calls, (std::vector<std::string>{"selection"}));
    swipePanel({0, 80}, 10, 60); // slow and long down: back to the last
    settleSwitch();
    EXPECT_EQ(activeProfile().id, profiles.back()->id);
    // Page and profile swipes have a setting each; this one stops the vertical ones.
    settings.setMobileSwipeProfileSwitchEnabled(false);
    fastUp();
    EXPECT_EQ(activeProfile().id, profiles.back()->id);
    // One message for each of the two swipes that switched, none for the refused one.
    EXPECT_EQ(toasts.size(), 2u);
}

// Two tiles three rows tall fill a page of the upright 3 x 2 grid; turned to 2 x 3 they are two
// rows tall and the profile is one page: a swipe counts the pages the deck shows.
TEST_F(ControllerDeckTest, ASwipeCountsThePagesOfTheGridAsShownUprightOrTurned)
{
    std::vector<ActionDefinition> actions = keys(4);
    // Upright, two tiles of three rows fill all six cells and the other two keys go to a second
    // page. Turned, each is held to the two rows there are: 2 + 2 + 1 + 1 cells fill the six of a
    // single page.
    actions[0].payload["rowSpan"] = 3;
    actions[1].payload["rowSpan"] = 3;
    useDeck(actions, 3, 2);
    connectAndShow({844, 390});
    ASSERT_EQ(ControllerDeckParts::pageCount(deck()), 1);
    fastLeft();
    EXPECT_EQ(ControllerDeckParts::currentPage(deck()), 0);
    EXPECT_EQ(activeProfile().currentPageNumber, 0) << "no page beyond the last is stored";

    // Same session and same profile, only the shape of the view differs, so the page count must be
    // worked out again from the turned grid.
    showDeck({390, 844});
    settle();
    ASSERT_EQ(ControllerDeckParts::pageCount(deck()), 2);
    fastLeft();
    EXPECT_EQ(ControllerDeckParts::currentPage(deck()), 1);
    EXPECT_EQ(activeProfile().currentPageNumber, 1);
}

TEST_F(ControllerDeckTest, FullScreenHidesThePagerButHorizontalSwipesStillTurnPages)
{
    useDeck(keys(5), 1, 2);
    connectAndShow();
    ASSERT_TRUE(pager()->isVisible());
    // The button's object name changes with its state, so the test finds it by type and reads the
    // state from the name.
    EXPECT_EQ(view->findChild<FullscreenToggleButton *>()->objectName(), "mobile-fullscreen-button");
    QTest::mouseClick(view->findChild<FullscreenToggleButton *>(), Qt::LeftButton);
    settle();
    EXPECT_TRUE(settings.mobileControllerFullscreen());
    EXPECT_EQ(view->findChild<FullscreenToggleButton *>()->objectName(), "mobile-fullscreen-exit-button");
    EXPECT_FALSE(pager()->isVisible());
    EXPECT_EQ(ControllerDeckParts::panel(deck())->height(), deck().height()) << "the panel takes the pager's room";
    fastLeft();
    EXPECT_EQ(ControllerDeckParts::currentPage(deck()), 1);
    QTest::mouseClick(view->findChild<FullscreenToggleButton *>(), Qt::LeftButton);
    settle();
    EXPECT_FALSE(settings.mobileControllerFullscreen());
    EXPECT_TRUE(pager()->isVisible());
}

// The full-screen button keeps its disc as a picture (the backdrop's frames repaint it): in
// every state it shows what a button just made in that state shows.
TEST(FullscreenToggleButtonTest, ItsKeptDiscFollowsItsState)
{
    // A button made for one picture has no earlier state to carry over, which makes it the
    // reference.
    const auto drawn = [](bool fullscreen, bool down) {
        FullscreenToggleButton fresh;
        fresh.setFullscreen(fullscreen);
        fresh.setDown(down);
        return fresh.grab().toImage();
    };
    FullscreenToggleButton button;
    // Each step changes just one of the two flags, and the last state repeats the first. A picture
    // kept past its state would differ from the fresh one at that step.
    const std::pair<bool, bool> states[] = {{false, false}, {false, true}, {true, true}, {true, false}, {false, false}};
    for (const auto &[fullscreen, down] : states) {
        button.setFullscreen(fullscreen);
        button.setDown(down);
        EXPECT_EQ(button.grab().toImage(), drawn(fullscreen, down)) << fullscreen << down;
    }
}

// The full-screen button sits clear of the tiles, upright, in landscape and in full screen.
TEST_F(ControllerDeckTest, TheFullScreenButtonCoversNoTile)
{
    useDeck(keys(6), 2, 3);
    connectAndShow();
    for (const QSize size : {QSize(390, 844), QSize(844, 390)}) {
        showDeck(size);
        // The click at the end of the first round enters full screen and the one at the end of the
        // second leaves it, so the next size starts with the pager back.
        for (int round = 0; round < 2; ++round) {
            QWidget *button = view->findChild<FullscreenToggleButton *>();
            // Button and tiles may have different parents, so both rectangles are mapped into the
            // view before they are compared.
            const QRect buttonRect(button->mapTo(view, QPoint(0, 0)), button->size());
            int tiles = 0;
            for (DeckTileView *tile : deck().findChildren<DeckTileView *>()) {
                if (!tile->isVisible())
                    continue;
                ++tiles;
                const QRect tileRect(tile->mapTo(view, QPoint(0, 0)), tile->size());
                EXPECT_FALSE(buttonRect.intersects(tileRect))
                    << size.width() << "x" << size.height() << (round ? " full screen" : "");
            }
            // Without this count the loop would pass with no visible tile at all.
            EXPECT_EQ(tiles, 6);
            QTest::mouseClick(button, Qt::LeftButton);
            settle();
        }
    }
}

TEST_F(ControllerDeckTest, AFingerOnAControlSurfaceRefusesDeckSwipes)
{
    std::vector<ActionDefinition> actions = keys(3);
    // Put in front so that the wheel is on page 0 of the 1 x 2 grid; the four actions make two
    // pages, which gives a swipe somewhere to go.
    actions.insert(actions.begin(),
                   deckAction("act-wheel", "Wheel", ActionKind::keyLogic, Json{{"controlSurface", "wheel"}}));
    useDeck(actions, 1, 2);
    connectAndShow();
    // Set on a deck that is already shown. The cast below checks that the wheel's tile now comes
    // from this factory.
    deck().setTileFactory(DeckTileKind::wheel, [](const DeckTileContext &, QWidget *parent) -> DeckTileView * {
        return new TestControlSurfaceTile(parent);
    });
    auto *wheel = dynamic_cast<TestControlSurfaceTile *>(ControllerDeckParts::tileFor(deck(), "act-wheel"));
    ASSERT_TRUE(wheel);

    // Held for the whole swipe.
    touch(wheel, QEvent::TouchBegin, QEventPoint::Pressed);
    fastLeft();
    EXPECT_EQ(ControllerDeckParts::currentPage(deck()), 0);
    fastUp();
    EXPECT_EQ(activeProfile().id, phone->profiles().front()->id);
    // The refusal lasts as long as the finger: after the release the same swipe turns the page.
    touch(wheel, QEvent::TouchEnd, QEventPoint::Released);
    fastLeft();
    EXPECT_EQ(ControllerDeckParts::currentPage(deck()), 1) << "lifted: the deck swipes again";
    swipePanel({60, 0}, 3, 10);
    ASSERT_EQ(ControllerDeckParts::currentPage(deck()), 0);
    // The turn to page 1 and back removed the first tile, so the old pointer must not be used any
    // more.
    wheel = dynamic_cast<TestControlSurfaceTile *>(ControllerDeckParts::tileFor(deck(), "act-wheel"));
    ASSERT_TRUE(wheel);

    // Put down during the swipe and lifted before its end.
    QWidget *panel = ControllerDeckParts::panel(deck());
    const QPoint start(6, panel->height() / 2);
    // Done by hand instead of with drag, so that a touch can fall between two moves. The path is
    // the 60 px to the left that fastLeft takes and would turn the page by itself.
    QTest::mousePress(panel, Qt::LeftButton, {}, start, 5);
    QTest::mouseMove(panel, start + QPoint(-30, 0), 10);
    touch(wheel, QEvent::TouchBegin, QEventPoint::Pressed);
    touch(wheel, QEvent::TouchEnd, QEventPoint::Released);
    QTest::mouseMove(panel, start + QPoint(-60, 0), 10);
    QTest::mouseRelease(panel, Qt::LeftButton, {}, start + QPoint(-60, 0), 1);
    settle();
    EXPECT_EQ(ControllerDeckParts::currentPage(deck()), 0);

    // A drag across the tile belongs to it, also when it leaves the tile.
    drag(wheel, wheel->rect().center(), {-wheel->width() * 2, 0}, 6, 10);
    settle();
    EXPECT_GT(wheel->moves, 0);
    EXPECT_EQ(ControllerDeckParts::currentPage(deck()), 0);

    // A finished drag must not leave the deck refusing swipes.
    fastLeft();
    EXPECT_EQ(ControllerDeckParts::currentPage(deck()), 1) << "free again";
    swipePanel({60, 0}, 3, 10);
    EXPECT_EQ(ControllerDeckParts::currentPage(deck()), 0) << "the wheel's page is gone, and with it its fingers";
}

// A half turn on the deck's own wheel, driven through the window from the press, is ten steps
// of 18 degrees: the turn counts from where the finger went down, not from where the drag
// distance was passed (about 25 degrees on a tile of a 3 x 5 deck). The turn ends on the press
// point mirrored through the tile's centre, so on whole pixels it is exactly half a turn.
TEST_F(ControllerDeckTest, AHalfTurnOnTheDecksWheelCountsFromThePress)
{
    // The wheel names its two keys by action id, so both must be in the deck along with it.
    useDeck({deckAction("act-wheel", "Wheel", ActionKind::keyLogic,
                        Json{{"controlSurface", "wheel"},
                             {"clockwiseActionId", "act-cw"},
                             {"counterClockwiseActionId", "act-ccw"}}),
             keyAction("act-cw", "right"), keyAction("act-ccw", "left")},
            3, 5);
    connectAndShow();
    QWidget *wheel = ControllerDeckParts::tileFor(deck(), "act-wheel");
    ASSERT_TRUE(wheel);
    const QPointF centre(wheel->width() / 2.0, wheel->height() / 2.0);
    // 0.35 of the shorter side keeps the whole circle inside the tile, whose edge is at 0.5.
    const double radius = 0.35 * std::min(wheel->width(), wheel->height());
    // Distance over radius is the angle in radians. If it were within one step, the test could not
    // tell the two ways of counting apart; with 25 degrees lost, 155 remain, just 8 whole steps of
    // 18.
    ASSERT_GT(QGuiApplication::styleHints()->startDragDistance() / radius, 18 * std::numbers::pi / 180)
        << "the drag distance spans more than a step";
    const auto inWindow = [&](QPoint at) { return wheel->mapTo(window.get(), at); };
    // 0 degrees is to the right of the centre. As y grows downwards, growing angles turn
    // clockwise.
    const auto onCircle = [&](double degrees) {
        const QPointF at =
            centre
            + QPointF(std::cos(degrees * std::numbers::pi / 180), std::sin(degrees * std::numbers::pi / 180)) * radius;
        return QPoint(int(std::round(at.x())), int(std::round(at.y())));
    };
    const QPoint press = onCircle(0);
    // Width and height are twice the centre, so this mirrors the point: on a tile 100 wide a press
    // at x 85 ends at x 15.
    const QPoint opposite = QPoint(wheel->width(), wheel->height()) - press;
    // Through the window, as the platform delivers them: the deck's widgets pick the target.
    QWindow *handle = window->windowHandle();
    for (const double sign : {1.0, -1.0}) {
        // Each direction counts its own keystrokes only.
        automation.clear();
        QTest::mousePress(handle, Qt::LeftButton, {}, inWindow(press), 5);
        // Moves of 3 degrees from 3 to 177; the mirrored point closes the half turn. Small moves
        // leave no doubt about the direction, which a single jump of 180 degrees would.
        for (int degrees = 3; degrees < 180; degrees += 3)
            QTest::mouseMove(handle, inWindow(onCircle(sign * degrees)), 5);
        QTest::mouseMove(handle, inWindow(opposite), 5);
        QTest::mouseRelease(handle, Qt::LeftButton, {}, inWindow(opposite), 5);
        // The keystrokes are carried out on the host's side, so the session has to catch up before
        // they are read.
        roundTrip();
        // 180 / 18 = 10 steps, each sending the key of its direction once.
        EXPECT_EQ(automation.lines(),
                  std::vector<std::string>(10, sign > 0 ? "sendKeystroke(right)" : "sendKeystroke(left)"));
    }
}

TEST_F(ControllerDeckTest, PageIndicatorAndSpanBadge)
{
    ActionDefinition indicator = deckAction("act-indicator", "", ActionKind::pageIndicator);
    ActionDefinition spanned = keyAction("act-spanned", "f1");
    // One span is a number and the other a string; both forms must be understood.
    spanned.payload["columnSpan"] = 2;
    spanned.payload["rowSpan"] = "3";
    useDeck({indicator, spanned, keyAction("act-more", "f2")}, 3, 3);
    // The third profile gets an indicator too, or there would be no card to read after the switch
    // to it.
    Profile third = host->profiles().at(2);
    third.actions = {indicator};
    runTask(host->updateProfile(third));
    connectAndShow();
    auto *card = qobject_cast<PageIndicatorCard *>(ControllerDeckParts::tileFor(deck(), "act-indicator"));
    ASSERT_TRUE(card);
    // The figures follow the profiles, not the deck's pages: the tiles take 1 + 6 + 1 of nine
    // cells, a single page, while the third profile reads 3 / 6.
    EXPECT_EQ(card->figures(), "1 / 6");
    EXPECT_EQ(PageIndicatorCardParts::caption(*card), "Page Indicator");
    phone->switchProfile(phone->profiles().at(2)->id);
    settleSwitch();
    // Looked up again, as a profile switch brings other tiles.
    card = qobject_cast<PageIndicatorCard *>(ControllerDeckParts::tileFor(deck(), "act-indicator"));
    ASSERT_TRUE(card);
    EXPECT_EQ(card->figures(), "3 / 6");

    // Swipes that start on it reach the deck.
    phone->switchProfile(phone->profiles().front()->id);
    settleSwitch();
    card = qobject_cast<PageIndicatorCard *>(ControllerDeckParts::tileFor(deck(), "act-indicator"));
    ASSERT_TRUE(card);
    // Unlike the wheel, this card lets the deck have the drag: upwards from the first profile
    // leads to the second.
    drag(card, card->rect().center(), {0, -60}, 3, 10);
    settleSwitch();
    EXPECT_EQ(activeProfile().id, phone->profiles().at(1)->id);
    phone->switchProfile(phone->profiles().front()->id);
    settleSwitch();

    SpanBadge *badge = spanBadgeOn(ControllerDeckParts::tileFor(deck(), "act-spanned"));
    ASSERT_TRUE(badge);
    // Columns come first, then rows.
    EXPECT_EQ(badge->text(), "2×3");
    EXPECT_TRUE(badge->isVisible());
    // The badge is placed in the same coordinates as the tile, 10 px in from the tile's corner,
    // not in the tile's own.
    EXPECT_EQ(badge->pos(), ControllerDeckParts::tileFor(deck(), "act-spanned")->pos() + QPoint(10, 10));
    EXPECT_FALSE(spanBadgeOn(ControllerDeckParts::tileFor(deck(), "act-more")));
    // With cells 110 wide the tile is 2 * 110 + 12 = 232; one pixel is allowed for rounding.
    EXPECT_NEAR(ControllerDeckParts::tileFor(deck(), "act-spanned")->width(),
                2 * ControllerDeckParts::tileFor(deck(), "act-more")->width() + 12, 1)
        << "two cells and the gap between";
}

// The panel's kept backgrounds follow its size: one prepared on a worker, one drawn on demand
// and one prepared while another was shown all look like a panel made at that size.
TEST(DeckPanelTest, KeptBackgroundsMatchAFreshDrawingAfterResizes)
{
    QWidget window;
    window.resize(400, 900);
    auto *panel = new DeckPanel({}, &window);
    panel->resize(374, 828);
    // Asks for the present size and for a shorter one that is not shown yet.
    panel->prepareBackgrounds({QSize(374, 828), QSize(374, 776)});
    window.show();
    // Gives an empty string for a match, otherwise the first differing pixel with both colours, so
    // that a failing EXPECT_EQ prints where and how they differ.
    const auto matchesFreshDrawing = [&]() -> std::string {
        const double ratio = panel->devicePixelRatioF();
        const auto drawn = [ratio](DeckPanel &drawnPanel) {
            // Counted in device pixels: at a ratio of 2 the panel of 374 x 828 needs 748 x 1656.
            // With the ratio set on the image, painting still uses the panel's own units.
            QImage image(drawnPanel.size() * ratio, QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(ratio);
            image.fill(Qt::transparent);
            // Empty flags leave out the window background and child widgets, which render draws by
            // default. Together with the transparent fill, only the panel's own painting is
            // compared.
            drawnPanel.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
            return image;
        };
        const QImage shown = drawn(*panel);
        // Nothing prepared: it draws its background as it paints.
        DeckPanel made({}, &window);
        made.resize(panel->size());
        const QImage fresh = drawn(made);
        // Must come first, as the loop reads both images with the bounds of one.
        if (shown.size() != fresh.size())
            return "size differs";
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                if (shown.pixel(x, y) != fresh.pixel(x, y))
                    return QStringLiteral("%1,%2: %3 against %4")
                        .arg(x)
                        .arg(y)
                        .arg(shown.pixel(x, y), 0, 16)
                        .arg(fresh.pixel(x, y), 0, 16)
                        .toStdString();
        return "";
    };
    // The workers' pictures arrive.
    ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(forThisBuild(10000)));
    // Finished workers are not enough: what they post to this thread is only taken in when its
    // events run.
    QCoreApplication::processEvents();
    // In order: the size prepared while another was shown, the one prepared for the size at the
    // time, one never prepared and so drawn on demand, and the first again after the change in
    // between.
    for (const QSize size : {QSize(374, 776), QSize(374, 828), QSize(300, 500), QSize(374, 776)}) {
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(size.width()).arg(size.height()).toStdString());
        panel->resize(size);
        EXPECT_EQ(matchesFreshDrawing(), "");
    }
}

} // namespace
} // namespace bruneld::test
