/*
 * Checks that the embedded fonts load and that text shaped with them gets real glyphs from the
 * expected family. The tests shape text through Qt's layout, then look at the glyph runs, since Qt
 * can silently fall back to another font. The icon test also paints the whole table into one
 * picture and saves it for viewing.
 */
#include "app/app_fonts.h"
#include "app/app_theme.h"
#include "features/common/painters/material_icon_painter.h"
#include "test_paths.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFontDatabase>
#include <QGlyphRun>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <QTextLayout>

namespace bruneld {
namespace {

// The glyph runs Qt shapes for the text in the font, as the screen would draw them.
QList<QGlyphRun> shape(const QString &text, const QFont &font)
{
    // Glyph runs exist only once a line has been laid out, so one line is created between begin
    // and end.
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    return layout.glyphRuns();
}

QString outputDir()
{
    const QString dir = QStringLiteral(BRUNELD_BINARY_DIR "/screenshots");
    // Saving an image does not create folders, so the path is made first; one that exists already
    // is fine.
    QDir().mkpath(dir);
    return dir;
}

TEST(FontRenderingTest, EmbeddedFontsLoad)
{
    const QStringList families = loadAppFonts();
    for (const char *family : {"IBM Plex Sans JP", "Material Icons", "Material Icons Outlined", "Material Icons Round"})
        EXPECT_TRUE(families.contains(QLatin1String(family))) << family << " in " << families.join(", ").toStdString();
}

TEST(FontRenderingTest, EveryTableIconDrawsItsOwnGlyph)
{
    // Each test loads the fonts itself, so it can also run alone.
    loadAppFonts();
    const auto table = materialIconTable();
    constexpr int cell = 48, columns = 16;
    // The row count is rounded up: 17 icons give (17 + 15) / 16 = 2 rows, 96 pixels high.
    QImage grid(columns * cell, int((table.size() + columns - 1) / columns) * cell, QImage::Format_ARGB32);
    grid.fill(Qt::white);
    QPainter painter(&grid);
    for (std::size_t i = 0; i < table.size(); ++i) {
        const auto &icon = table[i];
        SCOPED_TRACE(std::string(icon.name));
        const QFont font = materialIconFont(icon.style, 40);
        const auto runs = shape(materialIconText(icon), font);
        // A ligature that the font lacks shapes as one glyph per letter, or falls back.
        ASSERT_EQ(runs.size(), 1);
        const auto indexes = runs[0].glyphIndexes();
        ASSERT_EQ(indexes.size(), 1);
        EXPECT_NE(indexes[0], 0u); // not the missing-glyph box
        const QRawFont raw = runs[0].rawFont();
        // A fallback font could also give one valid glyph, so the family is compared too.
        EXPECT_EQ(raw.familyName().toStdString(), materialIconFontFamily(icon.style));
        EXPECT_FALSE(raw.pathForGlyph(indexes[0]).isEmpty()); // not an empty glyph

        // Icon 17 falls in column 1, row 1: its box starts at 52, 52 and is 40 wide, leaving 4
        // pixels free on each side.
        const QRectF box((int(i) % columns) * cell + 4, (int(i) / columns) * cell + 4, cell - 8, cell - 8);
        paintMaterialIcon(painter, box, icon, QColor::fromRgba(AppColors::ink));
    }
    painter.end();
    EXPECT_TRUE(grid.save(outputDir() + QStringLiteral("/material_icons.png")));
}

TEST(FontRenderingTest, JapaneseLabelsUseACjkCapableFont)
{
    loadAppFonts();
    for (const QString &label :
         {QStringLiteral("待機中"), QStringLiteral("システムツール"), QStringLiteral("音量 UP")}) {
        SCOPED_TRACE(label.toStdString());
        const auto runs = shape(label, AppTheme::font(TextStyle::titleLarge));
        ASSERT_FALSE(runs.isEmpty());
        // One label may be split into runs of different fonts, so each run is checked for Japanese
        // support and missing glyphs.
        for (const auto &run : runs) {
            const QRawFont raw = run.rawFont();
            EXPECT_TRUE(raw.supportedWritingSystems().contains(QFontDatabase::Japanese))
                << raw.familyName().toStdString();
            for (const auto index : run.glyphIndexes())
                EXPECT_NE(index, 0u);
        }
        EXPECT_EQ(runs[0].rawFont().familyName(), AppTheme::fontFamily);
    }
}

} // namespace
} // namespace bruneld
