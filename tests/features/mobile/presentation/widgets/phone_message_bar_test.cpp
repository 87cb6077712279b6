/*
 * Drives message bars through replacement, expiry and width limits on a clock that is advanced by
 * hand, so no real time has to pass. One anchor widget is used for the whole test: each show call
 * makes its bar the anchor's current one, and later checks build on the bars shown before them.
 */
#include "features/mobile/presentation/widgets/phone_message_bar.h"
#include "features/mobile/presentation/widgets/phone_message_bar_look.h"

#include "app/app_theme.h"
#include "shared/runtime/timer_source.h"

#include <gtest/gtest.h>

#include <QTest>

namespace bruneld {
namespace {

using namespace std::chrono_literals;

TEST(PhoneMessageBar, ANewMessageReplacesTheShownOneAndEachExpiresOnItsClock)
{
    ManualTimerSource timers;
    QWidget window;
    AppTheme::apply(window);
    window.resize(390, 844);
    window.show();
    QWidget *anchor = new QWidget(&window);

    PhoneMessageBar *first =
        PhoneMessageBar::show(anchor, QStringLiteral("Profile: Work"), {.duration = 1200ms}, timers);
    EXPECT_EQ(PhoneMessageBar::current(anchor), first);
    EXPECT_EQ(first->alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
    EXPECT_EQ(first->font().weight(), QFont::ExtraBold);
    EXPECT_EQ(first->width(), 390 - 2 * PhoneMessageBar::margin);
    EXPECT_FALSE(test::showsAsError(first));

    PhoneMessageBar *second = PhoneMessageBar::show(anchor, QStringLiteral("Could not send"),
                                                    {.duration = 3s, .width = 220, .error = true}, timers);
    EXPECT_EQ(PhoneMessageBar::current(anchor), second);
    EXPECT_TRUE(test::showsAsError(second));
    EXPECT_EQ(second->width(), 220);
    // The bar is centred in the window: (390 - 220) / 2 puts its left edge at 85.
    EXPECT_EQ(second->geometry().left(), (window.width() - 220) / 2);
    EXPECT_TRUE(second->styleSheet().contains(QStringLiteral("#d75a44"))) << second->styleSheet().toStdString();

    // The first one's expiry went with it.
    timers.advance(1500ms);
    // 1.5 s is past the first bar's 1200 ms but only half of the second's 3 s, so a leftover
    // expiry of the first would show here as a cleared bar.
    EXPECT_EQ(PhoneMessageBar::current(anchor), second);
    // The two steps add up to 3 s, so the bar must be gone exactly when its duration is reached.
    timers.advance(1500ms);
    EXPECT_EQ(PhoneMessageBar::current(anchor), nullptr);

    // A wider fixed width than the window fits is held to the window.
    PhoneMessageBar *wide = PhoneMessageBar::show(anchor, QStringLiteral("x"), {.width = 2000}, timers);
    EXPECT_EQ(wide->width(), 390 - 2 * PhoneMessageBar::margin);
    PhoneMessageBar::removeCurrent(anchor);
    EXPECT_EQ(PhoneMessageBar::current(anchor), nullptr);
}

} // namespace
} // namespace bruneld
