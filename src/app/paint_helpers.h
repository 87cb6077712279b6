#pragma once

// Small drawing helpers every screen's painters share.
//
// Threads: pure functions; safe on any thread (the background pictures are drawn on workers).

#include <QColor>
#include <QFont>
#include <QPoint>

class QImage;
class QPainter;
class QRegion;

namespace bruneld {

// The colour with its alpha set to opacity, held to 0..1; a value that is not a number (a
// division by a zero width, say) draws nothing rather than the full colour.
QColor withAlpha(QColor color, double opacity);

// The theme's font family at that pixel size (at least 1) and weight, without letter spacing.
QFont pixelFont(int pixelSize, QFont::Weight weight);

// Draws a picture (at its own pixel ratio) with its top left at `at` where `region` asks, and
// leaves the painter unclipped; `region` is the paint event's own, the clip Qt paints it under.
// Under a clip of a single rectangle Qt copies straight, under a region of many it blends span
// by span and hands more than about a hundred spans to its thread pool, whose waking costs more
// than the copy; setting a clip costs about as much as a short copy. So a tall rectangle is
// copied under a clip of its own, and runs of short ones (a rim's rows) are copied a few dozen
// rows at a time under the region as it is.
void drawPictureInRegion(QPainter &painter, const QImage &picture, const QRegion &region, QPoint at = {});

} // namespace bruneld
