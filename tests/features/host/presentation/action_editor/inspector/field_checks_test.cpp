// Every text field shows what it stores and says why when a typed text is not stored, or cannot
// be used, as it stands.

#include "features/host/presentation/action_editor/inspector/action_inspector.h"

#include "domain/web_address.h"
#include "features/host/presentation/action_editor/fields/inspector_field.h"
#include "features/host/presentation/action_editor/fields/inspector_form.h"

#include "features/host/presentation/action_editor/inspector_fixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace bruneld::test {
namespace {

// Adds nothing to the shared inspector fixture and only gives these tests a suite name of their
// own.
class FieldChecksTest : public InspectorTest
{};

// The rows cover two sorts of message. Some values are replaced, and the text names what is stored
// instead: 25 repeats become 20, an emptied duration becomes 60. Others are stored just as typed
// but cannot run, such as -5 seconds or "example.com", and the message says what to change. A
// duration of exactly 86400 is still within the range and gives no message.
TEST_F(FieldChecksTest, EachFieldSaysWhyATypedTextIsNotStoredOrCannotRun)
{
    const struct
    {
        const char *name;
        ActionKind kind;
        Json payload;
        const char *key;
        QString typed;
        Json stored; // null: the key is removed
        // An empty text means that the problem label must be hidden as well as blank.
        QString problem;
    } rows[] = {
        {"a duration too large to hold", ActionKind::timer, Json::object(), "duration",
         QStringLiteral("99999999999999999999"), 60,
         QStringLiteral("Not a whole number this field can hold: 60 is stored.")},
        {"a negative duration", ActionKind::timer, Json::object(), "duration", QStringLiteral("-5"), -5,
         QStringLiteral("Only 0 to 86400 can run: a press fails until it is changed.")},
        {"a duration of a day", ActionKind::timer, Json::object(), "duration", QStringLiteral("86400"), 86400, {}},
        {"an emptied duration",
         ActionKind::timer,
         {{"duration", 30}},
         "duration",
         QString(),
         60,
         QStringLiteral("Empty: 60 is stored.")},
        {"a repeat count above its bound", ActionKind::volume, Json::object(), "repeat", QStringLiteral("25"), 20,
         QStringLiteral("The most is 20: 20 is stored.")},
        {"a URL without a scheme", ActionKind::webAccess, Json::object(), "url", QStringLiteral("example.com"),
         "example.com", QStringLiteral("\"example.com\" has no scheme: write https:// in front of it.")},
        {"the bare scheme",
         ActionKind::webAccess,
         {{"url", "https://x.test"}},
         "url",
         QStringLiteral("https://"),
         "https://",
         QStringLiteral("The address is only \"https://\": add the page after it.")},
        {"a whole URL",
         ActionKind::webAccess,
         Json::object(),
         "url",
         QStringLiteral("https://example.com/a"),
         "https://example.com/a",
         {}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        ActionDefinition edited = sampleAction("a1", "Tile").copyWith({.kind = row.kind, .payload = row.payload});
        open(sampleProfile({edited}), 0);
        auto *field = find<InspectorField>(QStringLiteral("payload_") + QString::fromLatin1(row.key));
        ASSERT_NE(field, nullptr);
        QTest::mouseClick(field->editor(), Qt::LeftButton);
        field->editor()->selectAll();
        // Typing an empty string sends no key at all, so the selected text is deleted with
        // Backspace to make a real edit.
        if (row.typed.isEmpty())
            QTest::keyClick(field->editor(), Qt::Key_Backspace);
        else
            QTest::keyClicks(field->editor(), row.typed);
        // Stops here if nothing was recorded, because back() on an empty vector is undefined.
        ASSERT_FALSE(changes.empty());
        const Json &payload = changes.back().second.payload;
        // A key that is absent is compared as a null Json, so one check serves both stored and
        // removed values.
        EXPECT_EQ(payload.contains(row.key) ? payload[row.key] : Json(), row.stored);
        auto *problem = field->findChild<QLabel *>(QStringLiteral("inspectorFieldProblem"));
        ASSERT_NE(problem, nullptr);
        // Asks whether the label would show within its field, so the answer does not depend on the
        // window around it being visible.
        EXPECT_EQ(problem->isVisibleTo(field), !row.problem.isEmpty());
        EXPECT_EQ(problem->text(), row.problem);
        // The fixture lives through the whole loop, so without this a row that stored nothing
        // would be judged by the change of the row before.
        changes.clear();
    }
}

// The note is there as soon as the action is opened, with nothing typed: it is worked out from the
// stored "foo+bar", and it names the first part that is not a known key. The object name ends in
// the payload key it speaks about.
TEST_F(FieldChecksTest, AHotkeyThatCannotBeSentIsSaidInRed)
{
    ActionDefinition edited =
        sampleAction("a1", "Tile").copyWith({.kind = ActionKind::keystroke, .payload = Json{{"value", "foo+bar"}}});
    open(sampleProfile({edited}), 0);
    auto *note = find<QLabel>(QStringLiteral("hotkeyProblem-value"));
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->text(), QStringLiteral("Cannot send: unknown key \"foo\". A press of this tile fails until the "
                                           "keys are corrected."));
    EXPECT_TRUE(note->styleSheet().contains(QStringLiteral("#D75A44")));
}

// An empty problem means the address can be opened. The scheme need not be a web one, as mailto:
// and file: pass, and spaces around the address are ignored. "localhost:8080" has a colon but
// still counts as having no scheme, a scheme with only slashes after it is reported as incomplete,
// and blank text gets a message of its own.
TEST(WebAddress, TellsWhatCannotBeOpened)
{
    const struct
    {
        const char *url;
        const char *problem;
    } rows[] = {
        {"https://example.com", ""},
        {" http://localhost:8080/x ", ""},
        {"mailto:me@example.com", ""},
        {"file:///home/me/page.html", ""},
        {"example.com", "\"example.com\" has no scheme: write https:// in front of it."},
        {"localhost:8080", "\"localhost:8080\" has no scheme: write https:// in front of it."},
        {"https://", "The address is only \"https://\": add the page after it."},
        {"https:///", "The address is only \"https:///\": add the page after it."},
        {"   ", "There is no web address."},
    };
    for (const auto &row : rows)
        EXPECT_EQ(webAddressProblemText(row.url), row.problem) << row.url;
}

} // namespace
} // namespace bruneld::test
