#pragma once

// Small drawing helpers every screen's painters share.
//
// Threads: pure functions; safe on any thread (the background pictures are drawn on workers).

#include <QColor>
#include <QFont>

namespace bruneld {

// The colour with its alpha set to opacity, held to 0..1; a value that is not a number (a
// division by a zero width, say) draws nothing rather than the full colour.
QColor withAlpha(QColor color, double opacity);

// The theme's font family at that pixel size (at least 1) and weight, without letter spacing.
QFont pixelFont(int pixelSize, QFont::Weight weight);

} // namespace bruneld
