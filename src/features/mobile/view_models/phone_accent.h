#pragma once

#include <QColor>

namespace bruneld::phone {

inline constexpr QRgb defaultTileSurface = 0xFF161A1D;

// The phone tiles' accent: the colour blended 16 % towards the surface, then in HSL saturation
// x 0.88 (0.18..0.82) and lightness x 0.92 (0.30..0.76), hue kept. A grey counts as hue 0, so it
// comes out slightly warm, as every tile of the deck does.
QColor harmonizeAccent(QColor color, QColor surface = QColor::fromRgba(defaultTileSurface));

// The WCAG contrast ratio of two opaque colours (1..21).
double contrastRatio(QColor first, QColor second);
// Text in `color` made readable on `background`: lightened towards white (or darkened towards
// black on a light background) just enough to reach the ratio, hue kept as far as it goes.
QColor readableOn(QColor color, QColor background, double minimumRatio = 4.5);

} // namespace bruneld::phone
