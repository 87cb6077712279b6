/*
 * Checks the widget that places a TileIcon in a tile, both alone and inside a sample tile. The
 * first test changes an action step by step and compares icon addresses to see when the view
 * replaces its icon. The second lays out one tile for each kind of look, waits until all icons
 * have settled, saves a screenshot per language and then inspects labels and icons. The order
 * matters there: widths and pixels mean something only after the sheet is shown and the pictures
 * have loaded or failed.
 */
#include "features/host/presentation/tiles/tile_icon_view.h"
#include "test_paths.h"

#include "app/app_fonts.h"
#include "app/app_strings.h"
#include "app/app_theme.h"
#include "features/host/presentation/tile_fixtures.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QGlyphRun>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QTextLayout>
#include <QVBoxLayout>

namespace bruneld {
namespace {

// A tile as the editor draws one: the harmonised accent over the editor surface, icon, label.
class SampleTile final : public QWidget
{
public:
    SampleTile(const ActionDefinition &action, const QString &label, std::shared_ptr<TileIcon> icon)
        : m_accent(harmonizeAccent(accentColor(action.accentValue), QColor::fromRgba(editorTileSurface)))
    {
        // The margins leave 132 - 24 = 108 pixels for the label, the width that expectRealGlyphs
        // measures against. A longer translation has to fit into that.
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(12, 14, 12, 12);
        iconView = new TileIconView(action, Qt::white, 44, this, std::move(icon));
        layout->addWidget(iconView, 0, Qt::AlignHCenter);
        text = new QLabel(label, this);
        text->setFont(AppTheme::font(TextStyle::labelLarge));
        text->setStyleSheet(QStringLiteral("color: white"));
        text->setAlignment(Qt::AlignCenter);
        layout->addWidget(text);
        setFixedSize(132, 112);
    }

    // Both widgets belong to the tile as their Qt parent and must not be deleted separately.
    TileIconView *iconView = nullptr;
    QLabel *text = nullptr;

protected:
    // Paints only the background, as Qt draws the child icon and label on top afterwards.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgba(editorTileSurface));
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 14, 14);
        // At 85 % the surface colour still shows through. The wash is inset by 4 and the surface
        // by 1, which leaves a rim of 3 pixels in the plain surface colour.
        QColor wash = m_accent;
        wash.setAlphaF(0.85);
        painter.setBrush(wash);
        painter.drawRoundedRect(QRectF(rect()).adjusted(4, 4, -4, -4), 11, 11);
    }

private:
    QColor m_accent;
};

// Lays the text out again in the label's own font to get at the glyphs, where index 0 stands for a
// character the font lacks. Call it once the label has its final width, or the clipping check
// compares with a size the layout has not set. A failed ASSERT leaves only this helper, not the
// calling test.
void expectRealGlyphs(const QLabel &label)
{
    QTextLayout layout(label.text(), label.font());
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const auto runs = layout.glyphRuns();
    ASSERT_FALSE(runs.isEmpty());
    for (const auto &run : runs) {
        for (const auto index : run.glyphIndexes())
            EXPECT_NE(index, 0u) << label.text().toStdString(); // no missing-glyph box
    }
    EXPECT_LE(label.sizeHint().width(), label.width()) << "clipped: " << label.text().toStdString();
}

TEST(TileIconViewTest, KeepsItsIconForAnUnchangedLook)
{
    loadAppFonts();
    const ActionDefinition action{.id = "a", .label = "Volume", .iconCodePoint = 0xE050};
    TileIconView view(action, Qt::white, 32);
    EXPECT_EQ(view.objectName(), QStringLiteral("tileIcon"));
    EXPECT_EQ(view.accessibleName(), QStringLiteral("Volume"));
    EXPECT_EQ(view.size(), QSize(32, 32));
    // The address identifies the icon: an equal address after setAction means that it was kept and
    // nothing had to load again.
    const TileIcon *before = &view.icon();
    view.setAction(action.copyWith({.label = "Louder"}));
    EXPECT_EQ(&view.icon(), before);
    EXPECT_EQ(view.accessibleName(), QStringLiteral("Louder"));
    // The file need not exist, because the source is read from the look and not from what was
    // loaded.
    view.setAction(action.copyWith({.rivePath = std::string("/nowhere.riv")}));
    EXPECT_NE(&view.icon(), before);
    EXPECT_EQ(view.icon().look().source, TileIconLook::Source::rive);
}

TEST(TileIconViewTest, ScreenshotsOfEachLookInBothLanguages)
{
    loadAppFonts();
    QTemporaryDir dir;
    QImage glyph(64, 64, QImage::Format_ARGB32);
    glyph.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the image is encoded. The corners outside the
        // circle stay transparent, so a tint colours the shape and not the whole square.
        QPainter painter(&glyph);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(QColor(0xE0, 0x40, 0x40));
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QRectF(6, 6, 52, 52));
        painter.setBrush(QColor(0x40, 0xC0, 0x60));
        painter.drawRect(QRectF(24, 20, 16, 24));
    }
    const QString picture = dir.filePath(QStringLiteral("glyph.png"));
    {
        // Closing the file at the end of this scope puts the bytes on disk before an icon reads
        // them.
        QFile file(picture);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(test::pngBytes(glyph));
    }
    // Declared outside the language loop, so it outlives the icons that use it and the second
    // round can reuse pictures from the first.
    PictureCache cache;

    struct Sample
    {
        const char *english;
        const char *japanese;
        ActionDefinition action;
    };
    // The checks at the end use positions in this array: 2 is the tinted picture, 4 the missing
    // picture and 5 the Rive file. Adding or moving a sample means adjusting them.
    const Sample samples[] = {
        {"Volume up", "音量アップ", {.id = "1", .iconCodePoint = 0xE6C5, .accentValue = 0xFF00A7A0}},
        {"Unknown icon", "不明なアイコン", {.id = "2", .iconCodePoint = 0, .accentValue = 0xFF326DFF}},
        {"Tinted picture",
         "色付きの画像",
         {.id = "3",
          .accentValue = 0xFFE1A13C,
          .payload = {{"imageTintMode", "accent"}},
          .imagePath = picture.toStdString()}},
        {"Own colours", "元の色の画像", {.id = "4", .accentValue = 0xFF19A96B, .imagePath = picture.toStdString()}},
        {"Missing picture",
         "画像なし",
         {.id = "5", .iconCodePoint = 0xE6C5, .accentValue = 0xFFD75A44, .imagePath = "/no/such/picture.png"}},
        {"Rive file",
         "Rive ファイル",
         {.id = "6", .iconCodePoint = 0xE351, .accentValue = 0xFF9E9E9E, .rivePath = "/no/such/file.riv"}},
    };

    for (const AppLanguage language : {AppLanguage::english, AppLanguage::japanese}) {
        const AppStrings strings(language);
        SCOPED_TRACE(language == AppLanguage::english ? "english" : "japanese");
        QWidget sheet;
        // Without this the palette colour set below would not be painted by a plain child widget,
        // and the sheet keeps its dark background wherever it is placed.
        sheet.setAutoFillBackground(true);
        QPalette palette = sheet.palette();
        palette.setColor(QPalette::Window, QColor::fromRgba(0xFF0D1117));
        sheet.setPalette(palette);
        auto *row = new QHBoxLayout(&sheet);
        std::vector<SampleTile *> tiles;
        for (const Sample &sample : samples) {
            const QString label = strings.t(QString::fromUtf8(sample.english), QString::fromUtf8(sample.japanese));
            auto icon = std::make_shared<TileIcon>(TileIconLook::of(sample.action), cache);
            // The tile has no parent until addWidget hands it to the sheet, which then deletes it.
            // The vector only keeps pointers for the checks.
            tiles.push_back(new SampleTile(sample.action.copyWith({.label = label.toStdString()}), label, icon));
            row->addWidget(tiles.back());
        }
        sheet.show();
        for (SampleTile *tile : tiles) {
            ASSERT_TRUE(QTest::qWaitFor(
                [tile] {
                    // Rive counts as unfinished too, because the only Rive sample names a missing
                    // file and has to end with its material icon. Grabbing earlier could catch a
                    // tile in between.
                    const auto showing = tile->iconView->icon().showing();
                    return showing != TileIcon::Showing::nothing && showing != TileIcon::Showing::rive;
                },
                5000));
        }
        const QImage shot = sheet.grab().toImage();
        const QString dirPath = QStringLiteral(BRUNELD_BINARY_DIR "/screenshots");
        // Saving does not create folders, so the path must exist first.
        QDir().mkpath(dirPath);
        EXPECT_TRUE(shot.save(dirPath
                              + (language == AppLanguage::english ? QStringLiteral("/tile_look_en.png")
                                                                  : QStringLiteral("/tile_look_ja.png"))));

        for (SampleTile *tile : tiles) {
            SCOPED_TRACE(tile->text->text().toStdString());
            expectRealGlyphs(*tile->text);
            // The view is 44 x 44, or 1936 pixels at normal scale, so this asks only that
            // something clearly visible was drawn.
            EXPECT_GT(test::drawnPixels(tile->iconView->grab().toImage()), 100);
        }
        // Pixels alone cannot tell a picture from the icon that replaces it, so the state is
        // checked as well.
        EXPECT_EQ(tiles[2]->iconView->icon().showing(), TileIcon::Showing::picture);
        EXPECT_EQ(tiles[4]->iconView->icon().showing(), TileIcon::Showing::materialIcon);
        EXPECT_EQ(tiles[5]->iconView->icon().showing(), TileIcon::Showing::materialIcon);
    }
}

} // namespace
} // namespace bruneld
