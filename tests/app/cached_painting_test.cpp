#include "app/cached_painting.h"

#include "features/common/painters/blurred_light.h"
#include "features/common/painters/wheel_surface_painter.h"
#include "support/image_difference.h"

#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

namespace bruneld {
namespace {

using test::largestDifference;

// Layers of translucent light composed in a transparent picture round a little differently
// from the same layers composed on the background; a stale picture differs far more.
constexpr int tolerance = 4;

struct Key
{
    QColor accent;
    double level = 0;
    bool operator==(const Key &) const = default;
};

// A drawing with what the tiles draw: gradients, blurred light, strokes and a dial.
void drawing(QPainter &painter, const QRectF &box, const Key &key)
{
    painter.setRenderHint(QPainter::Antialiasing);
    paintWheelSurface(painter, box, {.accent = key.accent, .interaction = key.level, .rotation = 0.4});
    paintBlurredDisc(painter, box.center(), box.width() / 5, 9, key.accent);
    painter.setPen(QPen(Qt::white, 1.5));
    painter.drawLine(box.topLeft(), box.bottomRight());
}

// On a tile-like background, through the cache or directly, with the painter placed as given.
QImage onBackground(double scale, QPointF offset, const std::function<void(QPainter &)> &paint)
{
    QImage image((QSizeF(160, 140) * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(QColor(0x16, 0x1A, 0x1D));
    QPainter painter(&image);
    painter.translate(offset);
    paint(painter);
    return image;
}

TEST(CachedPainting, BlitGivesTheDirectDrawingAtEveryPlace)
{
    const struct
    {
        const char *name;
        double scale;
        QPointF offset;
        QRectF box;
    } rows[] = {
        {"whole pixels", 1, {0, 0}, {20, 10, 110, 110}},
        {"fractional box", 1, {0, 0}, {20.5, 10.25, 110, 110}},
        {"fractional translation", 1, {3.7, 1.2}, {20, 10, 110.5, 110}},
        {"device ratio 2", 2, {0.5, 0.25}, {20.25, 10, 110, 110}},
        {"device ratio 1.5", 1.5, {1, 1}, {20.3, 10.6, 109, 111}},
    };
    const Key key{.accent = QColor(0x00, 0xA7, 0xA0), .level = 0.6};
    for (const auto &row : rows) {
        CachedPainting<Key> cache;
        const QImage direct = onBackground(row.scale, row.offset, [&](QPainter &p) { drawing(p, row.box, key); });
        const QImage cached = onBackground(row.scale, row.offset, [&](QPainter &p) {
            cache.draw(p, QRectF(-50, -50, 300, 300), key, [&](QPainter &on) { drawing(on, row.box, key); });
        });
        EXPECT_EQ(cache.renders(), 1) << row.name;
        EXPECT_LE(largestDifference(direct, cached), tolerance) << row.name;
    }
}

TEST(CachedPainting, MakesThePictureAgainOnlyWhenKeySizeOrPlaceChange)
{
    CachedPainting<Key> cache;
    const auto drawAt = [&](QPointF offset, const QRectF &box, const Key &key) {
        return onBackground(1, offset, [&](QPainter &p) {
            // Wide enough for the glows: what falls outside the bounds is cut off.
            cache.draw(p, box.adjusted(-60, -60, 60, 60), key, [&](QPainter &on) { drawing(on, box, key); });
        });
    };
    const auto direct = [](QPointF offset, const QRectF &box, const Key &key) {
        return onBackground(1, offset, [&](QPainter &p) { drawing(p, box, key); });
    };
    const Key teal{.accent = QColor(0x00, 0xA7, 0xA0)};
    const QRectF box(10, 10, 100, 100);
    drawAt({0, 0}, box, teal);
    // Moved by whole pixels, the same picture serves.
    EXPECT_LE(largestDifference(drawAt({7, 3}, box, teal), direct({7, 3}, box, teal)), tolerance);
    EXPECT_EQ(cache.renders(), 1);

    const struct
    {
        const char *name;
        QPointF offset;
        QRectF box;
        Key key;
    } changes[] = {
        {"accent", {0, 0}, box, {.accent = QColor(0xE1, 0xA1, 0x3C)}},
        {"state", {0, 0}, box, {.accent = QColor(0xE1, 0xA1, 0x3C), .level = 1}},
        {"size", {0, 0}, {10, 10, 120, 120}, {.accent = QColor(0xE1, 0xA1, 0x3C), .level = 1}},
        {"fraction of a pixel", {0.5, 0}, {10, 10, 120, 120}, {.accent = QColor(0xE1, 0xA1, 0x3C), .level = 1}},
    };
    int renders = cache.renders();
    for (const auto &change : changes) {
        const QImage shown = drawAt(change.offset, change.box, change.key);
        EXPECT_EQ(cache.renders(), ++renders) << change.name;
        EXPECT_LE(largestDifference(shown, direct(change.offset, change.box, change.key)), tolerance) << change.name;
    }
}

TEST(CachedPainting, DrawsDirectlyWhereABlitWouldDiffer)
{
    const Key key{.accent = QColor(0x32, 0x6D, 0xFF), .level = 0.3};
    const QRectF box(10, 10, 100, 100);
    const struct
    {
        const char *name;
        std::function<void(QPainter &)> setUp;
    } rows[] = {
        {"scaled", [](QPainter &p) { p.scale(0.8, 0.8); }},
        {"turned", [](QPainter &p) { p.rotate(10); }},
        {"opacity", [](QPainter &p) { p.setOpacity(0.5); }},
        {"composition", [](QPainter &p) { p.setCompositionMode(QPainter::CompositionMode_Plus); }},
    };
    for (const auto &row : rows) {
        CachedPainting<Key> cache;
        const QImage direct = onBackground(1, {}, [&](QPainter &p) {
            row.setUp(p);
            drawing(p, box, key);
        });
        const QImage shown = onBackground(1, {}, [&](QPainter &p) {
            row.setUp(p);
            cache.draw(p, box, key, [&](QPainter &on) { drawing(on, box, key); });
        });
        EXPECT_EQ(cache.renders(), 0) << row.name;
        EXPECT_EQ(shown, direct) << row.name;
    }
}

// A child widget that draws through a cache, or directly.
class Drawn final : public QWidget
{
public:
    Drawn(QWidget *parent, bool cached) : QWidget(parent), m_cached(cached) {}
    CachedPainting<Key> cache;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const Key key{.accent = QColor(0x7C, 0x3A, 0xED), .level = 1};
        const QRectF box(10, 10, 90, 90);
        if (m_cached)
            cache.draw(painter, QRectF(rect()), key, [&](QPainter &on) { drawing(on, box, key); });
        else
            drawing(painter, box, key);
    }

private:
    bool m_cached;
};

TEST(CachedPainting, AChildWidgetInItsWindowGetsItsOwnPixels)
{
    // Painted as part of its window, a widget's painter also carries its offset in the window.
    QWidget window;
    window.resize(300, 160);
    auto *direct = new Drawn(&window, false);
    auto *cached = new Drawn(&window, true);
    direct->setGeometry(13, 27, 120, 120);
    cached->setGeometry(161, 27, 120, 120);
    const QImage shown = window.grab().toImage();
    EXPECT_EQ(cached->cache.renders(), 1);
    EXPECT_LE(largestDifference(shown.copy(direct->geometry()), shown.copy(cached->geometry())), tolerance);
}

// A window that blits its cached drawing, placed at `shift`, only where its paint event asks, or
// shows its background alone.
class Exposed final : public QWidget
{
public:
    explicit Exposed(QPointF shift) : m_shift(shift) {}
    CachedPainting<Key> cache;
    bool drawn = true;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter painter(this);
        painter.fillRect(event->rect(), QColor(0x16, 0x1A, 0x1D));
        if (!drawn)
            return;
        const Key key{.accent = QColor(0x00, 0xA7, 0xA0), .level = 0.5};
        const QRectF box = QRectF(10, 10, 120, 120).translated(m_shift);
        cache.draw(
            painter, box.adjusted(-20, -20, 20, 20), key, [&](QPainter &on) { drawing(on, box, key); },
            event->region());
    }

private:
    QPointF m_shift;
};

// Blitted only where a paint event asks, the picture shows there what a whole blit shows and
// leaves the rest as it was, each pixel blended once: over thin rows like a rounded rim's (a band
// at a time), tall columns and a plain rectangle, also at a fraction of a pixel (clipped blits).
TEST(CachedPainting, BlitsOnlyWhereThePaintAsks)
{
    QRegion exposed(QRect(30, 60, 3, 100)); // tall
    exposed += QRect(100, 100, 50, 40);
    for (int row = 0; row < 30; ++row) { // thin, each narrower than the last
        exposed += QRect(12, 12 + row, 40 - row, 1);
        exposed += QRect(90 + row, 12 + row, 60 - row, 1);
    }
    for (const QPointF shift : {QPointF(0, 0), QPointF(0.5, 0.25)}) {
        SCOPED_TRACE(shift.x());
        Exposed window(shift);
        window.resize(170, 170);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        const auto shown = [&](bool drawn, const QRegion &region) {
            window.drawn = drawn;
            window.repaint(region);
            return window.screen()->grabWindow(window.winId()).toImage();
        };
        const QImage whole = shown(true, window.rect());
        const QImage untouched = shown(false, window.rect());
        const QImage part = shown(true, exposed);
        EXPECT_EQ(window.cache.renders(), 1);
        for (int y = 0; y < part.height(); ++y) {
            for (int x = 0; x < part.width(); ++x) {
                const QImage &expected = exposed.contains(QPoint(x, y)) ? whole : untouched;
                ASSERT_EQ(part.pixel(x, y), expected.pixel(x, y)) << x << ", " << y;
            }
        }
    }
}

} // namespace
} // namespace bruneld
