/*
 * Checks how a one-line and a multi-line editor take pasted text. The first joins lines with
 * spaces, the second keeps its line breaks, and both cut a paste at their length bound and report
 * it through pasteCut. The editor tests paste from the application's clipboard, so each fills it
 * first and needs a running QApplication.
 */
#include "app/line_editor.h"
#include "app/plain_text_editor.h"
#include "app/plain_text_editor_parts.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>

namespace bruneld::test {
namespace {

TEST(OneLineText, LineBreaksBecomeOneSpaceEach)
{
    const struct
    {
        const char *what;
        QString text;
        // The result may be one character longer than this, so a result above the limit shows that
        // more text followed.
        qsizetype limit;
        QString line;
    } rows[] = {
        {"one line", QStringLiteral("ls -la"), 100, QStringLiteral("ls -la")},
        {"two lines", QStringLiteral("first\nsecond"), 100, QStringLiteral("first second")},
        {"CR LF and blank lines", QStringLiteral("a\r\n\r\n\rb"), 100, QStringLiteral("a b")},
        {"breaks at either end", QStringLiteral("\n\nword\n"), 100, QStringLiteral("word")},
        {"Unicode line and paragraph separators", QStringLiteral("a\u2028b\u2029c"), 100, QStringLiteral("a b c")},
        {"stops one past the limit", QStringLiteral("abcdefgh"), 3, QStringLiteral("abcd")},
        {"only breaks", QStringLiteral("\r\n\n"), 100, QString()},
    };
    for (const auto &row : rows)
        EXPECT_EQ(oneLineText(row.text, row.limit), row.line) << row.what;
}

class LineEditorTest : public ::testing::Test
{
protected:
    static void setClipboard(const QString &text)
    {
        auto *data = new QMimeData;
        // A null string leaves the data with no text format, while an empty one still sets a text;
        // the paste test tries both.
        if (!text.isNull())
            data->setText(text);
        // The clipboard takes ownership of the data, so it is not deleted here.
        QGuiApplication::clipboard()->setMimeData(data);
    }
    static void paste(QWidget *editor) { QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier); }
};

TEST_F(LineEditorTest, APasteWithoutTextLeavesTheSelectedTextAndOneWithLinesJoinsThem)
{
    LineEditor editor(QStringLiteral("ctrl+c"));
    editor.selectAll();
    // The third text holds only breaks, so it is empty once joined and must not replace the
    // selection either.
    for (const QString &nothing : {QString(), QString(""), QStringLiteral("\n\r\n")}) {
        setClipboard(nothing);
        paste(&editor);
        EXPECT_EQ(editor.text(), QStringLiteral("ctrl+c"));
        EXPECT_EQ(editor.selectedText(), QStringLiteral("ctrl+c"));
    }
    // Made after the loop, so that it counts the one paste that changes the text.
    QSignalSpy edits(&editor, &QLineEdit::textEdited);
    setClipboard(QStringLiteral("echo one\necho two\n"));
    paste(&editor);
    EXPECT_EQ(editor.text(), QStringLiteral("echo one echo two"));
    EXPECT_EQ(edits.count(), 1) << "the owner hears of a paste as of typing";
    // Removing the selection and inserting the text must undo together, or this would leave an
    // empty field.
    editor.undo();
    EXPECT_EQ(editor.text(), QStringLiteral("ctrl+c")) << "one step of the undo stack";
}

TEST_F(LineEditorTest, APasteBeyondTheBoundIsCutAndSaysSo)
{
    LineEditor editor(QStringLiteral("ab"));
    editor.setMaxLength(6);
    // With two characters held and nothing selected, four of the six are free: the joined "1234
    // 5678" is cut to "1234".
    editor.end(false);
    QSignalSpy cuts(&editor, &LineEditor::pasteCut);
    setClipboard(QStringLiteral("1234\n5678"));
    paste(&editor);
    EXPECT_EQ(editor.text(), QStringLiteral("ab1234"));
    ASSERT_EQ(cuts.count(), 1);
    EXPECT_EQ(cuts.at(0).at(0).toString(),
              QStringLiteral("The pasted text was cut: this field holds at most 6 characters."));

    // The selection's room counts: a paste that fits is not cut.
    editor.setSelection(0, 2);
    setClipboard(QStringLiteral("xy"));
    paste(&editor);
    EXPECT_EQ(editor.text(), QStringLiteral("xy1234"));
    EXPECT_EQ(cuts.count(), 1);

    editor.setLanguage(AppLanguage::japanese);
    // Drops any selection, whose characters would otherwise count as room in the full field.
    editor.end(false);
    setClipboard(QStringLiteral("more"));
    paste(&editor);
    EXPECT_EQ(editor.text(), QStringLiteral("xy1234")) << "no room left";
    ASSERT_EQ(cuts.count(), 2) << "a paste that leaves nothing says so too";
    EXPECT_TRUE(cuts.at(1).at(0).toString().contains(QStringLiteral("6 文字")));
}

TEST_F(LineEditorTest, AMultiLinePasteBeyondTheBoundIsCutAndSaysSo)
{
    PlainTextEditor editor;
    // A line break counts towards the bound: "abc" leaves five of eight, which "12\n34" fills.
    PlainTextEditorParts::setMaxCharacters(editor, 8);
    editor.setPlainText(QStringLiteral("abc"));
    // setPlainText leaves the cursor at the start, where the paste would land before "abc".
    editor.moveCursor(QTextCursor::End);
    QSignalSpy cuts(&editor, &PlainTextEditor::pasteCut);
    setClipboard(QStringLiteral("12\n3456789"));
    editor.paste();
    EXPECT_EQ(editor.toPlainText(), QStringLiteral("abc12\n34"));
    EXPECT_EQ(cuts.count(), 1);
    setClipboard(QStringLiteral("more"));
    editor.paste();
    EXPECT_EQ(editor.toPlainText(), QStringLiteral("abc12\n34"));
    EXPECT_EQ(cuts.count(), 2) << "a paste that leaves nothing says so too";
}

} // namespace
} // namespace bruneld::test
