#pragma once

#include <QRectF>
#include <QSizeF>

#include <chrono>

namespace bruneld::reticle {

inline constexpr std::chrono::milliseconds halfCycle{2200};
inline constexpr double windowShare = 0.74;
inline constexpr double maxWindowSide = 250.0;
inline constexpr double cornerRadius = 24.0;
inline constexpr double bracketLength = 32.0;
inline constexpr double scanLineInset = 12.0;

// The clear square over the camera: min(W, H) × 0.74, at most 250 px, centred.
QRectF scanWindow(QSizeF block);

// The scan line's progress after that running time: eased, 0 to 1 in 2200 ms and back.
double progressAt(std::chrono::milliseconds runningTime);

} // namespace bruneld::reticle
