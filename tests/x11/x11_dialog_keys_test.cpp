// The host window's dialogs under real key and pointer input (XTest on Xvfb with openbox): Return
// and Enter press the focused button or the default one, Escape closes what may be closed, Tab
// walks the controls in reading order, and the approval card answers nothing it was not shown for.

#include "features/host/presentation/action_editor/action_editor_dialog.h"
#include "features/host/presentation/action_editor/profile_editor_dialog.h"
#include "features/host/presentation/window/ask_yes_no.h"
#include "features/host/presentation/window/modal_card.h"

#include "features/host/presentation/open_cards.h"
#include "features/host/presentation/profiles/profiles_fixture.h"
#include "input_arrival.h"
#include "x_test_input.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace bruneld::test {
namespace {

using namespace std::chrono_literals;

class DialogKeysTest : public ProfilesTabTest
{
protected:
    void SetUp() override { ASSERT_TRUE(input.ok()) << "no X display with XTest"; }

    void showWindow()
    {
        openScreen({1100, 820});
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    // One key pressed and released on the real keyboard, then the program's turn to take it.
    void press(const std::string &keysym)
    {
        input.key(keysym, true);
        release(keysym);
    }

    // A key let go, waited for: also a held modifier's, or the next press would take its release
    // for its own and look before its key has arrived.
    void release(const std::string &keysym)
    {
        EventCount releases(QEvent::KeyRelease);
        input.key(keysym, false);
        ASSERT_TRUE(arrived(releases, 0)) << keysym << " never arrived";
        settleEvents();
    }

    ModalCard *card(const QString &name) const
    {
        for (ModalCard *open : openCards(window.get()))
            if (open->objectName() == name)
                return open;
        return nullptr;
    }

    // Tab round the whole card: each step goes on in reading order, and the round ends where it began.
    void expectTabInReadingOrder(ModalCard *open)
    {
        ASSERT_NE(open, nullptr);
        QWidget *start = QApplication::focusWidget();
        ASSERT_NE(start, nullptr);
        ASSERT_TRUE(open->isAncestorOf(start)) << "the focus is not in the card";
        std::vector<QWidget *> visited{start};
        for (int step = 0; step < 60; ++step) {
            press("Tab");
            QWidget *now = QApplication::focusWidget();
            ASSERT_NE(now, nullptr);
            ASSERT_TRUE(open->isAncestorOf(now)) << "Tab left the card for " << now->objectName().toStdString();
            if (now == start)
                break;
            visited.push_back(now);
        }
        ASSERT_EQ(QApplication::focusWidget(), start) << "Tab never came round";
        ASSERT_GE(visited.size(), 2u);
        for (std::size_t i = 1; i < visited.size(); ++i) {
            const QRect a(visited[i - 1]->mapTo(open, QPoint()), visited[i - 1]->size());
            const QRect b(visited[i]->mapTo(open, QPoint()), visited[i]->size());
            const bool sameRow = b.top() < a.center().y() && a.top() < b.center().y();
            EXPECT_TRUE(sameRow ? b.left() > a.left() : b.top() >= a.center().y())
                << visited[i - 1]->objectName().toStdString() << " " << a.x() << "," << a.y() << " then "
                << visited[i]->objectName().toStdString() << " " << b.x() << "," << b.y();
        }
        // Shift+Tab goes back the same way, and Tab on to where the round began.
        input.key("Shift_L", true);
        press("Tab");
        release("Shift_L");
        EXPECT_EQ(QApplication::focusWidget(), visited.back());
        press("Tab");
        EXPECT_EQ(QApplication::focusWidget(), start);
    }

    // A real click at the widget's middle, waited for.
    void realClick(const QWidget *widget)
    {
        ASSERT_NE(widget, nullptr);
        EventCount releases(QEvent::MouseButtonRelease);
        const QPoint at = widget->mapToGlobal(widget->rect().center());
        input.click(at.x(), at.y());
        ASSERT_TRUE(arrived(releases, 0)) << "the click never arrived";
        settleEvents();
    }

    void expectNoButtonFocused() const
    {
        for (const char *name : {"approveDevice", "rejectDevice"})
            EXPECT_FALSE(approvalButton(name)->hasFocus()) << name;
    }

    testing::XTestInput input;
};

// No key and no click answers a card until it has been on screen for a second; not even then does
// Return or Space answer it until the user has moved the focus to a button.
TEST_F(DialogKeysTest, AFirstCardTakesNoKeyOrClickForASecondAndThenOnlyAClickOrAFocusedButton)
{
    startHosting();
    showWindow();
    auto phone = connectPhone();
    phone->pair(token(), "mob-1", "Pixel");
    ASSERT_TRUE(waitUntil([&] { return approvalButton("approveDevice") != nullptr; }));
    settleEvents();
    ASSERT_TRUE(approvalCard()->isAncestorOf(QApplication::focusWidget())
                || QApplication::focusWidget() == approvalCard())
        << "the card took the focus from what was under it";
    expectNoButtonFocused();

    timers.advance(200ms);
    settleEvents();
    realClick(approvalButton("approveDevice"));
    timers.advance(100ms);
    settleEvents();
    for (const char *key : {"Return", "space", "KP_Enter", "Escape"})
        press(key);
    settleWith(*phone);
    ASSERT_EQ(approvalCardCount(), 1);
    EXPECT_FALSE(phone->first(SignalingType::pairAccepted));
    EXPECT_FALSE(phone->first(SignalingType::pairRejected));

    // Armed: the buttons are enabled, and a Return still finds no button to press.
    timers.advance(700ms);
    settleEvents();
    ASSERT_TRUE(approvalButton("approveDevice")->isEnabled());
    ASSERT_TRUE(approvalButton("rejectDevice")->isEnabled());
    expectNoButtonFocused();
    press("Return");
    press("space");
    settleWith(*phone);
    ASSERT_EQ(approvalCardCount(), 1);
    EXPECT_FALSE(phone->first(SignalingType::pairRejected));

    realClick(approvalButton("approveDevice"));
    ASSERT_TRUE(phone->waitFor(SignalingType::pairAccepted));
    EXPECT_EQ(device("mob-1")->trustLevel, TrustLevel::trusted);
}

TEST_F(DialogKeysTest, ACardThatOpensAgainForASameIdNewcomerWaitsAgain)
{
    startHosting();
    showWindow();
    auto waiting = connectPhone();
    waiting->pair(token(), "legit-1", "Pixel 8");
    ASSERT_TRUE(waitUntil([&] { return approvalButton("approveDevice") != nullptr; }));
    armApproval();

    // The waiting phone leaves, and someone with its id and name asks right after.
    ASSERT_TRUE(closeAndSettle(*waiting));
    auto newcomer = connectPhone();
    newcomer->pair(token(), "legit-1", "Pixel 8");
    ASSERT_TRUE(waitUntil([&] { return pendingDevice(*host) && approvalButton("approveDevice") != nullptr; }));
    settleEvents();
    expectNoButtonFocused();
    timers.advance(100ms);
    settleEvents();
    realClick(approvalButton("approveDevice"));
    timers.advance(200ms);
    settleEvents();
    press("Return");
    settleWith(*newcomer);
    ASSERT_EQ(approvalCardCount(), 1);
    EXPECT_FALSE(newcomer->first(SignalingType::pairAccepted));
    EXPECT_FALSE(newcomer->first(SignalingType::pairRejected));

    timers.advance(700ms);
    settleEvents();
    realClick(approvalButton("approveDevice"));
    ASSERT_TRUE(newcomer->waitFor(SignalingType::pairAccepted));
}

TEST_F(DialogKeysTest, TabThenReturnAnswersTheFocusedButtonAndARedrawnCardTakesTheFocusBack)
{
    startHosting();
    showWindow();
    auto first = connectPhone();
    first->pair(token(), "mob-1", "Pixel");
    ASSERT_TRUE(waitUntil([&] { return approvalButton("approveDevice") != nullptr; }));
    armApproval();
    press("Tab");
    ASSERT_EQ(QApplication::focusWidget(), approvalButton("rejectDevice")) << "reading order starts on the left";
    expectTabInReadingOrder(approvalCard());
    press("Tab");
    ASSERT_EQ(QApplication::focusWidget(), approvalButton("approveDevice"));

    // Another request takes the card while Approve has the focus: the focus leaves the button.
    auto second = connectPhone();
    second->pair(token(), "mob-2", "Tablet");
    ASSERT_TRUE(waitUntil([&] { return approvalName() == QStringLiteral("Tablet"); }));
    settleEvents();
    expectNoButtonFocused();
    armApproval();
    press("Return");
    settleWith(*second);
    EXPECT_FALSE(second->first(SignalingType::pairAccepted));
    ASSERT_EQ(approvalCardCount(), 1);

    press("Tab");
    press("Tab");
    ASSERT_EQ(QApplication::focusWidget(), approvalButton("approveDevice"));
    press("Return");
    ASSERT_TRUE(second->waitFor(SignalingType::pairAccepted));
    settleEvents();
    EXPECT_EQ(approvalCardCount(), 0);
}

TEST_F(DialogKeysTest, KeypadEnterOnTheFocusedRejectRejects)
{
    startHosting();
    showWindow();
    auto phone = connectPhone();
    phone->pair(token(), "mob-1", "Pixel");
    ASSERT_TRUE(waitUntil([&] { return approvalButton("rejectDevice") != nullptr; }));
    armApproval();
    press("Tab");
    ASSERT_EQ(QApplication::focusWidget(), approvalButton("rejectDevice"));
    press("KP_Enter");
    ASSERT_TRUE(phone->waitFor(SignalingType::pairRejected));
    EXPECT_FALSE(device("mob-1"));
}

TEST_F(DialogKeysTest, TheDeleteQuestionAnswersByKeysAndEscapeKeepsTheProfile)
{
    useProfiles({profile("p1", 2, 2, {{0, action("a", "Copy")}}, 4), profile("p2", 2, 2, {}, 4)});
    openTab({1100, 820});
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    const auto ask = [&] {
        return askYesNo(tab,
                        {.title = "Delete profile",
                         .text = "Delete?",
                         .cancel = "Cancel",
                         .confirm = "Delete",
                         .destructive = true},
                        [this](bool yes) {
                            if (yes)
                                runTask(host->removeProfile("p1"));
                        });
    };
    ModalCard *question = ask();
    settleEvents();
    ASSERT_EQ(QApplication::focusWidget(), question->findChild<QPushButton *>(QStringLiteral("yesNoCancel")));
    expectTabInReadingOrder(question);
    press("Escape");
    EXPECT_TRUE(openCards(window.get()).isEmpty());
    EXPECT_EQ(host->profiles().size(), 2u);

    // Return on the focused Cancel keeps it too; Tab to Delete and Return deletes.
    ask();
    settleEvents();
    press("Return");
    EXPECT_TRUE(openCards(window.get()).isEmpty());
    EXPECT_EQ(host->profiles().size(), 2u);
    question = ask();
    settleEvents();
    press("Tab");
    ASSERT_EQ(QApplication::focusWidget(), question->findChild<QPushButton *>(QStringLiteral("yesNoConfirm")));
    press("Return");
    settleEvents();
    EXPECT_TRUE(openCards(window.get()).isEmpty());
    EXPECT_EQ(host->profiles().size(), 1u);
}

TEST_F(DialogKeysTest, ReturnInTheProfileNameSavesWithTheDefaultButtonAndEscapeCancels)
{
    useProfiles({profile("p1", 2, 2, {}, 4)});
    openTab({1100, 820});
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));

    ModalCard *dialog = ProfileEditorDialog::open(tab, scope, std::nullopt);
    settleEvents();
    auto *name = dialog->findChild<QLineEdit *>();
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(QApplication::focusWidget(), name) << "the first field in reading order takes the focus";
    expectTabInReadingOrder(dialog);
    press("Escape");
    EXPECT_TRUE(openCards(window.get()).isEmpty());
    EXPECT_EQ(host->profiles().size(), 1u);

    dialog = ProfileEditorDialog::open(tab, scope, std::nullopt);
    settleEvents();
    for (const char *letter : {"k", "e", "y", "s"})
        press(letter);
    press("Return");
    ASSERT_TRUE(waitUntil([&] { return host->profiles().size() == 2; }));
    EXPECT_EQ(host->profiles().back().name, "keys");
    EXPECT_TRUE(openCards(window.get()).isEmpty());
}

TEST_F(DialogKeysTest, TheActionDialogWalksInReadingOrderAndReturnAddsTheAction)
{
    showWindow();
    std::optional<std::optional<ActionDefinition>> answer;
    ModalCard *dialog =
        ActionEditorDialog::open(screen, std::nullopt, [&](std::optional<ActionDefinition> made) { answer = made; });
    settleEvents();
    expectTabInReadingOrder(dialog);
    for (const char *letter : {"g", "o"})
        press(letter);
    press("Return");
    ASSERT_TRUE(answer.has_value());
    ASSERT_TRUE(answer->has_value()) << "Return added nothing";
    EXPECT_EQ((*answer)->label, "go");
}

} // namespace
} // namespace bruneld::test
