/*
 * Drives a shown key capture dialog with key events and button clicks, then reads back its text,
 * counter, buttons and size. open() puts up a dialog with a starting text and waits for its
 * capture area to take the focus; press() and release() send keys to that area, and shown() reads
 * the resulting text. Each test calls open() first, since the other helpers dereference the
 * dialog. A key pressed without a release stays held for the rest of that dialog, and several
 * tests build their combinations that way.
 */
#include "features/host/presentation/action_editor/key_capture/key_capture_dialog.h"

#include "features/host/presentation/action_editor/key_capture/key_capture_area.h"
#include "features/host/presentation/action_editor/key_capture/key_dialog_parts.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>

namespace bruneld {
namespace {

using namespace bruneld::test;

class KeyCaptureDialogTest : public ::testing::Test
{
protected:
    // Replaces any dialog from an earlier call, so a test can open several in turn and each starts
    // with no keys held. An active window does not yet mean that the capture area has the focus,
    // hence the second wait of up to two seconds. Both waits only record a failure, so the test
    // runs on after one.
    KeyCaptureDialog &open(const QString &initial)
    {
        dialog = std::make_unique<KeyCaptureDialog>(AppStrings(AppLanguage::english), initial);
        dialog->show();
        QApplication::setActiveWindow(dialog.get());
        EXPECT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
        EXPECT_TRUE(QTest::qWaitFor([&] { return captureAreaOf(*dialog)->hasFocus(); }, 2000));
        return *dialog;
    }
    // The key counts as held until release() is called for it; the modifiers describe the event
    // and do not stand in for a release.
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::keyPress(captureAreaOf(*dialog), key, modifiers);
    }
    void release(Qt::Key key, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::keyRelease(captureAreaOf(*dialog), key, modifiers);
    }
    // The label breaks lines after each "+" with a zero-width space.
    QString shown() const { return capturedTextOf(*dialog)->text().remove(QChar(0x200B)); }

    std::unique_ptr<KeyCaptureDialog> dialog;
};

TEST_F(KeyCaptureDialogTest, OpensWithTheStoredTextAndOkEnabled)
{
    open(QStringLiteral("ctrl+c"));
    EXPECT_EQ(shown(), QStringLiteral("ctrl+c"));
    // The counter counts names, not characters: "ctrl+c" is two of the 32 allowed.
    EXPECT_EQ(counterOf(*dialog)->text(), QStringLiteral("2/32"));
    EXPECT_TRUE(okButtonOf(*dialog)->isEnabled());
}

TEST_F(KeyCaptureDialogTest, RecordsHeldKeysFromRealEvents)
{
    open(QString());
    EXPECT_EQ(shown(), QStringLiteral("Waiting for input…"));
    EXPECT_FALSE(okButtonOf(*dialog)->isEnabled());
    // The event's text holds a control character while Ctrl is down; the name comes from the key.
    press(Qt::Key_Control, Qt::ControlModifier);
    press(Qt::Key_Shift, Qt::ControlModifier | Qt::ShiftModifier);
    press(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    // Control goes up first, while Z and Shift are still down. Releases leave the text as it was,
    // so the full combination is still there once nothing is held, and the next press starts a new
    // one.
    release(Qt::Key_Control);
    release(Qt::Key_Z);
    release(Qt::Key_Shift);
    EXPECT_EQ(shown(), QStringLiteral("ctrl+shift+z"));
    // Tab, Escape and Enter are keys to record, not focus moves or a closed dialog.
    press(Qt::Key_Tab);
    release(Qt::Key_Tab);
    EXPECT_EQ(shown(), QStringLiteral("tab"));
    // Tab would normally move the focus to the next widget; the area has to keep it or later keys
    // would go elsewhere.
    EXPECT_TRUE(captureAreaOf(*dialog)->hasFocus());
    press(Qt::Key_Escape);
    release(Qt::Key_Escape);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(shown(), QStringLiteral("escape"));
    press(Qt::Key_Plus, Qt::ControlModifier);
    // QTest presses Ctrl first; "ctrl++" would read as ctrl alone.
    EXPECT_EQ(shown(), QStringLiteral("ctrl+plus"));
    QTest::mouseClick(okButtonOf(*dialog), Qt::LeftButton);
    // The dialog's own result() gives the captured text and hides the one from QDialog, so the
    // accept code on the next line needs the qualified call.
    EXPECT_EQ(dialog->result(), QStringLiteral("ctrl+plus"));
    EXPECT_EQ(dialog->QDialog::result(), int(QDialog::Accepted));
}

TEST_F(KeyCaptureDialogTest, ClearEmptiesAndCancelGivesNothing)
{
    open(QStringLiteral("ctrl+c"));
    // Clearing takes the counter from 2/32 to 0/32 and disables OK, so an empty combination cannot
    // be confirmed with that button.
    QTest::mouseClick(clearButtonOf(*dialog), Qt::LeftButton);
    EXPECT_EQ(shown(), QStringLiteral("Waiting for input…"));
    EXPECT_EQ(counterOf(*dialog)->text(), QStringLiteral("0/32"));
    EXPECT_FALSE(okButtonOf(*dialog)->isEnabled());
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("keyCaptureCancel")), Qt::LeftButton);
    // Cancelling gives no value at all, which a caller can tell apart from an empty text.
    EXPECT_EQ(dialog->result(), std::nullopt);
    EXPECT_FALSE(dialog->isVisible());
}

// Real events through the capture area: "+" presses, "-" releases; the modifiers a real
// keyboard would report ride along, since names come from the key alone.
TEST_F(KeyCaptureDialogTest, ComposesFromRealKeyEvents)
{
    struct Step
    {
        bool down;
        Qt::Key key;
    };
    const auto down = [](Qt::Key key) { return Step{true, key}; };
    const auto up = [](Qt::Key key) { return Step{false, key}; };
    // Every row starts from the stored "ctrl+c", which the first recorded key replaces. In
    // "release a, press b" the held keys go from ctrl and a to ctrl alone, then to ctrl and b,
    // giving "ctrl+b". The dead key adds no name, so its row still shows the stored text.
    const struct
    {
        const char *name;
        std::vector<Step> steps;
        QString expected;
    } rows[] = {
        {"modifiers first", {down(Qt::Key_Z), down(Qt::Key_Shift), down(Qt::Key_Control)}, "ctrl+shift+z"},
        {"others in press order", {down(Qt::Key_Control), down(Qt::Key_B), down(Qt::Key_A)}, "ctrl+b+a"},
        {"left and right ctrl", {down(Qt::Key_Control), down(Qt::Key_Control), down(Qt::Key_C)}, "ctrl+c"},
        {"release a, press b", {down(Qt::Key_Control), down(Qt::Key_A), up(Qt::Key_A), down(Qt::Key_B)}, "ctrl+b"},
        {"all released, then x",
         {down(Qt::Key_Control), down(Qt::Key_A), up(Qt::Key_A), up(Qt::Key_Control), down(Qt::Key_X)},
         "x"},
        {"backtab is tab",
         {down(Qt::Key_Shift), down(Qt::Key_Backtab), up(Qt::Key_Backtab), down(Qt::Key_Tab)},
         "shift+tab"},
        {"super is win", {down(Qt::Key_Super_L), down(Qt::Key_E)}, "win+e"},
        {"dead key ignored", {down(Qt::Key_Dead_Acute)}, "ctrl+c"},
        {"enter recorded", {down(Qt::Key_Return)}, "enter"},
    };
    for (const auto &row : rows) {
        // A new dialog for each row, because most rows end with keys still down and those would
        // join the next row's combination.
        open(QStringLiteral("ctrl+c"));
        // These events carry no modifier flags, so a result such as "ctrl+shift+z" can come only
        // from the keys held so far.
        for (const Step &step : row.steps) {
            // QTest has no text for a dead key; send the event itself.
            QKeyEvent event(step.down ? QEvent::KeyPress : QEvent::KeyRelease, step.key, Qt::NoModifier);
            QApplication::sendEvent(captureAreaOf(*dialog), &event);
        }
        EXPECT_EQ(shown(), row.expected) << row.name;
        EXPECT_TRUE(dialog->isVisible()) << row.name;
    }
}

TEST_F(KeyCaptureDialogTest, TakesNoThirtyThirdNameButAcceptsARepeat)
{
    open(QString());
    std::vector<Qt::Key> keys;
    for (int key = Qt::Key_A; key <= Qt::Key_Z; ++key)
        keys.push_back(Qt::Key(key));
    // The 26 letters and the digits 0 to 6 make 33 keys, one more than fits. None is released, so
    // the text grows to 32 names ending in "5", and the press of 6 finds no room.
    for (int key = Qt::Key_0; key <= Qt::Key_6; ++key)
        keys.push_back(Qt::Key(key));
    for (Qt::Key key : keys)
        press(key);
    EXPECT_EQ(counterOf(*dialog)->text(), QStringLiteral("32/32"));
    EXPECT_FALSE(shown().endsWith(QStringLiteral("+6"))) << "the 33rd name is not added";
    // The last argument marks the event as an auto-repeat. A is already held, so the full list
    // does not matter: nothing is added and nothing is lost.
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"), true);
    QApplication::sendEvent(captureAreaOf(*dialog), &repeat);
    EXPECT_EQ(counterOf(*dialog)->text(), QStringLiteral("32/32"));
    EXPECT_TRUE(shown().startsWith(QStringLiteral("a+b+c"))) << "a held key's repeat keeps the text";
}

TEST_F(KeyCaptureDialogTest, ALongCombinationWrapsAndKeepsTheButtonsOnScreen)
{
    open(QString());
    const QRect screen = dialog->screen()->availableGeometry();
    // Both sizes are taken while the dialog shows only the waiting text, as the base for the
    // growth and shrink checks below.
    const int shortHeight = dialog->height();
    const int width = dialog->width();
    // 32 long names: pageup, pagedown, f1..f12, the arrows and more, held together.
    for (const Qt::Key key : {Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_Backspace, Qt::Key_Insert, Qt::Key_Delete,
                              Qt::Key_Escape, Qt::Key_Home, Qt::Key_End, Qt::Key_Up, Qt::Key_Down, Qt::Key_Left,
                              Qt::Key_Right, Qt::Key_Space, Qt::Key_Return, Qt::Key_Tab})
        press(key);
    // The 15 keys above, these 12 and the 5 below make exactly 32, so every name is taken.
    for (int key = Qt::Key_F1; key <= Qt::Key_F12; ++key)
        press(Qt::Key(key));
    for (const Qt::Key key : {Qt::Key_Control, Qt::Key_Shift, Qt::Key_Alt, Qt::Key_Meta, Qt::Key_A})
        press(key);
    // Stops the test here if any name is missing, since a shorter text would make the size checks
    // below prove little.
    ASSERT_EQ(counterOf(*dialog)->text(), QStringLiteral("32/32"));
    EXPECT_EQ(dialog->width(), width) << "the text wraps instead of widening the dialog";
    EXPECT_LE(dialog->width(), screen.width());
    EXPECT_GT(dialog->height(), shortHeight) << "the area grows with the wrapped lines";
    // bottom() is the last pixel row, top + height - 1, so the strict comparison means a full fit:
    // in an area 100 high the last row may be 99.
    EXPECT_TRUE(capturedTextOf(*dialog)->geometry().bottom() < captureAreaOf(*dialog)->height())
        << "the whole text shows inside the area";
    for (QPushButton *button : {okButtonOf(*dialog), clearButtonOf(*dialog)}) {
        // The button's position is relative to its parent, so its corner is mapped to screen
        // coordinates before the comparison; contains() needs the whole rectangle inside.
        const QRect global(button->mapToGlobal(QPoint(0, 0)), button->size());
        EXPECT_TRUE(screen.contains(global)) << button->text().toStdString();
    }
    // All 32 keys are still held here; clearing empties the text regardless, and the height
    // follows the text.
    clearButtonOf(*dialog)->click();
    EXPECT_EQ(dialog->height(), shortHeight) << "Clear shrinks it back";
}

} // namespace
} // namespace bruneld
