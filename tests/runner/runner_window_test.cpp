// The runner's window with a recording notification icon, on the offscreen platform (which has
// no notification area of its own).

#include "runner/runner_tray.h"
#include "runner/runner_window.h"

#include "app/save_on_exit.h"
#include "app/save_on_exit_parts.h"
#include "shared/runtime/detached_task.h"
#include "shared/runtime/timer_source.h"

#include "state/host_state_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPixmap>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace bruneld::test {
namespace {

// Keeps the contract of the system icon: visible only when shown and a notification area is there.
class RecordingTray final : public RunnerTray
{
public:
    // Tests change this during a run to make the notification area come or go. It leaves shown as
    // it was, so an icon can be shown and still not be visible.
    bool available = true;
    bool shown = false;
    // Counts the calls, so that a test can tell an icon never shown from one shown and hidden
    // again.
    int shows = 0;
    // The window owns the tray, so a test cannot read shown once the window is gone. The
    // destructor writes the last state here instead; the bool must outlive the tray, and null
    // means nobody asks.
    bool *shownWhenDestroyed = nullptr;
    QString toolTip;
    QIcon icon;
    std::vector<std::pair<QString, QString>> messages;

    ~RecordingTray() override
    {
        if (shownWhenDestroyed)
            *shownWhenDestroyed = shown;
    }

    bool isAvailable() const override { return available; }
    void show(const QIcon &shownIcon, const QString &tip) override
    {
        ++shows;
        shown = true;
        icon = shownIcon;
        toolTip = tip;
    }
    void hide() override { shown = false; }
    bool isVisible() const override { return shown && available; }
    void showMessage(const QString &title, const QString &text) override { messages.emplace_back(title, text); }

    // Plays the user's click on the icon. The tests look at the window right after this call in
    // some places, so the reaction must not need another turn of the event loop there.
    void activate(Activation activation) { Q_EMIT activated(activation); }
};

// Filled with a pixmap because a default-made QIcon is null, and the first test checks that the
// tray received an icon that is not.
QIcon testIcon()
{
    QPixmap pixmap(48, 48);
    pixmap.fill(Qt::darkCyan);
    return QIcon(pixmap);
}

// Runs the application's event loop until something ends it; `start` runs once it is running.
// Returns the exit code, or -1 when nothing ended it within 20 seconds.
int runApplication(std::function<void()> start)
{
    // A quit asked for before exec has no loop to end. The zero timer delays start until the loop
    // is running, so start may end the program itself.
    QTimer::singleShot(0, QCoreApplication::instance(), std::move(start));
    QTimer watchdog;
    // The result rests on this flag, so a timeout gives -1 whatever code exec returns.
    bool timedOut = false;
    QObject::connect(&watchdog, &QTimer::timeout, [&] {
        timedOut = true;
        QCoreApplication::exit(-1);
    });
    // The watchdog is a local and is destroyed on return, so it cannot end a later run of the
    // loop.
    watchdog.start(20000);
    const int code = QCoreApplication::exec();
    return timedOut ? -1 : code;
}

// Looks the action up by object name inside the tray menu. Call it only for a window made with a
// tray, because without one there is no menu to search; an unknown action name gives null.
QAction *menuItem(const RunnerWindow &window, const char *objectName)
{
    return window.findChild<QMenu *>(QStringLiteral("trayMenu"))->findChild<QAction *>(QString::fromLatin1(objectName));
}

// Holds a window around a RecordingTray, with time that moves only when a test advances it. The
// window owns the tray, so the plain tray pointer is valid only as long as that window. Members
// are destroyed in reverse order, which ends the window before the timer source it was given.
class RunnerWindowTest : public ::testing::Test
{
protected:
    RunnerWindow &makeWindow(bool trayAvailable = true)
    {
        auto recording = std::make_unique<RecordingTray>();
        recording->available = trayAvailable;
        // Taken before the move below, which leaves recording empty.
        tray = recording.get();
        // The new window is complete before the assignment destroys the former one, so for a
        // moment both exist when a test calls this in a loop. By then tray already points to the
        // new icon.
        window = std::make_unique<RunnerWindow>(std::move(recording), timers, testIcon());
        return *window;
    }
    // Mounting the root view is what shows the window. Tests of the start-up phase use makeWindow
    // instead and stay before that point.
    RunnerWindow &shownWindow(bool trayAvailable = true)
    {
        makeWindow(trayAvailable).mount(std::make_unique<QLabel>(QStringLiteral("root view")));
        return *window;
    }

    ManualTimerSource timers;
    RecordingTray *tray = nullptr;
    std::unique_ptr<RunnerWindow> window;
};

TEST_F(RunnerWindowTest, ExistsHiddenWithItsIconUntilTheRootViewIsIn)
{
    // The constructor puts the icon up but leaves the window hidden; mount shows it and stretches
    // the root view over its whole area.
    RunnerWindow &created = makeWindow();
    EXPECT_FALSE(created.isVisible());
    EXPECT_EQ(created.windowTitle(), "BRUNELD");
    EXPECT_EQ(created.size(), QSize(1280, 720));
    EXPECT_EQ(created.pos(), QPoint(10, 10));
    EXPECT_TRUE(tray->shown) << "the icon is in place before the start-up";
    EXPECT_EQ(tray->toolTip, "BRUNELD Host - mobile controls are active");
    EXPECT_FALSE(tray->icon.isNull());

    auto root = std::make_unique<QLabel>(QStringLiteral("root view"));
    // mount takes the ownership, so a plain pointer is kept for the checks after it.
    QLabel *rootView = root.get();
    created.mount(std::move(root));
    EXPECT_TRUE(created.isVisible());
    EXPECT_EQ(rootView->window(), &created);
    EXPECT_EQ(rootView->size(), created.size());
}

TEST_F(RunnerWindowTest, NoIconWithoutANotificationArea)
{
    makeWindow(false);
    // The count also catches an icon that was shown and hidden again, which shown alone would
    // miss.
    EXPECT_EQ(tray->shows, 0);
}

TEST_F(RunnerWindowTest, MenuOffersShowASeparatorAndExit)
{
    // The order matters as well as the texts, and the object names are what menuItem searches for.
    const QList<QAction *> items = makeWindow().findChild<QMenu *>(QStringLiteral("trayMenu"))->actions();
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[0]->text(), "Show BRUNELD");
    EXPECT_EQ(items[0]->objectName(), "trayShow");
    EXPECT_TRUE(items[1]->isSeparator());
    EXPECT_EQ(items[2]->text(), "Exit");
    EXPECT_EQ(items[2]->objectName(), "trayExit");
}

TEST_F(RunnerWindowTest, ClickDoubleClickAndShowRestoreTheWindow)
{
    // The lambdas read tray and window when they are called, not when the list is built. That is
    // why the list can exist before the first window and still act on the fresh one of each round.
    const std::vector<std::pair<const char *, std::function<void()>>> ways = {
        {"click", [this] { tray->activate(RunnerTray::Activation::click); }},
        {"double click", [this] { tray->activate(RunnerTray::Activation::doubleClick); }},
        {"Show BRUNELD", [this] { menuItem(*window, "trayShow")->trigger(); }},
    };
    for (const auto &[name, restore] : ways) {
        SCOPED_TRACE(name);
        RunnerWindow &shown = shownWindow();
        // Minimising with a visible icon hides the window altogether. Restoring must therefore
        // undo two things, the hiding and the minimised state, or the window would come back still
        // minimised.
        shown.showMinimized();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !shown.isVisible(); }, 5000)) << "minimising hides it";
        restore();
        EXPECT_TRUE(shown.isVisible());
        EXPECT_FALSE(shown.isMinimized());
        EXPECT_TRUE(QTest::qWaitForWindowActive(&shown, 5000));
    }
}

TEST_F(RunnerWindowTest, ContextMenuOpensAtTheCursor)
{
    RunnerWindow &shown = shownWindow();
    // The menu is compared with the position read back from QCursor and not with 200, 150, so the
    // check holds even if the platform places the cursor elsewhere.
    QCursor::setPos(200, 150);
    tray->activate(RunnerTray::Activation::contextMenu);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return shown.findChild<QMenu *>(QStringLiteral("trayMenu"))->isVisible(); }, 5000));
    EXPECT_EQ(shown.findChild<QMenu *>(QStringLiteral("trayMenu"))->pos(), QCursor::pos());
    shown.findChild<QMenu *>(QStringLiteral("trayMenu"))->hide();
}

TEST_F(RunnerWindowTest, CloseHidesWithAnIconAndTheBalloonShowsOnlyOnce)
{
    RunnerWindow &shown = shownWindow();
    // close returns false because the window refuses the close event and hides itself instead.
    EXPECT_FALSE(shown.close());
    EXPECT_FALSE(shown.isVisible());
    ASSERT_EQ(tray->messages.size(), 1u);
    EXPECT_EQ(tray->messages[0].first, "BRUNELD");
    EXPECT_EQ(tray->messages[0].second, "The host is still running. Use the tray icon to show or exit.");

    // Hides the window twice more, once by closing and once by minimising, so both ways of hiding
    // are shown to share the single message.
    tray->activate(RunnerTray::Activation::click);
    EXPECT_FALSE(shown.close());
    EXPECT_FALSE(shown.isVisible());
    shown.showNormal();
    shown.showMinimized();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shown.isVisible(); }, 5000));
    EXPECT_EQ(tray->messages.size(), 1u) << "the balloon comes on the first hide of the run only";
    EXPECT_TRUE(tray->shown);
}

TEST_F(RunnerWindowTest, CloseShowsAnIconWhenANotificationAreaAppearedSince)
{
    // No icon is put up at the start because there is no area. Closing looks again, finds the area
    // that has come since, and shows the icon before it hides the window, so there is a way back.
    RunnerWindow &shown = shownWindow(false);
    tray->available = true;
    EXPECT_FALSE(shown.close());
    EXPECT_TRUE(tray->shown);
    EXPECT_FALSE(shown.isVisible());
}

TEST_F(RunnerWindowTest, MinimiseIsOrdinaryWithoutAVisibleIcon)
{
    RunnerWindow &shown = shownWindow(false);
    shown.showMinimized();
    // The platform's own word on the state, then a call queued after what the minimising queued.
    QCoreApplication::processEvents();
    // Proving that nothing hides the window needs a point in time to look at. A hide queued by the
    // minimising would run before this later queued call, so once reached is true a window still
    // visible was left alone.
    bool reached = false;
    QMetaObject::invokeMethod(
        &shown, [&] { reached = true; }, Qt::QueuedConnection);
    ASSERT_TRUE(QTest::qWaitFor([&] { return reached; }, 5000));
    EXPECT_TRUE(shown.isVisible());
    EXPECT_TRUE(shown.isMinimized());
    EXPECT_TRUE(tray->messages.empty());
}

TEST_F(RunnerWindowTest, CloseWithoutAVisibleIconEndsTheProgram)
{
    // In the first round no icon was ever shown. In the second it was shown and then its area
    // went, so shown is still true but isVisible is false. Both must end the program, since a
    // hidden window could not be brought back from an icon nobody sees.
    for (const bool gone : {false, true}) {
        SCOPED_TRACE(gone ? "the notification area went during the run" : "none from the start");
        RunnerWindow &shown = shownWindow(gone);
        tray->available = false;
        // Zero shows that the close itself ended the loop; the watchdog would have given -1.
        EXPECT_EQ(runApplication([&] { shown.close(); }), 0);
        EXPECT_FALSE(shown.isVisible());
        EXPECT_TRUE(shown.exitRequested());
    }
}

TEST_F(RunnerWindowTest, TheWindowComesBackWhenItsIconCanNoLongerBeSeen)
{
    RunnerWindow &shown = shownWindow();
    ASSERT_FALSE(shown.close());
    // The first interval passes with the icon in place and changes nothing. The second finds the
    // area gone and brings the window back.
    timers.advance(RunnerWindow::trayCheckInterval);
    EXPECT_FALSE(shown.isVisible()) << "the icon is still there";
    tray->available = false;
    timers.advance(RunnerWindow::trayCheckInterval);
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown.isVisible(); }, 5000));
    // The check repeats only while the window is hidden, so showing it must also stop the timer.
    EXPECT_EQ(timers.activeTimerCount(), 0) << "no check while shown";
}

TEST_F(RunnerWindowTest, QuittingTheApplicationClosesTheWindowDespiteTheIcon)
{
    RunnerWindow &shown = shownWindow();
    // The same window refuses a user's close while its icon is visible. If it refused this one
    // too, the quit could be cancelled and runApplication would return -1 after its 20 seconds.
    EXPECT_EQ(runApplication([] { QCoreApplication::quit(); }), 0) << "as at the end of the session";
    EXPECT_FALSE(shown.isVisible());
}

TEST_F(RunnerWindowTest, ExitRemovesTheIconAndEndsTheProgram)
{
    RunnerWindow &shown = shownWindow();
    EXPECT_EQ(runApplication([&] { menuItem(shown, "trayExit")->trigger(); }), 0);
    // The window and its tray still exist here, so this shows that Exit hid the icon itself and
    // did not leave that to the destructor.
    EXPECT_FALSE(tray->shown);
    EXPECT_FALSE(shown.isVisible());
}

TEST_F(RunnerWindowTest, ExitWhileStartingLeavesTheEndToTheStartUp)
{
    // Not mounted yet, so this is the state during start-up. Exit only records the request and
    // takes the icon away here; the window stays hidden.
    RunnerWindow &starting = makeWindow();
    menuItem(starting, "trayExit")->trigger();
    EXPECT_TRUE(starting.exitRequested());
    EXPECT_FALSE(tray->shown);
    // The start-up's own event loop keeps running until it returns.
    bool ran = false;
    // Runs only if the event loop still handles timers after Exit.
    QTimer::singleShot(0, [&] { ran = true; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return ran; }, 2000));
    EXPECT_FALSE(starting.isVisible());
}

TEST_F(RunnerWindowTest, AFailedStartUpLeavesNoIcon)
{
    makeWindow();
    ASSERT_TRUE(tray->shown);
    // Starts as true, so only the tray's destructor can make it false; a destructor that never ran
    // would fail the test.
    bool shownAtTheEnd = true;
    tray->shownWhenDestroyed = &shownAtTheEnd;
    // What appMain does when the start-up throws: the frame goes, never shown.
    window.reset();
    EXPECT_FALSE(shownAtTheEnd);
}

// Counts its paints and whether its window was on screen at the first one.
class PaintWatch final : public QWidget
{
public:
    int paints = 0;
    // Starts as true so that a view that was never painted fails the check as well.
    bool windowShownAtFirstPaint = true;

protected:
    void paintEvent(QPaintEvent *) override
    {
        // The counter is raised after the comparison, so only the first paint records the state.
        // Later paints, with the window on screen, leave it alone.
        if (paints++ == 0)
            windowShownAtFirstPaint = window()->isVisible();
    }
};

TEST(RunnerWindowFirstFrameTest, TheRootViewIsDrawnBeforeTheWindowIsShown)
{
    ManualTimerSource timers;
    RunnerWindow window(nullptr, timers);
    auto root = std::make_unique<PaintWatch>();
    PaintWatch *watch = root.get();
    window.mount(std::move(root));
    EXPECT_TRUE(window.isVisible());
    // No event loop runs between mount and this line, so the first paint must have happened inside
    // mount.
    EXPECT_GE(watch->paints, 1) << "shown before its first frame was drawn";
    EXPECT_FALSE(watch->windowShownAtFirstPaint);
    EXPECT_EQ(watch->size(), window.size()) << "drawn at another size than shown";
}

TEST(RunnerWindowPhoneTest, ThePhoneRoleHasNoIconAndClosesNormally)
{
    ManualTimerSource timers;
    // A null tray is how a window is made without an icon: no menu is built, and a close is
    // accepted.
    RunnerWindow window(nullptr, timers);
    EXPECT_EQ(window.findChild<QMenu *>(QStringLiteral("trayMenu")), nullptr);
    window.mount(std::make_unique<QLabel>(QStringLiteral("phone")));
    EXPECT_TRUE(window.close());
    EXPECT_FALSE(window.isVisible());
    // An ordinary close is not a request to exit, unlike the host's close when it has no visible
    // icon.
    EXPECT_FALSE(window.exitRequested());
}

// "Exit" with the host's save held back by the store.
class RunnerExitTest : public HostStateTest
{
protected:
    // Leaves one update running, stopped at the store. Saves are held before the update starts,
    // because otherwise the save could finish while the events settle and nothing would be left to
    // wait for. The test must release the store itself if it wants the edit stored.
    void startEditWithHeldSave()
    {
        startHosting();
        store.holdSaves();
        edited = host->profiles().front().copyWith({.name = std::string("Renamed before exit")});
        startDetached(host->updateProfile(edited), "Host");
        settleEvents();
        ASSERT_EQ(store.saveCalls, 1) << "the save waits at the store";
    }
    // Compares the name too, since an older copy of the profile under the same id would not prove
    // that the edit was saved.
    bool storedEdit() const
    {
        const auto found = store.profiles.find(edited.id);
        return found != store.profiles.end() && found->second.name == edited.name;
    }

    Profile edited;
};

TEST_F(RunnerExitTest, ExitWaitsForTheRunningSave)
{
    startEditWithHeldSave();
    auto recording = std::make_unique<RecordingTray>();
    RecordingTray *icon = recording.get();
    RunnerWindow window(std::move(recording), timers, testIcon());
    window.mount(std::make_unique<QLabel>(QStringLiteral("root view")));
    // Nothing connects this object to the window here, so it has to hold back the end of the
    // program by itself.
    SaveOnExit saveOnExit(*host, timers);

    bool heldWhileWaiting = false;
    const int code = runApplication([&] {
        menuItem(window, "trayExit")->trigger();
        // Looks in while the program is waiting: after 100 ms the icon must be gone and the edit
        // not yet stored. Only then is the store released, which lets the save and after it the
        // loop come to an end.
        QTimer::singleShot(100, [&] {
            heldWhileWaiting = !icon->shown && !storedEdit();
            store.releaseSaves();
        });
    });
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(heldWhileWaiting) << "the icon went at once, the save was still held";
    EXPECT_TRUE(storedEdit());
    EXPECT_EQ(std::count(log.lines().begin(), log.lines().end(), "[App] Waiting for the save to finish"), 1)
        << "Exit and the quit after it wait once";
}

TEST_F(RunnerExitTest, ExitGivesUpOnTheSaveAfterFiveSeconds)
{
    startEditWithHeldSave();
    RunnerWindow window(std::make_unique<RecordingTray>(), timers, testIcon());
    window.mount(std::make_unique<QLabel>(QStringLiteral("root view")));
    SaveOnExit saveOnExit(*host, timers);

    // Two clocks are at work. The 50 ms timers run in real time and let queued work finish, while
    // the limit runs on manual time: after 4999 ms the wait must still be on, and 1 ms more makes
    // the 5 seconds.
    bool waitingJustBefore = false;
    bool returned = false;
    const int code = runApplication([&] {
        menuItem(window, "trayExit")->trigger();
        QTimer::singleShot(50, [&] {
            timers.advance(std::chrono::milliseconds(4999));
            QTimer::singleShot(50, [&] {
                // Had the loop ended at 4999 ms, this would not run before returned is set, and
                // waitingJustBefore would stay false.
                waitingJustBefore = !returned;
                timers.advance(std::chrono::milliseconds(1));
            });
        });
    });
    returned = true;
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(waitingJustBefore);
    EXPECT_FALSE(storedEdit());
    EXPECT_TRUE(log.contains("[App] The save did not finish within 5 s; ending without it"));
    EXPECT_FALSE(SaveOnExitParts::finishSaving(saveOnExit)) << "a save that ran out of time is not waited for again";

    // Giving up ends only the waiting. The save itself was not cancelled, so it still reaches the
    // store once released.
    store.releaseSaves();
    EXPECT_TRUE(waitUntil([&] { return storedEdit(); })) << "the held pass still ends";
}

// Clicks `answer` in the quit question once it is up.
void answerQuitQuestion(const QString &answer, bool *asked)
{
    // The question blocks its caller until it is answered, so this must be called before Exit is
    // triggered. The timer then fires in the question's own event loop and clicks from there. The
    // bool behind asked must live until then.
    auto *poll = new QTimer(QCoreApplication::instance());
    QObject::connect(poll, &QTimer::timeout, [poll, answer, asked] {
        auto *question = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        // Keeps polling while no window is modal or a different one is.
        if (!question || question->objectName() != SaveOnExitParts::questionName)
            return;
        *asked = question->text() == QStringLiteral("Your changes could not be saved. Quit anyway?");
        for (QAbstractButton *button : question->buttons())
            if (button->text() == answer)
                button->click();
        // Deleted later and not at once, because this code runs inside the timer's own signal.
        poll->deleteLater();
    });
    poll->start(10);
}

TEST_F(RunnerExitTest, ExitWithChangesThatCannotBeSavedAsksAndCancelKeepsTheProgramRunning)
{
    startHosting();
    store.failSavesWith = "attempt to write a readonly database";
    const Profile renamed = host->profiles().front().copyWith({.name = std::string("Renamed, never saved")});
    // The store refuses the update, but the host keeps the renamed profile as an unsaved change.
    // That is what makes Exit ask below.
    EXPECT_THROW(runTask(host->updateProfile(renamed)), SaveFailure);
    auto recording = std::make_unique<RecordingTray>();
    RecordingTray *icon = recording.get();
    RunnerWindow window(std::move(recording), timers, testIcon());
    window.mount(std::make_unique<QLabel>(QStringLiteral("root view")));
    SaveOnExit saveOnExit(*host, timers);
    // Exit asks this first. False means that the user cancelled, and the window, the icon and
    // exitRequested must then be as they were.
    window.setQuitCheck([&] { return saveOnExit.confirmQuit(); });

    bool asked = false;
    answerQuitQuestion(QStringLiteral("Cancel"), &asked);
    // Needs no runApplication: the call returns only after the question was answered, and Cancel
    // leaves no loop to end.
    menuItem(window, "trayExit")->trigger();
    EXPECT_TRUE(asked);
    EXPECT_TRUE(window.isVisible()) << "back as before Exit";
    EXPECT_TRUE(icon->shown);
    EXPECT_FALSE(window.exitRequested());
    EXPECT_FALSE(saveOnExit.lostChanges());

    asked = false;
    // This time the answer ends the program, so it has to happen inside a running loop.
    const int code = runApplication([&] {
        answerQuitQuestion(QStringLiteral("Quit"), &asked);
        menuItem(window, "trayExit")->trigger();
    });
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(asked);
    EXPECT_TRUE(saveOnExit.lostChanges());
    // Nothing was ever stored: every profile is named, the renamed one first.
    EXPECT_TRUE(
        log.containsPrefix("[App] Ending without saving profile \"Renamed, never saved\" (" + renamed.id + ")"));
}

TEST_F(RunnerExitTest, NothingRunningMeansOneQuickPass)
{
    startHosting();
    SaveOnExit saveOnExit(*host, timers);
    EXPECT_TRUE(SaveOnExitParts::finishSaving(saveOnExit));
    // With nothing else running, one pass is enough to bring all the host's profiles into the
    // store.
    EXPECT_EQ(store.profiles.size(), host->profiles().size());
    // Exit's pass and the quit's: nothing changed in between, nothing more to save.
    const int calls = store.saveCalls;
    EXPECT_TRUE(SaveOnExitParts::finishSaving(saveOnExit));
    EXPECT_EQ(store.saveCalls, calls);
    // Set before the edit starts, so the change cannot reach the store. The call that returned
    // true twice must now return false and log the store's reason.
    store.failSavesWith = "disk full";
    startDetached(host->updateProfile(host->profiles().front().copyWith({.name = std::string("Later")})), "Host");
    EXPECT_FALSE(SaveOnExitParts::finishSaving(saveOnExit));
    EXPECT_TRUE(log.contains("[App] The save failed: disk full"));
}

} // namespace
} // namespace bruneld::test
