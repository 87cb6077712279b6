// The inspector as the Profiles tab hosts it: every keystroke goes through the tab into the
// host state, and the tab's rebuilds keep the field being typed in.

#include "features/host/presentation/action_editor/fields/inspector_field.h"
#include "features/host/presentation/action_editor/inspector/action_inspector.h"

#include "features/host/presentation/profiles/profiles_fixture.h"

#include <QLineEdit>

namespace bruneld::test {
namespace {

using namespace std::chrono_literals;

class ProfilesTabInspectorTest : public ProfilesTabTest
{
protected:
    QLineEdit *editorOf(const QString &name) const
    {
        auto *field = inspector()->findChild<InspectorField *>(name);
        EXPECT_NE(field, nullptr) << name.toStdString();
        return field ? field->editor() : nullptr;
    }
};

TEST_F(ProfilesTabInspectorTest, TypingInTheInspectorStoresEachKeystrokeInTheHost)
{
    useProfiles({profile("p1", 3, 5, {{0, action("a", "Copy")}, {1, action("b", "Paste")}}, 15)});
    openTab();
    click(tile(0));
    timers.advance(300ms);
    settleEvents();
    ASSERT_EQ(paneKey(), QStringLiteral("settings"));

    QLineEdit *title = editorOf(QStringLiteral("inspectorTitle"));
    ASSERT_NE(title, nullptr);
    QTest::mouseClick(title, Qt::LeftButton);
    title->selectAll();
    QTest::keyClicks(title, QStringLiteral("Copy all "));
    settleEvents();
    // Stored untrimmed after every key, and the field kept its focus and its text.
    EXPECT_EQ(stored("p1").actions[0].label, "Copy all ");
    EXPECT_EQ(editorOf(QStringLiteral("inspectorTitle")), title);
    EXPECT_TRUE(title->hasFocus());
    EXPECT_EQ(title->text(), QStringLiteral("Copy all "));

    // A gesture link goes in trimmed and an emptied one is cleared.
    QLineEdit *doubleTap = editorOf(QStringLiteral("gestureDoubleTap"));
    ASSERT_NE(doubleTap, nullptr);
    QTest::mouseClick(doubleTap, Qt::LeftButton);
    QTest::keyClicks(doubleTap, QStringLiteral(" b "));
    settleEvents();
    EXPECT_EQ(stored("p1").actions[0].onDoubleTapActionId, std::optional<std::string>("b"));
    doubleTap->selectAll();
    QTest::keyClick(doubleTap, Qt::Key_Backspace);
    settleEvents();
    EXPECT_EQ(stored("p1").actions[0].onDoubleTapActionId, std::nullopt);

    // Another slot: the same inspector shows the other action.
    click(tile(1));
    timers.advance(300ms);
    settleEvents();
    EXPECT_EQ(inspector()->inputs().selectedSlotIndex, 1);
    EXPECT_EQ(editorOf(QStringLiteral("inspectorTitle"))->text(), QStringLiteral("Paste"));
    EXPECT_EQ(stored("p1").actions[0].label, "Copy all ");
}

} // namespace
} // namespace bruneld::test
