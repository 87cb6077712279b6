/*
 * Checks the single-hotkey dialog with key events sent to its capture area. Presses build up one
 * combination, which the label shows, the counter counts and OK hands back as text, while Clear
 * empties it and Cancel gives no result. Each test opens the dialog first, since the fixture's
 * helpers act on the one it holds.
 */
#include "features/host/presentation/action_editor/key_capture_dialog.h"

#include "features/host/presentation/action_editor/key_capture_area.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace bruneld {
namespace {

class KeyCaptureDialogTest : public ::testing::Test
{
protected:
    KeyCaptureDialog &open(const QString &initial)
    {
        dialog = std::make_unique<KeyCaptureDialog>(AppStrings(AppLanguage::english), initial);
        dialog->show();
        QApplication::setActiveWindow(dialog.get());
        EXPECT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
        // The area takes the focus by itself once the window is active, unlike in the sequence
        // dialog; this may come a little later, hence the wait of up to two seconds.
        EXPECT_TRUE(QTest::qWaitFor([&] { return dialog->captureArea()->hasFocus(); }, 2000));
        return *dialog;
    }
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::keyPress(dialog->captureArea(), key, modifiers);
    }
    void release(Qt::Key key, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::keyRelease(dialog->captureArea(), key, modifiers);
    }
    QString shown() const { return dialog->capturedLabel()->text(); }

    std::unique_ptr<KeyCaptureDialog> dialog;
};

TEST_F(KeyCaptureDialogTest, OpensWithTheStoredTextAndOkEnabled)
{
    open(QStringLiteral("ctrl+c"));
    EXPECT_EQ(shown(), QStringLiteral("ctrl+c"));
    // The counter counts keys, not characters: "ctrl" and "c" make two.
    EXPECT_EQ(dialog->counter()->text(), QStringLiteral("2/32"));
    EXPECT_TRUE(dialog->okButton()->isEnabled());
}

TEST_F(KeyCaptureDialogTest, RecordsHeldKeysFromRealEvents)
{
    open(QString());
    EXPECT_EQ(shown(), QStringLiteral("Waiting for input…"));
    EXPECT_FALSE(dialog->okButton()->isEnabled());
    // The event's text holds a control character while Ctrl is down; the name comes from the key.
    press(Qt::Key_Control, Qt::ControlModifier);
    press(Qt::Key_Shift, Qt::ControlModifier | Qt::ShiftModifier);
    press(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    // The keys come up in a different order than they went down, and the combination must survive
    // that in full.
    release(Qt::Key_Control);
    release(Qt::Key_Z);
    release(Qt::Key_Shift);
    EXPECT_EQ(shown(), QStringLiteral("ctrl+shift+z"));
    // Tab, Escape and Enter are keys to record, not focus moves or a closed dialog.
    press(Qt::Key_Tab);
    release(Qt::Key_Tab);
    EXPECT_EQ(shown(), QStringLiteral("tab"));
    EXPECT_TRUE(dialog->captureArea()->hasFocus());
    press(Qt::Key_Escape);
    release(Qt::Key_Escape);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(shown(), QStringLiteral("escape"));
    press(Qt::Key_Plus, Qt::ControlModifier);
    // QTest presses Ctrl first; "ctrl++" would read as ctrl alone.
    EXPECT_EQ(shown(), QStringLiteral("ctrl+plus"));
    QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
    EXPECT_EQ(dialog->result(), QStringLiteral("ctrl+plus"));
    // The qualified call reaches the accept code, which the dialog's own result() hides.
    EXPECT_EQ(dialog->QDialog::result(), int(QDialog::Accepted));
}

TEST_F(KeyCaptureDialogTest, ClearEmptiesAndCancelGivesNothing)
{
    open(QStringLiteral("ctrl+c"));
    QTest::mouseClick(dialog->clearButton(), Qt::LeftButton);
    EXPECT_EQ(shown(), QStringLiteral("Waiting for input…"));
    EXPECT_EQ(dialog->counter()->text(), QStringLiteral("0/32"));
    EXPECT_FALSE(dialog->okButton()->isEnabled());
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("keyCaptureCancel")), Qt::LeftButton);
    // No result at all, which differs from an empty text: the caller can tell a cancelled dialog
    // from a hotkey.
    EXPECT_EQ(dialog->result(), std::nullopt);
    EXPECT_FALSE(dialog->isVisible());
}

} // namespace
} // namespace bruneld
