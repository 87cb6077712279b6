#pragma once

// The slowly moving background behind the home screens: a soft diagonal gradient with a
// hairline grid, two translucent ribbons, two contour lines and a scan band, all drifting on one
// 18-second cycle that runs forward and back.
//
// Painted cheaply: the gradient, the one layer that covers every pixel, is drawn into an image
// once per size and again only when its turn has moved by a visible step; each paint copies it
// straight into the window's pixels and draws the thin layers over it there (elsewhere, as in a
// grab, into a frame image made once per moment of the motion and copied). Frames come at the rate the motion needs and
// stop while the backdrop is hidden, its window minimised, not exposed or fully covered by other windows.

#include "domain/epoch_time.h"

#include <QColor>
#include <QMargins>
#include <QRegion>
#include <QWidget>

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

namespace bruneld {

class TimerHandle;
class TimerSource;
class OnScreenWatch;
class WidgetTreeWatch;

using BackdropColors = std::array<QColor, 3>;

// The light palette every screen uses.
BackdropColors defaultBackdropColors();

// Geometry of a frame at eased progress t (0 to 1), for the painter and its tests.
namespace backdrop {
inline constexpr double gridSpacing = 56.0;
inline constexpr double scanBandHeight = 76.0;
double firstSlantedLineX(double t);
double firstShallowLineY(double t);
double scanBandTop(double height, double t);
double gradientRotation(double t); // radians, 0 to 0.1 pi
double eased(double linear);       // ease-in-out
// Linear progress after the given running time: 0 to 1 in one cycle, back to 0 in the next.
double linearProgress(std::chrono::milliseconds runningTime);
// How far the layers other than the scan band (hairlines, ribbons, contours) move at most
// between eased progress `from` and `to`, in pixels, over an area of that height.
double largestShift(double height, double from, double to);
// Whether a frame repaints the whole area rather than only the scan band's rows, given the frames
// since the last whole one (this one included) and how far the other layers moved since then.
bool repaintsWholeArea(int framesSinceWhole, double shift);
} // namespace backdrop

// Marks a widget that covers the backdrop: it fills its rectangle less `inset` at the card's
// opacity (94 %) or more, with corners of `cornerRadius`. What moves behind it changes its pixels
// by about one colour level, so the backdrop's frames leave it and its children unpainted. With
// `tracedCorners` the covered part follows the corners' arcs row by row rather than stopping a
// radius short of them. Its outermost pixels are left to the frames, as a border drawn half a
// pixel in shows the backdrop through them, unless `solidEdges` says its fill reaches them whole
// (drawn on the rectangle itself), so that the scan band's rows do not repaint the cover's sides.
void markBackdropCover(QWidget *widget, qreal cornerRadius, QMargins inset = {}, bool tracedCorners = false,
                       bool solidEdges = false);
bool coversBackdrop(const QWidget &widget);

class RichBackdrop final : public QWidget
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds cycle{18000};
    // Only the rows the scan band's edges cross need every frame; the rest moves under about a
    // pixel in three frames (about a fifth of a second) where the motion is fastest, so the whole
    // area is repainted at most every third frame, and only once a layer has moved a pixel: near
    // the ends of a run, where the easing slows everything down, far less often, but at least
    // every wholeAreaAtLeastEvery frames.
    static constexpr int wholeAreaEvery = 3;
    static constexpr int wholeAreaAtLeastEvery = 15;

    // Frames are timed by `timers` (the system's when none is given).
    explicit RichBackdrop(QWidget *parent = nullptr, BackdropColors colors = defaultBackdropColors(),
                          TimerSource *timers = nullptr);
    ~RichBackdrop() override;

    // The content drawn over the backdrop, filling it; the backdrop takes ownership.
    void setContent(QWidget *content);
    QWidget *content() const { return m_content; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // The tests' reach into what no owner of it calls.
    friend struct RichBackdropParts;

    // About 15 frames a second: the drift is a few pixels a second, the scan band the fastest
    // layer at a few pixels a frame, so more frames would look the same and cost more.
    static constexpr std::chrono::milliseconds frameInterval{66};
    double progress() const { return m_t; } // eased
    // Stops the animation and shows the frame of the given linear progress (for screenshots).
    void freezeAt(double linear);
    // Whether frames are being made (shown, not minimised, exposed, not covered, not frozen).
    bool isAnimating() const { return m_frames != nullptr; }
    // Paints that showed a new moment of the motion, for measuring the frame rate.
    std::uint64_t paintedFrames() const { return m_paintedFrames; }
    // Frames that repainted the whole uncovered region, not only the scan band's rows.
    std::uint64_t wholeFrames() const { return m_wholeFrames; }
    // What a frame repaints: the backdrop less the covers over it. Kept until a widget on it
    // moves, resizes, shows, hides or comes or goes.
    QRegion uncoveredRegion() const;

    class DeckBackdropPainter;

    void updateFrames();
    void advance();

    BackdropColors m_colors;
    TimerSource &m_timers;
    std::unique_ptr<DeckBackdropPainter> m_painter;
    std::unique_ptr<TimerHandle> m_frames;
    std::unique_ptr<OnScreenWatch> m_onScreen;
    std::unique_ptr<WidgetTreeWatch> m_treeWatch;
    mutable std::optional<QRegion> m_uncovered;
    QWidget *m_content = nullptr;
    std::chrono::milliseconds m_runningTime{0}; // animated time so far, paused stretches left out
    TimePoint m_lastTick{};                     // the timer source's clock at the last frame
    double m_t = 0.0;
    double m_paintedT = -1.0;
    double m_wholeT = 0.0; // the progress the last whole frame showed
    int m_framesSinceWhole = 0;
    std::uint64_t m_wholeFrames = 0;
    std::uint64_t m_paintedFrames = 0;
    bool m_frozen = false;
};

} // namespace bruneld
