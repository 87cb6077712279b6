// Pictures of the full-window deck for review, in both languages, under build/screenshots/:
// every live tile kind, two pages and a finished timer. Checked for what they must show.

#include "app/app_fonts.h"
#include "features/host/presentation/deck/desktop_fullscreen_grid.h"
#include "features/host/presentation/deck/desktop_fullscreen_grid_parts.h"
#include "features/host/presentation/deck/desktop_fullscreen_tile.h"
#include "features/host/presentation/deck/desktop_fullscreen_tile_parts.h"
#include "features/host/presentation/deck/desktop_fullscreen_view.h"
#include "features/host/presentation/live_tiles/scraping_tile.h"
#include "features/host/presentation/live_tiles/scraping_tile_parts.h"
#include "test_paths.h"

#include "features/host/presentation/deck/fullscreen_parts.h"
#include "features/host/presentation/host_screen_fixture.h"
#include "support/glyph_check.h"
#include "support/language_param.h"
#include "support/live_content_of.h"
#include "support/local_http_server.h"

#include <QDir>

#include <set>

namespace bruneld::test {
namespace {

using namespace std::chrono_literals;

// Fills the fields that the tiles of this deck need. A subtitle has no parameter and is set
// afterwards on the one action that has it.
ActionDefinition action(std::string id, std::string label, ActionKind kind, std::int64_t icon, std::int64_t accent,
                        Json payload)
{
    return {.id = std::move(id),
            .label = std::move(label),
            .kind = kind,
            .iconCodePoint = icon,
            .accentValue = accent,
            .payload = std::move(payload)};
}

class DeckScreenshots : public HostScreenTest, public ::testing::WithParamInterface<AppLanguage>
{
protected:
    // Fonts and language are set before a test opens the screen, so its first layout already uses
    // them. The route answers with one element that matches the price tile's selector.
    void SetUp() override
    {
        loadAppFonts();
        settings.setLanguage(GetParam());
        startHosting();
        server.route("/price", {.body = "<div class='price'>¥38,420</div>"});
    }
    QString path() const
    {
        const QString folder = QStringLiteral(BRUNELD_BINARY_DIR "/screenshots");
        // QImage::save() creates no directories, so the folder has to exist first. mkpath() also
        // succeeds when it is already there.
        QDir().mkpath(folder);
        return folder
               + (GetParam() == AppLanguage::japanese ? QStringLiteral("/deck-ja.png")
                                                      : QStringLiteral("/deck-en.png"));
    }
    bool japanese() const { return GetParam() == AppLanguage::japanese; }

    // A member, so it keeps answering for the whole test while the price tile fetches from it.
    LocalHttpServer server;
};

TEST_P(DeckScreenshots, EveryLiveKindTwoPagesAndAFinishedTimer)
{
    const std::string ja = japanese() ? "ja" : "en";
    // A disabled action without a label, used to fill a cell. An action's place in the list is its
    // cell: the dial in cell 0 is two rows high and also covers cell 5, which is where this one
    // stands.
    const ActionDefinition covered{.id = "covered", .kind = ActionKind::toggle, .isEnabled = false};
    std::vector<ActionDefinition> actions = {
        action("dial", japanese() ? "音量ダイヤル" : "Volume dial", ActionKind::keyLogic, 0xE6C5, 0xFF326DFF,
               {{"controlSurface", "wheel"}, {"rowSpan", 2}, {"clockwiseActionId", "save"}}),
        action("tea", japanese() ? "お茶タイマー" : "Tea timer", ActionKind::timer, 0xE178, 0xFF19A96B,
               {{"duration", 1}, {"resetMode", "tap"}}),
        action("pasta", japanese() ? "パスタ" : "Pasta", ActionKind::timer, 0xE325, 0xFFE1A13C, {{"duration", 540}}),
        action("news", japanese() ? "ニュース" : "Headlines", ActionKind::lcdTicker, 0xE544, 0xFF00A7A0,
               {{"text",
                 japanese() ? "株価上昇||新製品発表||明日は晴れ" : "Markets up||New release out||Sunny tomorrow"}}),
        action("stick", japanese() ? "カメラ操作" : "Camera stick", ActionKind::keyLogic, 0xE130, 0xFF7C3AED,
               {{"controlSurface", "stick3d"}, {"rowSpan", 2}}),
        covered,
        action("save", japanese() ? "保存" : "Save", ActionKind::keystroke, 0xF334, 0xFF0E6D6B, {{"value", "ctrl+s"}}),
        action("price", japanese() ? "株価" : "Stock price", ActionKind::scraping, 0xE4F0, 0xFFD75A44,
               {{"url", server.url("/price").toStdString()}, {"selector", ".price"}, {"refreshSeconds", 60}}),
        action("undo", japanese() ? "元に戻す" : "Undo", ActionKind::keystroke, 0xF46F, 0xFF1456D9,
               {{"value", "ctrl+z"}}),
    };
    // Index 6 is the save action, counting the covered filler at 5. Inserting an action before it
    // means changing this number.
    actions[6].subtitle = "Ctrl+S";
    // Fills the first page up to 3 x 5 = 15 cells. Nine actions exist by now, so the fillers are
    // empty-slot-9 to empty-slot-14; number 9 lies under the lower half of the two-row stick.
    while (actions.size() < 15)
        actions.push_back(ActionDefinition{
            .id = "empty-slot-" + std::to_string(actions.size()), .kind = ActionKind::toggle, .isEnabled = false});
    // Index 15 is the first cell of a second page, which is what brings up the page bar and two
    // chips.
    actions.push_back(action("next", japanese() ? "次のページ" : "Next page", ActionKind::keystroke, 0xE09B, 0xFF326DFF,
                             {{"value", "pagedown"}}));
    Profile profile{.id = "prof-deck",
                    .name = japanese() ? "配信デッキ" : "Streaming deck",
                    .actions = actions,
                    .gridRows = 3,
                    .gridColumns = 5,
                    .focusBeforeAction = false};
    runTask(host->addProfile(profile));
    runTask(host->setActiveProfile("prof-deck"));
    // Set before the screen opens, so that the deck is there when it is searched for below.
    settings.setDesktopFullscreen(true);
    openScreen({1280, 820});
    DesktopFullscreenView *deck = screen->findChild<DesktopFullscreenView *>();
    ASSERT_NE(deck, nullptr);

    // Finish the short timer; let the scraping tile fetch.
    runTask(host->executeActionById("tea", std::string("prof-deck")));
    // The tea timer lasts one second on the test's own clock, so advancing it ends the timer
    // without a real wait.
    timers.advance(1s);
    settleEvents();
    timers.advance(1s);
    // Searches anew on each call, so no tile pointer is held while events run. The result is null
    // when no tile on the shown page has the id.
    const auto tileOf = [&](const std::string &id) -> DesktopDeckTile * {
        for (DesktopDeckTile *tile : DesktopFullscreenGridParts::tiles(*fullscreenGridOf(deck)))
            if (DesktopDeckTileParts::action(*tile).id == id)
                return tile;
        return nullptr;
    };
    // Unlike the timer, the fetch goes over a real local connection, and advancing the test clock
    // does not finish it. The loop therefore waits for the price text as well as the finished
    // timer.
    ASSERT_TRUE(waitUntil([&] {
        auto *scraping = tileOf("price") ? dynamic_cast<ScrapingTile *>(liveContentOf(tileOf("price"))) : nullptr;
        return scraping && !ScrapingTileParts::value(*scraping).isEmpty()
               && DesktopDeckTileParts::isFinishedTimer(*tileOf("tea"));
    }));
    // Let the lights and the fades come to rest.
    timers.advance(1s);
    settleEvents();

    // A set, so the two timers count once. Tiles without live content, such as the hotkeys and the
    // fillers, add nothing.
    std::set<LiveTileKind> kinds;
    for (DesktopDeckTile *tile : DesktopFullscreenGridParts::tiles(*fullscreenGridOf(deck)))
        if (liveContentOf(tile))
            kinds.insert(liveContentOf(tile)->kind());
    EXPECT_EQ(kinds, (std::set<LiveTileKind>{LiveTileKind::wheel, LiveTileKind::stick, LiveTileKind::timer,
                                             LiveTileKind::lcdTicker, LiveTileKind::scraping}));
    EXPECT_TRUE(DesktopDeckTileParts::isFinishedTimer(*tileOf("tea")));
    // Pasta was not started, which shows that the finished state belongs to one tile and not to
    // timers in general.
    EXPECT_FALSE(DesktopDeckTileParts::isFinishedTimer(*tileOf("pasta")));
    EXPECT_TRUE(fullscreenPageBarOf(deck)->isVisible());
    EXPECT_EQ(fullscreenChipsOf(deck).size(), 2);
    EXPECT_EQ(fullscreenExitOf(deck)->text(), japanese() ? QStringLiteral("解除 (Esc)") : QStringLiteral("Exit (Esc)"));
    // A font that lacks these characters would still produce a picture, only with placeholder
    // boxes, and the other checks would not notice.
    if (japanese()) {
        expectRealGlyphs(QString::fromStdString(profile.name), deck->font());
        expectRealGlyphs(QStringLiteral("お茶タイマー完了"), deck->font());
    }

    const QImage picture = window->grab().toImage();
    ASSERT_FALSE(picture.isNull());
    EXPECT_TRUE(picture.save(path()));
    // The finished timer's tile is washed red: its middle is redder than it is blue.
    const QRect teaRect(tileOf("tea")->mapTo(window.get(), QPoint(0, 0)), tileOf("tea")->size());
    // The point lies 12 pixels in from the left edge at half height, away from the icon and label.
    // Tea's accent, 19A96B, has red 25 and blue 107, so its ordinary tint would lean to blue; red
    // above blue means the wash is there.
    const QColor wash = picture.pixelColor(teaRect.topLeft() + QPoint(12, teaRect.height() / 2));
    EXPECT_GT(wash.red(), wash.blue());
}

// Each language is a separate test with its own fixture and picture file, so one can fail without
// hiding the other.
INSTANTIATE_TEST_SUITE_P(Languages, DeckScreenshots, ::testing::Values(AppLanguage::english, AppLanguage::japanese),
                         languageParamName);

} // namespace
} // namespace bruneld::test
