// The profile selector at hundreds of profiles under real pointer and key input (XTest on Xvfb
// with openbox): every profile can be reached, by scrolling the list or by its filter.

#include "features/host/presentation/profiles/profile_selector_popup.h"
#include "features/host/presentation/profiles/profile_top_bar.h"

#include "features/host/presentation/profiles/profiles_fixture.h"
#include "features/host/presentation/profiles/top_bar_parts.h"
#include "input_arrival.h"
#include "x_test_input.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>

namespace bruneld::test {
namespace {

class ProfileSelectorInputTest : public ProfilesTabTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(input.ok()) << "no X display with XTest";
        std::vector<Profile> many;
        for (int i = 1; i <= kCount; ++i)
            many.push_back(profile("p" + std::to_string(i), 2, 2, {}, 4));
        useProfiles(std::move(many));
        openTab({1100, 760});
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    void realClick(const QWidget *widget, QPoint local)
    {
        const QPoint at = widget->mapToGlobal(local);
        input.moveTo(at.x() - 3, at.y());
        EventCount releases(QEvent::MouseButtonRelease);
        input.click(at.x(), at.y());
        ASSERT_TRUE(arrived(releases, 0)) << "the click never arrived";
    }
    // Waited for by its press, which the list acts on: a release after the press has closed the
    // list may reach no window at all.
    void type(const std::string &keysym)
    {
        EventCount presses(QEvent::KeyPress);
        input.key(keysym, true);
        input.key(keysym, false);
        ASSERT_TRUE(arrived(presses, 0)) << keysym << " never arrived";
    }

    ProfileSelectorPopup *openList()
    {
        QPushButton *selector = selectorOf(topBar());
        realClick(selector, selector->rect().center());
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return selectorPopupOf(topBar()) && selectorPopupOf(topBar())->isVisible(); }, 10000))
            << "the selector opened no list";
        return selectorPopupOf(topBar());
    }
    std::string shownName() const { return selectorNameOf(topBar()).toStdString(); }

    static constexpr int kCount = 500;
    testing::XTestInput input;
};

TEST_F(ProfileSelectorInputTest, TheLastOfFiveHundredIsReachedByScrollingAndAnyByItsFilter)
{
    ProfileSelectorPopup *popup = openList();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popupListOf(popup)->count(), kCount - 1) << "every other profile is listed";
    const QRect room = popup->screen()->availableGeometry();
    EXPECT_TRUE(room.contains(popup->frameGeometry())) << "the list runs off the screen";
    EXPECT_EQ(popupListOf(popup)->horizontalScrollBar()->maximum(), 0);

    // The wheel scrolls the list to its end, where a click chooses the last profile.
    const QPoint over = popupListOf(popup)->viewport()->mapToGlobal(popupListOf(popup)->viewport()->rect().center());
    input.moveTo(over.x(), over.y());
    QScrollBar *bar = popupListOf(popup)->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    for (int round = 0; round < 400 && bar->value() < bar->maximum(); ++round) {
        EventCount wheels(QEvent::Wheel);
        input.wheel(5);
        ASSERT_TRUE(arrived(wheels, 0)) << "the wheel never arrived";
    }
    ASSERT_EQ(bar->value(), bar->maximum()) << "the wheel did not reach the end";
    QListWidget *list = popupListOf(popup);
    QListWidgetItem *last = list->item(list->count() - 1);
    const QRect lastRect = list->visualItemRect(last);
    ASSERT_TRUE(list->viewport()->rect().contains(lastRect.center()));
    realClick(list->viewport(), lastRect.center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownName() == "Deck p500"; }, 10000)) << shownName();
    EXPECT_FALSE(popup->isVisible());

    // Typed into the filter, then Down and Return: the second match is chosen.
    popup = openList();
    ASSERT_TRUE(QTest::qWaitFor([&] { return popupFilterOf(popup)->hasFocus(); }, 5000));
    for (const char *key : {"p", "4", "2"})
        type(key);
    ASSERT_TRUE(QTest::qWaitFor([&] { return popupFilterOf(popup)->text() == QStringLiteral("p42"); }, 10000));
    // p42 and p420..p429.
    EXPECT_EQ(popupEntriesShown(popup), 11);
    type("Down");
    type("Return");
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownName() == "Deck p420"; }, 10000)) << shownName();

    // A filter that matches nothing chooses nothing; Escape closes the list.
    popup = openList();
    for (const char *key : {"z", "z"})
        type(key);
    ASSERT_TRUE(QTest::qWaitFor([&] { return popupFilterOf(popup)->text() == QStringLiteral("zz"); }, 10000));
    EXPECT_EQ(popupEntriesShown(popup), 0);
    type("Return");
    EXPECT_EQ(shownName(), "Deck p420");
    type("Escape");
    EXPECT_TRUE(QTest::qWaitFor([&] { return !popup->isVisible(); }, 5000));
}

} // namespace
} // namespace bruneld::test
