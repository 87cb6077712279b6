/*
 * Checks what a tile icon paints and when, by rendering it into a 40 x 40 image and comparing
 * pixels. An ActionDefinition is turned into a look by TileIconLook::of, and a TileIcon built from
 * that look takes its picture from a PictureCache. Pictures load asynchronously, so a test first
 * lets the event loop run until the icon shows something and only then paints. Failed pictures are
 * compared with the material icon for code point 0, and a local HTTP server counts the requests to
 * tell a cached answer from a new fetch.
 */
#include "features/host/presentation/tiles/tile_icon.h"

#include "app/app_fonts.h"
#include "features/common/painters/material_icon_painter.h"
#include "features/host/presentation/tile_fixtures.h"
#include "shared/media/material_icons.h"
#include "support/local_http_server.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace bruneld {
namespace {

using test::gifWithFrames;
using test::pngBytes;

// Both are fully opaque, so they read back exactly from the premultiplied canvas and can be
// compared with ==.
constexpr QRgb red = 0xFFFF0000;
constexpr QRgb blue = 0xFF0000FF;
const QRectF box(0, 0, 40, 40);

// Passes a green colour by default, so a red or blue picture that was tinted by mistake shows up
// in the pixel checks.
QImage paintedIcon(TileIcon &icon, QRgb color = 0xFF00FF00)
{
    QImage canvas(40, 40, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    icon.paint(painter, box, QColor::fromRgba(color));
    return canvas;
}

// The reference for paintedIcon: same canvas, box and default colour, so two images are equal only
// if the same glyph was drawn.
QImage paintedMaterialIcon(std::uint32_t codePoint, QRgb color = 0xFF00FF00)
{
    QImage canvas(40, 40, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    paintMaterialIcon(painter, box, materialIconForCodePoint(codePoint), QColor::fromRgba(color));
    return canvas;
}

ActionDefinition withPicture(const QString &path, Json payload = Json::object())
{
    // Code point 0 makes a failed picture end in the fallback icon, which tests compare with
    // paintedMaterialIcon(0).
    return {
        .id = "a", .label = "A", .iconCodePoint = 0, .payload = std::move(payload), .imagePath = path.toStdString()};
}

// Runs the event loop for up to 5 seconds and stops at the first thing shown. True does not mean
// the picture loaded, as the material icon after a failure counts too, so callers check showing()
// next.
bool settled(const TileIcon &icon)
{
    return QTest::qWaitFor([&] { return icon.showing() != TileIcon::Showing::nothing; }, 5000);
}

class TileIconTest : public ::testing::Test
{
protected:
    void SetUp() override { loadAppFonts(); }

    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        // The file closes when this function returns, so the bytes are on disk before the path is
        // used. EXPECT is needed because ASSERT works only in void functions.
        QFile file(m_dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }

    QTemporaryDir m_dir;
    PictureCache m_cache;
};

TEST_F(TileIconTest, MaterialIconsAndTheUnknownCodePoint)
{
    const std::uint32_t known = materialIconTable()[0].codePoint;
    TileIcon icon(TileIconLook::of({.id = "a", .iconCodePoint = known}), m_cache);
    EXPECT_EQ(icon.showing(), TileIcon::Showing::materialIcon);
    EXPECT_EQ(paintedIcon(icon), paintedMaterialIcon(known));

    TileIcon unknown(TileIconLook::of({.id = "a", .iconCodePoint = 0}), m_cache);
    const QImage nowWidgets = paintedIcon(unknown);
    EXPECT_EQ(nowWidgets, paintedMaterialIcon(fallbackMaterialIcon().codePoint));
    EXPECT_NE(nowWidgets, paintedMaterialIcon(known));
    // Guards the equality above: two blank canvases would also be equal.
    EXPECT_GT(test::drawnPixels(nowWidgets), 50);
}

TEST_F(TileIconTest, LocalPictureFitsLetterboxedAndFollowsTheTintRule)
{
    // 2:1, left half opaque red, right half transparent.
    QImage picture(40, 20, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    // The temporary painter ends with this statement, before the image is encoded.
    QPainter(&picture).fillRect(0, 0, 20, 20, QColor::fromRgba(red));
    const QString path = writeFile(QStringLiteral("half.png"), pngBytes(picture));

    TileIcon original(TileIconLook::of(withPicture(path)), m_cache);
    ASSERT_TRUE(settled(original));
    ASSERT_EQ(original.showing(), TileIcon::Showing::picture);
    // The 40 x 20 picture keeps its size in the 40 x 40 box and is centred, so it covers rows 10
    // to 29. Row 20 hits it, while rows 5 and 35 lie outside. Blue is passed in but must not be
    // used, since no tint mode is set.
    const QImage plain = paintedIcon(original, blue);
    EXPECT_EQ(plain.pixel(10, 20), red);
    EXPECT_EQ(qAlpha(plain.pixel(30, 20)), 0);
    EXPECT_EQ(qAlpha(plain.pixel(10, 5)), 0);  // letterbox above
    EXPECT_EQ(qAlpha(plain.pixel(10, 35)), 0); // and below

    // Spaces around the path and the tint mode must not matter. Tinting replaces the colour but
    // keeps the alpha, so the right half stays empty.
    TileIcon tinted(TileIconLook::of(withPicture(QStringLiteral("  ") + path, {{"imageTintMode", " accent "}})),
                    m_cache);
    ASSERT_TRUE(settled(tinted));
    const QImage flat = paintedIcon(tinted, blue);
    EXPECT_EQ(flat.pixel(10, 20), blue);
    EXPECT_EQ(qAlpha(flat.pixel(30, 20)), 0);
}

TEST_F(TileIconTest, UnreadablePicturesShowTheFallbackIcon)
{
    const QString notAPicture = writeFile(QStringLiteral("text.png"), "plain text");
    // One byte more than the default limits allow.
    const QString tooLarge = writeFile(QStringLiteral("big.png"), QByteArray(PictureLimits{}.maxFileBytes + 1, 'x'));
    for (const QString &path : {m_dir.filePath(QStringLiteral("missing.png")), notAPicture, tooLarge,
                                QStringLiteral("HTTP://127.0.0.1:1/a.png")}) {
        SCOPED_TRACE(path.toStdString());
        TileIcon icon(TileIconLook::of(withPicture(path)), m_cache);
        ASSERT_TRUE(settled(icon));
        EXPECT_EQ(icon.showing(), TileIcon::Showing::materialIcon);
        EXPECT_EQ(paintedIcon(icon), paintedMaterialIcon(0));
    }
}

TEST_F(TileIconTest, WebPicturesComeFromTheCacheAndFailuresStayFailed)
{
    QImage picture(8, 8, QImage::Format_ARGB32);
    picture.fill(QColor::fromRgba(red));
    test::LocalHttpServer server;
    server.route("/ok.png", {.body = pngBytes(picture), .contentType = "image/png"});
    server.route("/hang.png", {.hang = true});
    // The short time limit lets the hanging request fail well within the wait in settled, and two
    // entries are few enough for the third address to push one out.
    PictureCache cache(PictureLimits{.fetch = {.timeLimit = std::chrono::milliseconds(300)}, .maxEntries = 2});
    const auto requestsFor = [&server](const QByteArray &path) {
        // The space after the path keeps a longer path with the same beginning from being counted.
        return std::count_if(server.requests().begin(), server.requests().end(),
                             [&](const QByteArray &head) { return head.startsWith("GET " + path + " "); });
    };

    TileIcon first(TileIconLook::of(withPicture(server.url(QStringLiteral("/ok.png")))), cache);
    EXPECT_EQ(first.showing(), TileIcon::Showing::nothing);
    EXPECT_EQ(test::drawnPixels(paintedIcon(first)), 0); // the box stays empty while it loads
    // The spy has to exist before the event loop runs, or the arrival could be missed.
    QSignalSpy arrived(&first, &TileIcon::repaintNeeded);
    ASSERT_TRUE(arrived.wait(5000));
    EXPECT_EQ(first.showing(), TileIcon::Showing::picture);
    EXPECT_EQ(paintedIcon(first).pixel(20, 20), red);

    TileIcon second(TileIconLook::of(withPicture(server.url(QStringLiteral("/ok.png")), {{"imageTintMode", "accent"}})),
                    cache);
    // Shown at once, without running the event loop: the cache goes by address, so a different
    // tint shares the same download.
    EXPECT_EQ(second.showing(), TileIcon::Showing::picture);
    EXPECT_EQ(paintedIcon(second, blue).pixel(20, 20), blue);
    EXPECT_EQ(requestsFor("/ok.png"), 1);

    for (const char *path : {"/missing.png", "/hang.png"}) {
        SCOPED_TRACE(path);
        TileIcon failing(TileIconLook::of(withPicture(server.url(QString::fromLatin1(path)))), cache);
        ASSERT_TRUE(settled(failing));
        EXPECT_EQ(failing.showing(), TileIcon::Showing::materialIcon);
        EXPECT_EQ(paintedIcon(failing), paintedMaterialIcon(0));
        // Remembered for the run, also after it left the cache's bounded list.
        TileIcon again(TileIconLook::of(withPicture(server.url(QString::fromLatin1(path)))), cache);
        EXPECT_EQ(again.showing(), TileIcon::Showing::materialIcon);
        EXPECT_EQ(requestsFor(path), 1);
    }

    // Past the bound the least recently used picture is fetched again.
    TileIcon refetched(TileIconLook::of(withPicture(server.url(QStringLiteral("/ok.png")))), cache);
    // Missing.png and hang.png now fill the two entries, so ok.png was dropped although the icons
    // first and second still exist.
    EXPECT_EQ(refetched.showing(), TileIcon::Showing::nothing);
    ASSERT_TRUE(settled(refetched));
    EXPECT_EQ(requestsFor("/ok.png"), 2);
    // Fetching ok.png again pushed out missing.png, the older of the two failures. It still fails
    // at once and causes no second request, so failures are remembered apart from the bounded
    // entries.
    TileIcon evictedFailure(TileIconLook::of(withPicture(server.url(QStringLiteral("/missing.png")))), cache);
    EXPECT_EQ(evictedFailure.showing(), TileIcon::Showing::materialIcon);
    EXPECT_EQ(requestsFor("/missing.png"), 1);
}

TEST_F(TileIconTest, CacheKeepsPicturesWithinItsByteBudget)
{
    QImage picture(64, 64, QImage::Format_ARGB32);
    picture.fill(QColor::fromRgba(red));
    const QString first = writeFile(QStringLiteral("one.png"), pngBytes(picture));
    const QString second = writeFile(QStringLiteral("two.png"), pngBytes(picture));
    // A decoded picture takes 64 * 64 * 4 = 16384 bytes and the budget is 16484, so one fits and
    // two, at 32768, do not.
    PictureCache cache(PictureLimits{.maxCachedBytes = 64 * 64 * 4 + 100});
    const auto one = cache.acquire(first);
    EXPECT_EQ(cache.acquire(QStringLiteral(" ") + first), one); // keyed by the trimmed address
    ASSERT_TRUE(QTest::qWaitFor([&] { return one->state() == Picture::State::ready; }, 5000));
    // The square is limited by the height: 16 / 64 gives a scale of 0.25, so 16 x 16 and not 32 x
    // 16.
    EXPECT_EQ(one->fittedInto(QSize(32, 16)).size(), QSize(16, 16));
    const auto two = cache.acquire(second);
    ASSERT_TRUE(QTest::qWaitFor([&] { return two->state() == Picture::State::ready; }, 5000));
    // The newest picture must survive the trimming that its own arrival causes.
    EXPECT_EQ(cache.acquire(second), two);
    // Past the budget the least recently used picture goes, and is loaded again when asked for.
    cache.acquire(writeFile(QStringLiteral("three.png"), pngBytes(picture)));
    EXPECT_NE(cache.acquire(first), one);
}

TEST_F(TileIconTest, GifAdvancesItsFramesOnlyWhilePainted)
{
    const QString path = writeFile(QStringLiteral("blink.gif"), gifWithFrames({red, blue}));
    TileIcon icon(TileIconLook::of(withPicture(path)), m_cache);
    ASSERT_TRUE(settled(icon));
    ASSERT_EQ(icon.showing(), TileIcon::Showing::picture);

    QSignalSpy frames(&icon, &TileIcon::repaintNeeded);
    // Each paint asks for the next frame, so painting and waiting must alternate for the colours
    // to come in order.
    EXPECT_EQ(paintedIcon(icon).pixel(20, 20), red);
    ASSERT_TRUE(frames.wait(2000));
    EXPECT_EQ(paintedIcon(icon).pixel(20, 20), blue);
    ASSERT_TRUE(frames.wait(2000));
    EXPECT_EQ(paintedIcon(icon).pixel(20, 20), red); // and round again

    // Nobody paints: no further frames are asked for.
    ASSERT_TRUE(frames.wait(2000));
    // The wait above used up the one request left from the last paint. With that cleared, 300 ms
    // would be enough for six frames of 50 ms, so silence shows that the animation has stopped.
    frames.clear();
    EXPECT_FALSE(frames.wait(300));
}

TEST_F(TileIconTest, TilesOfOneLookShareAnIcon)
{
    const ActionDefinition action{.id = "a", .label = "A", .iconCodePoint = 0xE047};
    const auto one = TileIcon::shared(action);
    // The label is not part of the look, so changing it gives the same icon, whereas another code
    // point needs its own.
    EXPECT_EQ(TileIcon::shared(action.copyWith({.label = "B"})), one);
    EXPECT_NE(TileIcon::shared(action.copyWith({.iconCodePoint = 0xE050})), one);
}

} // namespace
} // namespace bruneld
