/*
 * Drives the inspector's editing widgets in a shown, active window: a single-line field, a
 * multi-line field, a dropdown, a form that keeps or replaces its rows, and a strip of accent
 * swatches. Each test hands a fresh widget to place(), acts on it with simulated mouse and keys,
 * and pushes new values in through setInputs or setElements as an owner would. Where reports
 * matter, the callback appends to a vector, so a user's edit can be told from a value pushed in
 * from outside. Keyboard focus decides most outcomes, which is why the window has to be active
 * before the first click.
 */
#include "features/host/presentation/action_editor/fields/accent_preset_row.h"
#include "features/host/presentation/action_editor/fields/field_parts.h"
#include "features/host/presentation/action_editor/fields/inspector_dropdown_field.h"
#include "features/host/presentation/action_editor/fields/inspector_field.h"
#include "features/host/presentation/action_editor/fields/inspector_focus_guard.h"
#include "features/host/presentation/action_editor/fields/inspector_form.h"
#include "features/host/presentation/action_editor/fields/inspector_multiline_field.h"
#include "support/named_child.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <memory>
#include <vector>

namespace bruneld {
namespace {

// A shown, active window holding the element under test and a button beside it.
class InspectorFieldsTest : public ::testing::Test
{
protected:
    // The window becomes the widget's Qt parent and so its owner: tests keep a plain pointer and
    // must not delete it. A second call replaces the window and destroys whatever the first call
    // placed.
    template <typename W>
    W *place(W *widget)
    {
        window = std::make_unique<QWidget>();
        auto *layout = new QVBoxLayout(window.get());
        widget->setParent(window.get());
        layout->addWidget(widget);
        // Gives the focus somewhere to go, and gives the tests something outside the widget to
        // press.
        button = new QPushButton(QStringLiteral("Elsewhere"), window.get());
        layout->addWidget(button);
        window->resize(360, 400);
        window->show();
        QApplication::setActiveWindow(window.get());
        // In an inactive window hasFocus() stays false, so every focus check would fail for the
        // wrong reason. EXPECT is used because ASSERT cannot be used in a function that returns a
        // value.
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        return widget;
    }

    std::unique_ptr<QWidget> window;
    // A child of the window, valid from place() until the window goes.
    QPushButton *button = nullptr;
    // Texts handed to the edit callback, oldest first. It stays empty in tests that do not pass a
    // recording callback.
    std::vector<QString> reported;
};

TEST_F(InspectorFieldsTest, FieldFollowsItsValueOnlyWhileNotFocused)
{
    auto record = [this](const QString &text) { reported.push_back(text); };
    auto *field = place(new InspectorField(QStringLiteral("Name"), QStringLiteral("abc"), record));
    QLineEdit *editor = field->editor();
    // Showing the window may have put the focus in the editor, and a focused field would not take
    // the new value below.
    button->setFocus();
    EXPECT_EQ(field->label(), QStringLiteral("Name"));

    // Unfocused, a new value replaces the text with the cursor at its end; no report.
    editor->setCursorPosition(1);
    field->setInputs(QStringLiteral("Name"), QStringLiteral("abcdef"), record);
    EXPECT_EQ(editor->text(), QStringLiteral("abcdef"));
    EXPECT_EQ(editor->cursorPosition(), 6);
    // An unchanged value leaves the cursor where it was.
    editor->setCursorPosition(2);
    field->setInputs(QStringLiteral("Name"), QStringLiteral("abcdef"), record);
    EXPECT_EQ(editor->cursorPosition(), 2);
    // Two values were pushed in and neither came back through the callback, so an owner that
    // stores reports cannot start a loop.
    EXPECT_TRUE(reported.empty());

    // Focused: each keystroke is reported whole; the owner's trimmed form does not disturb it.
    QTest::mouseClick(editor, Qt::LeftButton);
    // The click leaves the cursor where the mouse hit, so it is moved to the end, without
    // selecting, to make the typed text follow "abcdef".
    editor->end(false);
    QTest::keyClicks(editor, QStringLiteral(" x "));
    // Three keys give three reports, each with the full text and its trailing space untrimmed.
    EXPECT_EQ(reported, (std::vector<QString>{QStringLiteral("abcdef "), QStringLiteral("abcdef x"),
                                              QStringLiteral("abcdef x ")}));
    // The owner's value has 8 characters, the typed text 9. Taking the owner's value here would
    // remove the space just typed, and a second word could never be started.
    field->setInputs(QStringLiteral("Name"), QStringLiteral("abcdef x"), record);
    EXPECT_EQ(editor->text(), QStringLiteral("abcdef x "));
    EXPECT_EQ(editor->cursorPosition(), 9);

    // Focus loss: the field takes the last value it was given.
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_FALSE(editor->hasFocus());
    EXPECT_EQ(editor->text(), QStringLiteral("abcdef x"));
    EXPECT_EQ(reported.size(), 3u); // nothing reported on focus loss
}

TEST_F(InspectorFieldsTest, PressOutsideEndsTheEditBeforeThePressActs)
{
    auto *field = place(new InspectorField(QStringLiteral("Name"), QString(), {}));
    // Starts as true so that the test also fails if the pressed signal never arrives.
    bool focusedWhenPressed = true;
    // Runs while the press is being handled, so it sees whether the edit had already ended when
    // the button acted, not merely after the click.
    QObject::connect(button, &QPushButton::pressed, [&] { focusedWhenPressed = field->editor()->hasFocus(); });
    QTest::mouseClick(field->editor(), Qt::LeftButton);
    ASSERT_TRUE(field->editor()->hasFocus());
    // The guard watches the editor that has the focus, and nothing once the edit has ended.
    EXPECT_EQ(InspectorFocusGuard::watched(), field->editor());
    // A button press does not take the focus by itself (NoFocus); the guard does.
    button->setFocusPolicy(Qt::NoFocus);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_FALSE(focusedWhenPressed);
    EXPECT_FALSE(field->editor()->hasFocus());
    EXPECT_EQ(InspectorFocusGuard::watched(), nullptr);
    // A press inside the field keeps the edit.
    QTest::mouseClick(field->editor(), Qt::LeftButton);
    // A second press at another spot, near the editor's corner, to show that it is the field's
    // area that counts.
    QTest::mouseClick(field->editor(), Qt::LeftButton, {}, QPoint(4, 4));
    EXPECT_TRUE(field->editor()->hasFocus());
}

TEST_F(InspectorFieldsTest, MultilineFieldGrowsFromTwoToFourLinesThenScrolls)
{
    auto record = [this](const QString &text) { reported.push_back(text); };
    auto *field = place(new InspectorMultilineField(QStringLiteral("Body"), QString(), record));
    QPlainTextEdit *editor = test::multilineEditor(field);
    button->setFocus();
    // Empty, the field is already as high as two lines: the second line makes it no higher, and
    // each line after that adds one line's height until the fourth.
    const int twoLines = editor->height();
    // Heights are compared by line spacing rather than fixed pixels, so the test does not depend
    // on the font or the frame.
    const int lineHeight = editor->fontMetrics().lineSpacing();
    QTest::mouseClick(editor, Qt::LeftButton);
    QTest::keyClicks(editor, QStringLiteral("a"));
    QTest::keyClick(editor, Qt::Key_Return); // a line break, not a submit
    QTest::keyClicks(editor, QStringLiteral("b"));
    EXPECT_EQ(reported.back(), QStringLiteral("a\nb"));
    EXPECT_EQ(editor->height(), twoLines);
    EXPECT_EQ(editor->verticalScrollBar()->maximum(), 0) << "both lines show";
    // Lines three and four: each adds one line's height, which gives twoLines + 2 * lineHeight
    // below.
    for (const char *line : {"c", "d"}) {
        QTest::keyClick(editor, Qt::Key_Return);
        QTest::keyClicks(editor, QString::fromLatin1(line));
    }
    const int fourLines = editor->height();
    EXPECT_EQ(fourLines, twoLines + 2 * lineHeight);
    EXPECT_EQ(editor->verticalScrollBar()->maximum(), 0) << "all four lines show";
    // Lines five to seven pass the limit: the height stays and the scroll range opens instead.
    for (const char *line : {"e", "f", "g"}) {
        QTest::keyClick(editor, Qt::Key_Return);
        QTest::keyClicks(editor, QString::fromLatin1(line));
    }
    EXPECT_EQ(editor->height(), fourLines);
    EXPECT_GT(editor->verticalScrollBar()->maximum(), 0);

    // Same rule as the single-line field: kept while focused, the value after focus loss.
    ASSERT_TRUE(editor->hasFocus());
    // The owner's value differs completely from the typed text, so taking it too early could not
    // go unnoticed.
    field->setInputs(QStringLiteral("Body"), QStringLiteral("stored"), record);
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("a\nb\nc\nd\ne\nf\ng"));
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("stored"));
    // "stored" has six characters, so the cursor is at its end. Being one line, it also brings the
    // height back to the two-line minimum.
    EXPECT_EQ(editor->textCursor().position(), 6);
    EXPECT_EQ(editor->height(), twoLines);
}

TEST_F(InspectorFieldsTest, DropdownShowsEachNewValueAndReportsPicksOnly)
{
    const std::vector<InspectorDropdownItem> items = {{QStringLiteral("true"), QStringLiteral("On")},
                                                      {QStringLiteral("false"), QStringLiteral("Off")}};
    std::vector<std::optional<QString>> picks;
    auto record = [&picks](const std::optional<QString> &value) { picks.push_back(value); };
    auto *dropdown = place(new InspectorDropdownField(QStringLiteral("Mode"), QStringLiteral("true"), items, record));
    QComboBox *combo = dropdown->comboBox();
    EXPECT_EQ(combo->currentText(), QStringLiteral("On"));
    dropdown->setInputs(QStringLiteral("Mode"), QStringLiteral("false"), items, record);
    EXPECT_EQ(combo->currentText(), QStringLiteral("Off"));
    // "maybe" matches no item, so the selection is cleared. Keeping "Off" would show a value the
    // owner does not have.
    dropdown->setInputs(QStringLiteral("Mode"), QStringLiteral("maybe"), items, record);
    EXPECT_EQ(combo->currentIndex(), -1);
    EXPECT_TRUE(picks.empty());
    // QComboBox emits activated for a user's choice, not for a change made in code, so emitting it
    // stands for a pick without opening the list. Index 0 has to report the item's value "true",
    // not its label "On".
    Q_EMIT combo->activated(0);
    EXPECT_EQ(picks, (std::vector<std::optional<QString>>{QStringLiteral("true")}));
}

// The form's rows top to bottom, as laid out.
std::vector<QWidget *> rowsOf(const QWidget *form)
{
    std::vector<QWidget *> rows;
    // Layout items without a widget, such as spacers, give null here and are not counted as rows.
    for (int i = 0; i < form->layout()->count(); ++i)
        if (QWidget *row = form->layout()->itemAt(i)->widget())
            rows.push_back(row);
    return rows;
}

TEST_F(InspectorFieldsTest, FormKeepsWidgetsOfTheSameShapeAndReplacesOthers)
{
    auto *form = place(new InspectorForm);
    auto noop = [](const QString &) {};
    form->setElements({InspectorElement::field(QStringLiteral("A"), QStringLiteral("1"), noop),
                       InspectorElement::field(QStringLiteral("B"), QStringLiteral("2"), noop)});
    ASSERT_EQ(rowsOf(form).size(), 2u);
    QWidget *first = rowsOf(form)[0];
    QWidget *second = rowsOf(form)[1];
    // The focus is a witness: a rebuilt editor would lose it, even if it showed the same text.
    static_cast<InspectorField *>(first)->editor()->setFocus();
    // The first row changes only its value and is kept, the second changes its kind under the same
    // label and is replaced, and the third is new.
    form->setElements({InspectorElement::field(QStringLiteral("A"), QStringLiteral("1b"), noop),
                       InspectorElement::multilineField(QStringLiteral("B"), QStringLiteral("2"), noop),
                       InspectorElement::dropdown(QStringLiteral("C"), QStringLiteral("x"), {}, {})});
    std::vector<QWidget *> rows = rowsOf(form);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], first);
    EXPECT_TRUE(static_cast<InspectorField *>(first)->editor()->hasFocus());
    // The old widget may already be deleted, so its address is compared but never followed.
    EXPECT_NE(rows[1], second);
    EXPECT_NE(qobject_cast<InspectorMultilineField *>(rows[1]), nullptr);
    // The same kind with another label counts as another shape: an edit begun under "A" must not
    // carry on under "Other".
    form->setElements({InspectorElement::field(QStringLiteral("Other"), QString(), noop)});
    rows = rowsOf(form);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_NE(rows[0], first);
    // With no elements the form hides itself.
    form->setElements({});
    EXPECT_FALSE(form->isVisible());
}

TEST_F(InspectorFieldsTest, AccentRowMarksExactlyTheEqualPreset)
{
    auto *row = place(new AccentPresetRow);
    auto *swatches = test::namedChild<AccentSwatchStrip>(row, QStringLiteral("accentPresetSwatches"));
    ASSERT_NE(swatches, nullptr);
    std::vector<QRgb> picks;
    auto record = [&picks](QRgb preset) { picks.push_back(preset); };
    // Colours are compared with their alpha: 0x8000A7A0 differs from teal, 0xFF00A7A0, in alpha
    // alone and still marks nothing. All rows run on one strip, so each also has to undo the mark
    // of the row before.
    const struct
    {
        const char *name;
        QRgb accent;
        int selected;
    } rows[] = {
        {"teal", 0xFF00A7A0, 0},
        {"slate", 0xFF2D3748, 6},
        {"teal with another alpha", 0x8000A7A0, -1},
        {"no preset", 0xFF123456, -1},
    };
    for (const auto &r : rows) {
        row->setInputs(QStringLiteral("Accent Color"), r.accent, record);
        EXPECT_EQ(swatches->selectedIndex(), r.selected) << r.name;
        // The rings animate over 180 ms, then the marked one is thick and every other thin.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                // Comparing doubles exactly is fine once the animation has ended, since 2.5 and
                // 1.0 have exact binary forms.
                for (int i = 0; i < 7; ++i)
                    if (swatches->ringWidth(i) != (i == r.selected ? 2.5 : 1.0))
                        return false;
                return true;
            },
            2000))
            << r.name;
    }
    QTest::mouseClick(swatches, Qt::LeftButton, {}, swatches->swatchRect(3).center());
    EXPECT_EQ(picks, std::vector<QRgb>{0xFFE1A13C});
    // From the keyboard: the keys start on the marked swatch and wrap around.
    row->setInputs(QStringLiteral("Accent Color"), 0xFF326DFF, record);
    // The marked swatch is index 1. Right moves to 2, which Space picks; three times Left goes 1,
    // 0 and round to 6, slate, which Return picks. The callback does not push the pick back in, so
    // the mark stays at 1 meanwhile.
    swatches->setFocus();
    QTest::keyClick(swatches, Qt::Key_Right);
    QTest::keyClick(swatches, Qt::Key_Space);
    QTest::keyClick(swatches, Qt::Key_Left);
    QTest::keyClick(swatches, Qt::Key_Left);
    QTest::keyClick(swatches, Qt::Key_Left);
    QTest::keyClick(swatches, Qt::Key_Return);
    EXPECT_EQ(picks, (std::vector<QRgb>{0xFFE1A13C, 0xFF19A96B, 0xFF2D3748}));
    // Drops the two keyboard picks and keeps the mouse pick, so the count below concerns the last
    // press alone.
    picks.resize(1);
    // A press between swatches picks nothing.
    const QRect a = swatches->swatchRect(0);
    // The corner belongs to the swatch's rectangle yet picks nothing, so the area that reacts is
    // smaller than swatchRect.
    QTest::mouseClick(swatches, Qt::LeftButton, {}, a.topLeft());
    EXPECT_EQ(picks.size(), 1u);
}

} // namespace
} // namespace bruneld
