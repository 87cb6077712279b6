#pragma once

#include "features/host/view_models/action_grid_view_model.h"

#include <QPoint>

#include <functional>
#include <vector>

class QMenu;
class QWidget;

namespace bruneld {

class AppStrings;

// Pops up the tile menu ("Edit", "Clear Slot", "Move to Page N") at a global point without a
// nested event loop. `chosen` runs once with the entry picked, only while `owner` still exists;
// closing without a choice does nothing.
QMenu *openTileMenu(QWidget *owner, const AppStrings &strings, const std::vector<TileMenuEntry> &entries,
                    QPoint globalPosition, std::function<void(const TileMenuEntry &)> chosen);

} // namespace bruneld
