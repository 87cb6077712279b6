/*
 * Drives the inspector's behavior section with real mouse and key events and compares the stored
 * payload with what the widgets show. Each fixture test opens a profile with one action of the
 * wanted kind, finds fields by object name, acts on them, and reads the result through stored()
 * and the recorded changes. Storing can retire widgets that are deleted later, so a test flushes
 * the deferred deletes before it looks for a field that should be gone or replaced. The icon tests
 * add an extractor whose lookup can finish after the user has moved on, and two plain tests check
 * a path field's layout and the sequence strip's labels without an inspector.
 */
#include "features/host/presentation/action_editor/inspector/action_inspector.h"

#include "features/host/presentation/action_editor/fields/inspector_dropdown_field.h"
#include "features/host/presentation/action_editor/fields/inspector_field.h"
#include "features/host/presentation/action_editor/fields/inspector_path_field.h"
#include "features/host/presentation/action_editor/inspector/kind_payload_fields.h"
#include "features/host/presentation/action_editor/key_capture/key_capture_area.h"
#include "features/host/presentation/action_editor/key_capture/key_capture_dialog.h"
#include "features/host/presentation/action_editor/key_capture/sequential_key_capture_dialog.h"

#include "features/host/presentation/action_editor/inspector_fixture.h"
#include "features/host/presentation/action_editor/key_capture/key_dialog_parts.h"
#include "platform/host/app_icon_extractor.h"
#include "platform/host/app_icon_extractor_parts.h"
#include "platform/host/app_icon_fixture.h"
#include "support/pool_work.h"

#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSemaphore>
#include <QToolButton>

namespace bruneld::test {
namespace {

// A path field's parts by object name.
template <typename T>
T *pathFieldPart(const InspectorPathField *field, const char *name)
{
    // A null field ends like a missing part: the failure is recorded and null is returned, so the
    // caller decides whether it can go on.
    T *found = field ? field->findChild<T *>(QLatin1String(name)) : nullptr;
    EXPECT_NE(found, nullptr) << "no " << name;
    return found;
}
QLineEdit *pathEditorOf(const InspectorPathField *field)
{
    return pathFieldPart<QLineEdit>(field, "pathEditor");
}
QToolButton *pathBrowseOf(const InspectorPathField *field)
{
    return pathFieldPart<QToolButton>(field, "pathBrowse");
}
QLabel *pathCaptionOf(const InspectorPathField *field)
{
    return pathFieldPart<QLabel>(field, "pathCaption");
}
// Browse on the text's row, after it.
bool browseBeside(const InspectorPathField *field)
{
    const QRect browse = pathBrowseOf(field)->geometry();
    const QRect editor = pathEditorOf(field)->geometry();
    // Sharing a row means overlapping in height, not equal tops, so a button and a text of
    // different heights still count as beside each other.
    return browse.top() < editor.bottom() && browse.left() > editor.right();
}

// Keeps the sample's id "a1" and label "Tile" and replaces only the kind and payload, so tests can
// compare the rest of the action with known values.
ActionDefinition actionOf(ActionKind kind, Json payload)
{
    ActionDefinition action = sampleAction("a1", "Tile");
    return action.copyWith({.kind = kind, .payload = std::move(payload)});
}

// Helpers to open an action of one kind and work its fields as a user would. A field's object name
// is "payload_" plus its payload key, so the tests name fields by the key they expect to be
// written.
class BehaviorSectionTest : public InspectorTest
{
protected:
    // The action under test is in slot 0, which is the selected one. The second action gives tests
    // a neighbour that must stay as it was.
    ActionInspector &openKind(ActionKind kind, Json payload = Json::object())
    {
        return open(sampleProfile({actionOf(kind, std::move(payload)), sampleAction("a2", "Other")}), 0);
    }
    QLineEdit *editorOf(const char *key) const
    {
        auto *field = find<InspectorField>(QStringLiteral("payload_") + QString::fromLatin1(key));
        // EXPECT and not ASSERT, because ASSERT can only be used in a function returning void. The
        // null is passed on for the caller to check.
        EXPECT_NE(field, nullptr) << key;
        return field ? field->editor() : nullptr;
    }
    QComboBox *comboOf(const char *key) const
    {
        auto *field = find<InspectorDropdownField>(QStringLiteral("payload_") + QString::fromLatin1(key));
        EXPECT_NE(field, nullptr) << key;
        return field ? field->comboBox() : nullptr;
    }
    void typeInto(QLineEdit *editor, const QString &text)
    {
        QTest::mouseClick(editor, Qt::LeftButton);
        ASSERT_TRUE(editor->hasFocus());
        editor->end(false);
        QTest::keyClicks(editor, text);
    }
    void pick(QComboBox *combo, const QString &value)
    {
        const int index = combo->findData(value);
        ASSERT_GE(index, 0) << value.toStdString();
        combo->setCurrentIndex(index);
        // Qt emits activated() only for a choice made by the user, not for setCurrentIndex(), so
        // the signal is sent by hand to stand for the pick.
        Q_EMIT combo->activated(index);
    }
    // The action with its widgets settled (retired ones are deleted later).
    void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
};

// The limit applies to the stored value at once but to the text only when the field loses focus.
// Typing 25 stores 20 and leaves "25" on screen, and clicking outside turns the text into "20".
TEST_F(BehaviorSectionTest, RepeatCountIsClampedWhileTheTypedTextStays)
{
    openKind(ActionKind::volume);
    QLineEdit *repeat = editorOf("repeat");
    ASSERT_NE(repeat, nullptr);
    EXPECT_EQ(repeat->text(), QStringLiteral("1"));
    EXPECT_TRUE(changes.empty());
    repeat->selectAll();
    QTest::mouseClick(repeat, Qt::LeftButton);
    // The click drops the earlier selection. Without selecting again, the keys would join the "1"
    // and give a number such as 125 instead of replacing it.
    repeat->selectAll();
    QTest::keyClicks(repeat, QStringLiteral("25"));
    EXPECT_EQ(stored().payload["repeat"], 20);
    EXPECT_EQ(repeat->text(), QStringLiteral("25"));
    clickOutside();
    EXPECT_EQ(repeat->text(), QStringLiteral("20"));
    // Comparing the whole payload also shows that no other key was written along the way.
    EXPECT_EQ(stored().payload, (Json{{"repeat", 20}}));
}

TEST_F(BehaviorSectionTest, WebAddressShowsItsStartWithoutWritingIt)
{
    openKind(ActionKind::webAccess);
    QLineEdit *url = editorOf("url");
    ASSERT_NE(url, nullptr);
    EXPECT_EQ(url->text(), QStringLiteral("https://"));
    EXPECT_FALSE(stored().payload.contains("url"));
    typeInto(url, QStringLiteral("x"));
    EXPECT_EQ(stored().payload["url"], "https://x");
    url->selectAll();
    QTest::keyClick(url, Qt::Key_Backspace);
    EXPECT_FALSE(stored().payload.contains("url"));
    EXPECT_EQ(url->text(), QString());
    clickOutside();
    refresh();
    EXPECT_EQ(url->text(), QStringLiteral("https://"));
}

// A click has no amount, so its field goes away, but the 4 stays in the payload and is not lost by
// trying another operation. The field's label follows the operation too: moveUp measures in
// pixels.
TEST_F(BehaviorSectionTest, MouseSwitchHidesTheAmountAndKeepsIt)
{
    openKind(ActionKind::mouse, {{"operation", "scrollUp"}, {"amount", 4}});
    ASSERT_NE(find<InspectorField>(QStringLiteral("payload_amount")), nullptr);
    EXPECT_EQ(editorOf("amount")->text(), QStringLiteral("4"));
    pick(comboOf("operation"), QStringLiteral("leftClick"));
    // The retired field stays a child until its deferred deletion runs, so without this the lookup
    // below could still find it.
    settle();
    EXPECT_EQ(find<InspectorField>(QStringLiteral("payload_amount")), nullptr);
    EXPECT_EQ(stored().payload, (Json{{"operation", "leftClick"}, {"amount", 4}}));
    pick(comboOf("operation"), QStringLiteral("moveUp"));
    settle();
    auto *amount = find<InspectorField>(QStringLiteral("payload_amount"));
    ASSERT_NE(amount, nullptr);
    EXPECT_EQ(amount->label(), QStringLiteral("Move Amount (px)"));
}

// The list holds the placeholder and then the one profile, hence a count of 2. The placeholder
// carries an empty value, and picking it removes "value" from the payload instead of storing an
// empty string.
TEST_F(BehaviorSectionTest, ProfileTargetPicksAndClears)
{
    openKind(ActionKind::profileSwitch, Json::object({{"value", "p1"}}));
    QComboBox *target = comboOf("value");
    ASSERT_NE(target, nullptr);
    ASSERT_EQ(target->count(), 2);
    EXPECT_EQ(target->itemText(0), QStringLiteral("Select a profile"));
    EXPECT_EQ(target->currentText(), QStringLiteral("Desk"));
    pick(target, QString());
    EXPECT_FALSE(stored().payload.contains("value"));
    EXPECT_EQ(target->currentIndex(), 0);
    pick(target, QStringLiteral("p1"));
    EXPECT_EQ(stored().payload["value"], "p1");
}

// Looks for the note by its exact text among the section's labels, so a change of wording has to
// be made here as well. The kind offers no payload_value field.
TEST_F(BehaviorSectionTest, NoteKindsShowOnlyTheirNote)
{
    openKind(ActionKind::taskSwitch);
    const auto notes = inspector->findChild<QWidget *>(QStringLiteral("inspectorBehavior"))->findChildren<QLabel *>();
    bool found = false;
    for (const QLabel *label : notes)
        found = found
                || label->text()
                       == QStringLiteral("Cycles to the next desktop application. On Windows this sends Alt+Tab.");
    EXPECT_TRUE(found);
    EXPECT_EQ(inspector->findChild<InspectorField *>(QStringLiteral("payload_value")), nullptr);
}

// The stored path is trimmed, so a space typed at the end is not in it yet. If the focused field
// took its text back from the store, that space would vanish and the next keys would give
// "C:\ProgramFiles\app.exe". The text is therefore left alone while typing, and the inner space is
// stored once more characters follow it.
TEST_F(BehaviorSectionTest, PathFieldKeepsATypedTrailingSpaceWhileFocused)
{
    openKind(ActionKind::appLaunch, Json::object({{"path", "C:\\Program"}}));
    auto *path = find<InspectorPathField>(QStringLiteral("payload_path"));
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(pathCaptionOf(path)->text(), QStringLiteral("Executable Path"));
    EXPECT_EQ(pathEditorOf(path)->text(), QStringLiteral("C:\\Program"));
    typeInto(pathEditorOf(path), QStringLiteral(" "));
    EXPECT_EQ(stored().payload["path"], "C:\\Program");
    EXPECT_EQ(pathEditorOf(path)->text(), QStringLiteral("C:\\Program "));
    QTest::keyClicks(pathEditorOf(path), QStringLiteral("Files\\app.exe"));
    EXPECT_EQ(stored().payload["path"], "C:\\Program Files\\app.exe");
    clickOutside();
    EXPECT_EQ(pathEditorOf(path)->text(), QStringLiteral("C:\\Program Files\\app.exe"));
}

TEST_F(BehaviorSectionTest, PathBrowseAsksForOneFileWithoutTitleOrFilter)
{
    openKind(ActionKind::audio);
    auto *path = find<InspectorPathField>(QStringLiteral("payload_path"));
    ASSERT_NE(path, nullptr);
    QTest::mouseClick(pathBrowseOf(path), Qt::LeftButton);
    ASSERT_EQ(dialogs.requests.size(), 1u);
    EXPECT_EQ(dialogs.requests[0].kind, QStringLiteral("open"));
    EXPECT_EQ(dialogs.requests[0].title, QString());
    EXPECT_TRUE(dialogs.requests[0].filters.isEmpty());
    dialogs.answer(std::nullopt);
    EXPECT_TRUE(changes.empty()) << "a cancelled Browse calls nothing";
    QTest::mouseClick(pathBrowseOf(path), Qt::LeftButton);
    // From here the owner's rebuild comes in a later turn of the event loop. The payload is
    // written at once, but the field stays empty until processEvents() runs, which shows that its
    // text comes from the owner and not straight from the dialog's answer.
    deferred = true;
    dialogs.answer(QStringLiteral("/music/a b.ogg"));
    EXPECT_EQ(stored().payload["path"], "/music/a b.ogg");
    EXPECT_EQ(pathEditorOf(path)->text(), QString()) << "shown after the owner's rebuild";
    QCoreApplication::processEvents();
    EXPECT_EQ(pathEditorOf(path)->text(), QStringLiteral("/music/a b.ogg"));
}

// Pins the exact width where the layout changes: at 340 the button is on the text's row and to its
// right, at 339 it is below the text with their right edges in line. The field stands alone here,
// so its width is set directly.
TEST(InspectorPathFieldLayout, ButtonBesideFrom340Wide)
{
    RecordingFileDialogs dialogs;
    InspectorPathField field(dialogs, QStringLiteral("Path"), QString(), {});
    field.show();
    field.resize(340, field.sizeHint().height());
    // The new positions are read only after pending events have run; before that the geometry
    // could still be that of the old size.
    QCoreApplication::processEvents();
    EXPECT_TRUE(browseBeside(&field));
    EXPECT_LT(pathBrowseOf(&field)->geometry().top(), pathEditorOf(&field)->geometry().bottom());
    EXPECT_GT(pathBrowseOf(&field)->geometry().left(), pathEditorOf(&field)->geometry().right());
    field.resize(339, field.sizeHint().height());
    QCoreApplication::processEvents();
    EXPECT_FALSE(browseBeside(&field));
    EXPECT_GT(pathBrowseOf(&field)->geometry().top(), pathEditorOf(&field)->geometry().bottom());
    EXPECT_EQ(pathBrowseOf(&field)->geometry().right(), pathEditorOf(&field)->geometry().right())
        << field.width() << " " << pathEditorOf(&field)->geometry().width();
}

} // namespace
} // namespace bruneld::test

namespace bruneld::test {
namespace {

// A recorded combination becomes the only source of keys: "value" is written, the older "keys" and
// the "sequence" are dropped, and the unrelated "repeat" of 2 stays.
TEST_F(BehaviorSectionTest, RecordKeysWritesValueAndDropsTheOthers)
{
    openKind(ActionKind::keystroke, Json{{"keys", "ctrl+v"}, {"sequence", "a,b"}, {"repeat", 2}});
    auto *record = find<QPushButton>(QStringLiteral("record_value"));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->text(), QStringLiteral("Record Keys"));
    QTest::mouseClick(record, Qt::LeftButton);
    auto *dialog = inspector->findChild<KeyCaptureDialog *>();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
    ASSERT_TRUE(QTest::qWaitFor([&] { return captureAreaOf(*dialog)->hasFocus(); }, 2000));
    // (The label breaks lines after each "+" with a zero-width space.)
    EXPECT_EQ(capturedTextOf(*dialog)->text().remove(QChar(0x200B)), QStringLiteral("ctrl+v"))
        << "opens with the legacy keys";
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("keyCaptureCancel")), Qt::LeftButton);
    EXPECT_TRUE(changes.empty()) << "a cancelled capture changes nothing";

    QTest::mouseClick(record, Qt::LeftButton);
    // The cancelled dialog may still be waiting for its deferred deletion. Flushing it here makes
    // findChild() return the dialog opened by this click and not the old one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    dialog = inspector->findChild<KeyCaptureDialog *>();
    ASSERT_NE(dialog, nullptr);
    // Key events are sent to the capture area, so it has to hold the focus before the shortcut is
    // pressed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return captureAreaOf(*dialog)->hasFocus(); }, 2000));
    QTest::keyClick(captureAreaOf(*dialog), Qt::Key_F5, Qt::AltModifier);
    QTest::mouseClick(okButtonOf(*dialog), Qt::LeftButton);
    EXPECT_EQ(stored().payload, (Json{{"repeat", 2}, {"value", "alt+f5"}}));
}

// The mirror case of recording a combination: storing a sequence drops both "keys" and "value" and
// keeps "repeat". The strip exists only while a sequence is stored, and removing it there takes
// the key out of the payload.
TEST_F(BehaviorSectionTest, KeySequenceReplacesTheCombinationAndShowsAsAStrip)
{
    openKind(ActionKind::keystroke, Json{{"keys", "ctrl+v"}, {"value", "ctrl+c"}, {"repeat", 2}});
    EXPECT_EQ(find<QWidget>(QStringLiteral("sequenceStrip")), nullptr) << "no strip without a sequence";
    auto *button = find<QPushButton>(QStringLiteral("record_sequence"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), QStringLiteral("Key Sequence"));
    const auto openDialog = [&] {
        // The button is looked up on each call, because the section may have been rebuilt since
        // the last dialog and the earlier pointer retired with it.
        QTest::mouseClick(find<QPushButton>(QStringLiteral("record_sequence")), Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        auto *dialog = inspector->findChild<SequentialKeyCaptureDialog *>();
        EXPECT_NE(dialog, nullptr);
        if (dialog) {
            EXPECT_TRUE(QTest::qWaitForWindowActive(dialog));
        }
        return dialog;
    };
    auto *dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("keySequenceCancel")), Qt::LeftButton);
    EXPECT_TRUE(changes.empty()) << "a cancelled capture changes nothing";

    dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    QTest::mouseClick(recordButtonOf(*dialog), Qt::LeftButton);
    // The doubled Up shows that repeats are kept. The comma key is stored under the name "comma",
    // since entries are separated by commas and a bare one would read as a break between two empty
    // entries.
    for (Qt::Key key : {Qt::Key_Up, Qt::Key_Up, Qt::Key_Down, Qt::Key_Comma})
        QTest::keyClick(captureAreaOf(*dialog), key);
    QTest::mouseClick(okButtonOf(*dialog), Qt::LeftButton);
    EXPECT_EQ(stored().payload, (Json{{"repeat", 2}, {"sequence", "up,up,down,comma"}}));
    settle();
    auto *strip = find<QWidget>(QStringLiteral("sequenceStrip"));
    ASSERT_NE(strip, nullptr);
    // The strip shows signs in place of the stored names, so "up,up,down,comma" reads as two up
    // arrows, a down arrow and a comma.
    EXPECT_EQ(strip->findChild<QLabel *>(QStringLiteral("sequenceStripLabels"))->text(), QStringLiteral("↑ ↑ ↓ ,"));

    // The dialog opens with the stored entries.
    dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(entriesOf(*dialog), "up,up,down,comma");
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("keySequenceCancel")), Qt::LeftButton);

    QTest::mouseClick(strip->findChild<QToolButton *>(QStringLiteral("sequenceStripRemove")), Qt::LeftButton);
    EXPECT_EQ(stored().payload, (Json{{"repeat", 2}}));
    settle();
    EXPECT_EQ(find<QWidget>(QStringLiteral("sequenceStrip")), nullptr);
}

// "Extract App Icon" against a fixture desktop, writing into a temporary app data folder.
class ExtractAppIconTest : public BehaviorSectionTest
{
protected:
    ActionInspector &openApp(const char *path)
    {
        ActionDefinition other = sampleAction("a2", "Other");
        ActionInspector &opened =
            open(sampleProfile({actionOf(ActionKind::appLaunch, Json{{"path", path}}), other}), 0);
        // The extractor is given to the inspector after open() has returned it, and before any
        // click, so the button works on the fixture's icons.
        opened.setAppIconExtractor(extractor);
        // A copy of the actions before anything is clicked, for the tests that must show an action
        // was left alone.
        original = profile->actions;
        return opened;
    }
    void clickExtract()
    {
        auto *button = find<QPushButton>(QStringLiteral("extractAppIcon"));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text(), QStringLiteral("Extract App Icon"));
        QTest::mouseClick(button, Qt::LeftButton);
    }
    QStringList written() const
    {
        // Counts only files named like extracted icons. A folder that does not exist yet gives an
        // empty list, so the count starts at 0.
        return QDir(AppIconExtractorParts::iconFolder(extractor))
            .entryList({QStringLiteral("app_icon_*.png")}, QDir::Files);
    }

    // Members are built in the order they are declared: the source takes its folders from desktop,
    // and the extractor takes the source and the path of appData. Moving one above what it uses
    // would read an object not yet built.
    test::AppIconDesktop desktop;
    XdgAppIconSource source{desktop.applicationFolders()};
    QTemporaryDir appData;
    AppIconExtractor extractor{source, appData.path()};
    std::vector<ActionDefinition> original;
};

// The result is merged into the action as it is when the lookup ends, not into a copy from the
// time of the click. The label typed in between therefore survives as "Tile!" next to the new
// image path.
TEST_F(ExtractAppIconTest, SetsThePngAsTheImageOfTheLatestAction)
{
    openApp("/opt/fixture/bin/fixture-editor");
    clickExtract();
    // An edit while the lookup runs survives it.
    auto *title = find<InspectorField>(QStringLiteral("inspectorTitle"));
    ASSERT_NE(title, nullptr);
    typeInto(title->editor(), QStringLiteral("!"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return stored().imagePath.has_value(); }, 5000));
    EXPECT_EQ(stored().label, "Tile!");
    const QString png = QString::fromStdString(*stored().imagePath);
    EXPECT_TRUE(png.startsWith(AppIconExtractorParts::iconFolder(extractor) + QStringLiteral("/app_icon_")))
        << png.toStdString();
    EXPECT_TRUE(AppIconExtractorParts::iconFolder(extractor).startsWith(appData.path()));
    const QImage image(png);
    // The size is asserted first because the pixel read next, at 32,32, exists only in an image
    // larger than that.
    ASSERT_EQ(image.size(), QSize(64, 64));
    EXPECT_EQ(QColor(image.pixel(32, 32)), QColor(Qt::red));
    EXPECT_EQ(profile->actions[1], original[1]);
}

// A finished lookup may write its image only if the same action of the same profile is still
// selected. Both ways of moving on are tried, and then staying on the action shows that the icon
// does arrive.
TEST_F(ExtractAppIconTest, AnotherSlotSelectedMeanwhileKeepsBothActions)
{
    // A lookup that ends only when the test says so, after the user moved on.
    struct Gated final : AppIconSource
    {
        ~Gated() override { gate.release(); }
        // iconFor() blocks until the test releases the gate, so it has to run off the test's own
        // thread, which would otherwise wait for a release it could never reach.
        bool runsOnWorker() const override { return true; }
        std::optional<AppIconPixels> iconFor(const std::string &) override
        {
            gate.acquire();
            return AppIconPixels{1, 1, {0xFFFF0000u}};
        }
        // Starts without permits, so each release() lets exactly one lookup through.
        QSemaphore gate;
    } gated;
    AppIconExtractor slow(gated, appData.path());
    openApp("/opt/fixture/bin/fixture-editor");
    inspector->setAppIconExtractor(slow);
    const auto moveOnWhileLooking = [&](const char *what, const std::function<void()> &moveOn) {
        changes.clear();
        clickExtract();
        moveOn();
        refresh();
        // Counted while the lookup is still held at the gate, so the one file more awaited below
        // can only come from this round.
        const auto before = written().size();
        gated.gate.release();
        // The PNG is written even though the user has moved on; only its way into the action is
        // dropped. Waiting for the file proves the lookup really finished, so the unchanged
        // actions below are not just a result that is still to come.
        ASSERT_TRUE(QTest::qWaitFor([&] { return written().size() == before + 1; }, 5000)) << what;
        // The written icon's way back to the inspector has run.
        ASSERT_TRUE(test::poolWorkDelivered()) << what;
        EXPECT_TRUE(changes.empty()) << what;
        EXPECT_EQ(profile->actions, original) << what;
    };
    moveOnWhileLooking("another slot", [&] { selected = 1; });
    selected = 0;
    refresh();
    // The same slot of another profile holds another action.
    moveOnWhileLooking("another profile", [&] { profile->id = "p2"; });
    // Staying on the action, the icon lands.
    profile->id = "p1";
    refresh();
    // With the same extractor and the selection left alone the image is set, so the two rounds
    // above failed to set it because of the move and not because the source gives nothing.
    clickExtract();
    gated.gate.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return stored().imagePath.has_value(); }, 5000));
}

// With no path in the payload the source is not asked at all. With a path that has no icon it is
// asked once, and the nullopt it returns leaves the action without an image and adds no change.
TEST_F(ExtractAppIconTest, AnEmptyPathAsksNothing)
{
    struct Recording final : AppIconSource
    {
        bool runsOnWorker() const override { return false; }
        std::optional<AppIconPixels> iconFor(const std::string &path) override
        {
            asked.push_back(path);
            return std::nullopt;
        }
        std::vector<std::string> asked;
    } recording;
    AppIconExtractor recorded(recording, appData.path());
    open(sampleProfile({actionOf(ActionKind::appLaunch, Json::object())}), 0);
    inspector->setAppIconExtractor(recorded);
    clickExtract();
    ASSERT_TRUE(test::poolWorkDelivered());
    EXPECT_TRUE(recording.asked.empty());
    EXPECT_TRUE(changes.empty());
    // A program without an icon anywhere changes nothing either.
    typeInto(pathEditorOf(find<InspectorPathField>(QStringLiteral("payload_path"))), QStringLiteral("/nowhere/tool"));
    // Typing the path records changes of its own, so the count is taken after it and must be the
    // same once the lookup has ended.
    const std::size_t typed = changes.size();
    clickExtract();
    ASSERT_TRUE(test::poolWorkDelivered());
    EXPECT_EQ(recording.asked, std::vector<std::string>{"/nowhere/tool"});
    EXPECT_EQ(changes.size(), typed);
    EXPECT_FALSE(stored().imagePath.has_value());
}

TEST(SequenceStripText, LabelsTrimmedEntries)
{
    // Entries are trimmed and empty ones skipped, so ",," adds no label. Names with a sign get it,
    // and the others are shown in capitals: "a" as A, "pageup" as PAGEUP.
    EXPECT_EQ(sequenceStripText(" up ,down,, a ,f5,pageup"), QStringLiteral("↑ ↓ A F5 PAGEUP"));
    EXPECT_EQ(sequenceStripText("plus,comma,space,enter,backspace,tab,escape,left,right"),
              QStringLiteral("+ , ␣ ⏎ ⌫ ⇥ Esc ← →"));
}

} // namespace
} // namespace bruneld::test

namespace bruneld::test {
namespace {

// A path wider than its field shows its first characters whenever it is not being typed in,
// never a cut at the start.
TEST_F(BehaviorSectionTest, ANarrowPathFieldShowsThePathsStart)
{
    // 75 characters in all, with a start that differs from the filler, so the text is far wider
    // than the field.
    const QString longPath = QStringLiteral("notepad.exe") + QString(60, QChar('x')) + QStringLiteral(".exe");
    openKind(ActionKind::appLaunch, Json::object({{"path", longPath.toStdString()}}));
    auto *path = find<InspectorPathField>(QStringLiteral("payload_path"));
    ASSERT_NE(path, nullptr);
    QLineEdit *editor = pathEditorOf(path);
    // If the path did fit, its start would be visible in any case and the checks below would prove
    // nothing.
    ASSERT_LT(editor->width(), editor->fontMetrics().horizontalAdvance(longPath));
    const auto startShown = [&] {
        // The cursor at 0 is not enough by itself: its rectangle must also lie inside the editor,
        // which shows that the text is scrolled to its beginning.
        return editor->cursorPosition() == 0
               && editor->rect().contains(editor->inputMethodQuery(Qt::ImCursorRectangle).toRect().center());
    };
    EXPECT_TRUE(startShown()) << "built with a long path";
    typeInto(editor, QStringLiteral("y"));
    // While the field is being typed in, the cursor must stay behind the last character; jumping
    // to the start belongs only to losing the focus.
    EXPECT_EQ(editor->cursorPosition(), editor->text().size()) << "typing goes on at the end";
    clickOutside();
    EXPECT_TRUE(startShown()) << "after typing";
}

} // namespace
} // namespace bruneld::test
