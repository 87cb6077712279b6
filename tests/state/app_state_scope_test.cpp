/*
 * Drives real settings objects through their setters, drains the Qt event queue by hand and counts
 * the refresh signals that come out. Nothing is delivered between two statements unless
 * drainEvents runs, so one call of it ends one turn and the counts are exact. The last test looks
 * at the timer source instead and needs no events.
 */
#include "state/app_state_scope.h"

#include "shared/runtime/timer_source.h"
#include "state/settings/ui_settings_state.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSignalSpy>

namespace bruneld {
namespace {

void drainEvents()
{
    // Calls queued for objects on this thread go out first, then whatever else is waiting.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

TEST(AppStateScopeTest, CoalescesChangesIntoOneRefreshPerTurn)
{
    UiSettingsState settings;
    AppStateScope scope(&settings);
    QSignalSpy refreshes(&scope, &AppStateScope::refresh);
    settings.setLanguage(AppLanguage::japanese);
    settings.setDesktopFullscreen(true);
    settings.setBackgroundKeepAliveMinutes(9);
    EXPECT_EQ(refreshes.count(), 0); // never re-entrantly inside the change
    drainEvents();
    EXPECT_EQ(refreshes.count(), 1);

    settings.setLanguage(AppLanguage::english);
    drainEvents();
    EXPECT_EQ(refreshes.count(), 2);
}

TEST(AppStateScopeTest, ReplacingTheSettingsMovesOnlyThatListener)
{
    UiSettingsState first;
    UiSettingsState second;
    AppStateScope scope(&first);
    QSignalSpy refreshes(&scope, &AppStateScope::refresh);

    scope.setSettings(&first); // the same object: still one listener
    first.setLanguage(AppLanguage::japanese);
    drainEvents();
    EXPECT_EQ(refreshes.count(), 1);

    scope.setSettings(&second);
    EXPECT_EQ(scope.settings(), &second);
    // A listener left behind on the replaced object would raise the count to 2 here.
    first.setLanguage(AppLanguage::english);
    drainEvents();
    EXPECT_EQ(refreshes.count(), 1);
    second.setLanguage(AppLanguage::japanese);
    drainEvents();
    EXPECT_EQ(refreshes.count(), 2);
}

TEST(AppStateScopeTest, NothingArrivesAfterTheScopeIsGone)
{
    UiSettingsState settings;
    int refreshes = 0;
    {
        // Made with new so that delete can end the scope at a chosen point, while its refresh is
        // still queued.
        auto *scope = new AppStateScope(&settings);
        QObject::connect(scope, &AppStateScope::refresh, [&] { ++refreshes; });
        settings.setLanguage(AppLanguage::japanese); // refresh queued, then the scope goes
        delete scope;
    }
    drainEvents();
    settings.setLanguage(AppLanguage::english);
    drainEvents();
    EXPECT_EQ(refreshes, 0);
    EXPECT_EQ(settings.language(), AppLanguage::english); // the state object keeps working
}

TEST(AppStateScopeTest, ScreenTimersRunOnTheSystemUnlessTheRunGivesOthers)
{
    UiSettingsState settings;
    AppStateScope scope(&settings);
    EXPECT_EQ(&scope.timers(), &TimerSource::system());
    ManualTimerSource manual;
    scope.setTimers(manual);
    bool fired = false;
    const auto timer = scope.timers().singleShot(std::chrono::seconds(4), [&] { fired = true; });
    // Exactly 4 s reaches the deadline, and no real time passes.
    manual.advance(std::chrono::seconds(4));
    EXPECT_TRUE(fired);
}

} // namespace
} // namespace bruneld
