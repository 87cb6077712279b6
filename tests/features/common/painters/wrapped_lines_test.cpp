#include "features/common/painters/wrapped_lines.h"

#include "app/app_fonts.h"
#include "features/common/painters/live_tile_paint.h"

#include <QFontMetricsF>

#include <gtest/gtest.h>

namespace bruneld {
namespace {

TEST(WrappedLines, WrapsTrimsAndCutsTheLastLineOrAnOverlongWord)
{
    loadAppFonts();
    const QFont font = tileFont(13, QFont::Bold);
    const QFontMetricsF metrics(font);
    const double width = metrics.horizontalAdvance(QStringLiteral("Volume up and")) + 2;
    const QChar ellipsis(0x2026);

    // Fits in two: each line trimmed, nothing cut.
    EXPECT_EQ(wrappedLines(QStringLiteral("Volume up and down"), font, width, 2),
              (QStringList{QStringLiteral("Volume up and"), QStringLiteral("down")}));
    // More than fits: the last allowed line holds the rest, spaces collapsed, and ends in an ellipsis.
    const QStringList cut = wrappedLines(QStringLiteral("Volume up and   down again and again"), font, width, 2);
    ASSERT_EQ(cut.size(), 2);
    EXPECT_EQ(cut[0], QStringLiteral("Volume up and"));
    EXPECT_TRUE(cut[1].startsWith(QStringLiteral("down again"))) << cut[1].toStdString();
    EXPECT_TRUE(cut[1].endsWith(ellipsis));
    EXPECT_LE(metrics.horizontalAdvance(cut[1]), width);
    // One line: the whole text elided into it.
    const QStringList one = wrappedLines(QStringLiteral("Volume up and down"), font, width, 1);
    ASSERT_EQ(one.size(), 1);
    EXPECT_TRUE(one[0].endsWith(ellipsis));
    // A single word wider than the width is cut, never left to spill over the tile's edge.
    const double narrow = metrics.horizontalAdvance(QStringLiteral("Wea"));
    const QStringList word = wrappedLines(QStringLiteral("Weather"), font, narrow, 2);
    ASSERT_EQ(word.size(), 1);
    EXPECT_LE(metrics.horizontalAdvance(word[0]), narrow);
    // Words may break anywhere when asked, as the editor's grid does.
    EXPECT_EQ(wrappedLines(QStringLiteral("Weather"), font, narrow + 1, 3, QTextOption::WrapAnywhere).join(QString()),
              QStringLiteral("Weather"));
    // Nothing to show.
    EXPECT_TRUE(wrappedLines(QString(), font, width, 2).isEmpty());
    EXPECT_TRUE(wrappedLines(QStringLiteral("Volume"), font, 0, 2).isEmpty());
    EXPECT_TRUE(wrappedLines(QStringLiteral("Volume"), font, width, 0).isEmpty());
}

// Japanese may break between most characters, but never inside a katakana word.
TEST(WrappedLines, AKatakanaWordIsKeptWholeOrCutNeverBrokenInside)
{
    loadAppFonts();
    const QFont font = tileFont(13, QFont::Bold);
    const QFontMetricsF metrics(font);
    const QString word = QStringLiteral("エクスプローラー");
    const double wordWidth = metrics.horizontalAdvance(word) + 1;
    const double partWidth = metrics.horizontalAdvance(QStringLiteral("エクスプロー")) + 1;
    ASSERT_LT(partWidth, wordWidth - 1);

    const struct
    {
        QString text;
        QStringList lines;
    } rows[] = {
        {QStringLiteral("開くエクスプローラー"), {QStringLiteral("開く"), word}},
        {QStringLiteral("Win エクスプローラー"), {QStringLiteral("Win"), word}},
        {word + QStringLiteral("を開く"), {word, QStringLiteral("を開く")}},
    };
    for (const auto &row : rows)
        EXPECT_EQ(wrappedLines(row.text, font, wordWidth, 2), row.lines) << row.text.toStdString();
    // Wider than its line: cut on one line, as a long Latin word is.
    const QStringList alone = wrappedLines(word, font, partWidth, 2);
    ASSERT_EQ(alone.size(), 1);
    EXPECT_TRUE(alone[0].endsWith(QChar(0x2026))) << alone[0].toStdString();
    // The editor's grid lets a word that fills the line break anywhere, katakana as any other.
    EXPECT_EQ(wrappedLines(word, font, partWidth, 2, QTextOption::WrapAtWordBoundaryOrAnywhere).join(QString()), word);
}

} // namespace
} // namespace bruneld
