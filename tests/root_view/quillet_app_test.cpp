/*
 * Builds the app widget for each role and checks which home screen it holds, then switches the
 * language while the host window is open. The settings announce the change, the scope answers with
 * its refresh signal, and the labels and the widget's locale follow. The settings and the scope
 * are declared before the app, so they outlive it.
 */
#include "root_view/quillet_app.h"

#include "features/host/presentation/host_home_screen.h"
#include "features/mobile/presentation/mobile_home_screen.h"
#include "state/app_state_scope.h"
#include "state/settings/ui_settings_state.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QSignalSpy>

namespace bruneld {
namespace {

TEST(QuilletAppTest, ShowsTheHomeScreenOfTheRole)
{
    UiSettingsState settings;
    AppStateScope scope(&settings);
    const QuilletApp host(PlatformRole::desktopHost, scope);
    EXPECT_EQ(host.windowTitle(), "BRUNELD");
    EXPECT_NE(host.findChild<HostHomeScreen *>(QString(), Qt::FindDirectChildrenOnly), nullptr);
    const QuilletApp phone(PlatformRole::mobileController, scope);
    EXPECT_NE(phone.findChild<MobileHomeScreen *>(QString(), Qt::FindDirectChildrenOnly), nullptr);
}

TEST(QuilletAppTest, LanguageChangeRelabelsVisibleScreensWithoutRestart)
{
    UiSettingsState settings;
    AppStateScope scope(&settings);
    QuilletApp app(PlatformRole::desktopHost, scope);
    app.show();
    auto *status = app.findChild<QAbstractButton *>(QStringLiteral("hostTab-settings"));
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->text(), "Settings");
    EXPECT_EQ(app.locale().name().left(2), "en");

    // The wait counts only a signal that arrives while it runs, so the refresh has to come from
    // the event loop and not from inside setLanguage.
    QSignalSpy refreshes(&scope, &AppStateScope::refresh);
    settings.setLanguage(AppLanguage::japanese);
    ASSERT_TRUE(refreshes.wait(2000));
    EXPECT_EQ(status->text(), "設定");
    EXPECT_EQ(app.locale().name().left(2), "ja");
    EXPECT_EQ(app.findChild<QAbstractButton *>(QStringLiteral("hostTab-settings")), status); // updated in place

    settings.setLanguage(AppLanguage::english);
    ASSERT_TRUE(refreshes.wait(2000));
    EXPECT_EQ(status->text(), "Settings");
    // The default locale belongs to the whole process, so it is set back for the tests that run
    // afterwards.
    QLocale::setDefault(QLocale::c());
}

} // namespace
} // namespace bruneld
