// A multi-step action built in the step editor of the Profiles tab's inspector runs its steps in
// order on the host.

#include "features/host/presentation/action_editor/action_reference/action_reference_shortcut_chip.h"
#include "features/host/presentation/action_editor/fields/field_parts.h"
#include "features/host/presentation/action_editor/fields/inspector_field.h"
#include "features/host/presentation/action_editor/fields/inspector_multiline_field.h"
#include "features/host/presentation/action_editor/fields/inspector_section_card.h"
#include "features/host/presentation/action_editor/inspector/action_inspector.h"
#include "features/host/presentation/action_editor/macro/macro_editor.h"
#include "features/host/presentation/action_editor/macro/macro_on_screen.h"
#include "state/engine/action_engine.h"
#include "support/layout_settle.h"

#include "features/host/presentation/profiles/profiles_fixture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>

namespace bruneld::test {
namespace {

using namespace std::chrono_literals;

// The tests build or change a macro through the widgets of the step editor, then read the result
// from the stored profile, from a run on the host or from the layout. Step numbers count from 1,
// as in the cards' object names.
class ProfilesTabMacroTest : public ProfilesTabTest
{
protected:
    MacroEditor *editor() const { return inspector()->findChild<MacroEditor *>(QStringLiteral("macroEditor")); }
    // Cards thrown away with deleteLater stay in the object tree, under the same name, until their
    // deletion is delivered. Delivering it first keeps findChild from returning a card that is on
    // its way out.
    InspectorSectionCard *card(int number) const
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return editor()->findChild<InspectorSectionCard *>(QStringLiteral("macroStep%1").arg(number));
    }
    // Clicks into the field for the focus, types, and settles so that the edit has reached the
    // profile. A failed ASSERT leaves only this helper, not the test that called it.
    void typeStep(int number, const char *key, const QString &text)
    {
        InspectorSectionCard *step = card(number);
        ASSERT_NE(step, nullptr);
        auto *field = step->findChild<InspectorField *>(QStringLiteral("task_") + QString::fromLatin1(key));
        ASSERT_NE(field, nullptr) << key;
        QTest::mouseClick(field->editor(), Qt::LeftButton);
        QTest::keyClicks(field->editor(), text);
        settleEvents();
    }
    // A step's kind picked from its dropdown, as a user starts that step afresh.
    void chooseKind(int number, const char *kind)
    {
        ASSERT_NE(card(number), nullptr);
        auto *box = card(number)->findChild<QComboBox *>(QStringLiteral("taskKind"));
        ASSERT_NE(box, nullptr);
        const int index = box->findData(QString::fromLatin1(kind));
        // Setting the index from code does not emit activated, which QComboBox keeps for a choice
        // made by the user. It is emitted by hand so that the editor reacts as it would to a real
        // pick.
        box->setCurrentIndex(index);
        Q_EMIT box->activated(index);
    }
    // The tab over a profile of the macro with those steps and a keystroke, the macro selected.
    void openMacro(Json tasks)
    {
        // The keystroke in slot 1 gives the macro something to refer to: its id "b" is what a
        // reference step stores.
        useProfiles({profile("p1", 3, 5,
                             {{0, action("m", "Macro", ActionKind::macro, std::move(tasks))},
                              {1, action("b", "Paste", ActionKind::keystroke, {{"value", "ctrl+v"}})}},
                             15)});
        openTab();
        click(tile(0));
        timers.advance(300ms);
        settleEvents();
    }
};

TEST_F(ProfilesTabMacroTest, AMacroBuiltInTheEditorRunsItsStepsInOrder)
{
    // An empty payload has no "tasks" key at all, so the editor has to start the list itself.
    openMacro(Json::object());
    ASSERT_NE(editor(), nullptr);

    click(MacroOnScreen(editor()).addTaskButton());
    settleEvents();
    typeStep(1, "value", QStringLiteral("ctrl+c"));
    // The profile holds two actions but only one chip is offered: "Paste", and not the macro being
    // edited.
    ASSERT_EQ(MacroOnScreen(editor()).chips().size(), 1u);
    // The double-click adds the reference as step 2, which is why the next added step is number 3.
    QTest::mouseDClick(MacroOnScreen(editor()).chips()[0], Qt::LeftButton);
    settleEvents();
    click(MacroOnScreen(editor()).addTaskButton());
    settleEvents();
    chooseKind(3, "text");
    settleEvents();
    // Looked up after the kind was changed, since the fields of a text step differ from those of
    // the step first added.
    ASSERT_NE(card(3), nullptr);
    auto *typed = card(3)->findChild<InspectorMultilineField *>(QStringLiteral("task_text"));
    ASSERT_NE(typed, nullptr);
    QPlainTextEdit *typedEditor = multilineEditor(typed);
    ASSERT_NE(typedEditor, nullptr);
    // A QPlainTextEdit takes the mouse on its viewport but the keys on itself, so the click and
    // the typing go to different widgets.
    QWidget *input = typedEditor->viewport();
    QTest::mouseClick(input, Qt::LeftButton);
    QTest::keyClicks(typedEditor, QStringLiteral("hi"));
    settleEvents();

    // The payload is compared as text, so the order of the keys counts as well as the order of the
    // steps.
    EXPECT_EQ(stored("p1").actions[0].payload.dump(),
              R"({"tasks":[{"kind":"keystroke","value":"ctrl+c"},{"kind":"actionRef","actionId":"b"},)"
              R"({"kind":"text","text":"hi"}]})");
    // Forgets what was recorded so far, so that the final comparison sees only the calls of the
    // run.
    automation.clear();
    // The engine waits a moment between steps on the fixture's clock.
    std::optional<std::string> result;
    // The captures live in the lambda object, not in the coroutine, so run and result have to
    // outlive the task. An exception becomes a result too, which ends the loop below and puts the
    // reason in the failure text.
    auto run = [&]() -> QCoro::Task<void> {
        try {
            result = co_await actionEngine(*host).executeActionById("m", std::string("p1"));
        } catch (const std::exception &error) {
            result = std::string("failed: ") + error.what();
        }
    };
    auto running = run();
    // At most 50 turns of 100 ms, five seconds on the fixture's clock. A macro that never finishes
    // fails the comparison below and does not hang the test.
    for (int turn = 0; turn < 50 && !result; ++turn) {
        timers.advance(100ms);
        settleEvents();
    }
    EXPECT_EQ(result, std::optional<std::string>("Macro executed: Macro"));
    // The middle line comes from the referenced action "b", which ran its own ctrl+v in its place
    // between the two steps typed here.
    EXPECT_EQ(automation.lines(),
              (std::vector<std::string>{"sendKeystroke(ctrl+c)", "sendKeystroke(ctrl+v)", "sendText(hi)"}));
}

// A step turned into a Timer while shown: the inspector's body grows with its fields, the last
// one (a picker of the action to run after it) whole.
TEST_F(ProfilesTabMacroTest, AStepTurnedIntoATimerShowsItsFieldsWhole)
{
    openMacro({{"tasks", Json::parse(R"([{"kind":"keystroke","value":"ctrl+c"},{"kind":"text","text":"hi"}])")}});
    chooseKind(2, "timer");
    ASSERT_TRUE(settleLayoutOf(*window));

    auto *body = inspector()->findChild<QScrollArea *>(QStringLiteral("actionInspectorBody"));
    ASSERT_NE(body, nullptr);
    const QWidget *content = body->widget();
    // The height the content needs depends on how its texts wrap, so it is asked for at the width
    // the content really has.
    EXPECT_GE(content->height(), content->heightForWidth(content->width()));
    ASSERT_NE(card(2), nullptr);
    auto *picker = card(2)->findChild<QWidget *>(QStringLiteral("task_completionActionId"));
    ASSERT_NE(picker, nullptr);
    EXPECT_TRUE(picker->isVisible());
    // A widget squeezed by its layout still counts as visible, so the height is checked against
    // the least it asks for.
    EXPECT_GE(picker->height(), picker->minimumSizeHint().height());
}

} // namespace
} // namespace bruneld::test
