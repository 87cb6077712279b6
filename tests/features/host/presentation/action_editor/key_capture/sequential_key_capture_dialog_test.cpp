#include "features/host/presentation/action_editor/key_capture/sequential_key_capture_dialog.h"

#include "features/host/presentation/action_editor/key_capture/key_capture_area.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace bruneld {
namespace {

class SequentialKeyCaptureDialogTest : public ::testing::Test
{
protected:
    SequentialKeyCaptureDialog &open(const QString &initial)
    {
        dialog = std::make_unique<SequentialKeyCaptureDialog>(AppStrings(AppLanguage::english), initial);
        dialog->show();
        QApplication::setActiveWindow(dialog.get());
        EXPECT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
        return *dialog;
    }
    void record()
    {
        QTest::mouseClick(dialog->recordButton(), Qt::LeftButton);
        ASSERT_TRUE(dialog->captureArea()->hasFocus());
    }
    // A press and its release, as a user taps a key.
    void tap(Qt::Key key, Qt::KeyboardModifiers modifiers = {})
    {
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : dialog.get();
        QTest::keyClick(target, key, modifiers);
    }
    QStringList chipLabels() const
    {
        QStringList labels;
        for (QWidget *chip : dialog->chips())
            labels << chip->findChild<QLabel *>(QStringLiteral("keySequenceChipLabel"))->text();
        return labels;
    }
    std::string entries() const { return dialog->capture().text(); }

    std::unique_ptr<SequentialKeyCaptureDialog> dialog;
};

TEST_F(SequentialKeyCaptureDialogTest, RecordsOnlyWhileRecording)
{
    open(QString());
    EXPECT_FALSE(dialog->captureArea()->hasFocus()) << "starts without focus on the area";
    EXPECT_TRUE(dialog->findChild<QLabel *>(QStringLiteral("keySequenceEmpty"))->isVisible());
    EXPECT_FALSE(dialog->okButton()->isEnabled());
    EXPECT_FALSE(dialog->clearButton()->isEnabled());
    QTest::keyClick(dialog->captureArea(), Qt::Key_A);
    EXPECT_EQ(entries(), "") << "typing while not recording adds nothing";
    EXPECT_EQ(dialog->recordButton()->text(), QStringLiteral("Record"));

    record();
    EXPECT_EQ(dialog->recordButton()->text(), QStringLiteral("Stop"));
    tap(Qt::Key_Up);
    tap(Qt::Key_Up);
    tap(Qt::Key_Down);
    // Held: one press, then repeats.
    QTest::keyPress(dialog->captureArea(), Qt::Key_B);
    for (int i = 0; i < 3; ++i) {
        QKeyEvent repeat(QEvent::KeyPress, Qt::Key_B, Qt::NoModifier, QStringLiteral("b"), true);
        QApplication::sendEvent(dialog->captureArea(), &repeat);
    }
    QTest::keyRelease(dialog->captureArea(), Qt::Key_B);
    // Shift alone is no entry; shift and a give a.
    QTest::keyPress(dialog->captureArea(), Qt::Key_Shift);
    QTest::keyPress(dialog->captureArea(), Qt::Key_A, Qt::ShiftModifier);
    QTest::keyRelease(dialog->captureArea(), Qt::Key_A, Qt::ShiftModifier);
    QTest::keyRelease(dialog->captureArea(), Qt::Key_Shift);
    // Keys a dialog would take for itself, and the separator.
    tap(Qt::Key_Escape);
    tap(Qt::Key_Return);
    tap(Qt::Key_Tab);
    tap(Qt::Key_Comma);
    tap(Qt::Key_Plus);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->captureArea()->hasFocus());
    EXPECT_EQ(entries(), "up,up,down,b,a,escape,enter,tab,comma,plus");
    EXPECT_EQ(chipLabels(), (QStringList{"↑", "↑", "↓", "B", "A", "Esc", "⏎", "⇥", ",", "+"}));
    EXPECT_EQ(dialog->counter()->text(), QStringLiteral("10/32"));

    QTest::mouseClick(dialog->recordButton(), Qt::LeftButton);
    EXPECT_EQ(dialog->recordButton()->text(), QStringLiteral("Record"));
    tap(Qt::Key_X);
    EXPECT_EQ(entries(), "up,up,down,b,a,escape,enter,tab,comma,plus") << "Stop ends the recording";
    EXPECT_TRUE(dialog->okButton()->isEnabled());
}

TEST_F(SequentialKeyCaptureDialogTest, OkGivesTheEntriesAndCancelNothing)
{
    open(QString());
    record();
    tap(Qt::Key_Up);
    tap(Qt::Key_Up);
    tap(Qt::Key_Down);
    EXPECT_TRUE(dialog->okButton()->isEnabled()) << "OK while still recording";
    QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
    EXPECT_EQ(dialog->result(), QStringLiteral("up,up,down"));
    EXPECT_EQ(dialog->QDialog::result(), int(QDialog::Accepted));

    open(QStringLiteral("a,b"));
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("keySequenceCancel")), Qt::LeftButton);
    EXPECT_EQ(dialog->result(), std::nullopt);
    EXPECT_FALSE(dialog->isVisible());
}

TEST_F(SequentialKeyCaptureDialogTest, ReadsItsInputAndKeepsAtMost32)
{
    open(QStringLiteral(" a , ,b "));
    EXPECT_EQ(chipLabels(), (QStringList{"A", "B"}));
    EXPECT_TRUE(dialog->okButton()->isEnabled());

    QStringList forty;
    for (int i = 0; i < 40; ++i)
        forty << QString::number(i % 10);
    open(forty.join(QLatin1Char(',')));
    EXPECT_EQ(dialog->chips().size(), 32);
    EXPECT_EQ(dialog->counter()->text(), QStringLiteral("32/32"));
    record();
    tap(Qt::Key_X);
    EXPECT_EQ(dialog->chips().size(), 32) << "the 33rd press is ignored";
    // A chip's close mark removes that one entry and frees a place.
    QTest::mouseClick(dialog->chips().at(1)->findChild<QToolButton *>(QStringLiteral("keySequenceChipRemove")),
                      Qt::LeftButton);
    EXPECT_EQ(dialog->chips().size(), 31);
    EXPECT_EQ(chipLabels().mid(0, 3), (QStringList{"0", "2", "3"}));
    EXPECT_TRUE(dialog->captureArea()->hasFocus()) << "the close mark leaves the keys with the area";
    tap(Qt::Key_X);
    EXPECT_EQ(chipLabels().back(), QStringLiteral("X"));

    QTest::mouseClick(dialog->clearButton(), Qt::LeftButton);
    EXPECT_TRUE(dialog->chips().isEmpty());
    EXPECT_EQ(dialog->counter()->text(), QStringLiteral("0/32"));
    EXPECT_FALSE(dialog->okButton()->isEnabled());
    EXPECT_FALSE(dialog->clearButton()->isEnabled());
}

} // namespace
} // namespace bruneld
