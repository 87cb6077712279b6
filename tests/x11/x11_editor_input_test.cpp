// The editors under real X input (XTest on Xvfb with openbox): the wheel over value controls, presses
// inside the Profiles tab's side pane, and keys released in another order than pressed.

#include "app/app_theme.h"
#include "app/line_editor.h"
#include "features/host/presentation/action_editor/fields/field_parts.h"
#include "features/host/presentation/action_editor/fields/inspector_dropdown_field.h"
#include "features/host/presentation/action_editor/fields/inspector_field.h"
#include "features/host/presentation/action_editor/fields/inspector_multiline_field.h"
#include "features/host/presentation/action_editor/inspector/action_inspect_pane.h"
#include "features/host/presentation/action_editor/inspector/action_inspector.h"
#include "features/host/presentation/action_editor/inspector/action_inspector_header.h"
#include "features/host/presentation/action_editor/inspector/library_on_screen.h"
#include "features/host/presentation/action_editor/key_capture/key_capture_area.h"
#include "features/host/presentation/action_editor/key_capture/key_capture_dialog.h"
#include "features/host/presentation/action_editor/key_capture/sequential_key_capture_dialog.h"
#include "features/host/presentation/action_editor/library/action_library.h"
#include "features/host/presentation/action_editor/library/action_library_card.h"
#include "features/mobile/presentation/settings/mobile_settings_tab.h"
#include "platform/host/process_host_automation_adapter.h"
#include "state/app_state_scope.h"
#include "state/settings/ui_settings_state.h"

#include "features/host/presentation/action_editor/key_capture/key_dialog_parts.h"
#include "features/host/presentation/profiles/profiles_fixture.h"
#include "input_arrival.h"
#include "support/memory_credential_store.h"
#include "x_test_input.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTemporaryDir>
#include <QTest>

#include <QInputMethodEvent>
#include <QTextBlock>
#include <QTimer>
#include <QToolButton>
#include <cstdio>
#include <thread>

namespace bruneld::test {
namespace {

using namespace std::chrono_literals;

// The point is worked out at the moment of the call, so it goes stale when the widget scrolls or
// moves afterwards. Callers therefore scroll the widget into view and let events settle before
// asking for it.
QPoint globalAt(const QWidget *widget, QPoint local)
{
    return widget->mapToGlobal(local);
}

// Whole pixels, rounded down: a widget of 100 by 20 has its centre at (49, 9) in its own
// coordinates. Something else lying over that one point takes the press instead of the widget.
QPoint globalCenter(const QWidget *widget)
{
    return globalAt(widget, widget->rect().center());
}

// A mouse drag from `from` to `to`, on a thread of its own with a display of its own: a drag runs
// a loop of its own until the release, so the hand cannot move on the test's thread.
std::thread dragBy(QPoint from, QPoint to, const EventCount *dragEnters = nullptr)
{
    // Both points are copied into the thread, but `dragEnters` is only a pointer: the counter must
    // live until the thread is joined. The caller has to join on every path, because destroying a
    // std::thread that is still joinable ends the program.
    return std::thread([from, to, dragEnters] {
        testing::XTestInput mouse;
        mouse.moveTo(from.x(), from.y());
        // The pointer rests on the start before the button goes down, so that the program can take
        // in where it is first.
        std::this_thread::sleep_for(100ms);
        mouse.press();
        // Without a counter the hand sets off at once with the steps below; with one it makes a
        // single short move of 16 pixels and waits.
        if (dragEnters) {
            // Qt's text edit starts its drag from the first move it reads; read outside its
            // viewport (a busy program reads only the latest of many moves), it also leaves its
            // autoscroll timer running, whose made-up move with the button held starts a second
            // drag once the first has dropped, and that drag waits for a release that never
            // comes. So the drag begins inside it, and the hand goes on once the drag has entered.
            mouse.moveTo(from.x() + 16, from.y());
            // At most 1000 rounds of 10 ms. When they run out the hand goes on all the same and
            // lets the button go, so the thread ends and the caller's join() returns even if no
            // drag ever began.
            for (int waited = 0; dragEnters->seen() == 0 && waited < 10000; waited += 10)
                std::this_thread::sleep_for(10ms);
        }
        // Twenty moves over about 400 ms. The product is taken before the division so that the
        // last step lands exactly on `to`: from x 100 to 150, step 1 gives 100 + 50 / 20 = 102 and
        // step 20 gives 150. Dividing first would add 2 per step and stop at 140.
        for (int step = 1; step <= 20; ++step) {
            std::this_thread::sleep_for(20ms);
            mouse.moveTo(from.x() + (to.x() - from.x()) * step / 20, from.y() + (to.y() - from.y()) * step / 20);
        }
        std::this_thread::sleep_for(200ms);
        // One pixel further, because a move to where the pointer already is moves nothing: the
        // target gets a fresh move at its place, and time to answer it, before the release drops
        // there.
        mouse.moveTo(to.x() + 1, to.y());
        std::this_thread::sleep_for(200ms);
        mouse.release();
    });
}

// Adds a real pointer and keyboard to the tab's fixture. Each helper that sends input waits until
// the program has received the event, since X delivers it some time after the call has returned.
class EditorInputTest : public ProfilesTabTest
{
protected:
    // A fatal failure in SetUp() keeps the test's body from running, so no test goes on without a
    // display it can drive.
    void SetUp() override { ASSERT_TRUE(input.ok()) << "no X display with XTest"; }

    // Clicks at `local`, in the widget's own coordinates, or at its centre when none is given. It
    // waits for the release, the last event of a click. The ASSERT leaves only this helper: the
    // calling test carries on after a failure.
    void realClick(const QWidget *widget, std::optional<QPoint> local = std::nullopt)
    {
        // Made before the click is sent, so the release cannot pass uncounted.
        EventCount releases(QEvent::MouseButtonRelease);
        const QPoint at = local ? globalAt(widget, *local) : globalCenter(widget);
        input.click(at.x(), at.y());
        ASSERT_TRUE(arrived(releases, 0)) << "the click never arrived";
    }
    // Positive notches turn the wheel down, towards the end of a list, and negative ones up. The
    // widget's centre has to be in view, as the pointer is put there.
    void realWheel(const QWidget *widget, int notches)
    {
        EventCount wheels(QEvent::Wheel);
        const QPoint at = globalCenter(widget);
        // A step aside first: a move to where the pointer already is moves nothing.
        input.moveTo(at.x() - 2, at.y());
        input.moveTo(at.x(), at.y());
        // The wheel goes to what lies under the pointer, so Qt must have handled the move before a
        // notch is sent.
        ASSERT_TRUE(QTest::qWaitFor([&] { return widget->underMouse(); }, 10000)) << "the pointer is not over it";
        input.wheel(notches);
        ASSERT_TRUE(arrived(wheels, 0)) << "the wheel never arrived";
    }
    // Opens the tab and waits until its window is active, since key presses go to the active
    // window. EXPECT is used because ASSERT cannot return from a function that returns a value.
    ProfilesTab &openRealTab()
    {
        openTab({1200, 760});
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        return *tab;
    }
    // Clicks the tile and then moves the fixture's `timers` on by 300 ms instead of waiting for
    // that time to pass. The check at the end means the steps after it start from a known
    // selection.
    void selectByClick(int slot)
    {
        realClick(tile(slot));
        timers.advance(300ms);
        settleEvents();
        ASSERT_EQ(selectedSlot(), slot);
    }
    // Finds a dropdown by its label among those on screen; a hidden field with the same label is
    // passed over. With no match it records a failure and returns null, which does not stop the
    // test, so the caller must check the pointer.
    InspectorDropdownField *dropdown(const QString &label) const
    {
        for (auto *field : inspector()->findChildren<InspectorDropdownField *>())
            if (field->label() == label && field->isVisible())
                return field;
        ADD_FAILURE() << "no dropdown " << label.toStdString();
        return nullptr;
    }

    // Used from the test's thread only; a drag's thread opens an XTestInput of its own.
    testing::XTestInput input;
};

// Runs the same gesture in two states. Over a dropdown without the focus the wheel must move the
// pane and leave both the value and the focus alone; over one with the focus it must change the
// value and leave the pane where it is.
TEST_F(EditorInputTest, TheWheelOverAnInspectorDropdownScrollsThePaneUntilTheDropdownIsPressed)
{
    ActionDefinition heavy = action("a", "Copy");
    heavy.hapticPattern = HapticPattern::heavy;
    useProfiles({profile("p1", 3, 5, {{0, heavy}}, 15)});
    openRealTab();
    selectByClick(0);
    ASSERT_EQ(paneKey(), QStringLiteral("settings"));
    InspectorDropdownField *haptic = dropdown(QStringLiteral("Haptic Pattern"));
    ASSERT_NE(haptic, nullptr);
    QComboBox *combo = haptic->comboBox();
    auto *body = inspector()->findChild<QScrollArea *>(QStringLiteral("actionInspectorBody"));
    ASSERT_NE(body, nullptr);
    QScrollBar *bar = body->verticalScrollBar();
    // In view with room to scroll on both sides.
    body->ensureWidgetVisible(combo, 0, body->viewport()->height() / 2 - combo->height());
    // Strictly between the two ends: at its maximum the bar could not rise on a wheel down, and
    // the test would fail for want of room. The margin asked for above brings the dropdown towards
    // the middle: a viewport of 600 and a dropdown of 30 give 270 on either side.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->value() > bar->minimum() && bar->value() < bar->maximum(); }))
        << bar->value() << " of " << bar->maximum();

    const int before = bar->value();
    realWheel(combo, 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return bar->value() > before; }, 5000)) << "the pane did not scroll";
    EXPECT_EQ(combo->currentText(), QStringLiteral("heavy"));
    // The saved profile is read as well as the widget, so a change that was stored but not shown
    // would be noticed.
    EXPECT_EQ(stored("p1").actions[0].hapticPattern, HapticPattern::heavy);
    EXPECT_FALSE(combo->hasFocus()) << "the wheel gave it the focus";

    // Pressed (its list opens; Escape closes it), it has the focus and takes the wheel.
    body->ensureWidgetVisible(combo, 0, body->viewport()->height() / 2 - combo->height());
    realClick(combo);
    ASSERT_TRUE(QTest::qWaitFor([&] { return combo->view()->isVisible(); }, 5000));
    // Escape closes the list without choosing from it, so the pattern is still "heavy" and the
    // focus is back on the dropdown before the wheel turns again.
    input.key("Escape", true);
    input.key("Escape", false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !combo->view()->isVisible() && combo->hasFocus(); }, 5000));
    // Read again here, because bringing the dropdown back into view may have moved the bar since
    // the first half.
    const int scrolled = bar->value();
    realWheel(combo, -1); // up: heavy is the last pattern
    EXPECT_TRUE(QTest::qWaitFor([&] { return stored("p1").actions[0].hapticPattern != HapticPattern::heavy; }, 5000))
        << "a focused dropdown takes the wheel";
    // One notch must do one thing: having changed the value, it must not scroll the pane too.
    EXPECT_EQ(bar->value(), scrolled);
}

// Goes from presses that must keep the selection to one that must clear it. The last step matters
// as much as the others: without it, a tab that never cleared its selection would pass.
TEST_F(EditorInputTest, PressesInsideTheSidePaneKeepTheSelectedSlot)
{
    useProfiles({profile("p1", 3, 5, {{0, action("a", "Copy")}}, 15)});
    openRealTab();
    selectByClick(0);
    ActionInspector *inspector = this->inspector();
    const struct
    {
        const char *what;
        QWidget *widget;
        // In the widget's own coordinates; none means its centre.
        std::optional<QPoint> at;
    } presses[] = {
        {"caption", inspector->findChild<QLabel *>(QStringLiteral("inspectorHeaderCaption")), std::nullopt},
        {"summary note", inspector->findChild<QLabel *>(QStringLiteral("inspectorHeaderSummary")), std::nullopt},
        {"blank space of the body", inspector->findChild<QScrollArea *>(QStringLiteral("actionInspectorBody")),
         QPoint(6, 6)},
    };
    // Each press starts from the selection the one before it left, so slot 0 has to survive all
    // three in turn. The null check comes first because findChild() returns null when no child has
    // that name.
    for (const auto &press : presses) {
        ASSERT_NE(press.widget, nullptr) << press.what;
        realClick(press.widget, press.at);
        EXPECT_EQ(selectedSlot(), 0) << press.what;
        EXPECT_EQ(paneKey(), QStringLiteral("settings")) << press.what;
    }

    // An empty slot shows the library: searching it keeps the slot to place into.
    selectByClick(5);
    // Only slot 0 holds an action, so slot 5 is empty and the pane turns from the settings to the
    // library.
    ASSERT_EQ(paneKey(), QStringLiteral("inspect"));
    auto *search = inspectPane()->findChild<QLineEdit *>(QStringLiteral("librarySearch"));
    ASSERT_NE(search, nullptr);
    realClick(search);
    realClick(search->parentWidget(), QPoint(3, 3)); // the search row's own margin
    EXPECT_EQ(selectedSlot(), 5);

    // The profile bar is outside the row: a press there still clears the selection.
    realClick(topBar(), QPoint(2, 2));
    // Waits rather than checking at once, as the selection may be cleared a little after the click
    // has arrived.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !selectedSlot(); }, 5000));
}

// Follows one replace from the drag to its undoing: the card is dropped on a filled tile, the
// message bar offers Undo, stays long enough to be used, and its button restores the action.
TEST_F(EditorInputTest, UndoOfAReplaceByARealDragPutsTheReplacedTileBack)
{
    // Kept whole, so that the end of the test can compare every field of the restored action and
    // not only its id.
    const ActionDefinition original = action("a", "Copy");
    useProfiles({profile("p1", 3, 5, {{0, original}}, 15)});
    openRealTab();
    selectByClick(4); // an empty slot: the library shows
    ASSERT_EQ(paneKey(), QStringLiteral("inspect"));
    ActionLibraryCard *card = nullptr;
    // Takes the first card that is visible, since the hand can only pick up what is on screen.
    for (ActionLibraryCard *each : LibraryOnScreen(inspectPane()).cards())
        if (!card && each->isVisible())
            card = each;
    ASSERT_NE(card, nullptr);

    const QPoint from = globalAt(card, QPoint(30, 30));
    const QPoint to = globalCenter(tile(0));
    std::thread hand = dragBy(from, to);
    // The outcome is kept and the thread joined before anything is asserted. An ASSERT placed
    // ahead of join() would return with the thread still joinable, and its destructor would end
    // the whole program. The wait also handles events, which the drag needs in order to go on.
    const bool replaced = QTest::qWaitFor([&] { return stored("p1").actions[0].id != "a"; }, 10000);
    hand.join();
    ASSERT_TRUE(replaced) << "the drop did not replace the tile";
    settleEvents();
    MessageBar *bar = MessageBar::current(tab);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->text(), QStringLiteral("Replaced \"Copy\"."));
    // Read, then acted on a while later.
    timers.advance(8s);
    settleEvents();
    // Compares the pointer with the bar found earlier, so another bar that had taken its place
    // would not pass.
    ASSERT_EQ(MessageBar::current(tab), bar) << "the bar left before it could be read";
    // The pointer resting on it keeps it.
    const QPoint onBar = globalAt(bar, QPoint(20, bar->height() / 2));
    input.moveTo(onBar.x(), onBar.y());
    // The program has to know that the pointer is on the bar before the clock is moved on, or the
    // 30 seconds would count as time without it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->underMouse(); }, 10000));
    timers.advance(30s);
    settleEvents();
    ASSERT_EQ(MessageBar::current(tab), bar) << "the bar left under the pointer";
    ASSERT_NE(bar->findChild<QToolButton *>(QStringLiteral("messageBarAction")), nullptr);
    realClick(bar->findChild<QToolButton *>(QStringLiteral("messageBarAction")));
    settleEvents();
    EXPECT_EQ(stored("p1").actions[0], original) << "Undo puts the replaced action back";
    EXPECT_EQ(MessageBar::current(tab), nullptr);
    // Slot 4 was selected before the drag; after the Undo it is the slot the card was dropped on.
    EXPECT_EQ(selectedSlot(), 0);
}

// Walks the focus with real Tab presses from the title to the first widget outside the appearance
// section, and expects that one to be in the behavior section.
TEST_F(EditorInputTest, TabFromTheTitleGoesOnToTheBehaviorFields)
{
    useProfiles(
        {profile("p1", 3, 5,
                 {{0, action("a", "Copy")}, {1, action("s", "Shell", ActionKind::shell, {{"command", "ls"}})}}, 15)});
    openRealTab();
    // Another kind first: its fields are made after every section the inspector made before.
    selectByClick(0);
    selectByClick(1);
    QWidget *title = inspector()->findChild<InspectorField *>(QStringLiteral("inspectorTitle"))->editor();
    QWidget *appearance = inspector()->findChild<QWidget *>(QStringLiteral("inspectorAppearance"));
    QWidget *behavior = inspector()->findChild<QWidget *>(QStringLiteral("inspectorBehavior"));
    ASSERT_TRUE(title && appearance && behavior);
    inspector()->findChild<QScrollArea *>(QStringLiteral("actionInspectorBody"))->ensureWidgetVisible(title);
    settleEvents();
    realClick(title);
    ASSERT_TRUE(QTest::qWaitFor([&] { return title->hasFocus(); }, 5000));
    QWidget *next = title;
    // Stops when the focus has left the section or is nowhere, and after 20 presses at the latest,
    // so that a circle of fields within the section cannot run for ever. If the title were not
    // inside the section, the loop would not run at all and the last check would fail on the title
    // itself.
    for (int tabs = 0; tabs < 20 && next && appearance->isAncestorOf(next); ++tabs) {
        // A new counter for each round, so that the wait below is for this Tab and not for an
        // earlier one.
        EventCount presses(QEvent::KeyPress);
        input.key("Tab", true);
        input.key("Tab", false);
        ASSERT_TRUE(arrived(presses, 0));
        settleEvents();
        next = QApplication::focusWidget();
    }
    ASSERT_NE(next, nullptr);
    EXPECT_TRUE(behavior->isAncestorOf(next))
        << "Tab went on to " << next->objectName().toStdString() << " (" << next->accessibleName().toStdString() << ")";
}

// The editor over the real automation (without input: only programs and commands run), so what
// a click runs reaches the desktop.
class RealRunInputTest : public EditorInputTest
{
protected:
    // The base sets up first. The adapter is then made before the host state, which is given a
    // reference to it, and the scope is pointed at the new host last, before any tab is opened.
    void SetUp() override
    {
        EditorInputTest::SetUp();
        real = std::make_unique<ProcessHostAutomationAdapter>(nullptr);
        host = createSeedHostState(timers, *real, scriptedOptions());
        scope.setHost(host.get());
    }
    // The order matters: the window with the widgets that use the host goes first, then the scope
    // lets go of its pointer, then the host itself. The host must be gone before this class's
    // members are, because `real` is destroyed ahead of the members of the base class, and a host
    // still alive there would refer to a dead adapter.
    void TearDown() override
    {
        window.reset();
        scope.setHost(static_cast<HostState *>(nullptr));
        host.reset();
    }

    // The host refers to this object, so it has to outlive the host.
    std::unique_ptr<ProcessHostAutomationAdapter> real;
};

// Clicks the same tile twice. The first click may only select it; the second runs the command, and
// the message bar reports it. The file the command writes tells what really ran.
TEST_F(RealRunInputTest, AClickThatSelectsAShellTileRunsNothingAndTheNextOneRunsItAndSaysSo)
{
    QTemporaryDir folder;
    const std::string out = folder.filePath(QStringLiteral("ran")).toStdString();
    // The command appends to the file instead of overwriting it, which makes the file a count of
    // the runs: two runs would leave "ran" on two lines. The path stands in single quotes so that
    // the shell takes it as one word.
    useProfiles({profile("p1", 3, 5,
                         {{0, action("mark", "Mark", ActionKind::shell, {{"command", "echo ran >> '" + out + "'"}})},
                          {1, action("copy", "Copy")}},
                         15)});
    openRealTab();
    ASSERT_TRUE(grid().tapPreview()) << "Tap Preview starts on";

    realClick(tile(0));
    settleEvents();
    ASSERT_EQ(selectedSlot(), 0);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(out))) << "the click that selected the tile ran it";
    EXPECT_EQ(MessageBar::current(tab), nullptr);

    realClick(tile(0));
    ASSERT_TRUE(QTest::qWaitFor([&] { return MessageBar::current(tab) != nullptr; }, 10000)) << "no word of the run";
    EXPECT_EQ(MessageBar::current(tab)->text(), QStringLiteral("Ran \"Mark\": Executed: Mark"));
    QFile file(QString::fromStdString(out));
    // The size is checked besides the file's existence, because the shell creates the file for the
    // redirection before echo writes to it; reading it in between would give nothing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return file.exists() && file.size() > 0; }, 10000)) << "the command never ran";
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("ran\n")) << "it ran once, on the second click";
}

// Another program holding the clipboard, which quits (and takes the text with it) when told.
class ClipboardOwner
{
public:
    // Starts the helper with the text as its only argument and waits for its first line. The owner
    // counts as ready only if that line is "Owned"; a paste sent sooner could still meet the
    // previous state of the clipboard. A failure does not throw, so callers must check owned().
    explicit ClipboardOwner(const QString &text)
    {
        m_process.start(QStringLiteral(BRUNELD_CLIPBOARD_OWNER), {text});
        m_owned = m_process.waitForStarted(10000) && m_process.waitForReadyRead(10000)
                  && m_process.readLine().trimmed() == "Owned";
    }
    // The end of the object's scope is the moment the clipboard loses its owner; the tests use
    // inner blocks to choose that moment.
    ~ClipboardOwner() { quit(); }
    bool owned() const { return m_owned; }
    void quit()
    {
        // Makes a second call harmless, as when quit() is called by hand and then again by the
        // destructor.
        if (m_process.state() == QProcess::NotRunning)
            return;
        // The end of its standard input is what tells the helper to quit. One that has not
        // finished after 10 seconds is killed, so the test cannot hang on it.
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(10000))
            m_process.kill();
    }

private:
    QProcess m_process;
    bool m_owned = false;
};

// The text a field shows, whichever kind of editor it is.
QString editorText(QWidget *editor)
{
    // Whatever is not a QLineEdit is taken to be a QPlainTextEdit without a check, so no other
    // kind of widget may be passed in.
    if (auto *line = qobject_cast<QLineEdit *>(editor))
        return line->text();
    return static_cast<QPlainTextEdit *>(editor)->toPlainText();
}

// Adds key chords, pastes from a clipboard with or without an owner, and profile saves in the
// background, so that a field can be edited while the inspector around it is being refreshed.
class TextFieldInputTest : public EditorInputTest
{
protected:
    // Presses the keys in order and lets go of them the other way round, as fingers do.
    void chord(const std::vector<std::string> &keys)
    {
        // For Control_L and v the order is Control down, v down, v up, Control up, and the wait
        // ends once two releases have been counted. Waiting for the releases means the whole chord
        // has been handled.
        EventCount releases(QEvent::KeyRelease);
        for (const std::string &key : keys)
            input.key(key, true);
        for (auto key = keys.rbegin(); key != keys.rend(); ++key)
            input.key(*key, false);
        ASSERT_TRUE(QTest::qWaitFor([&] { return releases.seen() >= int(keys.size()); }, 10000)) << keys.back();
        settleEvents();
    }
    // The inner block ends before the keys are sent, and the owner's destructor waits for the
    // process to finish, so the paste finds a clipboard that had an owner and has none now.
    void pasteFromAnOwnerThatQuit()
    {
        {
            ClipboardOwner owner(QStringLiteral("gone"));
            ASSERT_TRUE(owner.owned());
        }
        chord({"Control_L", "v"});
    }
    // A middle click pastes the primary selection; an earlier test's selection is given up first.
    void middleClick(QWidget *widget)
    {
        // Given up before clear() returns: it asks the X server for the owner it leaves.
        QGuiApplication::clipboard()->clear(QClipboard::Selection);
        // Counted only from here, so the release waited for is the one of the middle button, which
        // is number 2 in X.
        EventCount releases(QEvent::MouseButtonRelease);
        const QPoint at = globalCenter(widget);
        input.moveTo(at.x(), at.y());
        input.press(2);
        input.release(2);
        ASSERT_TRUE(arrived(releases, 0));
    }
    // Another profile saved every few milliseconds: the tab refreshes the inspector behind the
    // field all the while.
    void refreshBehind(QTimer &timer)
    {
        // Each tick reads the profile afresh and gives it a new name, "Deck 1", "Deck 2" and so
        // on, so every save is a real change. The test has to have a profile "p2" for it. The
        // timer is also the connection's context, so the connection ends with the timer.
        QObject::connect(&timer, &QTimer::timeout, &timer, [this] {
            Profile other = stored("p2");
            other.name = "Deck " + std::to_string(++m_refreshes);
            runTask(host->updateProfile(other));
        });
        timer.start(3);
    }
    // Numbers the names and tells a test that saves did run. It adds up over the whole test and is
    // not set back between fields.
    int m_refreshes = 0;
};

// Puts four fields through the same steps during the saves. For a field holding "hi" the text goes
// "hi", "hi pasted", "hi" after undo, "hi pasted" after redo, "hi pastedx" after typing, and last
// the composed character behind it.
TEST_F(TextFieldInputTest, EveryFieldTakesPastesUndoRedoTypingAndCompositionWhileTheInspectorRefreshes)
{
    const Json macroTasks = Json::array({Json{{"kind", "text"}, {"text", "hi"}}});
    useProfiles({profile("p1", 3, 5,
                         {{0, action("t", "Greeting", ActionKind::text, {{"text", "hi"}})},
                          {1, action("l", "Ticker", ActionKind::lcdTicker, {{"source", "custom"}, {"text", "hi"}})},
                          {2, action("m", "Steps", ActionKind::macro, {{"tasks", macroTasks}})}},
                         15),
                 profile("p2", 3, 5, {}, 15)});
    openRealTab();
    const auto text = [](const ActionDefinition &a) { return a.payload.value("text", std::string()); };
    // One row for each field: the slot to select, the label to look for and how to read the
    // field's text out of the saved action. The title is kept in the action's label, the step's
    // text inside the first of the macro's tasks, and the others directly in the payload.
    const struct
    {
        const char *what;
        int slot;
        QString label;
        std::function<std::string(const ActionDefinition &)> stored;
    } rows[] = {
        {"Title", 0, QStringLiteral("Title"), [](const ActionDefinition &a) { return a.label; }},
        {"Text To Type", 0, QStringLiteral("Text To Type"), text},
        {"Scrolling Text", 1, QStringLiteral("Scrolling Text"), text},
        {"a macro step's Text To Type", 2, QStringLiteral("Text To Type"),
         [](const ActionDefinition &a) { return a.payload["tasks"][0].value("text", std::string()); }},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        selectByClick(row.slot);
        QWidget *editor = nullptr;
        // The field may be of either kind, so both are searched, by label and visibility. The
        // label alone would not do, as "Text To Type" belongs to the text action and to the macro
        // step.
        for (auto *field : inspector()->findChildren<InspectorField *>())
            if (field->label() == row.label && field->isVisible())
                editor = field->editor();
        for (auto *field : inspector()->findChildren<InspectorMultilineField *>())
            if (multilineCaption(field)->text() == row.label && field->isVisible())
                editor = multilineEditor(field);
        ASSERT_NE(editor, nullptr);
        inspector()->findChild<QScrollArea *>(QStringLiteral("actionInspectorBody"))->ensureWidgetVisible(editor);
        settleEvents();
        realClick(editor);
        ASSERT_TRUE(QTest::qWaitFor([&] { return editor->hasFocus(); }, 5000));
        const QString before = editorText(editor);
        // Reads the profile anew at each call, so it shows what has been saved by then. It hides
        // the fixture's function of the same name, hence the `this->` inside.
        const auto stored = [&] {
            return QString::fromStdString(row.stored(this->stored("p1").actions[std::size_t(row.slot)]));
        };
        // The click left the caret wherever it landed; the checks below expect new text at the
        // end.
        chord({"Control_L", "End"});
        QTimer refresher;
        refreshBehind(refresher);

        pasteFromAnOwnerThatQuit();
        middleClick(editor); // the primary selection has no owner either
        // Neither paste had anything to give, so the text must be as it was, and the field must
        // still have the focus for the keys that follow.
        EXPECT_EQ(editorText(editor), before);
        ASSERT_TRUE(editor->hasFocus());
        // The middle click may have moved the caret, so it is sent to the end again before the
        // paste that does insert text.
        chord({"Control_L", "End"});

        {
            // The owner stays alive for the whole block, because a paste asks it for the text at
            // the time of the paste.
            ClipboardOwner owner(QStringLiteral(" pasted"));
            ASSERT_TRUE(owner.owned());
            chord({"Control_L", "v"});
        }
        EXPECT_EQ(editorText(editor), before + QStringLiteral(" pasted"));
        // The editor and the saved profile are compared separately: a refresh could put old text
        // back into the one while the other is right, or the reverse.
        EXPECT_EQ(stored(), before + QStringLiteral(" pasted"));

        chord({"Control_L", "z"});
        EXPECT_EQ(editorText(editor), before);
        EXPECT_EQ(stored(), before);
        chord({"Control_L", "Shift_L", "z"});
        EXPECT_EQ(editorText(editor), before + QStringLiteral(" pasted"));
        // Typed after the redo, so it also shows that the caret is behind the restored text.
        chord({"x"});
        EXPECT_EQ(stored(), before + QStringLiteral(" pastedx"));

        // An input method composes a character, then commits it.
        QInputMethodEvent composing(QStringLiteral("か"), {});
        // Sent straight to the editor, not through X. Text being composed is only shown in the
        // field and is not yet part of its content, and a refresh arriving now must not break it
        // off.
        QCoreApplication::sendEvent(editor, &composing);
        settleEvents();
        QInputMethodEvent committed;
        // The commit replaces the text being composed, so the saved text ends in the committed
        // character and does not hold the composed one.
        committed.setCommitString(QStringLiteral("漢"));
        QCoreApplication::sendEvent(editor, &committed);
        settleEvents();
        refresher.stop();
        EXPECT_EQ(stored(), before + QStringLiteral(" pastedx漢"));
        EXPECT_GT(m_refreshes, 0);
    }
}

// Goes through an action of each of eleven slots and, in every filled line on screen, selects all
// and pastes from a clipboard without an owner. The selected text must stay, though a paste
// normally replaces the selection.
TEST_F(TextFieldInputTest, APasteFromAnOwnerlessClipboardOverASelectedLineChangesNoField)
{
    // Every gesture of the first action is linked to another action of the profile, so the
    // comparison at the end covers the links too.
    ActionDefinition linked = action("keys", "Copy");
    linked.onDoubleTapActionId = "shell";
    linked.onLongPressActionId = "open";
    linked.onSwipeUpActionId = "web";
    linked.onSwipeDownActionId = "scrape";
    linked.onSwipeLeftActionId = "system";
    linked.onSwipeRightActionId = "audio";
    const std::vector<ActionDefinition> rows = {
        linked,
        action("shell", "Shell", ActionKind::shell, {{"command", "echo hi"}}),
        action("open", "Open", ActionKind::appLaunch, {{"path", "/usr/bin/true"}}),
        action("web", "Web", ActionKind::webAccess, {{"url", "http://127.0.0.1:9/"}}),
        action("scrape", "Scrape", ActionKind::scraping, {{"url", "http://127.0.0.1:9/"}, {"selector", "h1"}}),
        action("system", "System", ActionKind::system, {{"operation", "closeApp"}, {"processName", "editor"}}),
        action("audio", "Audio", ActionKind::audio, {{"mode", "play"}, {"path", "/tmp/a.wav"}, {"processName", "p"}}),
        action("timer", "Tea", ActionKind::timer, {{"duration", 30}, {"label", "Tea"}}),
        action("periodic", "Tick", ActionKind::periodic, {{"interval", 5}, {"label", "Tick"}}),
        action("mouse", "Click", ActionKind::mouse, {{"operation", "leftClick"}, {"amount", 2}}),
        action("text", "Greeting", ActionKind::text, {{"text", "hi"}}),
    };
    std::map<int, ActionDefinition> slots;
    // The index in the list becomes the slot, so rows[slot] below is the action in that tile.
    for (std::size_t i = 0; i < rows.size(); ++i)
        slots[int(i)] = rows[i];
    useProfiles({profile("p1", 3, 5, slots, 15)});
    openRealTab();
    {
        ClipboardOwner owner(QStringLiteral("gone"));
        ASSERT_TRUE(owner.owned());
    } // it quits: the clipboard has no owner from here on
    for (std::size_t slot = 0; slot < rows.size(); ++slot) {
        SCOPED_TRACE(rows[slot].label);
        selectByClick(int(slot));
        const ActionDefinition before = stored("p1").actions[slot];
        // Collected before the first press, and only editors that are visible and hold text: in an
        // empty one a paste that wiped the text would leave no trace.
        std::vector<LineEditor *> editors;
        for (LineEditor *editor : inspector()->findChildren<LineEditor *>())
            if (editor->isVisible() && !editor->text().isEmpty())
                editors.push_back(editor);
        // A slot with no editor to try would otherwise pass without testing anything.
        EXPECT_FALSE(editors.empty());
        for (LineEditor *editor : editors) {
            const QString shown = editor->text();
            SCOPED_TRACE(editor->accessibleName().toStdString());
            inspector()->findChild<QScrollArea *>(QStringLiteral("actionInspectorBody"))->ensureWidgetVisible(editor);
            settleEvents();
            realClick(editor);
            ASSERT_TRUE(QTest::qWaitFor([&] { return editor->hasFocus(); }, 5000));
            chord({"Control_L", "a"});
            // Makes sure that the whole text is selected. With only a caret in the field, a paste
            // of nothing could not take anything away.
            ASSERT_EQ(editor->selectedText(), shown);
            chord({"Control_L", "v"});
            EXPECT_EQ(editor->text(), shown);
        }
        settleEvents();
        // Compares the whole action, so a change stored through another field is caught even if
        // the lines on screen look right.
        EXPECT_EQ(stored("p1").actions[slot], before);
    }
}

// Drags a word from a second window into the inspector's multi-line field by a real mouse, while
// the saves go on behind it. The text must arrive in the field and in the saved profile.
TEST_F(TextFieldInputTest, TextDraggedIntoAMultiLineFieldWhileTheInspectorRefreshes)
{
    useProfiles({profile("p1", 3, 5, {{0, action("t", "Greeting", ActionKind::text, {{"text", "hi"}})}}, 15),
                 profile("p2", 3, 5, {}, 15)});
    openRealTab();
    selectByClick(0);
    auto *target = inspector()->findChild<InspectorMultilineField *>(QStringLiteral("payload_text"));
    ASSERT_NE(target, nullptr);
    inspector()->findChild<QScrollArea *>(QStringLiteral("actionInspectorBody"))->ensureWidgetVisible(target);
    settleEvents();
    // Another window's text, selected there: its drag carries rich text besides the plain.
    QPlainTextEdit source;
    // Keeps the small window above the editor's, so that the press and the start of the drag land
    // on it.
    source.setWindowFlag(Qt::WindowStaysOnTopHint);
    source.setPlainText(QStringLiteral("dragged"));
    source.resize(240, 80);
    source.move(20, 20);
    source.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&source));
    realClick(source.viewport());
    chord({"Control_L", "a"});
    ASSERT_EQ(source.textCursor().selectedText(), QStringLiteral("dragged"));
    QTimer refresher;
    refreshBehind(refresher);

    // Pressed on the selected word and carried over, as a mouse does.
    const QPoint from =
        globalAt(source.viewport(), source.cursorRect(QTextCursor(source.document())).center()) + QPoint(12, 0);
    const QPoint to = globalCenter(multilineEditor(target)->viewport());
    // Made before the hand sets off, so that the entry of the drag cannot be missed; it has to
    // live until the join below, as the thread reads it through a pointer.
    const EventCount dragEnters(QEvent::DragEnter);
    std::thread hand = dragBy(from, to, &dragEnters);
    const bool dropped = QTest::qWaitFor(
        [&] { return multilineEditor(target)->toPlainText().contains(QStringLiteral("dragged")); }, 10000);
    // Joined whether or not the text arrived; the outcome is judged only after that, since the
    // thread must not be left running.
    hand.join();
    EXPECT_TRUE(dropped) << multilineEditor(target)->toPlainText().toStdString();
    settleEvents();
    refresher.stop();
    // Searches for the word instead of comparing the whole text, because where it lands in "hi"
    // depends on the point of the drop.
    EXPECT_NE(stored("p1").actions[0].payload.value("text", std::string()).find("dragged"), std::string::npos);
}

// The phone's text fields take the same pastes.
TEST_F(TextFieldInputTest, APhoneTextFieldTakesAPasteFromAClipboardWhoseOwnerHasQuit)
{
    QTemporaryDir folder;
    // A fake secret store: the user's keychain stays out of the test.
    UiSettingsState phoneSettings(folder.filePath(QStringLiteral("phone.ini")),
                                  std::make_shared<MemoryCredentialStore>());
    runTask(phoneSettings.init());
    AppStateScope phoneScope(&phoneSettings);
    // Declared after the settings and the scope, so it and the tab inside it are destroyed before
    // what they use.
    QWidget phone;
    AppTheme::apply(phone);
    auto *layout = new QVBoxLayout(&phone);
    auto *settingsTab = new MobileSettingsTab(phoneScope, {}, &phone);
    layout->addWidget(settingsTab);
    phone.resize(390, 700);
    phone.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&phone, 10000));
    auto *endpoint = settingsTab->findChild<QLineEdit *>(QStringLiteral("settingsMarketEndpoint-edit"));
    ASSERT_NE(endpoint, nullptr);
    settingsTab->findChild<QScrollArea *>(QStringLiteral("settingsScroll"))->ensureWidgetVisible(endpoint);
    // Lets the scrolling take effect first, since the click's point is worked out from where the
    // field is now.
    QCoreApplication::processEvents();
    realClick(endpoint);
    ASSERT_TRUE(QTest::qWaitFor([&] { return endpoint->hasFocus(); }, 5000));
    // Gives the field a known text. It is set after the click, so the field already has the focus.
    endpoint->setText(QStringLiteral("https://quotes.example"));
    const QString before = endpoint->text();
    chord({"Control_L", "a"});
    ASSERT_EQ(endpoint->selectedText(), before);
    pasteFromAnOwnerThatQuit();
    EXPECT_EQ(endpoint->text(), before) << "the paste took the selected text away";
    middleClick(endpoint);
    EXPECT_EQ(endpoint->text(), before);
    // Drops any selection and puts the caret at the end, so the paste adds to the text and does
    // not replace it.
    chord({"End"});
    {
        ClipboardOwner owner(QStringLiteral("/quotes"));
        ASSERT_TRUE(owner.owned());
        chord({"Control_L", "v"});
    }
    EXPECT_EQ(endpoint->text(), before + QStringLiteral("/quotes"));
}

// The key capture dialog on its own window, typed into with the real keyboard.
class KeyCaptureInputTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(input.ok()) << "no X display with XTest"; }

    // Makes a new dialog each time, replacing the one before, and waits until its capture area has
    // the focus: a key sent sooner would go elsewhere. The reference holds until the next open()
    // or until `dialog` is reset.
    KeyCaptureDialog &open()
    {
        dialog = std::make_unique<KeyCaptureDialog>(AppStrings(AppLanguage::english), QString());
        dialog->show();
        dialog->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(dialog.get(), 10000));
        EXPECT_TRUE(QTest::qWaitFor([&] { return captureAreaOf(*dialog)->hasFocus(); }, 10000));
        return *dialog;
    }
    // The label's text without its zero-width spaces (U+200B), which cannot be seen but would make
    // a comparison with plain text fail.
    QString shown() const { return capturedTextOf(*dialog)->text().remove(QChar(0x200B)); }
    // Presses or releases a key and waits until the dialog has it.
    void key(const std::string &keysym, bool down)
    {
        // Counts only the kind of event that is about to be sent, so a press is not mistaken for
        // the release that is awaited.
        EventCount keys(down ? QEvent::KeyPress : QEvent::KeyRelease);
        input.key(keysym, down);
        ASSERT_TRUE(arrived(keys, 0)) << keysym;
        // No finger presses a key again within the millisecond it let go of it: a press at its
        // release's time is the keyboard repeating it.
        if (!down)
            QTest::qWait(3);
    }

    testing::XTestInput input;
    std::unique_ptr<KeyCaptureDialog> dialog;
};

// Takes "1" as an example: it goes down as "!" while Shift is held, but comes up as "1" once Shift
// is released. A dialog that paired the two by name would keep "!" as held and show it with the
// next key.
TEST_F(KeyCaptureInputTest, AShiftedKeyReleasedAfterShiftLeavesNothingHeld)
{
    // shift+1 is "!" and shift+= is "plus"; with shift let go first, the key comes up unshifted.
    for (const auto &[keysym, shifted] :
         std::vector<std::pair<std::string, QString>>{{"1", QStringLiteral("!")}, {"equal", QStringLiteral("plus")}}) {
        open();
        key("Shift_L", true);
        key(keysym, true);
        EXPECT_EQ(shown(), QStringLiteral("shift+") + shifted);
        key("Shift_L", false);
        key(keysym, false);
        // A plain key after the combination shows whether anything is left: the text has to be "q"
        // alone.
        key("q", true);
        key("q", false);
        EXPECT_EQ(shown(), QStringLiteral("q")) << "a key stayed held after " << keysym;
        // Clear has to leave nothing held either, so the same key is tried once more after it.
        clearButtonOf(*dialog)->click();
        key("q", true);
        key("q", false);
        EXPECT_EQ(shown(), QStringLiteral("q")) << "after Clear, " << keysym;
        dialog.reset();
    }
}

// The modifiers go up while the main key is still down. What was captured must outlast both the
// releases and the repeats that follow, which arrive without any modifier.
TEST_F(KeyCaptureInputTest, ModifiersLetGoBeforeTheKeyStayInTheCombination)
{
    // The key is held on a moment after the modifiers are up: long enough for the keyboard to
    // repeat it.
    const struct
    {
        std::vector<std::string> modifiers;
        std::string key;
        QString expected;
    } rows[] = {
        {{"Control_L", "Shift_L"}, "k", QStringLiteral("ctrl+shift+k")},
        {{"Shift_L"}, "1", QStringLiteral("shift+!")},
        {{"Control_L", "Alt_L"}, "Delete", QStringLiteral("ctrl+alt+delete")},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.expected.toStdString());
        open();
        for (const std::string &modifier : row.modifiers)
            key(modifier, true);
        key(row.key, true);
        EXPECT_EQ(shown(), row.expected);
        // Released in the order they were pressed, so for a while only part of the modifiers is
        // down; that must not shorten the combination.
        for (const std::string &modifier : row.modifiers)
            key(modifier, false);
        // Held long enough for the keyboard to repeat it.
        EventCount repeats(QEvent::KeyPress);
        // The counter starts after the modifiers are up, and the key's own press came before it.
        // The two presses it waits for can therefore only be repeats of the held key.
        ASSERT_TRUE(QTest::qWaitFor([&] { return repeats.seen() >= 2; }, 10000)) << "the key was not repeated";
        EXPECT_EQ(shown(), row.expected) << "while the key is held alone";
        key(row.key, false);
        EXPECT_EQ(shown(), row.expected);
        EXPECT_TRUE(okButtonOf(*dialog)->isEnabled());
        okButtonOf(*dialog)->click();
        // What the dialog hands back must be the combination it showed, not the bare key that was
        // last down.
        EXPECT_EQ(dialog->result(), std::optional<QString>(row.expected));
        dialog.reset();
    }
}

// Tells a held key from one pressed repeatedly: the many presses a held "b" sends make one entry,
// while "Up" pressed and released twice makes two.
TEST_F(KeyCaptureInputTest, AKeyHeldDownInTheSequenceDialogIsOneEntry)
{
    SequentialKeyCaptureDialog sequence(AppStrings(AppLanguage::english), QString());
    sequence.show();
    sequence.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&sequence, 10000));
    // Recording is started first; the keys are sent once the capture area has taken the focus.
    recordButtonOf(sequence)->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return captureAreaOf(sequence)->hasFocus(); }, 10000));
    // Also counts the first press of "b", so more than three means that the keyboard has repeated
    // it at least three times.
    EventCount presses(QEvent::KeyPress);
    key("b", true);
    // Held until the keyboard has repeated it a few times.
    EXPECT_TRUE(QTest::qWaitFor([&] { return presses.seen() > 3; }, 10000));
    key("b", false);
    key("Up", true);
    key("Up", false);
    key("Up", true);
    key("Up", false);
    EXPECT_GT(presses.seen(), 3) << "the keyboard did not repeat the held key";
    EXPECT_EQ(entriesOf(sequence), "b,up,up");
}

// The phone's Settings list: the wheel scrolls it over a slider until the slider is pressed, and
// the value it stores is the step it shows.
TEST(PhoneSettingsWheelTest, TheWheelScrollsTheListOverASliderUntilItIsPressed)
{
    testing::XTestInput input;
    ASSERT_TRUE(input.ok());
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("phone.ini"));
    UiSettingsState settings(file, std::make_shared<MemoryCredentialStore>());
    runTask(settings.init());
    AppStateScope scope(&settings);
    // Declared after the settings and the scope, so the widgets go before the objects they use.
    QWidget window;
    AppTheme::apply(window);
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *tab = new MobileSettingsTab(scope, {}, &window);
    layout->addWidget(tab);
    window.resize(390, 480);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, 10000));
    auto *scroll = tab->findChild<QScrollArea *>(QStringLiteral("settingsScroll"));
    auto *slider = tab->findChild<QSlider *>(QStringLiteral("settingsIconSpacing-slider"));
    ASSERT_NE(scroll, nullptr);
    ASSERT_NE(slider, nullptr);
    QScrollBar *bar = scroll->verticalScrollBar();
    scroll->ensureWidgetVisible(slider, 0, scroll->viewport()->height() / 2 - slider->height());
    // The list needs room both ways, as the first notch goes down and a bar at its end could not
    // show it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->value() > bar->minimum() && bar->value() < bar->maximum(); }));
    const double start = settings.mobileControllerIconSpacingScale();
    const int position = slider->value();

    // The centre is asked for again on each call, because the list may have scrolled in between.
    // An ASSERT in here leaves only the lambda, not the test.
    const auto wheelOver = [&](int notches) {
        EventCount wheels(QEvent::Wheel);
        input.moveTo(globalCenter(slider).x() - 2, globalCenter(slider).y());
        input.moveTo(globalCenter(slider).x(), globalCenter(slider).y());
        ASSERT_TRUE(QTest::qWaitFor([&] { return slider->underMouse(); }, 10000));
        input.wheel(notches);
        ASSERT_TRUE(arrived(wheels, 0));
    };
    const int before = bar->value();
    wheelOver(1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return bar->value() > before; }, 5000)) << "the list did not scroll";
    EXPECT_EQ(slider->value(), position);
    EXPECT_EQ(settings.mobileControllerIconSpacingScale(), start);

    // Pressed on its handle, it takes the wheel; the file keeps the step as shown.
    scroll->ensureWidgetVisible(slider, 0, scroll->viewport()->height() / 2 - slider->height());
    // Describes the slider to the style, which needs the range and the current position to say
    // where the handle is drawn.
    QStyleOptionSlider option;
    option.initFrom(slider);
    option.orientation = slider->orientation();
    option.minimum = slider->minimum();
    option.maximum = slider->maximum();
    option.sliderPosition = option.sliderValue = slider->value();
    const QRect handle = slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider);
    {
        EventCount releases(QEvent::MouseButtonRelease);
        // Aimed at the handle, because a press elsewhere on the slider can change its value, and
        // then the wheel would not be what changed it.
        input.click(globalAt(slider, handle.center()).x(), globalAt(slider, handle.center()).y());
        ASSERT_TRUE(arrived(releases, 0));
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return slider->hasFocus(); }, 5000));
    wheelOver(-1);
    // Waits for the setting and not for the slider, so what is read next is the value that was
    // stored.
    ASSERT_TRUE(QTest::qWaitFor([&] { return settings.mobileControllerIconSpacingScale() != start; }, 5000));
    const double stored = settings.mobileControllerIconSpacingScale();
    // The value must survive being written with 15 digits. 0.3 does; 0.1 + 0.2, which is
    // 0.30000000000000004, comes back as 0.3 and would fail. So the stored value has to be the
    // plain step, without the rest that adding steps up leaves behind.
    EXPECT_EQ(QString::number(stored, 'g', 15).toDouble(), stored) << stored;
    QFile ini(file);
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    const QByteArray text = ini.readAll();
    EXPECT_TRUE(text.contains("mobile_controller_icon_spacing_scale=" + QByteArray::number(stored)))
        << text.toStdString();
    // Looks for the long tail of such a rest in the file's text, as in 0.8999999999999999.
    EXPECT_FALSE(text.contains("99999")) << text.toStdString();
}

} // namespace
} // namespace bruneld::test

int main(int argc, char **argv)
{
    // These programs run many tests under one time limit: when it kills one, the lines written so
    // far name the test that hung (a pipe's buffer would be lost with the process).
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    ::testing::InitGoogleTest(&argc, argv);
    // Set before the QApplication is made, because its constructor picks the platform plugin. It
    // has to be the X11 one, whatever the environment says, for XTest to reach the windows.
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
