/*
 * Tests the small window helpers on a bare 800 by 600 widget, with no host running: modal cards,
 * yes/no questions, message bars and work put off until after a frame. Much of what is checked
 * happens late, through posted events and deferred deletions, so the tests act, call drain() and
 * then look at what is left. Message bars take their time from a manual clock, so no test waits
 * for real seconds. Cards, askers and bars hang under the test's window, and several tests delete
 * a widget on purpose to see that its callback stays silent.
 */
#include "features/host/presentation/window/after_frame.h"
#include "features/host/presentation/window/ask_yes_no.h"
#include "features/host/presentation/window/message_bar.h"
#include "features/host/presentation/window/modal_card.h"
#include "shared/runtime/timer_source.h"
#include "test_paths.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <optional>
#include <vector>

namespace bruneld::test {
namespace {

using namespace std::chrono_literals;

class HostWindowToolkitTest : public ::testing::Test
{
protected:
    // The window is really shown, because focus and visibility mean little in a hidden one.
    HostWindowToolkitTest()
    {
        window.resize(800, 600);
        window.show();
    }

    // Opens a card around a small label of at least 200 by 120, which leaves free scrim around it
    // in the 800 by 600 window.
    ModalCard *openCard(bool dismissable)
    {
        auto *content = new QLabel(QStringLiteral("content"));
        content->setMinimumSize(200, 120);
        return ModalCard::open(&window, content, {.dismissable = dismissable});
    }

    // The calls queued so far, then the deletions asked for.
    static void drain()
    {
        // The order matters: queued calls may ask for deletions, which the second line then
        // carries out. Deferred deletions need naming by type here, since no event loop is running
        // that would deliver them.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QWidget window;
};

TEST_F(HostWindowToolkitTest, ModalCardIsAChildOfTheWindowAndHandsBackOneResult)
{
    ModalCard *card = openCard(true);
    EXPECT_EQ(card->parentWidget(), &window);
    EXPECT_TRUE(card->isWindowType() == false);
    EXPECT_EQ(card->geometry(), window.rect());
    // The spy must be attached before finish(), as it records only what is emitted afterwards.
    QSignalSpy finished(card, &ModalCard::finished);
    card->finish(QStringLiteral("first"));
    // The card is still alive here, since its deletion waits for drain(). This second call has to
    // be ignored, so the count stays 1 and the first result stands.
    card->finish(QStringLiteral("second"));
    ASSERT_EQ(finished.count(), 1);
    EXPECT_EQ(finished.at(0).at(0).toString(), QStringLiteral("first"));
    // A QPointer becomes null when its object is destroyed, so it can be asked safely after
    // drain().
    QPointer<ModalCard> gone = card;
    drain();
    EXPECT_TRUE(gone.isNull());
}

TEST_F(HostWindowToolkitTest, ScrimAndEscapeCloseOnlyADismissableCardWithNoResult)
{
    for (const bool dismissable : {true, false}) {
        SCOPED_TRACE(dismissable ? "dismissable" : "not dismissable");
        ModalCard *card = openCard(dismissable);
        QSignalSpy finished(card, &ModalCard::finished);
        // Three attempts in a row on the same card. The first already closes a dismissable one, so
        // a count of 1 also shows that the click on the card and Escape add no second result.
        QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(5, 5));                      // on the scrim
        QTest::mouseClick(card, Qt::LeftButton, {}, card->card()->geometry().center()); // on the card
        QTest::keyClick(card, Qt::Key_Escape);
        if (dismissable) {
            ASSERT_EQ(finished.count(), 1);
            // An invalid QVariant stands for closing without an answer, which differs from any
            // result passed to finish().
            EXPECT_FALSE(finished.at(0).at(0).isValid());
        } else {
            EXPECT_EQ(finished.count(), 0);
            // This card ignored all three attempts, so it is closed by hand before the next one is
            // opened.
            card->finish();
        }
        drain();
    }
}

TEST_F(HostWindowToolkitTest, YesNoAnswersAndAnswersNothingOnceTheAskerIsGone)
{
    struct Row
    {
        const char *name;
        std::function<void(ModalCard *)> act;
        bool expected;
    };
    const std::vector<Row> rows{
        {"confirm", [](ModalCard *card) { card->findChild<QPushButton *>("yesNoConfirm")->click(); }, true},
        {"cancel", [](ModalCard *card) { card->findChild<QPushButton *>("yesNoCancel")->click(); }, false},
        {"scrim", [](ModalCard *card) { QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(3, 3)); }, false},
        {"escape", [](ModalCard *card) { QTest::keyClick(card, Qt::Key_Escape); }, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<bool> answers;
        auto *asker = new QWidget(&window);
        ModalCard *card =
            askYesNo(asker, {.title = "Revoke device?", .text = "t", .cancel = "Cancel", .confirm = "Revoke"},
                     [&](bool yes) { answers.push_back(yes); });
        EXPECT_EQ(card->findChild<QLabel *>("yesNoTitle")->text(), QStringLiteral("Revoke device?"));
        row.act(card);
        // Comparing the whole list checks the answer and that it was given exactly once.
        EXPECT_EQ(answers, std::vector<bool>{row.expected});
        delete asker;
        drain();
    }

    std::vector<bool> answers;
    auto *asker = new QWidget(&window);
    ModalCard *card = askYesNo(asker, {.title = "t", .text = "t", .cancel = "Cancel", .confirm = "Revoke"},
                               [&](bool yes) { answers.push_back(yes); });
    // The card belongs to the window and not to the asker, so it survives this and its button can
    // still be clicked. The answer must then go nowhere.
    delete asker;
    card->findChild<QPushButton *>("yesNoConfirm")->click();
    EXPECT_TRUE(answers.empty());
}

TEST_F(HostWindowToolkitTest, TabKeepsTheFocusInsideTheCard)
{
    // A focusable field outside the card, so Tab has somewhere to escape to if the card does not
    // hold the focus.
    auto *behind = new QLineEdit(&window);
    behind->show();
    auto *asker = new QWidget(&window);
    ModalCard *card = askYesNo(asker, {.title = "t", .text = "t", .cancel = "Cancel", .confirm = "OK"}, [](bool) {});
    // Qt reports no focus widget unless a window of the application is active.
    QApplication::setActiveWindow(&window);
    // Five steps go past the two answer buttons, so the focus has to wrap round inside the card.
    // Backtab is tried once afterwards for the other direction.
    for (int i = 0; i < 5; ++i) {
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : card, Qt::Key_Tab);
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        EXPECT_TRUE(card->isAncestorOf(QApplication::focusWidget())) << "step " << i;
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_TRUE(card->isAncestorOf(QApplication::focusWidget()));
    card->finish();
}

TEST_F(HostWindowToolkitTest, OneMessageBarPerWindowGoneAfterFourSecondsOnTheScopesClock)
{
    ManualTimerSource timers;
    MessageBar *first = MessageBar::show(&window, "Saved", MessageBar::Kind::info, timers);
    MessageBar *second = MessageBar::show(&window, "Could not save: disk full", MessageBar::Kind::failure, timers);
    // Carries out the removal of the replaced bar, so the first pointer must not be used after
    // this line.
    drain();
    EXPECT_EQ(MessageBar::current(&window), second);
    EXPECT_EQ(window.findChildren<MessageBar *>().size(), 1) << "the first bar is replaced";
    Q_UNUSED(first);
    EXPECT_EQ(second->kind(), MessageBar::Kind::failure);
    EXPECT_GE(second->geometry().bottom(), window.height() - 20) << "at the bottom of the window";
    const QImage picture = second->grab().toImage();
    // Taken in the middle and 2 pixels below the top, away from the corners. The masks below drop
    // the alpha byte, so only the colour is compared.
    const QColor middle = picture.pixelColor(picture.width() / 2, 2);
    EXPECT_EQ(middle.rgb() & 0xFFFFFF, QColor(0xD7, 0x5A, 0x44).rgb() & 0xFFFFFF);

    // 3900 ms and then 200 ms more make 4100 ms, so the two checks lie on either side of the four
    // seconds.
    timers.advance(3900ms);
    EXPECT_EQ(MessageBar::current(&window), second);
    timers.advance(200ms);
    drain();
    EXPECT_EQ(MessageBar::current(&window), nullptr);
}

// A success bar brings its own dark card and light text, over any window: an unthemed light one
// and the near-black full-window deck.
TEST_F(HostWindowToolkitTest, AnInfoBarIsReadableOverLightAndDarkWindows)
{
    ManualTimerSource timers;
    // Each backdrop gets a window of its own, so no bar of the previous round can be replaced or
    // measured.
    for (const QColor backdrop : {QColor(Qt::white), QColor(0x0D, 0x11, 0x17)}) {
        QWidget plain;
        plain.setStyleSheet(QStringLiteral("background: %1;").arg(backdrop.name()));
        plain.resize(700, 400);
        plain.show();
        MessageBar *bar = MessageBar::show(&plain, QStringLiteral("Scraped: ¥1,280"), MessageBar::Kind::info, timers);
        drain();
        const QImage picture = bar->grab().toImage();
        EXPECT_EQ(picture.pixelColor(picture.width() / 2, 2).rgb() & 0xFFFFFF, 0x1A2328u)
            << backdrop.name().toStdString();
        // Counts pixels lighter than grey 200, each true comparison adding 1. More than 20 are
        // wanted, so a few stray light pixels do not pass for text.
        int lightText = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                lightText += qGray(picture.pixel(x, y)) > 200;
        EXPECT_GT(lightText, 20) << "light text on the bar over " << backdrop.name().toStdString();
        QDir().mkpath(QStringLiteral(BRUNELD_BINARY_DIR "/screenshots"));
        // mid(1) drops the # of the colour's name, so the dark window gives
        // host_message_bar_over_0d1117.png.
        EXPECT_TRUE(plain.grab().save(QStringLiteral(BRUNELD_BINARY_DIR "/screenshots/host_message_bar_over_")
                                      + backdrop.name().mid(1) + QStringLiteral(".png")));
    }
}

TEST_F(HostWindowToolkitTest, AfterFrameRunsLaterAndOnlyWhileTheWidgetLives)
{
    int calls = 0;
    auto *kept = new QWidget(&window);
    auto *gone = new QWidget(&window);
    afterFrame(kept, [&] { ++calls; });
    // Adds 100 and not 1, so a wrong total tells which callback ran: 101 would mean both, 100 only
    // that of the deleted widget.
    afterFrame(gone, [&] { calls += 100; });
    // Nothing may run inside afterFrame() itself. The widget is deleted while its call is still
    // waiting.
    EXPECT_EQ(calls, 0);
    delete gone;
    drain();
    EXPECT_EQ(calls, 1);
}

} // namespace
} // namespace bruneld::test
