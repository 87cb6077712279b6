// The host window's swipes with a real mouse: XTest drags (bruneld_xpointer) on the Xvfb display
// reach the widgets as the X server reports them, with the release where the last move was and
// every move seen again by the parents of the widget under the pointer.

#include "features/host/presentation/profiles/profiles_fixture.h"
#include "support/home_tabs.h"
#include "x11/input_arrival.h"

#include <gmock/gmock.h>

#include <QApplication>
#include <QProcess>
#include <QStandardPaths>

namespace bruneld::test {
namespace {

class HostSwipeX11Test : public ProfilesTabTest
{
protected:
    // The widgets read the time of day: the drag takes real time.
    HostSwipeX11Test() { scope.setTimers(TimerSource::system()); }

    // 8 moves of 30 px every 16 ms from the widget's centre, leftwards (dx < 0) or rightwards.
    static void drag(QWidget *widget, int dx)
    {
        ASSERT_NE(widget, nullptr);
        const QPoint from = widget->mapToGlobal(widget->rect().center());
        const QPoint to = from + QPoint(dx, 0);
        EventCount releases(QEvent::MouseButtonRelease);
        QProcess tool;
        tool.start(QStringLiteral(BRUNELD_XPOINTER),
                   {QStringLiteral("drag"), QString::number(from.x()), QString::number(from.y()),
                    QString::number(to.x()), QString::number(to.y()), QStringLiteral("128"), QStringLiteral("8")});
        // The program's events are handled while the tool runs.
        ASSERT_TRUE(QTest::qWaitFor([&] { return tool.state() == QProcess::NotRunning; }, 20000));
        ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
        ASSERT_TRUE(arrived(releases, 0)) << "the drag's release never arrived";
    }

    void showOnDisplay()
    {
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        settleEvents();
    }
};

TEST_F(HostSwipeX11Test, AMouseDragTurnsTheTabAndTheEditorsPage)
{
    useProfiles({profile("p1", 2, 2, {{0, action("a", "A")}}, 40)});
    startHosting(false);
    openScreen({1100, 760});
    showOnDisplay();
    ASSERT_EQ(hostTabShown(screen), HostHomeScreen::pairingTab);
    drag(hostTabView(screen), -240);
    ASSERT_TRUE(waitUntil([&] { return hostTabShown(screen) == HostHomeScreen::profilesTab; }))
        << "the Pairing tab stays after a fast drag to the left";

    tab = qobject_cast<ProfilesTab *>(hostTabView(screen));
    ASSERT_NE(tab, nullptr);
    settleEvents();
    ASSERT_EQ(grid().pageCount(), 10);
    drag(grid().pageArea(), -240);
    EXPECT_TRUE(waitUntil([&] { return grid().shownPage() == 1; })) << "the grid stays on its first page";
    drag(grid().pageArea(), 240);
    EXPECT_TRUE(waitUntil([&] { return grid().shownPage() == 0; }));
}

} // namespace
} // namespace bruneld::test

int main(int argc, char **argv)
{
    ::testing::InitGoogleMock(&argc, argv);
    qputenv("QT_QPA_PLATFORM", "xcb");
    QStandardPaths::setTestModeEnabled(true);
    QApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
