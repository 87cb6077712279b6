// The phone's action tile under real X input (XTest on Xvfb with openbox): taps, double taps, a
// long press and a swipe as a finger gives them, through the X server and Qt's xcb input, on a
// real phone session with the host over loopback WebRTC.

#include "features/mobile/presentation/deck/action_card_parts.h"
#include "features/mobile/presentation/deck/deck_fixture.h"
#include "x_test_input.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace bruneld::test {
namespace {

using namespace std::chrono_literals;
using Lines = std::vector<std::string>;

// What the tile has been handed by the X server so far, and what had been sent by the next turn
// of the event loop after each release.
class TileEvents final : public QObject
{
public:
    TileEvents(QWidget *tile, const RecordingHaptics &haptics) : m_tile(tile), m_haptics(haptics)
    {
        tile->installEventFilter(this);
    }
    ~TileEvents() override
    {
        if (m_tile)
            m_tile->removeEventFilter(this);
    }
    int presses = 0;
    int releases = 0;
    // The haptics recorded once the turn after each release had come.
    std::vector<Lines> afterRelease;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)
            ++presses;
        if (event->type() == QEvent::MouseButtonRelease) {
            ++releases;
            QMetaObject::invokeMethod(
                this, [this] { afterRelease.push_back(m_haptics.calls); }, Qt::QueuedConnection);
        }
        return false;
    }

private:
    QPointer<QWidget> m_tile;
    const RecordingHaptics &m_haptics;
};

class PhoneTapX11Test : public DeckTest
{
protected:
    void SetUp() override { ASSERT_TRUE(input.ok()) << "no X display with XTest"; }

    void showOnScreen()
    {
        connectAndShow({390, 720});
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        settle();
    }

    QPoint centreOf(const QWidget *tile) const { return tile->mapToGlobal(tile->rect().center()); }

    // The pointer rests over the tile first: a move just before a press can make openbox take the
    // release as a drag.
    void restOver(const QWidget *tile)
    {
        const QPoint at = centreOf(tile);
        input.moveTo(at.x() - 2, at.y());
        input.moveTo(at.x(), at.y());
        std::this_thread::sleep_for(300ms);
        QCoreApplication::processEvents();
    }

    // Taps the tile, the finger down for 20 ms; `gap` after the start of one the next goes down.
    void realTaps(const QWidget *tile, int count, std::chrono::milliseconds gap, TileEvents &events)
    {
        restOver(tile);
        const int releases = events.releases;
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < count; ++i) {
            std::this_thread::sleep_until(start + gap * i);
            input.press();
            std::this_thread::sleep_for(20ms);
            input.release();
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return events.releases >= releases + count; }, 10000))
            << "the taps never arrived";
        QCoreApplication::processEvents();
    }

    testing::XTestInput input;
};

TEST_F(PhoneTapX11Test, ATapWithoutADoubleTapLinkSendsAtOnceAndTwoQuickTapsSendTwice)
{
    useDeck({keyAction("act-key", "f1")});
    showOnScreen();
    ActionCard *tile = card("act-key");
    ASSERT_TRUE(tile);
    TileEvents events(tile, haptics);

    // The phone's clock stands still: no timer can have sent these.
    realTaps(tile, 1, 0ms, events);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !events.afterRelease.empty(); }, 5000));
    EXPECT_EQ(events.afterRelease.front(), (Lines{"vibrate 15 255", "medium"}))
        << "sent within the release's turn of the loop";
    ASSERT_TRUE(waitUntil([&] { return !keystrokes().empty(); }));
    EXPECT_EQ(keystrokesAfterSettling(), (Lines{"sendKeystroke(f1)"}));
    EXPECT_FALSE(ActionCardParts::isPressed(*tile));

    std::this_thread::sleep_for(600ms); // past the double-click interval of the tap before
    haptics.calls.clear();
    realTaps(tile, 2, 150ms, events);
    EXPECT_EQ(events.presses, 3);
    ASSERT_TRUE(waitUntil([&] { return keystrokes().size() == 3; }));
    EXPECT_EQ(keystrokesAfterSettling().size(), 3u) << "two taps, two presses, nothing more";
    EXPECT_EQ(haptics.calls, (Lines{"vibrate 15 255", "medium", "vibrate 15 255", "medium"}));
}

TEST_F(PhoneTapX11Test, ATileWithADoubleTapLinkWaitsAndADoubleTapSendsTheLinkOnly)
{
    ActionDefinition linked = keyAction("act-main", "f1");
    linked.onDoubleTapActionId = "act-double";
    useDeck({linked, keyAction("act-double", "f2")});
    showOnScreen();
    ActionCard *tile = card("act-main");
    ASSERT_TRUE(tile);
    TileEvents events(tile, haptics);
    const auto interval = std::chrono::milliseconds(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 1);

    realTaps(tile, 1, 0ms, events);
    EXPECT_TRUE(keystrokesAfterSettling().empty()) << "a second tap may still come";
    EXPECT_TRUE(haptics.calls.empty());
    phoneTimers.advance(interval);
    ASSERT_TRUE(waitUntil([&] { return !keystrokes().empty(); }));
    EXPECT_EQ(keystrokesAfterSettling(), (Lines{"sendKeystroke(f1)"}));

    std::this_thread::sleep_for(600ms);
    haptics.calls.clear();
    realTaps(tile, 2, 150ms, events);
    phoneTimers.advance(interval);
    ASSERT_TRUE(waitUntil([&] { return keystrokes().size() == 2; }));
    EXPECT_EQ(keystrokesAfterSettling(), (Lines{"sendKeystroke(f1)", "sendKeystroke(f2)"}));
    EXPECT_EQ(haptics.calls, (Lines{"pattern 0,30,50,60,80 / 0,64,128,192,255"}));
}

TEST_F(PhoneTapX11Test, ALongPressAndASwipeSendNoTap)
{
    ActionDefinition swiped = keyAction("act-swiped", "f2");
    swiped.onSwipeUpActionId = "act-up";
    useDeck({keyAction("act-key", "f1"), swiped, keyAction("act-up", "f3")});
    settings.setMobileSwipeProfileSwitchEnabled(false);
    showOnScreen();
    ActionCard *tile = card("act-key");
    ASSERT_TRUE(tile);
    TileEvents events(tile, haptics);

    // Held past the long-press delay on the phone's clock: the tile's own action once, as the
    // long press, with its heavy pattern and no tap's.
    restOver(tile);
    input.press();
    ASSERT_TRUE(QTest::qWaitFor([&] { return events.presses == 1; }, 10000));
    phoneTimers.advance(std::chrono::milliseconds(QGuiApplication::styleHints()->mousePressAndHoldInterval() + 1));
    input.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return events.releases == 1; }, 10000));
    phoneTimers.advance(std::chrono::milliseconds(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 1));
    ASSERT_TRUE(waitUntil([&] { return !keystrokes().empty(); }));
    EXPECT_EQ(keystrokesAfterSettling(), (Lines{"sendKeystroke(f1)"}));
    EXPECT_EQ(haptics.calls, (Lines{"vibrate 100 255"}));

    // A fast swipe up: the tile's up link alone; on the tile without one (profile swipes off)
    // nothing at all.
    const auto swipeUp = [&](QWidget *on) {
        restOver(on);
        TileEvents swipe(on, haptics);
        const QPoint from = centreOf(on);
        input.press();
        for (int step = 1; step <= 6; ++step) {
            std::this_thread::sleep_for(10ms);
            input.moveTo(from.x(), from.y() - step * 10);
        }
        input.release();
        ASSERT_TRUE(QTest::qWaitFor([&] { return swipe.releases == 1; }, 10000)) << "the swipe never arrived";
        phoneTimers.advance(std::chrono::milliseconds(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 1));
    };
    haptics.calls.clear();
    swipeUp(card("act-swiped"));
    ASSERT_TRUE(waitUntil([&] { return keystrokes().size() == 2; }));
    EXPECT_EQ(keystrokes().back(), "sendKeystroke(f3)");
    EXPECT_EQ(haptics.calls, (Lines{"pattern 0,30,50,60,80 / 0,64,128,192,255"}));
    swipeUp(tile);
    EXPECT_EQ(keystrokesAfterSettling().size(), 2u);
    EXPECT_EQ(haptics.calls.size(), 1u) << "no tap's pattern or impact";
}

} // namespace
} // namespace bruneld::test
