/*
 * Computes the scanner reticle's square and the eased position of its scan line, both from their
 * arguments alone.
 */
#include "features/mobile/view_models/scanner_reticle_geometry.h"

#include <QEasingCurve>

#include <algorithm>

namespace bruneld::reticle {

QRectF scanWindow(QSizeF block)
{
    // A 300 x 400 block gives 222; the cap takes over once the shorter side passes about 338.
    const double side = std::min(std::min(block.width(), block.height()) * windowShare, maxWindowSide);
    return {(block.width() - side) / 2.0, (block.height() - side) / 2.0, side, side};
}

double progressAt(std::chrono::milliseconds runningTime)
{
    const auto half = halfCycle.count();
    // One full cycle is 4400 ms: at 3300 the line is on its way back, at (4400 - 3300) / 2200 =
    // 0.5.
    const auto position = runningTime.count() % (2 * half);
    const double linear =
        position < half ? double(position) / double(half) : double(2 * half - position) / double(half);
    static const QEasingCurve curve(QEasingCurve::InOutCubic);
    return curve.valueForProgress(linear);
}

} // namespace bruneld::reticle
