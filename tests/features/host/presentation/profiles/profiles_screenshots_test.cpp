// Pictures of the Profiles tab and of the grid's tile looks for review, in both languages, under
// build/screenshots/; each is checked for what it must show (the teal selection border, the red
// finished timer, Japanese in real glyphs), never pixel by pixel.

#include "app/app_fonts.h"
#include "app/app_theme.h"
#include "app/rich_backdrop.h"
#include "app/rich_backdrop_parts.h"
#include "features/host/presentation/action_editor/inspector/action_inspect_pane.h"
#include "features/host/presentation/action_editor/inspector/library_on_screen.h"
#include "features/host/presentation/action_editor/library/action_library_card.h"
#include "features/host/presentation/action_editor/profile_editor_dialog.h"
#include "features/host/presentation/live_tiles/scraping_tile.h"
#include "features/host/presentation/live_tiles/scraping_tile_parts.h"
#include "features/host/presentation/profiles/expand_controls.h"
#include "features/host/presentation/profiles/grid_tile_parts.h"
#include "test_paths.h"

#include "features/host/presentation/profiles/profiles_fixture.h"
#include "support/live_content_of.h"
#include "support/local_http_server.h"

#include <QDir>
#include <QGlyphRun>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QRawFont>
#include <QTemporaryDir>
#include <QTextLayout>
#include <QToolButton>

#include <set>

namespace bruneld::test {
namespace {

// Lays the text out as one line and looks at the glyphs chosen for it, font fallback included. A
// missing character still draws something, usually a box, so a picture that merely isn't blank
// would not prove the text readable.
void expectRealGlyphs(const QString &text, const QFont &font)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const auto runs = layout.glyphRuns();
    // Text that yields no glyphs, such as an empty label, fails here instead of passing the loop
    // below unchecked.
    ASSERT_FALSE(runs.isEmpty()) << text.toStdString();
    // The layout may split the text into several runs with different fonts. Glyph index 0 is a
    // font's missing-character glyph, and the message names the font that lacked the character.
    for (const QGlyphRun &run : runs)
        for (const auto index : run.glyphIndexes())
            EXPECT_NE(index, 0u) << text.toStdString() << " in " << run.rawFont().familyName().toStdString();
}

// Compares red, green and blue separately, bounds included, and ignores alpha. With a tolerance of
// 24, the teal 0xFF00A7A0 accepts red 0 to 24, green 143 to 191 and blue 136 to 184.
bool near(QRgb pixel, QRgb wanted, int tolerance)
{
    return std::abs(qRed(pixel) - qRed(wanted)) <= tolerance && std::abs(qGreen(pixel) - qGreen(wanted)) <= tolerance
           && std::abs(qBlue(pixel) - qBlue(wanted)) <= tolerance;
}

// Pixels of that colour inside the widget's rectangle of a grab of `root`.
int countColour(const QImage &picture, const QWidget *root, const QWidget *widget, QRgb colour, int tolerance = 24)
{
    // Widget geometry is in logical units but the picture is in device pixels. At a ratio of 2, a
    // 90 x 60 widget at (100, 50) covers x 200 to 379 and y 100 to 219.
    const double scale = picture.devicePixelRatio();
    const QRect area(widget->mapTo(root, QPoint(0, 0)) * scale, widget->size() * scale);
    int count = 0;
    // The bounds are clamped to the picture, so a widget reaching past its edge is counted only
    // where pixels exist. QRect's right and bottom are the last pixels inside, hence the inclusive
    // comparisons.
    for (int y = std::max(0, area.top()); y <= std::min(picture.height() - 1, area.bottom()); ++y)
        for (int x = std::max(0, area.left()); x <= std::min(picture.width() - 1, area.right()); ++x)
            count += near(picture.pixel(x, y), colour, tolerance);
    return count;
}

class ProfilesScreenshots : public ProfilesTabTest, public ::testing::WithParamInterface<AppLanguage>
{
protected:
    // Fonts and language are in place before a test body opens the screen, so the widgets are
    // built with both.
    void SetUp() override
    {
        loadAppFonts();
        settings.setLanguage(GetParam());
    }

    bool japanese() const { return GetParam() == AppLanguage::japanese; }
    QString text(const char *english, const char *japaneseText) const
    {
        return japanese() ? QString::fromUtf8(japaneseText) : QString::fromUtf8(english);
    }

    // Creates the folder when needed. The language suffix keeps the second run from overwriting
    // the first run's pictures.
    QString path(const QString &name) const
    {
        const QString folder = QStringLiteral(BRUNELD_BINARY_DIR "/screenshots");
        QDir().mkpath(folder);
        return folder + QLatin1Char('/') + name + (japanese() ? QStringLiteral("-ja.png") : QStringLiteral("-en.png"));
    }

    // Call this only once the tab is open, since it uses the screen's backdrop. Freezing the
    // backdrop at a fixed point keeps its motion out of the picture, and the manual clock moves on
    // by a second, which tests that depend on timers must allow for.
    QImage grabWindow()
    {
        RichBackdropParts::freezeAt(*screen->findChild<RichBackdrop *>(), 0.35);
        timers.advance(1s); // every fade and look change at its end
        settleEvents();
        return window->grab().toImage();
    }

    // Glyph checks on tile texts use this font, not one read from the tile, so a change to the
    // tile's own label font has to be repeated here.
    QFont tileLabelFont() const
    {
        QFont font = AppTheme::font(TextStyle::labelMedium);
        font.setWeight(QFont::Bold);
        font.setPixelSize(11);
        return font;
    }
};

TEST_P(ProfilesScreenshots, TheProfilesTab)
{
    // The seed workspace: the profiles a first start shows.
    openTab({1440, 900});
    // Tap preview is switched off first so that the click on a tile below selects it without
    // running its action.
    click(grid().tapPreviewToggle());
    // Takes the first filled tile shown, so the test does not depend on which slots the seed
    // profile fills.
    int selected = -1;
    for (GridTile *shown : grid().shownTiles())
        if (selected < 0 && !shown->inputs().isEmpty)
            selected = shown->inputs().slot;
    click(tile(selected));
    const QImage picture = grabWindow();
    EXPECT_TRUE(picture.save(path(QStringLiteral("profiles"))));

    EXPECT_GT(countColour(picture, window.get(), tile(selected), 0xFF00A7A0), 100) << "the teal selection border";
    EXPECT_EQ(paneKey(), QStringLiteral("settings"));
    EXPECT_TRUE(topBar()->isVisible());
    const QLabel *name = topBar()->findChild<QLabel *>(QStringLiteral("selectedProfileName"));
    ASSERT_NE(name, nullptr);
    expectRealGlyphs(name->text(), name->font()); // the seed names are Japanese in both languages
    expectRealGlyphs(GridTileParts::labelLines(*tile(selected)).join(QString()), tileLabelFont());
    if (japanese())
        expectRealGlyphs(grid().expandToggle()->text(), grid().expandToggle()->font());
    EXPECT_EQ(grid().expandToggle()->text(), text("Expand Mode", "拡張モード"));
}

TEST_P(ProfilesScreenshots, GridLooks)
{
    // The folder is deleted with this object, so it is declared at test scope to keep the badge
    // file there while the tile shows it.
    QTemporaryDir pictures;
    const QString picturePath = pictures.filePath(QStringLiteral("badge.png"));
    QImage badge(64, 64, QImage::Format_ARGB32);
    badge.fill(Qt::transparent);
    {
        // The inner block ends the painter before the badge is saved.
        QPainter painter(&badge);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(QColor(0xFF, 0xB3, 0x00));
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(4, 4, 56, 56);
    }
    ASSERT_TRUE(badge.save(picturePath));

    ActionDefinition subtitled = action("sub", japanese() ? "録画" : "Record");
    subtitled.subtitle = japanese() ? "画面を録画します" : "Starts the screen recording";
    ActionDefinition picture = action("pic", japanese() ? "写真" : "Picture");
    picture.imagePath = picturePath.toStdString();
    picture.payload["imageTintMode"] = "original";
    // A duration of 1 lets the single one-second step of the clock below finish this timer.
    const ActionDefinition timer =
        action("tea", japanese() ? "お茶" : "Tea", ActionKind::timer, {{"duration", 1}, {"resetMode", "tap"}});
    ActionDefinition big = spanned(action("big", japanese() ? "大きなボタン" : "Big button"), 2, 2);
    big.subtitle = japanese() ? "二行二列" : "Two by two";
    big.accentValue = 0xFF7E57C2;
    // The list is padded to 15 slots, the full 3 x 5 grid. The big tile at slot 5 spans 2 x 2 and
    // so covers slots 5, 6, 10 and 11, while slot 4 stays empty for the checks on an empty tile.
    useProfiles({profile(
        "looks", 3, 5,
        {{0, action("copy", japanese() ? "コピー" : "Copy")}, {1, subtitled}, {2, picture}, {3, timer}, {5, big}},
        15)});
    openTab({1440, 900});
    runTask(host->executeActionById("tea", std::string("looks")));
    timers.advance(1s);
    settleEvents();
    ASSERT_TRUE(tile(3)->inputs().finishedTimer);

    click(grid().tapPreviewToggle());
    // Expand mode goes on before the big tile is selected, so that the picture includes its expand
    // buttons.
    click(grid().expandToggle());
    click(tile(5));
    click(menuButtonOf(tile(5)));
    QMenu *menu = grid().openMenu();
    ASSERT_NE(menu, nullptr);
    // Another window showing closes the menu: what it offers is read now.
    const QStringList entries = menuTexts(menu);
    const QFont menuFont = menu->font();

    QImage shot = grabWindow();
    // Menus are windows of their own: drawn in where they opened.
    {
        QPainter painter(&shot);
        // The shot carries its device pixel ratio, so the painter works in logical units and the
        // menu's position needs no scaling.
        const QPoint at = window->mapFromGlobal(menu->pos());
        painter.drawPixmap(at, menu->grab());
    }
    // Sizes the grid never makes (its cells are at least 68 x 60): the icon-only and tight tiles.
    QWidget strip;
    AppTheme::apply(strip);
    strip.setStyleSheet(QStringLiteral("background: #161A1D;"));
    strip.resize(300, 90);
    // Both tiles are children of the strip and live on the stack. Declared after it, they are
    // destroyed first and leave their parent; in the reverse order the strip would delete them as
    // well.
    GridTile iconOnly(scope, {}, &strip);
    iconOnly.setGeometry(10, 20, 90, 50);
    iconOnly.setInputs(
        {.action = action("io", "Icon"), .isEmpty = false, .assigned = true, .accent = QColor(0x4F, 0xC3, 0xF7)});
    GridTile tight(scope, {}, &strip);
    tight.setGeometry(120, 15, 70, 60);
    tight.setInputs({.action = action("t", japanese() ? "狭いタイル" : "Tight tile"),
                     .isEmpty = false,
                     .assigned = true,
                     .accent = QColor(0x66, 0xBB, 0x6A)});
    strip.show();
    settleEvents();
    EXPECT_TRUE(GridTileParts::sizeClass(iconOnly).iconOnly);
    {
        // The shot's height is in device pixels and the strip's is logical, so only the latter is
        // scaled. At a ratio of 2, a shot 1800 pixels high and the strip of 90 give 1980, and the
        // strip is painted at logical y 900.
        QImage combined(shot.width(), shot.height() + int(strip.height() * shot.devicePixelRatio()), shot.format());
        combined.setDevicePixelRatio(shot.devicePixelRatio());
        combined.fill(QColor(0x16, 0x1A, 0x1D));
        QPainter painter(&combined);
        painter.drawImage(QPoint(0, 0), shot);
        painter.drawPixmap(QPoint(0, int(shot.height() / shot.devicePixelRatio())), strip.grab());
        painter.end();
        EXPECT_TRUE(combined.save(path(QStringLiteral("grid-looks"))));
    }

    EXPECT_GT(countColour(shot, window.get(), tile(5), 0xFF00A7A0), 100) << "the teal selection border";
    // A single match fails this check, so the tolerance is 10 instead of 24 to keep merely similar
    // colours from counting.
    EXPECT_EQ(countColour(shot, window.get(), tile(0), 0xFF00A7A0, 10), 0) << "unselected tiles have none";
    // The finished timer is red-tinted: red leads in its middle.
    {
        const double scale = shot.devicePixelRatio();
        // The sample lies 12 units from the left edge and 16 above the bottom, scaled because
        // pixelColor counts device pixels.
        const QPoint middle = tile(3)->mapTo(window.get(), QPoint(12, tile(3)->height() - 16)) * scale;
        const QColor pixel = shot.pixelColor(middle);
        // The margin of 8 keeps a grey or nearly grey pixel from passing as red.
        EXPECT_GT(pixel.red(), pixel.green() + 8) << pixel.name().toStdString();
    }
    EXPECT_TRUE(grid().expandButton("expandRight")->isVisible());
    EXPECT_FALSE(GridTileParts::subtitleLines(*tile(1)).isEmpty());
    EXPECT_FALSE(menuButtonOf(tile(4))->isVisibleTo(tile(4))) << "empty: no menu";
    EXPECT_EQ(entries.first(), text("Edit", "編集"));
    expectRealGlyphs(GridTileParts::labelLines(*tile(5)).join(QString()), tileLabelFont());
    if (japanese()) {
        for (const QString &entry : entries)
            expectRealGlyphs(entry, menuFont);
        expectRealGlyphs(tile(4)->inputs().emptyLabel, tileLabelFont());
        EXPECT_EQ(tile(4)->inputs().emptyLabel, QStringLiteral("空き"));
    }
}

TEST_P(ProfilesScreenshots, GridWithLiveTiles)
{
    // The server is local to the test and lives to its end, so the price tile can fetch from it
    // throughout. The yen sign and comma in the reply also feed the glyph check at the end.
    LocalHttpServer server;
    server.route("/price", {.body = "<div class='price'>¥38,420</div>"});
    const ActionDefinition wheel =
        spanned(action("dial", japanese() ? "音量ダイヤル" : "Volume dial", ActionKind::keyLogic,
                       {{"controlSurface", "wheel"}, {"clockwiseActionId", "copy"}}),
                2, 2);
    const ActionDefinition stick = spanned(action("stick", japanese() ? "カメラ操作" : "Camera stick",
                                                  ActionKind::keyLogic, {{"controlSurface", "stick3d"}}),
                                           1, 2);
    const ActionDefinition tea = action("tea", japanese() ? "お茶タイマー" : "Tea timer", ActionKind::timer,
                                        {{"duration", 1}, {"resetMode", "tap"}});
    const ActionDefinition pasta =
        action("pasta", japanese() ? "パスタ" : "Pasta", ActionKind::timer, {{"duration", 540}});
    const ActionDefinition news =
        spanned(action("news", japanese() ? "ニュース" : "Headlines", ActionKind::lcdTicker,
                       {{"text", japanese() ? "株価上昇||新製品発表||明日は晴れ"
                                            : "Markets up||New release out||Sunny tomorrow"}}),
                2, 1);
    const ActionDefinition price =
        action("price", japanese() ? "株価" : "Stock price", ActionKind::scraping,
               {{"url", server.url("/price").toStdString()}, {"selector", ".price"}, {"refreshSeconds", 60}});
    // The spans fit without overlap in five columns: the wheel covers slots 0, 1, 5 and 6, the
    // stick 2 and 7, and the news 8 and 9. An action put into a covered slot would clash with
    // them.
    useProfiles({profile("live", 3, 5,
                         {{0, wheel},
                          {2, stick},
                          {3, tea},
                          {4, pasta},
                          {8, news},
                          {10, price},
                          {11, action("copy", japanese() ? "コピー" : "Copy")}},
                         15)});
    openTab({1440, 900});
    click(grid().tapPreviewToggle()); // selecting must not run anything here
    runTask(host->executeActionById("tea", std::string("live")));
    timers.advance(1s);
    settleEvents();
    timers.advance(1s);
    // Searches the shown tiles afresh on each call, so no pointer is kept between polls. The
    // result is null when the tile isn't shown or has no live content.
    const auto liveOf = [&](const std::string &id) -> LiveTileContent * {
        for (GridTile *shown : grid().shownTiles())
            if (shown->inputs().action.id == id)
                return liveContentOf(shown);
        return nullptr;
    };
    // The price arrives asynchronously, so the test polls until the tile has a value. A null from
    // `liveOf` stays null through the cast and simply means another try.
    ASSERT_TRUE(waitUntil([&] {
        auto *scraping = dynamic_cast<ScrapingTile *>(liveOf("price"));
        return scraping && !ScrapingTileParts::value(*scraping).isEmpty();
    }));

    // A set counts the tea and pasta timers once, so six live tiles give five kinds. The plain
    // copy action adds none.
    std::set<LiveTileKind> kinds;
    for (GridTile *shown : grid().shownTiles())
        if (liveContentOf(shown))
            kinds.insert(liveContentOf(shown)->kind());
    EXPECT_EQ(kinds, (std::set<LiveTileKind>{LiveTileKind::wheel, LiveTileKind::stick, LiveTileKind::timer,
                                             LiveTileKind::lcdTicker, LiveTileKind::scraping}));
    const QImage shot = grabWindow();
    EXPECT_TRUE(shot.save(path(QStringLiteral("grid-live"))));
    const GridTile *teaTile = nullptr;
    for (GridTile *shown : grid().shownTiles())
        if (shown->inputs().action.id == "tea")
            teaTile = shown;
    ASSERT_NE(teaTile, nullptr);
    // `grabWindow` has moved the clock on by one more second, so this also shows that the finished
    // look lasts until the picture is taken.
    EXPECT_TRUE(teaTile->inputs().finishedTimer);
    if (japanese()) {
        expectRealGlyphs(QStringLiteral("音量ダイヤルカメラ操作お茶タイマーニュース株価上昇"), tileLabelFont());
        expectRealGlyphs(QStringLiteral("¥38,420"), tileLabelFont());
    }
}

// The bar that offers to undo a replace, and the profile dialog at the size the editor is used at.
TEST_P(ProfilesScreenshots, TheReplacedBarAndTheProfileDialog)
{
    // Actions fill slots 0 to 11 of 15. That leaves slot 13 empty for opening the library and slot
    // 0 occupied, so dropping a card there replaces something.
    std::map<int, ActionDefinition> slots;
    for (int i = 0; i < 12; ++i)
        slots[i] = action("a" + std::to_string(i), "Action " + std::to_string(i));
    useProfiles({profile("p1", 3, 5, slots, 15)});
    openTab({1590, 950});
    click(grid().tapPreviewToggle()); // selecting must not run anything here
    click(tile(13));                  // an empty slot: the library shows
    timers.advance(300ms);
    settleEvents();
    // Takes the first visible card, as the mouse events below need one that is on screen.
    ActionLibraryCard *card = nullptr;
    for (ActionLibraryCard *each : LibraryOnScreen(inspectPane()).cards())
        if (!card && each->isVisible())
            card = each;
    ASSERT_NE(card, nullptr);
    const QPoint grab(30, 30);
    QTest::mousePress(card, Qt::LeftButton, {}, grab);
    // The move goes 6 pixels beyond Qt's drag distance so that it counts as a drag and not a
    // click. Press, move past the threshold, move over the tile and release must keep this order.
    QTest::mouseMove(card, grab + QPoint(QApplication::startDragDistance() + 6, 0));
    QTest::mouseMove(tile(0), tile(0)->rect().center());
    QTest::mouseRelease(tile(0), Qt::LeftButton, {}, tile(0)->rect().center());
    settleEvents();
    MessageBar *bar = MessageBar::current(tab);
    ASSERT_NE(bar, nullptr);
    // The steps of `grabWindow` are repeated without its one-second advance, so the message bar is
    // pictured at the moment the drop left it.
    RichBackdropParts::freezeAt(*screen->findChild<RichBackdrop *>(), 0.35);
    settleEvents();
    const QImage withBar = window->grab().toImage();
    EXPECT_TRUE(withBar.save(path(QStringLiteral("replaced-bar"))));
    // The action's label is the test's own data and stays "Action 0" in both languages; only the
    // sentence around it is translated.
    EXPECT_EQ(bar->text(), text("Replaced \"Action 0\".", "「Action 0」を置き換えました。"));
    expectRealGlyphs(bar->text(), bar->font());

    // The profile is read from the host again, so the dialog opens on it as it stands after the
    // replacement.
    showProfileEditorDialog(window.get(), scope, stored("p1"));
    settleEvents();
    EXPECT_TRUE(window->grab().toImage().save(path(QStringLiteral("profile-dialog-1590x950"))));
}

INSTANTIATE_TEST_SUITE_P(Languages, ProfilesScreenshots, ::testing::Values(AppLanguage::english, AppLanguage::japanese),
                         [](const ::testing::TestParamInfo<AppLanguage> &row) {
                             // The returned word becomes part of the test's name, where GoogleTest
                             // accepts only letters, digits and underscores, and it must differ
                             // for each language.
                             return row.param == AppLanguage::japanese ? std::string("japanese")
                                                                       : std::string("english");
                         });

} // namespace
} // namespace bruneld::test
