#pragma once

#include <QString>

namespace bruneld {

// A text of a live tile in both languages; the tile picks one when it paints.
struct TileText
{
    QString english;
    QString japanese;

    bool operator==(const TileText &) const = default;
};

} // namespace bruneld
