/*
 * Drives the sequence dialog the way a user does, with mouse clicks and key events, and checks
 * what its chips, counter, buttons and result say. A test opens the dialog, presses Record to give
 * the capture area the keys, taps keys, and reads the entries back from the chips. The fixture
 * holds one dialog at a time; the helpers work on it, so open() has to come first. Parts are found
 * by object name through the shared helpers.
 */
#include "features/host/presentation/action_editor/key_capture/sequential_key_capture_dialog.h"

#include "features/host/presentation/action_editor/key_capture/key_capture_area.h"
#include "features/host/presentation/action_editor/key_capture/key_dialog_parts.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace bruneld {
namespace {

using namespace bruneld::test;

class SequentialKeyCaptureDialogTest : public ::testing::Test
{
protected:
    SequentialKeyCaptureDialog &open(const QString &initial)
    {
        // Opening again destroys the dialog opened before, so a pointer to one of its parts must
        // not be used afterwards.
        dialog = std::make_unique<SequentialKeyCaptureDialog>(AppStrings(AppLanguage::english), initial);
        dialog->show();
        QApplication::setActiveWindow(dialog.get());
        // Qt gives keyboard focus to widgets of the active window only, so the focus checks and
        // the taps depend on this wait.
        EXPECT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
        return *dialog;
    }
    void record()
    {
        QTest::mouseClick(recordButtonOf(*dialog), Qt::LeftButton);
        // Pressing Record must itself move the focus to the area; tap() relies on that, since it
        // sends keys to whatever has the focus.
        ASSERT_TRUE(captureAreaOf(*dialog)->hasFocus());
    }
    // A press and its release, as a user taps a key.
    void tap(Qt::Key key, Qt::KeyboardModifiers modifiers = {})
    {
        // Sends to the focused widget and not straight to the area, so a Tab or Enter that moved
        // the focus or pressed a button would show up in the test.
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : dialog.get();
        QTest::keyClick(target, key, modifiers);
    }
    QStringList chipLabels() const
    {
        // Reads the text a user sees on the chips, while entries() reads the recorded names: the
        // Up key is "↑" here and "up" there.
        QStringList labels;
        for (QWidget *chip : chipsOf(*dialog))
            labels << chip->findChild<QLabel *>(QStringLiteral("keySequenceChipLabel"))->text();
        return labels;
    }
    std::string entries() const { return entriesOf(*dialog); }

    std::unique_ptr<SequentialKeyCaptureDialog> dialog;
};

TEST_F(SequentialKeyCaptureDialogTest, RecordsOnlyWhileRecording)
{
    open(QString());
    EXPECT_FALSE(captureAreaOf(*dialog)->hasFocus()) << "starts without focus on the area";
    EXPECT_TRUE(dialog->findChild<QLabel *>(QStringLiteral("keySequenceEmpty"))->isVisible());
    EXPECT_FALSE(okButtonOf(*dialog)->isEnabled());
    EXPECT_FALSE(clearButtonOf(*dialog)->isEnabled());
    // Sent straight to the area, so it is the recording being off that turns the key away, not a
    // lack of focus.
    QTest::keyClick(captureAreaOf(*dialog), Qt::Key_A);
    EXPECT_EQ(entries(), "") << "typing while not recording adds nothing";
    EXPECT_EQ(recordButtonOf(*dialog)->text(), QStringLiteral("Record"));

    record();
    EXPECT_EQ(recordButtonOf(*dialog)->text(), QStringLiteral("Stop"));
    tap(Qt::Key_Up);
    tap(Qt::Key_Up);
    tap(Qt::Key_Down);
    // Held: one press, then repeats.
    QTest::keyPress(captureAreaOf(*dialog), Qt::Key_B);
    for (int i = 0; i < 3; ++i) {
        // The last argument marks the event as an auto-repeat. The held key still counts as one
        // entry, so a single "b" is expected further down.
        QKeyEvent repeat(QEvent::KeyPress, Qt::Key_B, Qt::NoModifier, QStringLiteral("b"), true);
        QApplication::sendEvent(captureAreaOf(*dialog), &repeat);
    }
    QTest::keyRelease(captureAreaOf(*dialog), Qt::Key_B);
    // Shift alone is no entry; shift and a give a.
    QTest::keyPress(captureAreaOf(*dialog), Qt::Key_Shift);
    QTest::keyPress(captureAreaOf(*dialog), Qt::Key_A, Qt::ShiftModifier);
    QTest::keyRelease(captureAreaOf(*dialog), Qt::Key_A, Qt::ShiftModifier);
    QTest::keyRelease(captureAreaOf(*dialog), Qt::Key_Shift);
    // Keys a dialog would take for itself, and the separator.
    tap(Qt::Key_Escape);
    tap(Qt::Key_Return);
    tap(Qt::Key_Tab);
    tap(Qt::Key_Comma);
    tap(Qt::Key_Plus);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(captureAreaOf(*dialog)->hasFocus());
    // The comma key is kept by name; as a bare "," it would read as a separator and be lost. Its
    // chip still shows the character.
    EXPECT_EQ(entries(), "up,up,down,b,a,escape,enter,tab,comma,plus");
    EXPECT_EQ(chipLabels(), (QStringList{"↑", "↑", "↓", "B", "A", "Esc", "⏎", "⇥", ",", "+"}));
    // Ten entries: three arrows, b, a, and the five special keys; the repeats and the lone Shift
    // are not counted.
    EXPECT_EQ(counterOf(*dialog)->text(), QStringLiteral("10/32"));

    QTest::mouseClick(recordButtonOf(*dialog), Qt::LeftButton);
    EXPECT_EQ(recordButtonOf(*dialog)->text(), QStringLiteral("Record"));
    tap(Qt::Key_X);
    EXPECT_EQ(entries(), "up,up,down,b,a,escape,enter,tab,comma,plus") << "Stop ends the recording";
    EXPECT_TRUE(okButtonOf(*dialog)->isEnabled());
}

TEST_F(SequentialKeyCaptureDialogTest, OkGivesTheEntriesAndCancelNothing)
{
    open(QString());
    record();
    tap(Qt::Key_Up);
    tap(Qt::Key_Up);
    tap(Qt::Key_Down);
    EXPECT_TRUE(okButtonOf(*dialog)->isEnabled()) << "OK while still recording";
    QTest::mouseClick(okButtonOf(*dialog), Qt::LeftButton);
    EXPECT_EQ(dialog->result(), QStringLiteral("up,up,down"));
    // The dialog's own result() hides the one of QDialog, so the accept code needs the qualified
    // call.
    EXPECT_EQ(dialog->QDialog::result(), int(QDialog::Accepted));

    // Opened with entries, so that a missing result can come only from Cancel and not from an
    // empty sequence.
    open(QStringLiteral("a,b"));
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("keySequenceCancel")), Qt::LeftButton);
    EXPECT_EQ(dialog->result(), std::nullopt);
    EXPECT_FALSE(dialog->isVisible());
}

TEST_F(SequentialKeyCaptureDialogTest, ReadsItsInputAndKeepsAtMost32)
{
    // Spaces around an entry are trimmed and blank entries dropped, which leaves two of the three
    // parts.
    open(QStringLiteral(" a , ,b "));
    EXPECT_EQ(chipLabels(), (QStringList{"A", "B"}));
    EXPECT_TRUE(okButtonOf(*dialog)->isEnabled());

    QStringList forty;
    // Digits that count up and start over after 9, so the first entries differ and a removal can
    // be told by its label.
    for (int i = 0; i < 40; ++i)
        forty << QString::number(i % 10);
    open(forty.join(QLatin1Char(',')));
    EXPECT_EQ(chipsOf(*dialog).size(), 32);
    EXPECT_EQ(counterOf(*dialog)->text(), QStringLiteral("32/32"));
    record();
    tap(Qt::Key_X);
    EXPECT_EQ(chipsOf(*dialog).size(), 32) << "the 33rd press is ignored";
    // A chip's close mark removes that one entry and frees a place.
    QTest::mouseClick(chipsOf(*dialog).at(1)->findChild<QToolButton *>(QStringLiteral("keySequenceChipRemove")),
                      Qt::LeftButton);
    EXPECT_EQ(chipsOf(*dialog).size(), 31);
    // The chip at index 1 was "1", so the row now starts 0, 2, 3.
    EXPECT_EQ(chipLabels().mid(0, 3), (QStringList{"0", "2", "3"}));
    EXPECT_TRUE(captureAreaOf(*dialog)->hasFocus()) << "the close mark leaves the keys with the area";
    // Recording is still on and 31 places are taken, so the key that was refused before now goes
    // in at the end.
    tap(Qt::Key_X);
    EXPECT_EQ(chipLabels().back(), QStringLiteral("X"));

    QTest::mouseClick(clearButtonOf(*dialog), Qt::LeftButton);
    EXPECT_TRUE(chipsOf(*dialog).isEmpty());
    EXPECT_EQ(counterOf(*dialog)->text(), QStringLiteral("0/32"));
    EXPECT_FALSE(okButtonOf(*dialog)->isEnabled());
    EXPECT_FALSE(clearButtonOf(*dialog)->isEnabled());
}

} // namespace
} // namespace bruneld
