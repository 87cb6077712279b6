#include "app/rich_backdrop.h"

#include "app/app_theme.h"
#include "app/kept_picture_effect.h"
#include "app/on_screen_watch.h"
#include "app/paint_helpers.h"
#include "app/shared_frames.h"
#include "app/widget_tree_watch.h"
#include "shared/runtime/timer_source.h"

#include <QEasingCurve>
#include <QLinearGradient>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <optional>
#include <vector>

namespace bruneld {

namespace {

constexpr double pi = std::numbers::pi;

QPainterPath ribbon(double w, double y, double v, double c, double t)
{
    const double s = std::sin(2 * pi * t) * v * 0.32;
    QPainterPath path(QPointF(0, y + s));
    path.cubicTo(0.28 * w, y - v + s, 0.52 * w, y + v + s, w, y - 0.28 * v + s);
    path.lineTo(w, y + c - 0.1 * v + s);
    path.cubicTo(0.58 * w, y + c + v + s, 0.26 * w, y + c - v + s, 0, y + c + s);
    path.closeSubpath();
    return path;
}

QLinearGradient across(double w, std::initializer_list<QColor> stops)
{
    QLinearGradient gradient(0, 0, w, 0);
    const auto count = static_cast<double>(stops.size() - 1);
    int i = 0;
    for (const QColor &stop : stops)
        gradient.setColorAt(i++ / count, stop);
    return gradient;
}

} // namespace

BackdropColors defaultBackdropColors()
{
    return {QColor::fromRgba(0xFFEAF7F8), QColor::fromRgba(0xFFF7FBFE), QColor::fromRgba(0xFFE8EDF7)};
}

namespace backdrop {

double firstSlantedLineX(double t)
{
    return std::fmod(gridSpacing * t, gridSpacing) - gridSpacing;
}

double firstShallowLineY(double t)
{
    return std::fmod(gridSpacing * t * 0.55, gridSpacing) - gridSpacing;
}

double scanBandTop(double height, double t)
{
    return (height + 180) * t - 90;
}

double gradientRotation(double t)
{
    return 2 * pi * t * 0.05;
}

double linearProgress(std::chrono::milliseconds runningTime)
{
    const auto run = RichBackdrop::cycle.count();
    const auto into = runningTime.count() % (2 * run);
    return into <= run ? double(into) / double(run) : double(2 * run - into) / double(run);
}

double largestShift(double height, double from, double to)
{
    const double along = std::abs(to - from);
    // The ribbons swing by sin(2 pi t) x 0.32 x v, the upper one with the larger v (0.075 h).
    const double swing = std::abs(std::sin(2 * pi * to) - std::sin(2 * pi * from)) * 0.32 * 0.075 * height;
    // The slanted hairlines move fastest of the grid; no contour point moves more than 0.1 h per unit t.
    return std::max({gridSpacing * along, 0.1 * height * along, swing});
}

bool repaintsWholeArea(int framesSinceWhole, double shift)
{
    return framesSinceWhole >= RichBackdrop::wholeAreaAtLeastEvery
           || (framesSinceWhole >= RichBackdrop::wholeAreaEvery && shift >= 1.0);
}

double eased(double linear)
{
    static const QEasingCurve curve = [] {
        QEasingCurve c(QEasingCurve::BezierSpline);
        c.addCubicBezierSegment(QPointF(0.42, 0), QPointF(0.58, 1), QPointF(1, 1));
        return c;
    }();
    return curve.valueForProgress(std::clamp(linear, 0.0, 1.0));
}

} // namespace backdrop

namespace {

const char *const kCoverRadius = "backdropCoverRadius";
const char *const kCoverInset = "backdropCoverInset";
const char *const kCoverTraced = "backdropCoverTraced";
const char *const kCoverSolidEdges = "backdropCoverSolidEdges";

// The corner radius of a widget that covers the backdrop, or a negative number.
qreal coverRadius(const QWidget &widget)
{
    const QVariant radius = widget.property(kCoverRadius);
    return radius.isValid() ? radius.toReal() : -1;
}

// Takes the covered part of every shown cover under `parent` out of `region`; `offset` is the
// parent's place in the backdrop and `clip` what of it is visible there (a scroll area's
// viewport shows part of its content). A cover's children lie on it and need no walk.
void subtractCovers(const QWidget &parent, QPoint offset, const QRect &clip, QRegion &region)
{
    for (QObject *object : parent.children()) {
        auto *child = qobject_cast<QWidget *>(object);
        // What a graphics effect draws (a fade) may let the backdrop show through; a kept
        // picture shows its group as drawn, its covers included.
        if (!child || child->isHidden() || child->isWindow()
            || (child->graphicsEffect() && !qobject_cast<KeptPictureEffect *>(child->graphicsEffect())))
            continue;
        const QRect placed(offset + child->pos(), child->size());
        const QRect visible = placed & clip;
        if (visible.isEmpty())
            continue;
        const qreal radius = coverRadius(*child);
        if (radius < 0) {
            subtractCovers(*child, placed.topLeft(), visible, region);
            continue;
        }
        const QRect rect = placed.marginsRemoved(child->property(kCoverInset).value<QMargins>());
        // The rounded corners show what lies behind; a pixel in from every edge for the
        // antialiased border unless the fill reaches the edges whole.
        const int corner = std::max(1, int(std::ceil(radius)));
        const int edge = child->property(kCoverSolidEdges).toBool() ? 0 : 1;
        QRegion covered(rect.adjusted(edge, corner, -edge, -corner));
        if (child->property(kCoverTraced).toBool()) {
            // Row by row along the arcs, so that what lies on the cover near its corners (the
            // phone's tiles in the panel) is left out of the frames too.
            for (int row = edge; row < corner; ++row) {
                const double above = radius - row; // from the arc's centre to the row's outer edge
                const int inset =
                    int(std::ceil(radius - std::sqrt(std::max(0.0, radius * radius - above * above)))) + 1;
                covered += QRect(rect.left() + inset, rect.top() + row, rect.width() - 2 * inset, 1);
                covered += QRect(rect.left() + inset, rect.bottom() - row, rect.width() - 2 * inset, 1);
            }
        } else {
            covered += rect.adjusted(corner, edge, -corner, -edge);
        }
        region -= covered & visible;
    }
}

// Thin strokes (the hairlines and the contours) drawn straight into an RGB32 image, one
// coverage run per row or column. Qt's raster engine hands long runs of small spans to its
// thread pool, and for strokes a pixel wide the waking of those threads costs many times the
// drawing itself; these strokes cross every row or column once, so a run per row is exact
// enough and costs a few thousand pixel blends.
class InkStrokes
{
public:
    // Strokes touch only the pixels within `area` (inside the picture); `bits` is its top left.
    InkStrokes(uchar *bits, qsizetype stride, QRgb ink, const QRect &area)
        : m_bits(bits)
        , m_stride(stride)
        , m_area(area)
        , m_red(qRed(ink))
        , m_green(qGreen(ink))
        , m_blue(qBlue(ink))
    {
    }

    // A line with the centre `centre` and `halfWidth` on each side, across one row or column.
    void coverRow(int row, double centre, double halfWidth, double opacity)
    {
        if (row < m_area.top() || row > m_area.bottom())
            return;
        auto *pixels = reinterpret_cast<QRgb *>(m_bits + row * m_stride);
        cover(centre, halfWidth, opacity, m_area.left(), m_area.right(),
              [pixels](int i) -> QRgb & { return pixels[i]; });
    }

    void coverColumn(int column, double centre, double halfWidth, double opacity)
    {
        if (column < m_area.left() || column > m_area.right())
            return;
        uchar *bits = m_bits + column * sizeof(QRgb);
        const qsizetype stride = m_stride;
        cover(centre, halfWidth, opacity, m_area.top(), m_area.bottom(),
              [bits, stride](int i) -> QRgb & { return *reinterpret_cast<QRgb *>(bits + i * stride); });
    }

    // One pixel of a line drawn column by column (see coverColumn), for walking it row by row.
    void coverInColumn(int row, int column, double centre, double halfWidth, double opacity)
    {
        const double from = centre - halfWidth, to = centre + halfWidth;
        const double coverage = std::min<double>(row + 1, to) - std::max<double>(row, from);
        if (coverage > 0)
            blend(reinterpret_cast<QRgb *>(m_bits + row * m_stride)[column],
                  int(opacity * std::min(coverage, 1.0) * 65536 + 0.5));
    }

private:
    template <typename Pixel>
    void cover(double centre, double halfWidth, double opacity, int lowest, int highest, Pixel pixel)
    {
        const double from = centre - halfWidth, to = centre + halfWidth;
        const int first = std::max(lowest, int(std::floor(from))), last = std::min(highest, int(std::floor(to)));
        for (int i = first; i <= last; ++i) {
            const double coverage = std::min<double>(i + 1, to) - std::max<double>(i, from);
            if (coverage > 0)
                blend(pixel(i), int(opacity * std::min(coverage, 1.0) * 65536 + 0.5));
        }
    }

    // alpha in 1/65536
    void blend(QRgb &pixel, int alpha) const
    {
        const auto mix = [alpha](int under, int over) { return under + (((over - under) * alpha + 32768) >> 16); };
        pixel = qRgb(mix(qRed(pixel), m_red), mix(qGreen(pixel), m_green), mix(qBlue(pixel), m_blue));
    }

    uchar *m_bits;
    qsizetype m_stride;
    QRect m_area;
    int m_red, m_green, m_blue;
};

// A quadratic curve whose x only grows, read as y over x.
struct QuadraticOverX
{
    QPointF from, control, to;

    // y and dy/dx at x, for x within the curve.
    std::pair<double, double> at(double x) const
    {
        const double a = from.x() - 2 * control.x() + to.x(), b = 2 * (control.x() - from.x()), c = from.x() - x;
        double u = std::abs(a) < 1e-9 ? -c / b : (-b + std::sqrt(std::max(0.0, b * b - 4 * a * c))) / (2 * a);
        u = std::clamp(u, 0.0, 1.0);
        const double v = 1 - u;
        const double y = v * v * from.y() + 2 * u * v * control.y() + u * u * to.y();
        const double dx = 2 * v * (control.x() - from.x()) + 2 * u * (to.x() - control.x());
        const double dy = 2 * v * (control.y() - from.y()) + 2 * u * (to.y() - control.y());
        return {y, dx > 1e-9 ? dy / dx : 0.0};
    }
};

} // namespace

// The frame: the gradient, its axis turned in steps of a fortieth of a radian, kept as an image
// per step and made where frames need it (pixel by pixel as Qt's fill of the whole area makes
// it, so that the pieces fit), copied into the frame image with the thin layers over it. A turn
// of that size moves the
// gradient's colours by under a fifth of one level (the three stops lie within 15 levels of
// each other across the whole diagonal), so the frames look like gradients drawn afresh. The
// ribbons only move up and down with t: each is drawn once per size and placed.
class RichBackdrop::DeckBackdropPainter
{
public:
    explicit DeckBackdropPainter(const BackdropColors &colors) : m_shades(shades(colors)) {}

    // The frame of a moment is made only where a paint needs it (mostly the margins the covers
    // leave); any other paint of that moment (a child's own update, an expose) copies from it.
    void paint(QPainter &painter, QSizeF size, double t, const QRegion &region)
    {
        const qreal ratio = painter.device()->devicePixelRatioF();
        if (const std::optional<Canvas> window = windowCanvas(painter, ratio)) {
            // Made straight in the window's own pixels: one copy of each instead of two.
            const QRegion wanted = QTransform::fromScale(ratio, ratio).map(region);
            makeFrame(size, ratio, t, wanted, *window, painter);
            return;
        }
        if (size != m_frameSize || ratio != m_frameRatio || t != m_frameT || m_frame.isNull()) {
            m_made = QRegion();
            m_frameSize = size;
            m_frameRatio = ratio;
            m_frameT = t;
        }
        QRegion wanted;
        for (const QRect &rect : region)
            wanted +=
                QRectF(rect.x() * ratio, rect.y() * ratio, rect.width() * ratio, rect.height() * ratio).toAlignedRect();
        const QRegion missing = wanted - m_made;
        if (!missing.isEmpty()) {
            const QSize pixels = (size * ratio).toSize();
            if (m_frame.size() != pixels)
                m_frame = QImage(pixels, QImage::Format_RGB32);
            m_frame.setDevicePixelRatio(ratio);
            QPainter frame(&m_frame);
            makeFrame(size, ratio, t, missing, Canvas{m_frame.bits(), m_frame.bytesPerLine(), m_frame.rect()}, frame);
            m_made += missing;
        }
        drawPictureInRegion(painter, m_frame, region);
    }

private:
    static constexpr double angleStep = 0.025;
    static constexpr double slant = 0.24, fall = 0.1; // the hairlines' steps across and down

    struct Ribbon
    {
        QImage image; // the band at no swing, from `top`
        double top = 0;
        double swing = 0; // v: the band moves by sin(2 pi t) x 0.32 x v
    };

    static constexpr int shadeCount = 1024;

    // Pixels a frame is made in: RGB32 or opaque premultiplied ARGB32, `bits` at the backdrop's
    // top left device pixel.
    struct Canvas
    {
        uchar *bits = nullptr;
        qsizetype stride = 0;
        QRect bounds; // the pixels it has, from the backdrop's top left
    };

    // The window's own pixels under `painter` where they can be written directly: Qt's raster
    // engine on an image (the backing store), on whole device pixels. None on anything else (a
    // grab, a scaled painter), which is then given copies of a frame image.
    static std::optional<Canvas> windowCanvas(QPainter &painter, qreal ratio)
    {
        QPaintEngine *engine = painter.paintEngine();
        if (!engine || engine->type() != QPaintEngine::Raster || !engine->paintDevice()
            || engine->paintDevice()->devType() != QInternal::Image || ratio != std::round(ratio))
            return std::nullopt;
        auto &image = *static_cast<QImage *>(engine->paintDevice());
        // Shared, its pixels would be copied on the first write and the painter's left behind.
        if ((image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32_Premultiplied)
            || !image.isDetached())
            return std::nullopt;
        const QTransform placed = painter.deviceTransform();
        const QPointF origin(placed.dx(), placed.dy());
        if (placed.type() > QTransform::TxScale || placed.m11() != ratio || placed.m22() != ratio
            || origin != QPointF(origin.toPoint()) || origin.x() < 0 || origin.y() < 0)
            return std::nullopt;
        const QPoint at = origin.toPoint();
        return Canvas{image.bits() + qsizetype(at.y()) * image.bytesPerLine() + at.x() * sizeof(QRgb),
                      image.bytesPerLine(), QRect(-at, image.size())};
    }

    // The gradient's colours from its start to its end as Qt's raster engine keeps them: a fill
    // whose pixel centres fall on the entries one by one. The frames then show the pixels its
    // fill of the whole area gave.
    static std::vector<QRgb> shades(const BackdropColors &colors)
    {
        QImage strip(shadeCount, 1, QImage::Format_RGB32);
        QLinearGradient gradient(0.5, 0, shadeCount - 0.5, 0);
        gradient.setColorAt(0, colors[0]);
        gradient.setColorAt(0.5, colors[1]);
        gradient.setColorAt(1, colors[2]);
        QPainter(&strip).fillRect(strip.rect(), gradient);
        const auto *first = reinterpret_cast<const QRgb *>(strip.constScanLine(0));
        return std::vector<QRgb>(first, first + shadeCount);
    }

    // What every rectangle of one moment's frame shares, worked out once for the moment.
    struct Moment
    {
        double slantedHalf = 0, shallowHalf = 0;
        std::vector<double> slanted, shallow; // the hairlines' starts, device pixels
        // Per device column, each contour's centre and half width across the column; only in
        // the columns the frame is made in.
        std::array<std::vector<std::pair<double, double>>, 2> contours;
        std::array<QPointF, 2> ribbonPlaces;
        QRectF band;
        // Where a row's first device pixel lies along the gradient, in shades, and the step to
        // the next column in 256ths of a shade: fixed point, stepped along the row from its start
        // as Qt's fill does it.
        double shadeAtRow0 = 0, shadePerRow = 0;
        int stepPerColumn = 0;
        long gradientStep = 0; // the turn, in angleSteps
    };

    Moment moment(double w, double h, qreal ratio, double t, int columns, const QRegion &made)
    {
        using namespace backdrop;
        Moment moment;
        // Hairlines 1 px wide, measured across the line; in device pixels from here.
        moment.slantedHalf = 0.5 * ratio * std::sqrt(1 + slant * slant);
        moment.shallowHalf = 0.5 * ratio * std::sqrt(1 + fall * fall);
        for (double x = firstSlantedLineX(t); x < w; x += gridSpacing)
            moment.slanted.push_back(x * ratio);
        for (double y = firstShallowLineY(t); y < h; y += gridSpacing)
            moment.shallow.push_back(y * ratio);

        // Ribbons on whole device pixels, so that they are copied rather than resampled.
        const double swing = std::sin(2 * pi * t) * 0.32;
        const std::array<Ribbon, 2> &placed = ribbons(w, h, ratio);
        for (std::size_t i = 0; i < placed.size(); ++i)
            moment.ribbonPlaces[i] = QPointF(0, std::round((placed[i].top + swing * placed[i].swing) * ratio) / ratio);

        // The contours, 1.1 px wide.
        const std::array<QuadraticOverX, 2> upper{{
            {{0, h * (0.18 + 0.04 * t)}, {0.25 * w, h * (0.08 + 0.1 * t)}, {0.52 * w, h * (0.16 + 0.05 * t)}},
            {{0.52 * w, h * (0.16 + 0.05 * t)}, {0.78 * w, h * (0.26 - 0.05 * t)}, {w, h * (0.14 + 0.06 * t)}},
        }};
        const std::array<QuadraticOverX, 2> lower{{
            {{0, h * (0.82 - 0.05 * t)}, {0.35 * w, h * (0.72 + 0.03 * t)}, {0.7 * w, h * (0.88 - 0.02 * t)}},
            {{0.7 * w, h * (0.88 - 0.02 * t)}, {0.88 * w, h * (0.93 - 0.04 * t)}, {w, h * (0.84 - 0.03 * t)}},
        }};
        std::vector<bool> wanted(static_cast<std::size_t>(columns));
        for (const QRect &rect : made)
            for (int column = std::max(rect.left(), 0); column <= std::min(rect.right(), columns - 1); ++column)
                wanted[std::size_t(column)] = true;
        const std::array<const std::array<QuadraticOverX, 2> *, 2> contours{&upper, &lower};
        for (std::size_t i = 0; i < contours.size(); ++i) {
            const std::array<QuadraticOverX, 2> &contour = *contours[i];
            moment.contours[i].resize(std::size_t(columns));
            for (int column = 0; column < columns; ++column) {
                if (!wanted[std::size_t(column)])
                    continue;
                const double x = (column + 0.5) / ratio;
                const QuadraticOverX &part = x < contour[0].to.x() ? contour[0] : contour[1];
                const auto [y, slope] = part.at(x);
                moment.contours[i][std::size_t(column)] = {y * ratio, 0.55 * ratio * std::sqrt(1 + slope * slope)};
            }
        }
        moment.band = QRectF(0, scanBandTop(h, t), w, scanBandHeight);

        // The corner-to-corner axis, turned about the centre.
        moment.gradientStep = std::lround(gradientRotation(t) / angleStep);
        const double angle = double(moment.gradientStep) * angleStep;
        const QPointF centre(w / 2, h / 2);
        const auto turned = [&](QPointF p) {
            const QPointF d = p - centre;
            return centre
                   + QPointF(d.x() * std::cos(angle) - d.y() * std::sin(angle),
                             d.x() * std::sin(angle) + d.y() * std::cos(angle));
        };
        const QPointF start = turned(QPointF(0, 0)), axis = turned(QPointF(w, h)) - start;
        // Shades per logical pixel along x and y; pixel centres lie half a device pixel in.
        const double scale = (shadeCount - 1) / QPointF::dotProduct(axis, axis);
        const double alongX = axis.x() * scale, alongY = axis.y() * scale;
        moment.stepPerColumn = int(alongX / ratio * 256);
        moment.shadePerRow = alongY / ratio;
        moment.shadeAtRow0 = (0.5 / ratio - start.x()) * alongX + (0.5 / ratio - start.y()) * alongY;
        return moment;
    }

    // Row by row and column by column, so that the frame is walked through memory in order
    // rather than once per line. `painter` is open on the canvas's pixels in the backdrop's
    // logical coordinates, with no clip of its own.
    void paintLayers(const Moment &moment, qreal ratio, const QRect &area, Canvas canvas, QPainter &painter)
    {
        using namespace backdrop;
        InkStrokes strokes(canvas.bits, canvas.stride, AppColors::ink, area);

        // The shallow lines are measured column by column but walked row by row with the rest:
        // each crosses a row within about 1 / fall columns, found from the line's equation.
        const double slantedHalf = moment.slantedHalf, shallowHalf = moment.shallowHalf;
        const std::vector<double> &slanted = moment.slanted, &shallow = moment.shallow;
        const auto offset = std::size_t(area.left()) * sizeof(QRgb);
        const auto rowBytes = std::size_t(area.width()) * sizeof(QRgb);
        for (int row = area.top(); row <= area.bottom(); ++row) {
            std::memcpy(canvas.bits + row * canvas.stride + offset, m_gradient.constScanLine(row) + offset, rowBytes);
            // Only the lines that can reach the area's columns on this row (the starts ascend);
            // a pixel of margin either side, as a line beyond the area touches nothing in it.
            const double along = slant * (row + 0.5);
            for (auto line = std::lower_bound(slanted.begin(), slanted.end(), area.left() - slantedHalf - along - 1);
                 line != slanted.end() && *line <= area.right() + 1 + slantedHalf - along + 1; ++line)
                strokes.coverRow(row, *line + along, slantedHalf, 0.035);
            for (auto line =
                     std::lower_bound(shallow.begin(), shallow.end(), fall * (area.left() - 3) + row - shallowHalf - 1);
                 line != shallow.end() && *line <= fall * (area.right() + 3) + row + 2 + shallowHalf; ++line) {
                const double start = *line;
                // centre(c) = start - fall (c + 0.5) touches the row where it lies within
                // (row - half, row + 1 + half); a column either side for rounding.
                const int first =
                    std::max(area.left(), int(std::floor((start - shallowHalf - row - 1) / fall - 0.5)) - 1);
                const int last = std::min(area.right(), int(std::ceil((start + shallowHalf - row) / fall - 0.5)) + 1);
                for (int column = first; column <= last; ++column)
                    strokes.coverInColumn(row, column, start - fall * (column + 0.5), shallowHalf, 0.035);
            }
        }

        // Most rectangles (a margin, a rim's row) miss both ribbons: no clip is set for them.
        const QRectF logical(area.x() / ratio, area.y() / ratio, area.width() / ratio, area.height() / ratio);
        const std::array<Ribbon, 2> &placed = m_ribbons;
        for (std::size_t i = 0; i < placed.size(); ++i) {
            const QRectF ribbon(moment.ribbonPlaces[i], QSizeF(placed[i].image.size()) / ratio);
            if (!ribbon.intersects(logical))
                continue;
            painter.setClipRect(logical);
            painter.drawImage(moment.ribbonPlaces[i], placed[i].image);
        }

        for (const auto &contour : moment.contours) {
            for (int column = area.left(); column <= area.right(); ++column) {
                const auto [centre, halfWidth] = contour[std::size_t(column)];
                // In most columns of most rectangles the contour passes above or below.
                if (centre + halfWidth > area.top() && centre - halfWidth < area.bottom() + 1)
                    strokes.coverColumn(column, centre, halfWidth, 0.08);
            }
        }
    }

    // The gradient where `wanted` needs it: it changes only with its turn's step, so the frames
    // between steps copy it.
    void makeGradient(const Moment &moment, QSizeF size, qreal ratio, const QRegion &wanted)
    {
        const QSize device = (size * ratio).toSize();
        if (m_gradient.size() != device || size != m_gradientSize || ratio != m_gradientRatio
            || moment.gradientStep != m_gradientStep) {
            if (m_gradient.size() != device)
                m_gradient = QImage(device, QImage::Format_RGB32);
            m_gradientMade = QRegion();
            m_gradientSize = size;
            m_gradientRatio = ratio;
            m_gradientStep = moment.gradientStep;
        }
        const QRegion missing = wanted - m_gradientMade;
        for (const QRect &area : missing) {
            for (int row = area.top(); row <= area.bottom(); ++row) {
                auto *pixels = reinterpret_cast<QRgb *>(m_gradient.scanLine(row));
                const int rowStart = int((moment.shadeAtRow0 + row * moment.shadePerRow) * 256);
                for (int column = area.left(); column <= area.right(); ++column) {
                    const int shade = (rowStart + column * moment.stepPerColumn + 128) >> 8;
                    pixels[column] = m_shades[std::size_t(std::clamp(shade, 0, shadeCount - 1))];
                }
            }
        }
        m_gradientMade += missing;
    }

    // Every layer at t where `missing` says (device pixels within the backdrop), drawn into the
    // canvas and through `painter` (open on the same pixels).
    void makeFrame(QSizeF size, qreal ratio, double t, const QRegion &missing, Canvas canvas, QPainter &painter)
    {
        const QRect device = QRect(QPoint(0, 0), (size * ratio).toSize()) & canvas.bounds;
        const Moment layers = moment(size.width(), size.height(), ratio, t, device.width(), missing);
        makeGradient(layers, size, ratio, missing & device);
        // The band's gradient spans the whole area, so it shows most near mid-height.
        const double h = size.height();
        QLinearGradient band(0, 0, 0, h);
        band.setColorAt(0, Qt::transparent);
        band.setColorAt(0.5, withAlpha(AppColors::ink, 0.035));
        band.setColorAt(1, Qt::transparent);
        painter.save();
        for (const QRect &wanted : missing) {
            const QRect area = wanted & device;
            if (area.isEmpty())
                continue;
            painter.setRenderHint(QPainter::Antialiasing, false);
            painter.setClipping(false);
            paintLayers(layers, ratio, area, canvas, painter);
            const QRectF logical(area.x() / ratio, area.y() / ratio, area.width() / ratio, area.height() / ratio);
            if (!layers.band.intersects(logical))
                continue;
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setClipRect(logical);
            painter.fillRect(layers.band, band);
        }
        painter.restore();
    }

    const std::array<Ribbon, 2> &ribbons(double w, double h, qreal ratio)
    {
        if (m_ribbonsSize != QSizeF(w, h) || m_ribbonsRatio != ratio) {
            const QRgb teal = AppColors::primary, blue = AppColors::secondary, green = AppColors::green;
            m_ribbons[0] =
                makeRibbon(w, 0.15 * h, 0.075 * h, 34, ratio,
                           across(w, {withAlpha(teal, 0.10), withAlpha(0xFFF7FBFE, 0.06), withAlpha(blue, 0.08)}));
            m_ribbons[1] =
                makeRibbon(w, 0.78 * h, 0.055 * h, 26, ratio,
                           across(w, {withAlpha(blue, 0.05), withAlpha(green, 0.06), withAlpha(teal, 0.08)}));
            m_ribbonsSize = QSizeF(w, h);
            m_ribbonsRatio = ratio;
        }
        return m_ribbons;
    }

    static Ribbon makeRibbon(double w, double y, double v, double c, qreal ratio, const QLinearGradient &fill)
    {
        const QPainterPath path = ribbon(w, y, v, c, 0);
        const QRectF bounds = path.boundingRect();
        Ribbon made;
        made.top = std::floor(bounds.top()) - 1;
        made.swing = v;
        made.image = QImage(QSizeF(w * ratio, (std::ceil(bounds.bottom()) + 1 - made.top) * ratio).toSize(),
                            QImage::Format_ARGB32_Premultiplied);
        made.image.setDevicePixelRatio(ratio);
        made.image.fill(Qt::transparent);
        QPainter painter(&made.image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.translate(0, -made.top);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawPath(path);
        return made;
    }

    std::vector<QRgb> m_shades; // shadeCount of them
    QImage m_gradient;          // at m_gradientStep, made where m_gradientMade says
    QRegion m_gradientMade;     // in device pixels
    QSizeF m_gradientSize;
    qreal m_gradientRatio = 0;
    long m_gradientStep = 0;
    QImage m_frame; // every layer at m_frameT, made where m_made says
    QRegion m_made; // in device pixels
    QSizeF m_frameSize;
    qreal m_frameRatio = 0;
    double m_frameT = -1;
    std::array<Ribbon, 2> m_ribbons;
    QSizeF m_ribbonsSize;
    qreal m_ribbonsRatio = 0;
};

void markBackdropCover(QWidget *widget, qreal cornerRadius, QMargins inset, bool tracedCorners, bool solidEdges)
{
    widget->setProperty(kCoverRadius, cornerRadius);
    widget->setProperty(kCoverInset, QVariant::fromValue(inset));
    widget->setProperty(kCoverTraced, tracedCorners);
    widget->setProperty(kCoverSolidEdges, solidEdges);
}

bool coversBackdrop(const QWidget &widget)
{
    return coverRadius(widget) >= 0;
}

RichBackdrop::RichBackdrop(QWidget *parent, BackdropColors colors, TimerSource *timers)
    : QWidget(parent)
    , m_colors(colors)
    , m_timers(timers ? *timers : TimerSource::system())
    , m_painter(std::make_unique<DeckBackdropPainter>(m_colors))
    , m_onScreen(std::make_unique<OnScreenWatch>(*this))
    , m_treeWatch(std::make_unique<WidgetTreeWatch>(*this, [this] { m_uncovered.reset(); }))
{
    connect(m_onScreen.get(), &OnScreenWatch::onScreenChanged, this, &RichBackdrop::updateFrames);
    // Every pixel is painted, so Qt need not clear what lies below first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

RichBackdrop::~RichBackdrop() = default;

void RichBackdrop::setContent(QWidget *content)
{
    if (m_content == content)
        return;
    delete m_content;
    m_content = content;
    if (content)
        layout()->addWidget(content);
}

void RichBackdrop::freezeAt(double linear)
{
    m_frozen = true;
    updateFrames();
    m_t = backdrop::eased(linear);
    update();
}

void RichBackdrop::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    m_painter->paint(painter, size(), m_t, event->region());
    if (m_t != m_paintedT) {
        m_paintedT = m_t;
        ++m_paintedFrames;
    }
}

void RichBackdrop::updateFrames()
{
    const bool wanted = m_onScreen->isOnScreen() && !m_frozen;
    if (wanted == isAnimating())
        return;
    if (!wanted) {
        m_frames.reset();
        return;
    }
    m_lastTick = m_timers.now();
    m_frames = sharedFrames(m_timers, frameInterval, [this] { advance(); });
    advance();
}

void RichBackdrop::advance()
{
    const TimePoint now = m_timers.now();
    // A clock set back adds nothing; the motion resumes from where it was.
    m_runningTime += std::max(now - m_lastTick, std::chrono::milliseconds(0));
    m_lastTick = now;
    const double t = backdrop::eased(backdrop::linearProgress(m_runningTime));
    ++m_framesSinceWhole;
    if (t == m_t)
        return;
    const double h = height();
    const double before = backdrop::scanBandTop(h, m_t), after = backdrop::scanBandTop(h, t);
    m_t = t;
    // The motion behind a cover stays below a colour level: repainting it, and every widget
    // on it, fifteen times a second would cost most of the window's idle time for nothing.
    QRegion changed = uncoveredRegion();
    if (backdrop::repaintsWholeArea(m_framesSinceWhole, backdrop::largestShift(h, m_wholeT, t))) {
        m_framesSinceWhole = 0;
        m_wholeT = t;
        ++m_wholeFrames;
    } else {
        // Within the band its tint follows the row alone, so only the rows its edges leave and
        // enter change; a pixel more either side for their antialiasing.
        const auto crossed = [this](double from, double to) {
            const int top = int(std::floor(from)) - 1;
            return QRect(0, top, width(), int(std::ceil(to)) + 1 - top + 1);
        };
        const double low = std::min(before, after), high = std::max(before, after);
        changed &=
            QRegion(crossed(low, high)) + crossed(low + backdrop::scanBandHeight, high + backdrop::scanBandHeight);
    }
    if (!changed.isEmpty())
        update(changed);
}

QRegion RichBackdrop::uncoveredRegion() const
{
    // Walked again only once the tree has changed: on every frame the walk and the traced
    // corners' rows were a sixth of the phone's frame.
    if (!m_uncovered) {
        QRegion region(rect());
        subtractCovers(*this, QPoint(0, 0), rect(), region);
        m_uncovered = region;
    }
    return *m_uncovered;
}

} // namespace bruneld
