// The live tiles and deck tiles keep their drawing as pictures between paints. A tile that was
// painted, then changed (size, accent, state), must show what a new tile with the same inputs
// shows on its first paint: otherwise a picture went stale.

#include "features/host/presentation/deck/desktop_fullscreen_tile.h"
#include "features/host/presentation/live_tiles/scraping_tile.h"
#include "features/host/presentation/live_tiles/stick_tile.h"
#include "features/host/presentation/live_tiles/stick_tile_parts.h"
#include "features/host/presentation/live_tiles/timer_tile.h"
#include "features/host/presentation/live_tiles/wheel_tile.h"
#include "features/host/presentation/live_tiles/wheel_tile_parts.h"

#include "app/app_fonts.h"
#include "features/host/presentation/live_tiles/live_tile_fixture.h"
#include "support/image_difference.h"

#include <QImage>

#include <cstdlib>
#include <functional>

namespace bruneld::test {
namespace {

using namespace std::chrono_literals;

// Translucent layers composed in a transparent picture round slightly differently from the same
// layers composed in place; a stale picture differs by far more.
constexpr int tolerance = 4;

using test::largestDifference;

QImage picture(QWidget *widget)
{
    // As the window paints it: at its offset within the window, on the window's background.
    return widget->window()->grab(QRect(widget->mapTo(widget->window(), QPoint(0, 0)), widget->size())).toImage();
}

const QColor teal(0x00, 0xA7, 0xA0);
// The new tiles stand beside the reused one (at 10, 10), whole pixels away.
const QPoint beside(300, 10);
const QColor amber(0xE1, 0xA1, 0x3C);

class LiveTilePictureTest : public LiveTileTest
{
protected:
    void SetUp() override { loadAppFonts(); }
    LiveTileInputs keyLogic(const char *surface, QColor accent, bool compact = false)
    {
        return {.action = {.id = "dial",
                           .label = "Dial",
                           .kind = ActionKind::keyLogic,
                           .iconCodePoint = 0xE5D5,
                           .payload = Json{{"controlSurface", surface}}},
                .accent = accent,
                .compact = compact};
    }

    // The reused tile, painted before each change, against a new tile brought to the same inputs.
    template <typename Tile>
    void expectFreshPictures(LiveTileKind kind, const char *surface, const std::function<void(Tile *)> &hold)
    {
        Tile *reused = makeTile<Tile>(kind, keyLogic(surface, teal), {200, 200});
        ASSERT_TRUE(reused);
        picture(reused);
        const auto compare = [&](const char *change, const LiveTileInputs &inputs, QSize size,
                                 const std::function<void(Tile *)> &bring) {
            reused->setInputs(inputs);
            reused->resize(size);
            if (bring)
                bring(reused);
            // A look that stays is drawn from the whole kept picture from its second paint on.
            picture(reused);
            const QImage shown = picture(reused);
            std::unique_ptr<Tile> fresh(makeTile<Tile>(kind, inputs, size));
            ASSERT_TRUE(fresh);
            fresh->move(beside);
            if (bring)
                bring(fresh.get());
            EXPECT_LE(largestDifference(shown, picture(fresh.get())), tolerance) << surface << ": " << change;
            if (held.size() == 2) {
                EXPECT_LE(largestDifference(held[0], held[1]), tolerance) << surface << ": " << change << ", held";
            }
            held.clear();
            // The reused tile's picture of that state serves the next comparison's start.
            picture(reused);
        };
        compare("accent", keyLogic(surface, amber), {200, 200}, nullptr);
        compare("size", keyLogic(surface, amber), {170, 230}, nullptr);
        compare("compact", keyLogic(surface, amber, true), {120, 130}, nullptr);
        // Held: lights up, the dial turned or the knob pushed; then let go and back at rest.
        compare("held", keyLogic(surface, amber), {200, 200}, hold);
        delete reused;
    }

    // What the hold showed while held: the reused tile's, then the new one's.
    std::vector<QImage> held;
};

TEST_F(LiveTilePictureTest, WheelAndStickFollowSizeAccentAndState)
{
    expectFreshPictures<WheelTile>(LiveTileKind::wheel, "wheel", [this](WheelTile *wheel) {
        const QPoint centre = wheel->squareRect().center().toPoint();
        QTest::mousePress(wheel, Qt::LeftButton, {}, centre + QPoint(40, 0));
        QTest::mouseMove(wheel, centre + QPoint(0, 40));
        timers.advance(100ms);
        held.push_back(picture(wheel));
        QTest::mouseRelease(wheel, Qt::LeftButton, {}, centre + QPoint(0, 40));
        timers.advance(2s);
        ASSERT_NE(WheelTileParts::rotation(*wheel), 0);
    });
    expectFreshPictures<StickTile>(LiveTileKind::stick, "stick3d", [this](StickTile *stick) {
        const QPoint centre = stick->squareRect().center().toPoint();
        QTest::mousePress(stick, Qt::LeftButton, {}, centre);
        QTest::mouseMove(stick, centre + QPoint(30, -30));
        timers.advance(300ms);
        ASSERT_EQ(StickTileParts::activeTrigger(*stick), "upRight");
        held.push_back(picture(stick));
        QTest::mouseRelease(stick, Qt::LeftButton, {}, centre + QPoint(30, -30));
        timers.advance(2s);
        EXPECT_GT(largestDifference(held.back(), picture(stick)), tolerance) << "the held pad shows its direction";
    });
}

TEST_F(LiveTilePictureTest, TimerRingFollowsItsState)
{
    const ActionDefinition tea{
        .id = "tea", .label = "Tea", .kind = ActionKind::timer, .payload = Json{{"duration", 60}}};
    const auto inputs = [&](Json runtime, QColor accent, bool compact) {
        Json merged = tea.payload;
        merged.update(runtime);
        return LiveTileInputs{.action = tea, .accent = accent, .compact = compact, .timerPayload = merged};
    };
    auto *reused = makeTile<TimerTile>(LiveTileKind::timer, inputs(Json::object(), teal, false), {160, 170});
    ASSERT_TRUE(reused);
    picture(reused);
    picture(reused);
    const struct
    {
        const char *change;
        LiveTileInputs inputs;
        QSize size;
    } rows[] = {
        {"accent", inputs(Json::object(), amber, false), {160, 170}},
        {"running", inputs({{"runtimeRemainingSeconds", 45}, {"runtimeIsRunning", true}}, amber, false), {160, 170}},
        {"finished", inputs({{"runtimeRemainingSeconds", 0}, {"runtimeIsFinished", true}}, amber, false), {160, 170}},
        {"compact and moved by a fraction",
         inputs({{"runtimeRemainingSeconds", 0}, {"runtimeIsFinished", true}}, amber, true),
         {121, 133}},
    };
    for (const auto &row : rows) {
        reused->setInputs(row.inputs);
        reused->resize(row.size);
        std::unique_ptr<TimerTile> fresh(makeTile<TimerTile>(LiveTileKind::timer, row.inputs, row.size));
        ASSERT_TRUE(fresh);
        fresh->move(beside);
        // The reused ring eases towards its new state; the new one starts from empty.
        timers.advance(2s);
        // A ring that stays is drawn from the whole kept picture from its second paint on.
        picture(reused);
        EXPECT_LE(largestDifference(picture(reused), picture(fresh.get())), tolerance) << row.change;
    }
}

TEST_F(LiveTilePictureTest, ScrapingTileFollowsItsInputsAndSize)
{
    // Unconfigured: nothing is fetched, the icon and the status line show.
    const auto inputs = [](std::string label, QColor accent, bool compact) {
        return LiveTileInputs{
            .action = {.id = "price", .label = std::move(label), .kind = ActionKind::scraping, .iconCodePoint = 0xE8B8},
            .accent = accent,
            .compact = compact};
    };
    auto *reused = makeTile<ScrapingTile>(LiveTileKind::scraping, inputs("Price", teal, false), {180, 160});
    ASSERT_TRUE(reused);
    picture(reused);
    picture(reused);
    const struct
    {
        const char *change;
        LiveTileInputs inputs;
        QSize size;
    } rows[] = {
        {"accent", inputs("Price", amber, false), {180, 160}},
        {"label", inputs("Stock price", amber, false), {180, 160}},
        {"size", inputs("Stock price", amber, false), {150, 120}},
        {"compact", inputs("Stock price", amber, true), {90, 70}},
    };
    for (const auto &row : rows) {
        reused->setInputs(row.inputs);
        reused->resize(row.size);
        std::unique_ptr<ScrapingTile> fresh(makeTile<ScrapingTile>(LiveTileKind::scraping, row.inputs, row.size));
        ASSERT_TRUE(fresh);
        fresh->move(beside);
        picture(reused);
        EXPECT_LE(largestDifference(picture(reused), picture(fresh.get())), tolerance) << row.change;
    }
}

TEST_F(LiveTilePictureTest, DeckTileFollowsItsActionAndSize)
{
    const auto action = [](std::string label, std::int64_t accent, bool enabled = true) {
        return ActionDefinition{.id = "save",
                                .label = std::move(label),
                                .subtitle = "Writes the file",
                                .iconCodePoint = 0xE161,
                                .accentValue = accent,
                                .isEnabled = enabled,
                                .payload = Json{{"value", "ctrl+s"}}};
    };
    auto *reused = new DesktopDeckTile(scope, window.get());
    reused->setTile(action("Save", 0xFF00A7A0), false, "prof", std::nullopt);
    reused->setGeometry(10, 10, 160, 150);
    reused->show();
    picture(reused);
    const struct
    {
        const char *change;
        ActionDefinition action;
        QSize size;
    } rows[] = {
        {"accent", action("Save", 0xFFE1A13C), {160, 150}},
        {"label", action("Save all", 0xFFE1A13C), {160, 150}},
        {"size class", action("Save all", 0xFFE1A13C), {80, 70}},
        {"emptied", action("Save all", 0xFFE1A13C, false), {80, 70}},
    };
    for (const auto &row : rows) {
        reused->setTile(row.action, false, "prof", std::nullopt);
        reused->resize(row.size);
        std::unique_ptr<DesktopDeckTile> fresh(new DesktopDeckTile(scope, window.get()));
        fresh->setTile(row.action, false, "prof", std::nullopt);
        fresh->setGeometry(QRect(beside, row.size));
        fresh->show();
        // The reused tile's look eases over 220 ms.
        timers.advance(300ms);
        EXPECT_LE(largestDifference(picture(reused), picture(fresh.get())), tolerance) << row.change;
        picture(reused);
    }
}

} // namespace
} // namespace bruneld::test
