#pragma once

// A grid tile's frame: its background, the faint diagonal wash of the accent, the accent bar
// along the left edge, the selection glow and the border. Still frames are shared pictures:
// tiles of one size and look (most of a page) draw one copy, so choosing another profile does
// not fill and stroke every tile again.

#include <QColor>
#include <QPixmap>
#include <QSize>

class QPainter;

namespace bruneld {

struct GridTileFrameLook
{
    QColor background;
    QColor border;
    double borderWidth = 1;
    double glow = 0; // 0..1
    QColor wash;
    double barWidth = 0; // 0 for none
    QColor bar;

    bool operator==(const GridTileFrameLook &) const = default;
};

// Draws the frame of a tile of that size, with its top-left corner at the origin.
void paintGridTileFrame(QPainter &painter, QSize size, const GridTileFrameLook &look);

// The frame as a picture of that size in device pixels of the ratio, from the run's cache.
QPixmap sharedGridTileFrame(QSize size, qreal ratio, const GridTileFrameLook &look);

} // namespace bruneld
