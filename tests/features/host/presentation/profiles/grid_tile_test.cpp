// A grid tile's cached drawing (its own picture over the shared frame) against drawing it
// afresh, across every input the pictures are keyed on, so a cache cannot go stale unseen.

#include "features/host/presentation/profiles/grid_tile.h"
#include "features/host/presentation/profiles/grid_tile_parts.h"

#include "app/app_fonts.h"
#include "features/host/presentation/profiles/grid_tile_frame.h"
#include "features/host/presentation/tiles/tile_look.h"
#include "features/host/view_models/slot_grid.h"
#include "shared/runtime/timer_source.h"
#include "state/app_state_scope.h"

#include <gtest/gtest.h>

#include <QPainter>

#include <chrono>
#include <functional>

namespace bruneld {
namespace {

using namespace std::chrono_literals;

// The largest difference of any channel of any pixel; the size must match.
int largestDifference(const QImage &a, const QImage &b)
{
    // 256 is above the largest possible channel difference, 255, so pictures of different sizes
    // fail any tolerance.
    if (a.size() != b.size())
        return 256;
    // Both are brought to one 32-bit format so that a scan line can be read as QRgb;
    // premultiplied, a fully transparent pixel is zero in every channel, whatever colour it had
    // before.
    const QImage x = a.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    int largest = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto *p = reinterpret_cast<const QRgb *>(x.constScanLine(row));
        const auto *q = reinterpret_cast<const QRgb *>(y.constScanLine(row));
        for (int column = 0; column < x.width(); ++column)
            largest = std::max(
                {largest, std::abs(qAlpha(p[column]) - qAlpha(q[column])), std::abs(qRed(p[column]) - qRed(q[column])),
                 std::abs(qGreen(p[column]) - qGreen(q[column])), std::abs(qBlue(p[column]) - qBlue(q[column]))});
    }
    return largest;
}

// Rounding of one more blend step; a stale picture is off by far more.
constexpr int kTolerance = 3;

// The size is in logical pixels: 70x60 at ratio 2 gives a 140x120 image, and the ratio set on it
// lets a painter keep using 70x60 coordinates.
QImage blank(QSize size, qreal ratio = 1)
{
    QImage image(size * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    // A new QImage holds uninitialised memory, which would show up as differences wherever nothing
    // is painted.
    image.fill(Qt::transparent);
    return image;
}

QColor editorAccent(QRgb argb)
{
    return harmonizeAccent(QColor::fromRgba(argb), QColor::fromRgba(editorTileSurface));
}

TEST(GridTileFrameTest, SharedPictureEqualsTheDrawnFrameForEveryKey)
{
    // Each row differs from the one before in one key only, and the one before is cached.
    const GridTileFrameLook plain{.background = QColor(0x1A, 0x23, 0x28, 219),
                                  .border = QColor(255, 255, 255, 46),
                                  .wash = QColor(200, 60, 40, 50),
                                  .barWidth = 4,
                                  .bar = QColor(200, 60, 40)};
    // The looks are copied from one another, so that in row order a cache that ignores a changed
    // field would hand back an earlier row's picture.
    GridTileFrameLook otherWash = plain;
    otherWash.wash = QColor(40, 90, 200, 50);
    GridTileFrameLook otherBar = otherWash;
    otherBar.bar = QColor(40, 90, 200);
    GridTileFrameLook selected = otherBar;
    selected.border = QColor(0x00, 0xA7, 0xA0);
    selected.borderWidth = 2;
    selected.glow = 1;
    GridTileFrameLook widerBar = selected;
    widerBar.barWidth = 6;
    GridTileFrameLook empty = plain;
    empty.background = QColor(0x12, 0x19, 0x1D, 122);
    empty.barWidth = 0;
    GridTileFrameLook finished = plain;
    finished.background = QColor(0xD7, 0x5A, 0x44, 46);

    struct Row
    {
        const char *name;
        QSize size;
        qreal ratio;
        GridTileFrameLook look;
    };
    const std::vector<Row> rows{
        {"plain", {120, 100}, 1, plain},
        {"another wash", {120, 100}, 1, otherWash},
        {"another bar", {120, 100}, 1, otherBar},
        {"selected", {120, 100}, 1, selected},
        {"wider bar", {120, 100}, 1, widerBar},
        {"empty", {120, 100}, 1, empty},
        {"finished timer", {120, 100}, 1, finished},
        {"narrower", {70, 100}, 1, finished},
        {"lower", {70, 60}, 1, finished},
        {"twice the scale", {70, 60}, 2, finished},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        QImage drawn = blank(row.size, row.ratio);
        QPainter painter(&drawn);
        paintGridTileFrame(painter, row.size, row.look);
        painter.end();
        const QImage shared = sharedGridTileFrame(row.size, row.ratio, row.look).toImage();
        // The ratio is checked apart from the pixels because largestDifference() compares sizes in
        // device pixels and ignores the ratio.
        EXPECT_EQ(shared.devicePixelRatio(), row.ratio);
        EXPECT_LE(largestDifference(shared, drawn), kTolerance);
    }
}

// Holds one tile whose animation runs on hand-driven timers, so a test decides when a look has
// settled, and offers two pictures of it: cached(), what a normal paint gives, and uncached(), the
// same state painted through GridTileParts without the cache.
class GridTileCacheTest : public ::testing::Test
{
protected:
    GridTileCacheTest()
    {
        loadAppFonts();
        scope.setTimers(timers);
        GridTileHandlers handlers;
        handlers.canAccept = [](int, const TileDragPayload &) { return true; };
        tile = std::make_unique<GridTile>(scope, std::move(handlers), nullptr);
        tile->resize(120, 100);
    }

    // A filled keystroke slot that the tests vary. The accent goes in twice, raw in the action and
    // harmonised in the inputs, so a new accent changes both.
    static GridTileInputs filled(QRgb accent, bool selected = false)
    {
        GridTileInputs in;
        in.action = ActionDefinition{.id = "a",
                                     .label = "Copy the selection",
                                     .subtitle = "ctrl+c",
                                     .kind = ActionKind::keystroke,
                                     .iconCodePoint = 0xE14D,
                                     .accentValue = std::int64_t(accent)};
        in.slot = 3;
        in.indexInPage = 3;
        in.isEmpty = false;
        in.assigned = true;
        in.selected = selected;
        in.accent = editorAccent(accent);
        in.emptyLabel = QStringLiteral("Empty");
        return in;
    }

    // What a paint of the tile itself shows (its live content is a child that paints itself).
    QImage cached() const
    {
        // Empty render flags turn off QWidget's default of drawing the window background and the
        // children, so the live content child is not in the picture.
        QImage image = blank(tile->size());
        tile->render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
        return image;
    }
    QImage uncached(double opacity = 1) const
    {
        // The tile is first drawn at full strength into a layer, which is then blended once with
        // the opacity. Setting the opacity on the first painter would fade each part by itself and
        // let overlapped parts show through.
        QImage layer = blank(tile->size());
        QPainter painter(&layer);
        GridTileParts::paintUncached(*tile, painter);
        painter.end();
        QImage image = blank(tile->size());
        QPainter faded(&image);
        faded.setOpacity(opacity);
        faded.drawImage(0, 0, layer);
        return image;
    }

    // Declared in this order so that the tile is destroyed first, then the scope it was built
    // with, then the timers the scope was given.
    ManualTimerSource timers;
    AppStateScope scope{nullptr};
    std::unique_ptr<GridTile> tile;
};

// Runs the steps on one tile, so that a change meets the cache filled by the step before. The
// normal paint must then match a fresh one within the tolerance, also on a return to an earlier
// state: "selection cleared" repeats the inputs of "another accent".
TEST_F(GridTileCacheTest, CachedTileEqualsTheTileDrawnAfreshAfterEveryChange)
{
    struct Step
    {
        const char *name;
        std::function<void(GridTile &)> change;
        // How strongly the whole tile shows in this step; below 1 just for the drag source, which
        // is faded to 0.35.
        double opacity = 1;
    };
    const auto inputs = [](GridTileInputs in) { return [in](GridTile &shown) { shown.setInputs(in); }; };
    GridTileInputs empty = filled(0xFF3D7BFF);
    empty.action = buildEmptyActionSlot(3);
    empty.isEmpty = true;
    empty.assigned = false;
    empty.accent = QColor(255, 255, 255, 56);
    GridTileInputs japanese = empty;
    japanese.emptyLabel = QStringLiteral("空き");
    GridTileInputs finished = filled(0xFFD75A44);
    finished.action.kind = ActionKind::timer;
    finished.finishedTimer = true;
    finished.accent = harmonizeAccent(QColor::fromRgba(0xFFD75A44), QColor::fromRgba(editorTileSurface), 0.08);
    GridTileInputs relabelled = filled(0xFF3D7BFF);
    relabelled.action.label = "Paste";
    GridTileInputs dragged = relabelled;
    dragged.dragSource = true;

    // Each step starts from the picture the one before left cached.
    const std::vector<Step> steps{
        {"first inputs", inputs(filled(0xFFE1A13C))},
        {"another accent", inputs(filled(0xFF3D7BFF))},
        {"selected", inputs(filled(0xFF3D7BFF, true))},
        {"selection cleared", inputs(filled(0xFF3D7BFF))},
        {"another label", inputs(relabelled)},
        {"wider", [](GridTile &shown) { shown.resize(276, 248); }},
        {"tight", [](GridTile &shown) { shown.resize(70, 60); }},
        {"back to a cell", [](GridTile &shown) { shown.resize(120, 100); }},
        {"finished timer", inputs(finished)},
        {"empty slot", inputs(empty)},
        {"label in Japanese", inputs(japanese)},
        {"a drop over it", [](GridTile &shown) { shown.tileDragHover(ActionDefinition{.id = "t"}, true); }},
        {"the drop gone", [](GridTile &shown) { shown.tileDragHover(ActionDefinition{.id = "t"}, false); }},
        {"being dragged", inputs(dragged), 0.35},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        step.change(*tile);
        timers.advance(400ms); // past the look's animation
        // The comparison is meant for the settled look, so a step that still animates after 400 ms
        // stops the test here.
        ASSERT_FALSE(GridTileParts::isAnimating(*tile));
        const QImage first = cached();
        EXPECT_LE(largestDifference(first, uncached(step.opacity)), kTolerance);
        // No tolerance here: painting twice without a change must give identical pixels, while the
        // comparison above allows for rounding in the extra blend.
        EXPECT_EQ(largestDifference(cached(), first), 0) << "the second paint is the cached picture";
    }
}

TEST_F(GridTileCacheTest, OnlyTheSameActionAtTheSameSlotAnimatesItsLook)
{
    // Another action at the slot is another tile: it shows its own look at once, so choosing
    // another profile does not fade the whole page from the last one.
    GridTileInputs other = filled(0xFF3D7BFF);
    // Both variants also get an accent other than the 0xFFE1A13C each row starts from, so there is
    // a difference to fade and a missing animation cannot come from equal looks.
    other.action.id = "b";
    GridTileInputs moved = filled(0xFF3D7BFF);
    moved.slot = 4;
    struct Row
    {
        const char *name;
        GridTileInputs next;
        bool animates;
    };
    const std::vector<Row> rows{
        {"same action selected", filled(0xFFE1A13C, true), true},
        {"same action, accent edited", filled(0xFF3D7BFF), true},
        {"another action at the slot", other, false},
        {"the same action at another slot", moved, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Each row starts from the same settled look, whatever the row before left on the tile.
        tile->setInputs(filled(0xFFE1A13C));
        timers.advance(400ms);
        ASSERT_FALSE(GridTileParts::isAnimating(*tile));
        tile->setInputs(row.next);
        EXPECT_EQ(GridTileParts::isAnimating(*tile), row.animates);
        if (!row.animates) {
            // The bar has its full width at once, and the picture equals that of a new tile given
            // the same size and inputs, so nothing of the former action is left in the look or the
            // cache.
            EXPECT_EQ(GridTileParts::barWidth(*tile), 4);
            EXPECT_LE(largestDifference(cached(), uncached()), kTolerance);
            GridTile fresh(scope, {}, nullptr);
            fresh.resize(tile->size());
            fresh.setInputs(row.next);
            QImage drawn = blank(fresh.size());
            fresh.render(&drawn, QPoint(), QRegion(), QWidget::RenderFlags());
            EXPECT_LE(largestDifference(cached(), drawn), kTolerance) << "drawn as a new tile would be";
        }
        timers.advance(400ms);
    }
}

} // namespace
} // namespace bruneld
