// The host window as a new user meets its edges: a very long profile or device name, a window
// much smaller than usual, the more menu's destructive item. A picture of each state, in both
// languages, goes to build/screenshots/.

#include "app/app_fonts.h"
#include "app/elided_label.h"
#include "app/rich_backdrop.h"
#include "app/rich_backdrop_parts.h"
#include "features/host/presentation/settings/device_row.h"
#include "features/host/presentation/settings/settings_tab.h"
#include "test_paths.h"

#include "features/host/presentation/profiles/profiles_fixture.h"
#include "features/host/presentation/profiles/top_bar_parts.h"
#include "support/home_tabs.h"
#include "support/language_param.h"

#include <QComboBox>
#include <QDir>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

namespace bruneld::test {
namespace {

// Each TEST_P below runs once per language, because longer or wider words can break a layout that
// fits in the other. Sizes are checked as bounds rather than exact values, so both languages share
// the same limits.
class HostWindowFitTest : public ProfilesTabTest, public ::testing::WithParamInterface<AppLanguage>
{
protected:
    void SetUp() override
    {
        loadAppFonts();
        // The language is set before any test opens the screen, so the widgets are built with it.
        // The base constructor has already initialised settings by the time SetUp runs.
        settings.setLanguage(GetParam());
    }

    // Saves a picture of the widget, or of the whole window when none is given; "tiny_settings" in
    // English becomes host_tiny_settings_en.png. The screen must be open, since the backdrop is
    // looked up in it and used without a null check.
    void take(const QString &name, QWidget *widget = nullptr)
    {
        // Holds the moving backdrop at one fixed point, so pictures from two runs do not differ
        // merely by the moment they were taken.
        RichBackdropParts::freezeAt(*screen->findChild<RichBackdrop *>(), 0.35);
        settleEvents();
        const QString folder = QStringLiteral(BRUNELD_BINARY_DIR "/screenshots");
        QDir().mkpath(folder);
        const QString file =
            folder + QStringLiteral("/host_") + name
            + (GetParam() == AppLanguage::japanese ? QStringLiteral("_ja.png") : QStringLiteral("_en.png"));
        EXPECT_TRUE((widget ? widget : window.get())->grab().save(file));
    }

    QScrollArea *tabScroll() const { return screen->findChild<QScrollArea *>(QStringLiteral("hostTabScroll")); }

    // Tells whether inner lies wholly within outer, edges included. Inner must be a descendant of
    // outer, as mapTo requires. With outer 140 wide and inner 100 wide at x = 50, inner ends at
    // column 149, past the last column 139, so the result is false.
    static bool inside(const QWidget *outer, const QWidget *inner)
    {
        return outer->rect().contains(QRect(inner->mapTo(outer, QPoint(0, 0)), inner->size()));
    }
};

TEST_P(HostWindowFitTest, AVeryLongProfileNameIsCutOnOneRow)
{
    Profile longer = profile("long", 3, 5, {{0, action("a", "A")}});
    longer.name = std::string(5000, 'W');
    useProfiles({longer, profile("short", 3, 5, {})});
    openTab({1500, 960});
    ProfileTopBar *bar = topBar();
    QPushButton *selector = selectorOf(bar);
    EXPECT_TRUE(inside(bar, selector)) << "the selector runs past the bar";
    for (QWidget *part : selector->findChildren<QWidget *>())
        EXPECT_TRUE(inside(selector, part)) << part->metaObject()->className() << " leaves the selector";
    auto *name = selector->findChild<ElidedLabel *>(QStringLiteral("selectedProfileName"));
    ASSERT_NE(name, nullptr);
    // The label keeps the whole name in fullText and shows the shortened one in text, so the two
    // differ only when the name was cut.
    EXPECT_NE(name->text(), name->fullText()) << "not cut";
    EXPECT_TRUE(name->text().endsWith(QChar(0x2026))) << "cut without an ellipsis";
    EXPECT_EQ(selectorNameOf(bar), QString::fromStdString(longer.name));
    EXPECT_LE(bar->height(), 72) << "the bar wraps onto more rows";
    EXPECT_GE(grid().height(), 600) << "the grid is squeezed";
    take(QStringLiteral("long_profile_name"));

    // In the menu, once another profile is shown.
    menuEntry(selectorMenuOf(bar), QStringLiteral("Deck short"))->trigger();
    settleEvents();
    // The size hint is what the menu asks for, so the width can be checked without popping it up.
    EXPECT_LE(selectorMenuOf(bar)->sizeHint().width(), 600) << "the menu grows with the name";
}

TEST_P(HostWindowFitTest, AVeryLongDeviceNameAndProfileNameAreCutInTheDeviceRow)
{
    Profile longer = profile("long", 3, 5, {});
    longer.name = std::string(400, 'W');
    // The device's assigned profile id is that of the long-named profile, so a single row has to
    // cope with both a long device name and a long profile name.
    store.storedDevices = {Device{.id = "mob-1",
                                  .name = std::string(kMaxDeviceNameCharacters, 'W'),
                                  .presence = DevicePresence::connected,
                                  .trustLevel = TrustLevel::trusted,
                                  .assignedProfileId = "long"}};
    useProfiles({longer});
    startHosting(false);
    openScreen({900, 1200});
    clickTab(HostHomeScreen::settingsTab);
    settleEvents();
    auto *row = hostTabView(screen)->findChild<DeviceRow *>(QStringLiteral("device-row-mob-1"));
    ASSERT_NE(row, nullptr);
    auto *name = row->findChild<ElidedLabel *>(QStringLiteral("device-name"));
    ASSERT_NE(name, nullptr);
    EXPECT_NE(name->text(), name->fullText()) << "not cut";
    EXPECT_TRUE(inside(row, name));
    auto *profiles = row->findChild<QComboBox *>(QStringLiteral("device-profile-mob-1"));
    ASSERT_NE(profiles, nullptr);
    // Checks the width the box asks for, since a layout could squeeze a box that wants far more
    // and hide the problem.
    EXPECT_LE(profiles->sizeHint().width(), 420) << "the profile box grows with the name";
    auto *settingsScroll = hostTabView(screen)->findChild<QScrollArea *>(QStringLiteral("settingsScroll"));
    ASSERT_NE(settingsScroll, nullptr);
    // A scroll bar whose maximum is 0 has no range, so the content is no wider than the view.
    EXPECT_EQ(settingsScroll->horizontalScrollBar()->maximum(), 0);
    take(QStringLiteral("long_device_name"));
}

// At 400 x 300 every tab scrolls up and down to all it holds, and none sideways.
TEST_P(HostWindowFitTest, ATinyWindowScrollsEveryTabOnlyVertically)
{
    useProfiles({profile("p1", 3, 5, {{0, action("a", "A")}})});
    startHosting(false);
    openScreen({400, 300});
    for (const int index : {HostHomeScreen::pairingTab, HostHomeScreen::profilesTab, HostHomeScreen::settingsTab}) {
        openHostTab(screen, index);
        settleEvents();
        QWidget *view = hostTabView(screen);
        if (index == HostHomeScreen::settingsTab) {
            // Settings scrolls by itself; its language row wraps instead of widening the column.
            auto *language = view->findChild<QWidget *>(QStringLiteral("languageCard"));
            ASSERT_NE(language, nullptr);
            EXPECT_LE(language->minimumSizeHint().width(), 360) << "the language row does not wrap";
            auto *settingsScroll = view->findChild<QScrollArea *>();
            ASSERT_NE(settingsScroll, nullptr);
            settleEvents();
            EXPECT_EQ(settingsScroll->horizontalScrollBar()->maximum(), 0) << "Settings scrolls sideways";
            continue;
        }
        QScrollArea *scroll = tabScroll();
        ASSERT_NE(scroll, nullptr);
        ASSERT_EQ(scroll->widget(), view);
        EXPECT_LE(view->width(), scroll->viewport()->width()) << "tab " << index << " is wider than the window";
        if (index == HostHomeScreen::profilesTab) {
            // This test opens the screen through openScreen and openHostTab rather than openTab,
            // so it sets the fixture's tab itself before calling grid().
            tab = qobject_cast<ProfilesTab *>(view);
            ASSERT_NE(tab, nullptr);
            EXPECT_GT(scroll->verticalScrollBar()->maximum(), 0) << "the Profiles tab does not scroll";
            EXPECT_GE(grid().height(), 300) << "no room for the grid";
            scroll->ensureWidgetVisible(&grid().widget());
            settleEvents();
            // The grid's rectangle in viewport coordinates, taken after the scroll has settled.
            // Touching the viewport is enough: a grid at least 300 high cannot be expected to show
            // whole inside a window 300 high.
            const QRect shown(grid().widget().mapTo(scroll->viewport(), QPoint(0, 0)), grid().size());
            EXPECT_TRUE(shown.intersects(scroll->viewport()->rect())) << "the grid cannot be scrolled to";
            take(QStringLiteral("tiny_profiles_grid"));
        }
    }
    openHostTab(screen, HostHomeScreen::settingsTab);
    take(QStringLiteral("tiny_settings"));
}

TEST_P(HostWindowFitTest, DeleteProfileIsRedInTheMoreMenu)
{
    useProfiles({profile("p1", 3, 5, {}), profile("p2", 3, 5, {})});
    openTab({1500, 960});
    QMenu *more = moreMenuOf(topBar());
    // popup returns at once, whereas exec would block the test until the menu closed.
    more->popup(moreButtonOf(topBar())->mapToGlobal(QPoint(0, 0)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(more));
    settleEvents();
    const QImage picture = more->grab().toImage();
    // Counts the reddish pixels in one menu item, found by its action's object name. Both items
    // are measured in the same picture, so they are compared in the same state.
    const auto redPixels = [&](const char *value) {
        QAction *action = more->findChild<QAction *>(QLatin1String(value));
        const QRect item = more->actionGeometry(action);
        // The text, right of the icon.
        int red = 0;
        // QRect's bottom and right are the last row and column inside the rectangle, hence <= in
        // both loops.
        for (int y = item.top(); y <= item.bottom(); ++y)
            for (int x = item.left() + 48; x <= item.right(); ++x) {
                const QColor pixel = picture.pixelColor(x, y);
                // A pixel counts when red is high and both other channels are low: (220, 70, 60)
                // adds one, while white and light grey fail on green and dark text fails on red.
                red += pixel.red() > 150 && pixel.green() < 130 && pixel.blue() < 120;
            }
        return red;
    };
    EXPECT_GT(redPixels("delete"), 20) << "the text of Delete profile is not red";
    // The control for the check above: a reddish menu background or highlight shared by the items
    // would show up here too.
    EXPECT_EQ(redPixels("edit"), 0);
    // The menu is a window of its own, so it is passed in; a grab of the main window would leave
    // it out. It has to be taken before the menu closes.
    take(QStringLiteral("more_menu"), more);
    more->close();
}

INSTANTIATE_TEST_SUITE_P(Languages, HostWindowFitTest, ::testing::Values(AppLanguage::english, AppLanguage::japanese),
                         languageParamName);

} // namespace
} // namespace bruneld::test
